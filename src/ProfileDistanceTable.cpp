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
  // column, so each is computed once per letter and column, by the same
  // summation, and the table holds exactly the floats of cell-by-cell costs.
  std::array<std::vector<float>, 256> columnCosts;
  auto costsOf = [&](char letter, char letterStructure) -> const std::vector<float>& {
    std::vector<float>& costs = columnCosts[static_cast<unsigned char>(letter)];
    if (costs.empty() && profileColumns > 0) {
      costs.resize(profileColumns);
      for (int c = 0; c < profileColumns; ++c)
        costs[c] = GetAlignmentCost(letter, c, letterStructure, kNoStructure);
    }
    return costs;
  };
  const std::vector<float>& leftCosts = costsOf(_gap, kNoStructure);

  _values[0][0] = 0.0f;
  _directions[0][0] = kStart;
  // Unlike the region-to-region table, the borders are running sums.
  for (int i = 1; i < _rows; ++i) {
    _values[i][0] = _values[i - 1][0] +
                    GetAlignmentCost(region[i - 1], kGapRequest, structure[i - 1], kNoStructure);
    _directions[i][0] = kUp;
  }
  for (int j = 1; j < _columns; ++j) {
    _values[0][j] = _values[0][j - 1] + leftCosts[j - 1];
    _directions[0][j] = kLeft;
  }
  for (int i = 1; i < _rows; ++i) {
    const char letter = region[i - 1];
    const float upCost = GetAlignmentCost(letter, kGapRequest, structure[i - 1], kNoStructure);
    const std::vector<float>& diagonalCosts = costsOf(letter, structure[i - 1]);
    for (int j = 1; j < _columns; ++j) {
      const float up = _values[i - 1][j] + upCost;
      const float left = _values[i][j - 1] + leftCosts[j - 1];
      const float diagonal = _values[i - 1][j - 1] + diagonalCosts[j - 1];
      _values[i][j] = CalcDistance(i, j, up, left, diagonal);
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
  while (_directions[i][j] != kStart) {
    switch (_directions[i][j]) {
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
