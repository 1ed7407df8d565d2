// Region-to-region alignment table: filling, cell choice, traceback and the
// diagnostic dumps.
#include "DistanceTable.h"

#include <cstdio>
#include <iostream>
#include <utility>

#include "Alphabet.h"
#include "Region.h"

// A null region leaves the table with no rows or columns, and nothing is filled.
// ProfileDistanceTable relies on this: it passes null as the second region, then calls InitTable
// and its own FillValues. GetAlignment and GetSimpleScore read the last cell, so they need a table
// that has been sized.
DistanceTable::DistanceTable(const Region* first, const Region* second)
    : _first(first), _second(second), _rows(0), _columns(0), _gap('-'), _alphabet(nullptr) {
  if (first == nullptr || second == nullptr) return;
  // The extra row and column stand for "no letters consumed yet": cell (i, j) covers the first i
  // and j letters.
  InitTable(first->GetSize() + 1, second->GetSize() + 1);
  DistanceTable::FillValues();
}

DistanceTable::~DistanceTable() = default;

// Must run before FillValues, because it also fetches the alphabet and gap character that the
// costs come from.
void DistanceTable::InitTable(int rows, int columns) {
  _rows = rows;
  _columns = columns;
  _alphabet = Alphabet::GetSharedInstance();
  _gap = _alphabet->GetGap();
  _values.assign(rows, std::vector<float>(columns));
  _directions.assign(rows, std::vector<int>(columns, kStart));
}

float DistanceTable::GetAlignmentCost(char a, char b, char structureA, char structureB) const {
  return _alphabet->GetAlignmentCost(a, b, structureA, structureB);
}

void DistanceTable::FillValues() {
  const Region& first = *_first;
  const Region& second = *_second;
  const std::string& firstStructure = first.GetStructure();
  const std::string& secondStructure = second.GetStructure();

  _values[0][0] = 0.0f;
  _directions[0][0] = kStart;
  // The borders hold one gap step each, not a running sum: a run of leading
  // gaps costs a single step in all.
  for (int i = 1; i < _rows; ++i) {
    // Cell (3, 0) thus holds only the third letter's gap cost, yet its kUp direction still leads
    // the traceback through all three letters.
    _values[i][0] = GetAlignmentCost(first[i - 1], _gap, firstStructure[i - 1], kNoStructure);
    _directions[i][0] = kUp;
  }
  for (int j = 1; j < _columns; ++j) {
    _values[0][j] = GetAlignmentCost(_gap, second[j - 1], kNoStructure, secondStructure[j - 1]);
    _directions[0][j] = kLeft;
  }
  for (int i = 1; i < _rows; ++i) {
    const char letter = first[i - 1];
    const char structure = firstStructure[i - 1];
    const float upCost = GetAlignmentCost(letter, _gap, structure, kNoStructure);
    for (int j = 1; j < _columns; ++j) {
      const float diagonalCost =
          GetAlignmentCost(letter, second[j - 1], structure, secondStructure[j - 1]);
      const float leftCost =
          GetAlignmentCost(_gap, second[j - 1], kNoStructure, secondStructure[j - 1]);
      const float up = _values[i - 1][j] + upCost;
      const float left = _values[i][j - 1] + leftCost;
      const float diagonal = _values[i - 1][j - 1] + diagonalCost;
      _values[i][j] = CalcDistance(i, j, up, left, diagonal);
    }
  }
}

// Keeps the largest of the three values, so a higher score means a better alignment. With up and
// left both 2, a diagonal of 2 wins, while a diagonal of 1 gives left. The direction is recorded
// here; storing the returned value is left to the caller.
float DistanceTable::CalcDistance(int row, int column, float up, float left, float diagonal) {
  int direction;
  float value;
  // Ties go to the diagonal first and, between up and left, to left.
  if (up > left) {
    if (diagonal >= up) {
      direction = kDiagonal;
      value = diagonal;
    } else {
      direction = kUp;
      value = up;
    }
  } else if (diagonal >= left) {
    direction = kDiagonal;
    value = diagonal;
  } else {
    direction = kLeft;
    value = left;
  }
  _directions[row][column] = direction;
  return value;
}

// Both strings must come in empty: letters are appended from the end of the alignment backwards,
// and the final reversal covers the whole string.
void DistanceTable::GetAlignment(std::string& first, std::string& second) {
  const Region& firstRegion = *_first;
  const Region& secondRegion = *_second;
  first.reserve(firstRegion.GetSize() + secondRegion.GetSize());
  second.reserve(firstRegion.GetSize() + secondRegion.GetSize());
  int i = _rows - 1;
  int j = _columns - 1;
  // Each step lowers i, j or both, and the border directions run along the edge to (0, 0), so the
  // walk ends there.
  while (_directions[i][j] != kStart) {
    switch (_directions[i][j]) {
      case kLeft:
        first += '-';
        // The index drops before the read because column j describes letter j - 1.
        --j;
        second += secondRegion[j];
        break;
      case kUp:
        --i;
        first += firstRegion[i];
        second += '-';
        break;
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
  // Swapping stops at the middle, so an odd length leaves its centre character in place.
  for (std::size_t k = 0; k < length / 2; ++k) std::swap(text[k], text[length - 1 - k]);
  return text;
}

float DistanceTable::GetSimpleScore() const { return _values[_rows - 1][_columns - 1]; }

void DistanceTable::PrintTable() const {
  std::cout << "Distanze\n";
  char buffer[64];
  for (int i = 0; i < _rows; ++i) {
    for (int j = 0; j < _columns; ++j) {
      std::snprintf(buffer, sizeof buffer, "%0.2f\t", _values[i][j]);
      std::cout << buffer;
    }
    std::cout << "\n";
  }
}

void DistanceTable::PrintFlags() const {
  // Indexed by the direction code itself, so the order must follow the codes' numeric values.
  static const char* const kNames[] = {"s\t", "n\t", "w\t", "nw\t"};
  std::cout << "Direzioni\n";
  for (int i = 0; i < _rows; ++i) {
    for (int j = 0; j < _columns; ++j) {
      const int code = _directions[i][j];
      std::cout << (code >= kStart && code <= kDiagonal ? kNames[code] : "?\t");
    }
    std::cout << "\n";
  }
}
