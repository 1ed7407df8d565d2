// The profile of an aligned element: which columns it keeps, what pairs and
// letters score, what skipping a column and inserting a letter cost, and
// input that leaves it without columns.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConsensusModel.h"

namespace {

// A stem of three pairs around a loop of four, the middle pair covarying
// (G-C, A-U, C-G); column 4 (after the first loop letter) holds a letter in
// one row only, and the last row skips the loop's last column.
const std::vector<std::string> kRows = {
    "GGA-AAGAUCC",
    "GAAGAAGAUUC",
    "GCA-AAGAGGC",
    "GGA-AAG-UCC",
};
const std::string kStructure = "(((.....)))";

TEST(ConsensusModel, KeepsTheColumnsMostRowsFillAndTheirPairs) {
  const ConsensusModel model = ConsensusModel::Build(kRows, kStructure);
  ASSERT_EQ(model.Length(), 10);
  EXPECT_EQ(model.Columns(), (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(model.Structure(), "(((....)))");
  EXPECT_EQ(model.Partner()[1], 8);
  EXPECT_EQ(model.Span(0, 9), 11);  // the row with the extra letter
}

TEST(ConsensusModel, PairsScoreTogetherAndCovariationIsKept) {
  const ConsensusModel model = ConsensusModel::Build(kRows, kStructure);
  struct Case {
    char first, second;
    const char* why;
  };
  // Middle pair (columns 1 and 8): the pairs seen, and one canonical pair
  // not seen, all above a pair no row could form.
  const double mispair = model.Pair(1, 8, 'A', 'A');
  for (const Case& c : {Case{'G', 'C', "seen"}, Case{'A', 'T', "seen"}, Case{'C', 'G', "seen"},
                        Case{'A', 'U', "U read as T"}, Case{'U', 'A', "canonical, unseen"}}) {
    SCOPED_TRACE(c.why);
    EXPECT_GT(model.Pair(1, 8, c.first, c.second), mispair + 1.0);
  }
  // A pair of letters scores above what its letters score apart where the
  // rows pair them, and a pair the rows show beats one they do not.
  EXPECT_GT(model.Pair(1, 8, 'A', 'T'), model.Single(1, 'A') + model.Single(8, 'T'));
  EXPECT_GT(model.Pair(1, 8, 'G', 'C'), model.Pair(1, 8, 'T', 'A'));
  // A letter that is no nucleotide emits nothing; on one side of a pair,
  // the other side scores alone.
  EXPECT_EQ(model.Single(0, 'N'), 0.0);
  EXPECT_EQ(model.Pair(0, 9, 'G', 'N'), model.Single(0, 'G'));
  EXPECT_EQ(model.Pair(0, 9, 'N', '-'), 0.0);
}

// Against a background that pairs as the prior does (stemShare 1), a pair
// the rows never show scores the same whether or not it could pair, below
// nothing; only the pairs the rows show score above it. Letters apart keep
// their scores.
TEST(ConsensusModel, AgainstAPairingBackgroundOnlyThePairsTheRowsShowGain) {
  const ConsensusModel plain = ConsensusModel::Build(kRows, kStructure);
  const ConsensusModel model = ConsensusModel::Build(kRows, kStructure, 1.0);
  const double unseen = model.Pair(1, 8, 'U', 'A');
  EXPECT_NEAR(model.Pair(1, 8, 'A', 'A'), unseen, 1e-12);
  EXPECT_LT(unseen, 0.0);
  EXPECT_GT(plain.Pair(1, 8, 'U', 'A'), plain.Pair(1, 8, 'A', 'A') + 1.0);
  for (const char* seen : {"GC", "AT", "CG"}) {
    SCOPED_TRACE(seen);
    EXPECT_GT(model.Pair(1, 8, seen[0], seen[1]), 0.0);
  }
  EXPECT_EQ(model.Single(4, 'A'), plain.Single(4, 'A'));
}

TEST(ConsensusModel, GapsCostWhatTheRowsShow) {
  const ConsensusModel model = ConsensusModel::Build(kRows, kStructure);
  // Column 6 (alignment column 7) is skipped by one row: cheaper to skip
  // than a column every row fills, dearer to fill.
  EXPECT_GT(model.Delete(6), model.Delete(5));
  EXPECT_LT(model.Match(6), model.Match(5));
  EXPECT_LT(model.Delete(5), model.Match(5));
  // The one insert lies before model column 3: opening one there is
  // cheaper than anywhere else, and no inserted letter is ever free.
  for (int gap = 0; gap <= model.Length(); ++gap) {
    if (gap != 3) {
      EXPECT_LT(model.Open(3), model.Open(gap)) << "gap " << gap;
    }
    EXPECT_GE(model.Insert(gap), ConsensusModel::kMinInsert);
    EXPECT_LE(model.Insert(gap), ConsensusModel::kMaxInsert);
  }
}

// Opening an insert costs by how many rows insert there, whatever the
// number of letters each inserts; a row inserting a long run makes each
// letter after the first cheap, down to the floor, and single letters make
// them dear, up to the ceiling.
TEST(ConsensusModel, InsertsOpenPerRowAndExtendWithinTheirBounds) {
  // Model columns GGA AA ACC; row 3 inserts eight letters before model
  // column 3, row 4 one letter before model column 5.
  const ConsensusModel model = ConsensusModel::Build(
      {"GGA--------AA-ACC", "GGA--------AA-ACC", "GGAUUUUUUUUAA-ACC", "GGA--------AAGACC"},
      std::string(17, '.'));
  ASSERT_EQ(model.Length(), 8);
  EXPECT_DOUBLE_EQ(model.Open(3), model.Open(5));
  EXPECT_LT(model.Open(3), model.Open(4));
  EXPECT_EQ(model.Insert(3), ConsensusModel::kMinInsert);
  EXPECT_EQ(model.Insert(5), ConsensusModel::kMaxInsert);
  EXPECT_GT(model.Insert(4), ConsensusModel::kMinInsert);
  EXPECT_LT(model.Insert(4), ConsensusModel::kMaxInsert);
}

// Half of the rows filling a column is enough for it to be a model column.
TEST(ConsensusModel, ColumnsHalfTheRowsFillOrMoreAreModelColumns) {
  struct Case {
    std::vector<std::string> rows;
    std::vector<int> columns;
    const char* why;
  };
  for (const Case& c : {Case{{"GAAAC", "GAAAC", "G-AAC", "G-AAC"}, {0, 1, 2, 3, 4}, "two of four"},
                        Case{{"GAAAC", "G-AAC", "G-AAC"}, {0, 2, 3, 4}, "one of three"},
                        Case{{"GAAAC", "G-AAC"}, {0, 1, 2, 3, 4}, "one of two"}}) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ConsensusModel::Build(c.rows, "(...)").Columns(), c.columns);
  }
}

TEST(ConsensusModel, InputWithoutColumnsGivesAnEmptyModel) {
  struct Case {
    std::vector<std::string> rows;
    std::string structure;
    const char* why;
  };
  for (const Case& c : {Case{{}, "", "no rows"},
                        Case{{"GGAAACC"}, "((...))x", "structure of another length"},
                        Case{{"GGAAACC", "GGAAAC"}, "((...))", "rows of unequal length"},
                        Case{{"-----", "-----"}, ".....", "rows of gaps"},
                        Case{{"NNNNN", "NNNNN"}, "(...)", "no nucleotides"}}) {
    SCOPED_TRACE(c.why);
    const ConsensusModel model = ConsensusModel::Build(c.rows, c.structure);
    EXPECT_EQ(model.Length(), 0);
    EXPECT_EQ(model.Structure(), "");
  }
}

TEST(ConsensusModel, PairWithAColumnFewRowsFillIsLeftOut) {
  // Column 0 is filled in one row of three: the pair on it goes, the
  // other stays.
  const ConsensusModel model =
      ConsensusModel::Build({"GGGAAACCC", "-GGAAACC-", "-GGAAACC-"}, "(((...)))");
  EXPECT_EQ(model.Structure(), "((...))");
}

}  // namespace
