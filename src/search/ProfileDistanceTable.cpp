// Region-to-profile alignment table: column costs, filling and traceback.
#include "ProfileDistanceTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "Alphabet.h"
#include "Region.h"

ProfileDistanceTable::ProfileDistanceTable(const Profile* profile, const Region* region)
    : DistanceTable(region, nullptr, profile->GetAlphabet()), _profile(profile) {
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

// Several tables at once: the lanes and their kernels.

namespace {

// Symbols a lane can hold: the AVX2 path picks a letter's costs out of one
// vector of eight.
constexpr int kLaneSymbols = 8;

// What a kernel fills: the inner cells of `rows` rows by `columns` columns
// for `lanes` regions, cell (i, j) of lane k at (i * columns + j) * lanes + k.
// Row 0 and each row's column 0 follow FillValues' running sums.
struct LaneFill {
  int rows;
  int columns;
  int lanes;
  bool keepValues;
  const float* leftCosts;         // the gap against each column
  const float* paddedCosts;       // symbol by symbol, `stride` floats each
  int stride;
  const float* interleavedCosts;  // column by column, eight symbols each
  const int* symbols;             // per row and lane
  const float* upCosts;           // per row and lane
  float* rowCosts;                // one row of diagonal costs, per lane
  float* values;
  unsigned char* directions;

  float* ValueRow(int row) const {
    const int stored = keepValues ? row : (row & 1);
    return values + static_cast<std::size_t>(stored) * columns * lanes;
  }
  unsigned char* DirectionRow(int row) const {
    return directions + static_cast<std::size_t>(row) * columns * lanes;
  }
};

// FillValues' loop, lane by lane.
void FillScalar(const LaneFill& f) {
  const int lanes = f.lanes;
  for (int i = 1; i < f.rows; ++i) {
    const float* above = f.ValueRow(i - 1);
    float* row = f.ValueRow(i);
    unsigned char* directions = f.DirectionRow(i);
    for (int k = 0; k < lanes; ++k) {
      const float upCost = f.upCosts[i * lanes + k];
      const float* diagonalCosts =
          f.paddedCosts + static_cast<std::size_t>(f.symbols[i * lanes + k]) * f.stride;
      row[k] = above[k] + upCost;
      directions[k] = DistanceTable::kUp;
      for (int j = 1; j < f.columns; ++j) {
        const float up = above[j * lanes + k] + upCost;
        const float left = row[(j - 1) * lanes + k] + f.leftCosts[j - 1];
        const float diagonal = above[(j - 1) * lanes + k] + diagonalCosts[j - 1];
        row[j * lanes + k] = DistanceTable::Choose(up, left, diagonal, &directions[j * lanes + k]);
      }
    }
  }
}

#if defined(__x86_64__) || defined(__i386__)

// The choice of a cell for four lanes: the comparisons are those of
// Choose (false on a NaN, as in C++), the selections are bitwise. A
// direction is kLeft (2) plus the up mask (-1), or'ed with kDiagonal (3).
void FillSse2(const LaneFill& f) {
  constexpr int kLanes = 4;
  const int columns = f.columns;
  const __m128i two = _mm_set1_epi32(DistanceTable::kLeft);
  const __m128i three = _mm_set1_epi32(DistanceTable::kDiagonal);
  for (int i = 1; i < f.rows; ++i) {
    // The four lanes' cost rows, turned into one vector per column.
    const float* costs[kLanes];
    for (int k = 0; k < kLanes; ++k)
      costs[k] = f.paddedCosts + static_cast<std::size_t>(f.symbols[i * kLanes + k]) * f.stride;
    for (int j = 0; j + 1 < columns; j += 4) {
      __m128 a = _mm_loadu_ps(costs[0] + j);
      __m128 b = _mm_loadu_ps(costs[1] + j);
      __m128 c = _mm_loadu_ps(costs[2] + j);
      __m128 d = _mm_loadu_ps(costs[3] + j);
      _MM_TRANSPOSE4_PS(a, b, c, d);
      _mm_storeu_ps(f.rowCosts + (j + 0) * kLanes, a);
      _mm_storeu_ps(f.rowCosts + (j + 1) * kLanes, b);
      _mm_storeu_ps(f.rowCosts + (j + 2) * kLanes, c);
      _mm_storeu_ps(f.rowCosts + (j + 3) * kLanes, d);
    }
    const float* above = f.ValueRow(i - 1);
    float* row = f.ValueRow(i);
    unsigned char* directions = f.DirectionRow(i);
    const __m128 upCost = _mm_loadu_ps(f.upCosts + i * kLanes);
    __m128 previous = _mm_add_ps(_mm_loadu_ps(above), upCost);
    _mm_storeu_ps(row, previous);
    std::memset(directions, DistanceTable::kUp, kLanes);
    __m128 aboveLeft = _mm_loadu_ps(above);
    for (int j = 1; j < columns; ++j) {
      const __m128 aboveHere = _mm_loadu_ps(above + j * kLanes);
      const __m128 up = _mm_add_ps(aboveHere, upCost);
      const __m128 left = _mm_add_ps(previous, _mm_set1_ps(f.leftCosts[j - 1]));
      const __m128 diagonal = _mm_add_ps(aboveLeft, _mm_loadu_ps(f.rowCosts + (j - 1) * kLanes));
      const __m128 upWins = _mm_cmpgt_ps(up, left);
      const __m128 side = _mm_or_ps(_mm_and_ps(upWins, up), _mm_andnot_ps(upWins, left));
      const __m128 diagonalWins = _mm_cmpge_ps(diagonal, side);
      const __m128 value =
          _mm_or_ps(_mm_and_ps(diagonalWins, diagonal), _mm_andnot_ps(diagonalWins, side));
      _mm_storeu_ps(row + j * kLanes, value);
      const __m128i direction =
          _mm_or_si128(_mm_add_epi32(two, _mm_castps_si128(upWins)),
                       _mm_and_si128(_mm_castps_si128(diagonalWins), three));
      const __m128i words = _mm_packs_epi32(direction, direction);
      const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
      std::memcpy(directions + j * kLanes, &bytes, kLanes);
      previous = value;
      aboveLeft = aboveHere;
    }
  }
}

// The same for eight lanes. Compiled for AVX2 alone (no FMA: the additions
// stay separate roundings); a lane's diagonal cost is picked from the
// column's eight symbol costs by its symbol index.
__attribute__((target("avx2"))) void FillAvx2(const LaneFill& f) {
  constexpr int kLanes = 8;
  const int columns = f.columns;
  const __m256i two = _mm256_set1_epi32(DistanceTable::kLeft);
  const __m256i three = _mm256_set1_epi32(DistanceTable::kDiagonal);
  for (int i = 1; i < f.rows; ++i) {
    const __m256i symbols =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f.symbols + i * kLanes));
    const float* above = f.ValueRow(i - 1);
    float* row = f.ValueRow(i);
    unsigned char* directions = f.DirectionRow(i);
    const __m256 upCost = _mm256_loadu_ps(f.upCosts + i * kLanes);
    __m256 previous = _mm256_add_ps(_mm256_loadu_ps(above), upCost);
    _mm256_storeu_ps(row, previous);
    std::memset(directions, DistanceTable::kUp, kLanes);
    __m256 aboveLeft = _mm256_loadu_ps(above);
    for (int j = 1; j < columns; ++j) {
      const __m256 aboveHere = _mm256_loadu_ps(above + j * kLanes);
      const __m256 up = _mm256_add_ps(aboveHere, upCost);
      const __m256 left = _mm256_add_ps(previous, _mm256_set1_ps(f.leftCosts[j - 1]));
      const __m256 costs = _mm256_permutevar8x32_ps(
          _mm256_loadu_ps(f.interleavedCosts + (j - 1) * kLaneSymbols), symbols);
      const __m256 diagonal = _mm256_add_ps(aboveLeft, costs);
      const __m256 upWins = _mm256_cmp_ps(up, left, _CMP_GT_OQ);
      const __m256 side = _mm256_blendv_ps(left, up, upWins);
      const __m256 diagonalWins = _mm256_cmp_ps(diagonal, side, _CMP_GE_OQ);
      const __m256 value = _mm256_blendv_ps(side, diagonal, diagonalWins);
      _mm256_storeu_ps(row + j * kLanes, value);
      const __m256i direction =
          _mm256_or_si256(_mm256_add_epi32(two, _mm256_castps_si256(upWins)),
                          _mm256_and_si256(_mm256_castps_si256(diagonalWins), three));
      const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(direction),
                                            _mm256_extracti128_si256(direction, 1));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(directions + j * kLanes),
                       _mm_packus_epi16(words, words));
      previous = value;
      aboveLeft = aboveHere;
    }
  }
}

#endif

}  // namespace

int ProfileDistanceTable::LaneCount(FillPath path) {
  switch (path) {
    case FillPath::kSse2:
      return 4;
    case FillPath::kAvx2:
      return 8;
    default:
      return 1;
  }
}

const char* ProfileDistanceTable::PathName(FillPath path) {
  switch (path) {
    case FillPath::kSse2:
      return "SSE2";
    case FillPath::kAvx2:
      return "AVX2";
    default:
      return "scalar";
  }
}

bool ProfileDistanceTable::HasPath(FillPath path) {
#if defined(__x86_64__) || defined(__i386__)
  if (path == FillPath::kAvx2) {
    // Also tells whether the system saves the wide registers.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
  }
  if (path == FillPath::kSse2) return __builtin_cpu_supports("sse2");
  return true;
#else
  return path == FillPath::kScalar;
#endif
}

ProfileDistanceTable::FillPath ProfileDistanceTable::WidestPath() {
  if (HasPath(FillPath::kAvx2)) return FillPath::kAvx2;
  if (HasPath(FillPath::kSse2)) return FillPath::kSse2;
  return FillPath::kScalar;
}

bool ProfileDistanceTable::LaneTables::CanFill(const Region& region) {
  return CanFill(region, *Alphabet::GetSharedInstance());
}

bool ProfileDistanceTable::LaneTables::CanFill(const Region& region, const Alphabet& alphabet) {
  for (char letter : region.GetSequence()) {
    const int index = alphabet.GetLetterIndex(letter);
    if (index < 0 || index >= kLaneSymbols) return false;
  }
  return true;
}

void ProfileDistanceTable::LaneTables::Prepare(const Profile& profile) {
  _alphabet = &profile.GetAlphabet();
  const Alphabet& alphabet = *_alphabet;
  const int length = static_cast<int>(profile.GetLength());
  const unsigned height = alphabet.GetSize();
  const float* columnCosts = profile.GetColumnCosts();
  _columns = length + 1;
  _gapRow = alphabet.GetLetterIndex(alphabet.GetGap());
  // Cost rows padded to whole vectors of eight, so that loads past a row's
  // end stay inside; the padding is never used in a cell.
  _stride = (length + kLaneSymbols - 1) / kLaneSymbols * kLaneSymbols;
  _paddedCosts.assign(static_cast<std::size_t>(height) * _stride, 0.0f);
  for (unsigned a = 0; a < height; ++a)
    std::copy(columnCosts + static_cast<std::size_t>(a) * length,
              columnCosts + static_cast<std::size_t>(a + 1) * length,
              _paddedCosts.begin() + static_cast<std::size_t>(a) * _stride);
  _interleavedCosts.assign(static_cast<std::size_t>(length) * kLaneSymbols, 0.0f);
  const unsigned symbols = std::min<unsigned>(height, kLaneSymbols);
  for (int c = 0; c < length; ++c)
    for (unsigned a = 0; a < symbols; ++a)
      _interleavedCosts[static_cast<std::size_t>(c) * kLaneSymbols + a] =
          columnCosts[static_cast<std::size_t>(a) * length + c];
  _rowCosts.resize(static_cast<std::size_t>(_stride) * LaneCount(FillPath::kSse2));
}

void ProfileDistanceTable::LaneTables::Fill(FillPath path, const Region* const* regions, int count,
                                            bool keepValues) {
  if (!HasPath(path)) throw std::invalid_argument("fill path not available");
  const int lanes = LaneCount(path);
  if (count < 1 || count > lanes) throw std::invalid_argument("region count outside the lanes");
  const Alphabet& alphabet = *_alphabet;
  const char gap = alphabet.GetGap();
  int rows = 1;
  for (int k = 0; k < count; ++k) rows = std::max(rows, regions[k]->GetSize() + 1);
  _lanes = lanes;

  // Padding rows and lanes read symbol 0 and add nothing going up.
  _symbols.assign(static_cast<std::size_t>(rows) * lanes, 0);
  _upCosts.assign(static_cast<std::size_t>(rows) * lanes, 0.0f);
  for (int k = 0; k < count; ++k) {
    const std::string& letters = regions[k]->GetSequence();
    const std::string& structure = regions[k]->GetStructure();
    for (std::size_t i = 1; i <= letters.size(); ++i) {
      const char letter = letters[i - 1];
      _symbols[i * lanes + k] = alphabet.GetLetterIndex(letter);
      _upCosts[i * lanes + k] =
          alphabet.GetAlignmentCost(letter, gap, structure[i - 1], kNoStructure);
    }
  }

  const std::size_t rowCells = static_cast<std::size_t>(_columns) * lanes;
  const std::size_t valueCells = rowCells * (keepValues ? rows : 2);
  if (_values.size() < valueCells) _values.resize(valueCells);
  if (_directions.size() < rowCells * rows) _directions.resize(rowCells * rows);

  // Row 0: the running sum of the gap against the columns, in every lane.
  const float* leftCosts = _paddedCosts.data() + static_cast<std::size_t>(_gapRow) * _stride;
  float border = 0.0f;
  for (int j = 0; j < _columns; ++j) {
    if (j > 0) border = border + leftCosts[j - 1];
    for (int k = 0; k < lanes; ++k) {
      _values[static_cast<std::size_t>(j) * lanes + k] = border;
      _directions[static_cast<std::size_t>(j) * lanes + k] = j == 0 ? kStart : kLeft;
    }
  }

  const LaneFill fill{rows,
                      _columns,
                      lanes,
                      keepValues,
                      leftCosts,
                      _paddedCosts.data(),
                      _stride,
                      _interleavedCosts.data(),
                      _symbols.data(),
                      _upCosts.data(),
                      _rowCosts.data(),
                      _values.data(),
                      _directions.data()};
  switch (path) {
#if defined(__x86_64__) || defined(__i386__)
    case FillPath::kSse2:
      FillSse2(fill);
      break;
    case FillPath::kAvx2:
      FillAvx2(fill);
      break;
#endif
    default:
      FillScalar(fill);
      break;
  }
}
