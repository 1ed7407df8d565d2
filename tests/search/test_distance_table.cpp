// The alignment tables: region against region (single-step borders) and
// region against the columns of a profile (running-sum borders, column costs
// averaged over the frequencies), their cell choice and tracebacks.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DistanceTable.h"
#include "ProfileDistanceTable.h"
#include "test_profile_support.h"

namespace {

using profile_test::Column;
using profile_test::Regions;

// Compares alignment tables with expected scores, cells and gapped strings, first for two regions,
// then for a region against profile columns. A parameterised case builds its table, reads the
// score, checks selected cells through ExpectCells and lets GetAlignment trace back into two
// strings. The last two tests recompute a whole profile table from single costs and follow the
// column marks of a 300-column profile. Tables are built from raw pointers, so the regions and
// profiles are created first and outlive them.
constexpr int kAny = -1;
constexpr char kNew = ProfileDistanceTable::kNewColumnMark;

// Row and column count the letters or profile columns consumed so far, so index 0 is the empty
// prefix and cell (i, j) concerns letter i - 1 and column j - 1. Rows belong to the first region,
// or to the region when the other side is a profile.
struct Cell {
  int row;
  int column;
  float value;
  int direction;  // kAny when only the value matters
};

// The comparison is exact, without a tolerance: expected values such as -6.5 and -249.75 have
// exact float representations.
void ExpectCells(const DistanceTable& table, const std::vector<Cell>& cells) {
  for (const Cell& cell : cells) {
    EXPECT_EQ(table.GetValue(cell.row, cell.column), cell.value)
        << "cell (" << cell.row << ", " << cell.column << ")";
    if (cell.direction != kAny) {
      EXPECT_EQ(table.GetDirection(cell.row, cell.column), cell.direction)
          << "direction of cell (" << cell.row << ", " << cell.column << ")";
    }
  }
}

struct RegionCase {
  const char* name;
  std::string firstLetters, firstStructure, secondLetters, secondStructure;
  // The score is the value of the last cell: for "AC" against "A" that is cell (2, 1), -13.
  float score;
  // Letters under a dot come back in lower case and bracketed ones in upper case, so "GA" with
  // "(." reads "Ga-" once a gap is added.
  std::string firstString, secondString;
  std::vector<Cell> cells;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RegionCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RegionCase& c, std::ostream* out) { *out << c.name; }

class RegionTableTest : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionTableTest, ScoreCellsAndGappedStrings) {
  const RegionCase& c = GetParam();
  Regions regions;
  const Region* first = regions.Make(c.firstLetters, c.firstStructure);
  const Region* second = regions.Make(c.secondLetters, c.secondStructure);
  DistanceTable table(first, second);
  EXPECT_EQ(table.GetSimpleScore(), c.score);
  ExpectCells(table, c.cells);
  std::string firstString, secondString;
  table.GetAlignment(firstString, secondString);
  EXPECT_EQ(firstString, c.firstString);
  EXPECT_EQ(secondString, c.secondString);
}

using D = DistanceTable;
// In the first case cell (2, 1) takes the best of up 2 - 15 = -13, diagonal -15 - 1 = -16 and left
// -15 - 15 = -30. The case with equal brackets adds 1 for each bracket pair and -1 for A against
// G, which makes 1. Ties are resolved in the order diagonal, left, up, and the expected directions
// depend on that order.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, RegionTableTest,
    ::testing::Values(
        RegionCase{"GapAgainstSecondLetter", "AC", "..", "A", ".", -13.0f, "ac", "a-",
                   {{0, 0, 0.0f, D::kStart},
                    {1, 0, -15.0f, D::kUp},
                    {2, 0, -15.0f, D::kUp},
                    {0, 1, -15.0f, D::kLeft},
                    {1, 1, 2.0f, D::kDiagonal},
                    {2, 1, -13.0f, D::kUp}}},
        // Two leading gaps cost a single step; the diagonal wins its tie with up.
        RegionCase{"LeadingGapsCostOneStep", "AAC", "...", "C", ".", -13.0f, "aac", "--c",
                   {{2, 1, -16.0f, D::kDiagonal}, {3, 1, -13.0f, D::kDiagonal}}},
        // Up and left tie at -30: left is chosen.
        RegionCase{"TieBetweenUpAndLeftGoesLeft", "GA", "(.", "AG", ".)", -28.0f, "Ga-", "-aG",
                   {{1, 1, -30.0f, D::kLeft}, {2, 2, -28.0f, D::kLeft}}},
        RegionCase{"SameBracketsScoreOneWhateverTheLetters", "GAC", "(.)", "GGC", "(.)", 1.0f,
                   "GaC", "GgC", {}},
        RegionCase{"SingleLetterAgainstItself", "A", ".", "A", ".", 2.0f, "a", "a", {}},
        // Row 0 holds single gap steps, so its last cell is -15 however long.
        RegionCase{"EmptyFirstRegion", "", "", "AC", "..", -15.0f, "--", "ac",
                   {{0, 1, -15.0f, D::kLeft}, {0, 2, -15.0f, D::kLeft}}},
        RegionCase{"EmptyRegions", "", "", "", "", 0.0f, "", "", {}}),
    [](const ::testing::TestParamInfo<RegionCase>& info) { return std::string(info.param.name); });

// Rows follow the first region and a tab ends every cell, the last one included. The flags are s
// for the start, w for left, n for up and nw for diagonal.
TEST(RegionTable, PrintTableAndFlags) {
  Regions regions;
  DistanceTable table(regions.Unpaired("AC"), regions.Unpaired("A"));
  EXPECT_EQ(profile_test::CapturedOutput([&] { table.PrintTable(); }),
            "Distanze\n0.00\t-15.00\t\n-15.00\t2.00\t\n-15.00\t-13.00\t\n");
  EXPECT_EQ(profile_test::CapturedOutput([&] { table.PrintFlags(); }),
            "Direzioni\ns\tw\t\nn\tnw\t\nn\tn\t\n");
}

struct ProfileCase {
  const char* name;
  // One inner list per profile column, holding symbols with their frequencies. Case is
  // significant, and '-' carries the share of gaps.
  std::vector<Column> columns;
  std::string letters, structure;
  float score;
  std::string regionString;
  // One character per alignment position: the mark of an existing column, or kNew where the region
  // opens one. The mark of column 0 is a NUL, so these strings are built with a length or from a
  // character list, never from a plain literal.
  std::string columnMarks;
  std::vector<Cell> cells;
};

void PrintTo(const ProfileCase& c, std::ostream* out) { *out << c.name; }

class ProfileTableTest : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileTableTest, ScoreCellsAndTraceback) {
  const ProfileCase& c = GetParam();
  Regions regions;
  const auto profile = profile_test::StoredProfile(c.columns);
  ProfileDistanceTable table(profile.get(), regions.Make(c.letters, c.structure));
  EXPECT_EQ(table.GetSimpleScore(), c.score);
  ExpectCells(table, c.cells);
  std::string regionString, columnMarks;
  table.GetAlignment(regionString, columnMarks);
  EXPECT_EQ(regionString, c.regionString);
  EXPECT_EQ(columnMarks, c.columnMarks);
}

// Row 0 adds up here, unlike the region table: two skipped columns cost -30. In the half-gap
// column, matching the letter gives 0.5 * 2 + 0.5 * -15 = -6.5, while skipping the column costs
// 0.5 * -15 + 0.5 * 0 = -7.5.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ProfileTableTest,
    ::testing::Values(
        ProfileCase{"LetterAgainstItsColumn", {{{'a', 1.0f}}}, "A", ".", 2.0f, "a",
                    std::string(1, '\0'), {{1, 1, 2.0f, D::kDiagonal}}},
        ProfileCase{"RowZeroIsARunningSum", {{{'a', 1.0f}}, {{'c', 1.0f}}}, "C", ".", -13.0f,
                    "-c", std::string{'\0', '\1'},
                    {{0, 1, -15.0f, D::kLeft}, {0, 2, -30.0f, D::kLeft}}},
        ProfileCase{"LeadingGapsCostOneStepEach",
                    {{{'a', 1.0f}}, {{'a', 1.0f}}, {{'c', 1.0f}}}, "C", ".", -28.0f, "--c",
                    std::string{'\0', '\1', '\2'}, {}},
        ProfileCase{"LetterBeyondTheColumnsOpensOne", {{{'a', 1.0f}}}, "AC", "..", -13.0f,
                    "ac", std::string{'\0', kNew}, {{2, 1, -13.0f, D::kUp}}},
        ProfileCase{"HalfGapColumn", {{{'a', 0.5f}, {'-', 0.5f}}}, "A", ".", -6.5f, "a",
                    std::string(1, '\0'),
                    {{0, 1, -7.5f, D::kLeft}, {1, 1, -6.5f, D::kDiagonal}}},
        // Diagonal -249.75; up and left tie at -30 and left wins.
        ProfileCase{"PairedLetterAgainstMixedCaseColumn", {{{'G', 0.5f}, {'g', 0.5f}}}, "G",
                    "(", -30.0f, "G-", std::string{kNew, '\0'},
                    {{1, 1, -30.0f, D::kLeft}}}),
    [](const ::testing::TestParamInfo<ProfileCase>& info) {
      // The returned name becomes part of the test name, so it must be unique in the suite and
      // consist of letters, digits and underscores.
      return std::string(info.param.name);
    });

TEST(ProfileTable, ColumnCostsAreFrequencyWeightedWithoutStructure) {
  Regions regions;
  const auto profile = profile_test::StoredProfile({{{'G', 0.5f}, {'g', 0.5f}}});
  ProfileDistanceTable table(profile.get(), regions.Make("G", "("));
  // The bracket of the letter plays no part against a column.
  EXPECT_EQ(table.GetAlignmentCost('G', 0, '(', '\0'), -249.75f);
  EXPECT_EQ(table.GetAlignmentCost('G', 0, ')', '('), -249.75f);
  EXPECT_EQ(table.GetAlignmentCost('-', 0, '\0', '\0'), -15.0f);
  // kGapRequest stands in place of a column index and asks for the cost of a letter that opens a
  // new column. A gap set against a gap is free, as the next check shows.
  EXPECT_EQ(table.GetAlignmentCost('G', ProfileDistanceTable::kGapRequest, '(', '\0'), -15.0f);
  EXPECT_EQ(table.GetAlignmentCost('-', ProfileDistanceTable::kGapRequest, '\0', '\0'), 0.0f);
}

// Column costs are computed once per letter and column; every cell must hold
// exactly the float that cell-by-cell costs give.
TEST(ProfileTable, CellsEqualCellByCellRecurrence) {
  Regions regions;
  Profile pair(regions.Make("GGACTTCC", "((....))", "seq1"),
               regions.Make("GACTACGC", "(......)", "seq2"));
  // Growing the profile to three regions allows frequencies in thirds, which a float can only
  // round, so a different order of summing could show in the cells.
  Profile three(pair, regions.Make("CGAAAGCG", "((..))..", "seq3"));
  const Region* probe = regions.Make("GGATCTCCA", "((.....))", "seq4");
  ProfileDistanceTable table(&three, probe);

  const int rows = probe->GetSize() + 1;
  const int columns = static_cast<int>(three.GetLength()) + 1;
  const std::string& structure = probe->GetStructure();
  // The values stay in float, because sums kept in double would round differently from the table's
  // cells.
  std::vector<std::vector<float>> values(rows, std::vector<float>(columns, 0.0f));
  // Column 0 accumulates letters that open new columns; row 0 below accumulates existing columns
  // left without a letter. Both borders must be complete before the inner cells read them.
  for (int i = 1; i < rows; ++i)
    values[i][0] = values[i - 1][0] + table.GetAlignmentCost((*probe)[i - 1],
                                                             ProfileDistanceTable::kGapRequest,
                                                             structure[i - 1], '\0');
  for (int j = 1; j < columns; ++j)
    values[0][j] = values[0][j - 1] + table.GetAlignmentCost('-', j - 1, '\0', '\0');
  // Going row by row, left to right, has the upper, left and diagonal neighbours ready for each
  // cell.
  for (int i = 1; i < rows; ++i)
    for (int j = 1; j < columns; ++j) {
      const char letter = (*probe)[i - 1];
      const float up = values[i - 1][j] + table.GetAlignmentCost(
                                              letter, ProfileDistanceTable::kGapRequest,
                                              structure[i - 1], '\0');
      const float left = values[i][j - 1] + table.GetAlignmentCost('-', j - 1, '\0', '\0');
      const float diagonal =
          values[i - 1][j - 1] + table.GetAlignmentCost(letter, j - 1, structure[i - 1], '\0');
      // Only values are compared, so the order in which ties are resolved does not matter here.
      values[i][j] = std::max(std::max(up, left), diagonal);
    }
  // ASSERT stops at the first differing cell, since later cells build on it and would only repeat
  // the failure.
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j)
      ASSERT_EQ(table.GetValue(i, j), values[i][j]) << "cell (" << i << ", " << j << ")";
}

// Existing columns are written as their index modulo 255, so none of them can
// read as the new-column mark, however long the profile.
TEST(ProfileTable, LongProfileColumnsNeverReadAsNew) {
  Regions regions;
  std::string letters;
  // 300 columns go past the wrap of the marks: column 254 is written as 254, column 255 as 0 and
  // column 299 as 44.
  for (int k = 0; k < 300; ++k) letters += "ACGT"[k % 4];
  const Region* first = regions.Unpaired(letters, "seq1");
  const Region* second = regions.Unpaired(letters, "seq2");
  // Two identical unpaired regions align without gaps, which keeps the profile at 300 columns. The
  // assertion below guards this, as the positions used later rely on it.
  Profile profile(first, second);
  ASSERT_EQ(profile.GetLength(), 300u);

  // One paired letter after column 279 must open exactly one new column.
  const Region* longer = regions.Make(letters.substr(0, 280) + "G" + letters.substr(280),
                                      std::string(280, '.') + "(" + std::string(20, '.'),
                                      "seq3");
  ProfileDistanceTable table(&profile, longer);
  std::string regionString, columnMarks;
  table.GetAlignment(regionString, columnMarks);
  // 280 + 1 + 20 letters make 301 positions. The loop below would check the wrong positions if
  // this failed, hence ASSERT.
  ASSERT_EQ(columnMarks.size(), 301u);
  // Counts existing columns apart from positions. It stands still at position 280, so position 281
  // expects column 280, written as 280 - 255 = 25.
  unsigned column = 0;
  for (std::size_t i = 0; i < columnMarks.size(); ++i) {
    if (i == 280) {
      EXPECT_EQ(columnMarks[i], kNew);
      continue;
    }
    EXPECT_NE(columnMarks[i], kNew) << "position " << i;
    EXPECT_EQ(columnMarks[i], ProfileDistanceTable::ColumnMark(column)) << "position " << i;
    ++column;
  }
  // Together with the checks in the loop, this shows that the 300 columns are used once each and
  // in order.
  EXPECT_EQ(column, 300u);
}

}  // namespace
