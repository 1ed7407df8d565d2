// Region-to-region alignment table: filling, cell choice, traceback and the
// diagnostic dumps.
#include "DistanceTable.h"

#include <cstdio>
#include <iostream>
#include <utility>

#include "Alphabet.h"
#include "Region.h"

// The table gets one row and one column more than the regions have letters: row 0 and column 0
// stand for an empty prefix, so row i belongs to letter i - 1. With a null region the constructor
// returns with zero rows and columns and no cells.
DistanceTable::DistanceTable(const Region* first, const Region* second,
                             const Alphabet& alphabet)
    : _first(first), _second(second), _rows(0), _columns(0), _gap('-'), _alphabet(&alphabet) {
  if (first == nullptr || second == nullptr) return;
  InitTable(first->GetSize() + 1, second->GetSize() + 1);
  // The qualified name states what a virtual call in a constructor does anyway: an override in a
  // subclass is not reached here.
  DistanceTable::FillValues();
}

DistanceTable::DistanceTable(const Region* first, const Region* second)
    : DistanceTable(first, second, *Alphabet::GetSharedInstance()) {}

DistanceTable::~DistanceTable() = default;

void DistanceTable::InitTable(int rows, int columns) {
  _rows = rows;
  _columns = columns;
  _gap = _alphabet->GetGap();
  // Both factors are widened before multiplying, so the product cannot overflow int.
  const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
  _values.assign(cells, 0.0f);
  _directions.assign(cells, kStart);
}

float DistanceTable::GetAlignmentCost(char a, char b, char structureA, char structureB) const {
  return _alphabet->GetAlignmentCost(a, b, structureA, structureB);
}

// Needs both regions and a table sized by InitTable. Rows are filled top down and left to right
// because each inner cell reads its upper, left and upper-left neighbours.
void DistanceTable::FillValues() {
  const Region& first = *_first;
  const Region& second = *_second;
  const std::string& firstStructure = first.GetStructure();
  const std::string& secondStructure = second.GetStructure();

  Value(0, 0) = 0.0f;
  _directions[Cell(0, 0)] = kStart;
  // The borders hold one gap step each, not a running sum: a run of leading
  // gaps costs a single step in all.
  for (int i = 1; i < _rows; ++i) {
    // For example, Value(3, 0) is the gap cost of the third letter alone, while its direction
    // still leads up through rows 2 and 1 to the start.
    Value(i, 0) = GetAlignmentCost(first[i - 1], _gap, firstStructure[i - 1], kNoStructure);
    _directions[Cell(i, 0)] = kUp;
  }
  for (int j = 1; j < _columns; ++j) {
    Value(0, j) = GetAlignmentCost(_gap, second[j - 1], kNoStructure, secondStructure[j - 1]);
    _directions[Cell(0, j)] = kLeft;
  }
  // A gap against a letter of the second region costs the same in every row,
  // and the second region's letters are looked up in the alphabet once.
  std::vector<float> leftCosts(_columns);
  std::vector<int> secondIndices(_columns);
  for (int j = 1; j < _columns; ++j) {
    leftCosts[j] = GetAlignmentCost(_gap, second[j - 1], kNoStructure, secondStructure[j - 1]);
    secondIndices[j] = _alphabet->GetLetterIndex(second[j - 1]);
  }
  for (int i = 1; i < _rows; ++i) {
    const char letter = first[i - 1];
    const int letterIndex = _alphabet->GetLetterIndex(letter);
    const char structure = firstStructure[i - 1];
    const float upCost = GetAlignmentCost(letter, _gap, structure, kNoStructure);
    for (int j = 1; j < _columns; ++j) {
      const float diagonalCost = _alphabet->GetAlignmentCostAtIndex(
          letterIndex, secondIndices[j], structure, secondStructure[j - 1]);
      const float up = GetValue(i - 1, j) + upCost;
      const float left = GetValue(i, j - 1) + leftCosts[j];
      const float diagonal = GetValue(i - 1, j - 1) + diagonalCost;
      // CalcDistance also records the direction that GetAlignment follows later. With up and left
      // both 1.0 and diagonal 0.5 the cell takes left; with all three equal it takes the diagonal.
      Value(i, j) = CalcDistance(i, j, up, left, diagonal);
    }
  }
}

// Walks the recorded directions from the last cell back to the start cell, so letters are appended
// last to first and both strings are reversed at the end. That reversal covers the whole string,
// including any text already in it.
void DistanceTable::GetAlignment(std::string& first, std::string& second) {
  const Region& firstRegion = *_first;
  const Region& secondRegion = *_second;
  // Each step consumes at least one letter, so the path is never longer than both regions
  // together.
  first.reserve(firstRegion.GetSize() + secondRegion.GetSize());
  second.reserve(firstRegion.GetSize() + secondRegion.GetSize());
  int i = _rows - 1;
  int j = _columns - 1;
  while (GetDirection(i, j) != kStart) {
    switch (GetDirection(i, j)) {
      case kLeft:
        first += '-';
        // The column is lowered before the lookup because column j holds letter j - 1.
        --j;
        second += secondRegion[j];
        break;
      case kUp:
        --i;
        first += firstRegion[i];
        second += '-';
        break;
      // Only kDiagonal gets here, since kStart ends the loop.
      default:
        --i;
        --j;
        first += firstRegion[i];
        second += secondRegion[j];
        break;
    }
  }
  InvertSequence(first);
  InvertSequence(second);
}

std::string& DistanceTable::InvertSequence(std::string& text) const {
  const std::size_t length = text.size();
  // Swapping stops at the middle: five letters need two swaps and the third stays in place.
  for (std::size_t k = 0; k < length / 2; ++k) std::swap(text[k], text[length - 1 - k]);
  return text;
}

float DistanceTable::GetSimpleScore() const { return GetValue(_rows - 1, _columns - 1); }

void DistanceTable::PrintTable() const {
  std::cout << "Distanze\n";
  char buffer[64];
  for (int i = 0; i < _rows; ++i) {
    for (int j = 0; j < _columns; ++j) {
      std::snprintf(buffer, sizeof buffer, "%0.2f\t", GetValue(i, j));
      std::cout << buffer;
    }
    std::cout << "\n";
  }
}

void DistanceTable::PrintFlags() const {
  // The order must match the Direction codes, which index this array.
  static const char* const kNames[] = {"s\t", "n\t", "w\t", "nw\t"};
  std::cout << "Direzioni\n";
  for (int i = 0; i < _rows; ++i) {
    for (int j = 0; j < _columns; ++j) {
      const int code = GetDirection(i, j);
      // A code outside the enum prints as a question mark instead of reading past the array.
      std::cout << (code >= kStart && code <= kDiagonal ? kNames[code] : "?\t");
    }
    std::cout << "\n";
  }
}
