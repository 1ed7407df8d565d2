// Region-to-profile alignment table: column costs, filling and traceback.
#include "ProfileDistanceTable.h"

#include <array>
#include <vector>

#include "Alphabet.h"
#include "Profile.h"
#include "Region.h"

ProfileDistanceTable::ProfileDistanceTable(const Profile* profile, const Region* region)
    : DistanceTable(region, nullptr), _profile(profile) {
  InitTable(region->GetSize() + 1, static_cast<int>(profile->GetLength()) + 1);
  ProfileDistanceTable::FillValues();
}

ProfileDistanceTable::~ProfileDistanceTable() = default;

float ProfileDistanceTable::GetAlignmentCost(char letter, int column, char structure,
                                             char otherStructure) const {
  if (column == kGapRequest) return GetAlignmentCost(letter, _gap, structure, otherStructure);
  // Structure plays no part against a column: codes 0 on both sides never
  // meet the bracket rules, only the letter table counts.
  const unsigned height = _alphabet->GetSize();
  float sum = 0.0f;
  for (unsigned k = 0; k < height; ++k) {
    const float frequency = _profile->GetFrequency(k, static_cast<unsigned>(column));
    if (frequency != 0.0f)
      sum += frequency *
             GetAlignmentCost(letter, _alphabet->GetLetterAtIndex(k), kNoStructure, kNoStructure);
  }
  return sum;
}

void ProfileDistanceTable::FillValues() {
  const Region& region = *_first;
  const std::string& structure = region.GetStructure();
  const int profileColumns = _columns - 1;

  // A letter's cost against a column is the same for every cell of that
  // column: the profile keeps it per symbol and column, summed like the
  // cell-by-cell cost, so the table holds exactly the same floats.
  const float* columnCosts = _profile->GetColumnCosts();
  // A letter outside the alphabet (never in regions the loader keeps) is
  // costed column by column through the general rule.
  std::vector<float> foreignCosts;
  auto costsOf = [&](char letter, char letterStructure) -> const float* {
    const int index = _alphabet->GetLetterIndex(letter);
    if (index >= 0) return columnCosts + static_cast<std::size_t>(index) * profileColumns;
    foreignCosts.resize(profileColumns);
    for (int c = 0; c < profileColumns; ++c)
      foreignCosts[c] = GetAlignmentCost(letter, c, letterStructure, kNoStructure);
    return foreignCosts.data();
  };
  const float* leftCosts = costsOf(_gap, kNoStructure);

  Value(0, 0) = 0.0f;
  _directions[Cell(0, 0)] = kStart;
  // Unlike the region-to-region table, the borders are running sums.
  for (int i = 1; i < _rows; ++i) {
    Value(i, 0) = GetValue(i - 1, 0) +
                  GetAlignmentCost(region[i - 1], kGapRequest, structure[i - 1], kNoStructure);
    _directions[Cell(i, 0)] = kUp;
  }
  for (int j = 1; j < _columns; ++j) {
    Value(0, j) = GetValue(0, j - 1) + leftCosts[j - 1];
    _directions[Cell(0, j)] = kLeft;
  }
  for (int i = 1; i < _rows; ++i) {
    const char letter = region[i - 1];
    const float upCost = GetAlignmentCost(letter, kGapRequest, structure[i - 1], kNoStructure);
    const float* diagonalCosts = costsOf(letter, structure[i - 1]);
    const float* above = &Value(i - 1, 0);
    float* row = &Value(i, 0);
    unsigned char* directions = &_directions[Cell(i, 0)];
    for (int j = 1; j < _columns; ++j) {
      const float up = above[j] + upCost;
      const float left = row[j - 1] + leftCosts[j - 1];
      const float diagonal = above[j - 1] + diagonalCosts[j - 1];
      row[j] = Choose(up, left, diagonal, &directions[j]);
    }
  }
}

void ProfileDistanceTable::GetAlignment(std::string& regionString, std::string& columnMarks) {
  const Region& region = *_first;
  const std::size_t room = region.GetSize() + _profile->GetLength();
  regionString.reserve(room);
  columnMarks.reserve(room);
  int i = _rows - 1;
  int j = _columns - 1;
  while (GetDirection(i, j) != kStart) {
    switch (GetDirection(i, j)) {
      case kLeft:
        regionString += '-';
        --j;
        columnMarks += ColumnMark(static_cast<unsigned>(j));
        break;
      case kUp:
        --i;
        regionString += region[i];
        columnMarks += kNewColumnMark;
        break;
      default:
        --i;
        --j;
        regionString += region[i];
        columnMarks += ColumnMark(static_cast<unsigned>(j));
        break;
    }
  }
  InvertSequence(regionString);
  InvertSequence(columnMarks);
}
