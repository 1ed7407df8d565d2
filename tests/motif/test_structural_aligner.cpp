// Alignment of element stretches, letters and pairs together: gaps opened
// for insertions, letters beyond the other rows' ends, transitions against
// transversions, gaps costing by the rows that hold letters, ties, a row
// realigned with the consensus in view, and the rows' own-fold states.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConsensusPairs.h"
#include "StructuralAligner.h"

namespace {

TEST(StructuralAligner, ProgressiveAlignmentOpensGapsForInsertions) {
  const std::vector<std::string> aligned =
      StructuralAligner::AlignProgressively({"GATTACAGATTACA", "GATTACAGATTACA", "GATTACTTTAGATTACA", ""});
  ASSERT_EQ(aligned.size(), 4u);
  EXPECT_EQ(aligned[0], "GATTAC---AGATTACA");
  EXPECT_EQ(aligned[2], "GATTACTTTAGATTACA");
  EXPECT_EQ(aligned[3], std::string(17, '-'));
}

// A letter placed between two columns it does not match goes where it is a
// transition (A/G, C/T) rather than a transversion.
TEST(StructuralAligner, TransitionsScoreAboveTransversions) {
  const struct {
    const char* column;
    const char* letter;
    std::vector<int> placed;
  } kCases[] = {
      {"AT", "G", {0, -1}},  // G/A against G/T
      {"TA", "C", {0, -1}},  // C/T against C/A
      {"CA", "T", {0, -1}},  // T/C against T/A
      {"TA", "G", {-1, 0}},  // G/A against G/T, the other way round
  };
  for (const auto& c : kCases) {
    const std::vector<std::vector<int>> placed =
        StructuralAligner::PlaceAll({c.column}, {c.letter});
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0], c.placed) << c.letter << " to " << c.column;
  }
}

// Letters before the other rows' first column or after their last cost end
// gaps alone, on either side: two rows that overlap in part align the same
// whichever comes first.
TEST(StructuralAligner, RowsOverlappingInPartAlignTheSameInEitherOrder) {
  const std::string first = "GCTCGCGGGCGCGG", second = "AAGTCAGGTGGC";
  EXPECT_EQ(StructuralAligner::AlignProgressively({first, second}),
            (std::vector<std::string>{"--GCTCGCGGGCGCGG", "AAGTCAGGTGGC----"}));
  EXPECT_EQ(StructuralAligner::AlignProgressively({second, first}),
            (std::vector<std::string>{"AAGTCAGGTGGC----", "--GCTCGCGGGCGCGG"}));
}

// A gap costs in proportion to the share of the other rows holding letters
// in its columns: ACCC opens one where half the rows have none, between its
// two C's, rather than at its end against C's in every row.
TEST(StructuralAligner, GapsCostByTheShareOfRowsHoldingLetters) {
  EXPECT_EQ(StructuralAligner::AlignProgressively({"ACCAC", "C", "ACCC"}),
            (std::vector<std::string>{"ACCAC", "----C", "ACC-C"}));
}

// Alignments that score the same go one way every time: a gap among letters
// alike comes before them.
TEST(StructuralAligner, TiesPutGapsBeforeLettersAlike) {
  EXPECT_EQ(StructuralAligner::AlignProgressively({"GATTACA", "GATTTACA"}),
            (std::vector<std::string>{"GA-TTACA", "GATTTACA"}));
  EXPECT_EQ(StructuralAligner::AlignProgressively({"CCCC", "CC"}),
            (std::vector<std::string>{"CCCC", "--CC"}));
  EXPECT_EQ(StructuralAligner::AlignProgressively({"CAAC", "CAAAC"}),
            (std::vector<std::string>{"-CAAC", "CAAAC"}));
}

// A row whose 5' arm sits one column out of phase with its 3' arm: aligned
// again with the consensus in view, its arms pair.
TEST(StructuralAligner, RealignmentPutsARowsArmsInPhase) {
  const std::vector<std::string> alignment = {"GGACC-GAAAGGTCC", "CCTGG-GAAACCAGG",
                                              "GCAGC-GAAAGCTGC", "-CGTCAGAAATGACG"};
  const std::string consensus = "(((((.....)))))";
  const std::vector<std::string> realigned = StructuralAligner::RealignRow(alignment, 3, consensus, true);
  // The column only the shifted row filled goes.
  ASSERT_EQ(realigned.size(), 4u);
  EXPECT_EQ(realigned[0], "GGACCGAAAGGTCC");
  EXPECT_EQ(realigned[3], "CGTCAGAAATGACG");
  EXPECT_EQ(ConsensusPairs::RowStructure(realigned[3], "(((((....)))))"), "(((((....)))))");
  // One row, or a row out of range: the alignment as it is.
  EXPECT_EQ(StructuralAligner::RealignRow({"GA-C"}, 0, "(..)", true), std::vector<std::string>{"GAC"});
  EXPECT_EQ(StructuralAligner::RealignAll({}, "", false), std::vector<std::string>{});
}

// Rows marked with their own folds: the stems line up where the letters
// alone would align otherwise; without weight the marks change nothing; a
// mark always reads back as its letter.
TEST(StructuralAligner, OwnFoldStatesLineUpStems) {
  const std::string first = "GCTCGCGGGCGCGG", firstFold = "...(((....))).";
  const std::string second = "AAGTCAGGTGGC", secondFold = "..(((....)))";
  const std::vector<std::string> marked = {StructuralAligner::Annotated(first, firstFold),
                                           StructuralAligner::Annotated(second, secondFold)};
  auto unmarked = [](std::vector<std::string> rows) {
    for (std::string& row : rows)
      for (char& letter : row) letter = StructuralAligner::Letter(letter);
    return rows;
  };
  const std::vector<std::string> letters = StructuralAligner::AlignProgressively({first, second});
  EXPECT_EQ(letters, (std::vector<std::string>{"--GCTCGCGGGCGCGG", "AAGTCAGGTGGC----"}));
  EXPECT_EQ(unmarked(StructuralAligner::AlignProgressively(marked, 0.0)), letters);
  EXPECT_EQ(unmarked(StructuralAligner::AlignProgressively(marked, 0.5)),
            (std::vector<std::string>{"GCTCGCGGGCGCGG", "-AAGTCAGGTGGC-"}));
  // A marked row and an unmarked one: no state to compare, the letters
  // alone align them, whatever the weight.
  EXPECT_EQ(unmarked(StructuralAligner::AlignProgressively({marked[0], second}, 0.5)), letters);
  EXPECT_EQ(unmarked(StructuralAligner::AlignProgressively({first, marked[1]}, 1.0)), letters);
  for (const std::string& row : marked) EXPECT_EQ(row.find_first_of("ACGT"), std::string::npos);
  EXPECT_EQ(unmarked(marked), (std::vector<std::string>{first, second}));
  // A fold of another length, or a letter that is no nucleotide: unmarked.
  EXPECT_EQ(StructuralAligner::Annotated(first, "(.)"), first);
  EXPECT_EQ(StructuralAligner::Annotated("GNC", "(.)"), "3N6");
}

}  // namespace
