// Stretches aligned to a consensus model, letters and pairs together: a
// longer hairpin loop than the model's leaves the stem on the stem's
// columns; the element is found anywhere in a stretch, cut ends included;
// a bulge costs what the model's inserts say; ties go one way; rows that
// hold nothing to align do not break it; of two hairpins side by side, one
// the rows often lack may be skipped.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConsensusModel.h"
#include "ModelAligner.h"

namespace {

std::string RandomText(unsigned seed, int length) {
  std::mt19937 random(seed);
  std::string text;
  for (int index = 0; index < length; ++index) text += "ACGT"[random() % 4];
  return text;
}

// A 6-pair stem (two pairs covarying) around a loop of four, in five rows.
ConsensusModel StemLoop() {
  return ConsensusModel::Build({"GACCTGAATACAGGTC", "GAGCTGAATACAGCTC", "GACCAGAATACTGGTC",
                                "CACCTGAATACAGGTG", "GACCTGAATACAGGTC"},
                               "((((((....))))))");
}

// Where the aligner put each model column: the stretch letter or -1.
std::vector<int> Expected(int start, int loop) {
  std::vector<int> position;
  for (int k = 0; k < 6; ++k) position.push_back(start + k);
  for (int k = 0; k < 4; ++k) position.push_back(-2);  // the loop: not checked
  for (int k = 0; k < 6; ++k) position.push_back(start + 6 + loop + k);
  return position;
}

void ExpectStem(const ModelAlignment& aligned, int start, int loop) {
  ASSERT_TRUE(aligned.aligned);
  const std::vector<int> expected = Expected(start, loop);
  ASSERT_EQ(aligned.position.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    if (expected[k] != -2) {
      EXPECT_EQ(aligned.position[k], expected[k]) << "column " << k;
    }
  }
  EXPECT_EQ(aligned.start, start);
  EXPECT_EQ(aligned.end, start + 12 + loop);
}

TEST(ModelAligner, StemsLineUpWhateverTheLoopAndFlanks) {
  const ConsensusModel model = StemLoop();
  struct Case {
    std::string before, loop, after;
    const char* why;
  };
  const std::string flank = RandomText(7, 30);
  for (const Case& c : {
           Case{flank, "AATA", RandomText(8, 25), "the model's loop"},
           Case{flank, "AATAGCAATA", RandomText(8, 25), "a loop six letters longer"},
           Case{flank, "AATAGCAATACCC", RandomText(8, 25),
                "a loop nine letters longer, the most the stem's bands hold"},
           Case{flank, "ATA", RandomText(9, 25), "a loop one letter shorter"},
           Case{"", "AATAGC", RandomText(8, 25), "cut at the stretch's start"},
           Case{flank, "AATA", "", "cut at the stretch's end"},
           Case{"NNNNNNNN", "AATA", "XXXX", "foreign letters beside it"},
       }) {
    SCOPED_TRACE(c.why);
    // A row of its own: two pairs covarying as no one row of the model does.
    const std::string text = c.before + "GAGCAG" + c.loop + "CTGCTC" + c.after;
    ExpectStem(ModelAligner::Align(model, text), static_cast<int>(c.before.size()),
               static_cast<int>(c.loop.size()));
  }
}

TEST(ModelAligner, ALetterBulgedWhereTheRowsBulgeCostsWhatTheModelSays) {
  // Two rows of five bulge a letter in the 3' arm, after its second pair; a
  // stretch bulging there keeps every pair on its columns, and the bulged
  // letter costs the insert's opening and one letter at that gap.
  const ConsensusModel model =
      ConsensusModel::Build({"GACCTGAATACA-GGTC", "GAGCTGAATACAAGCTC", "GACCAGAATACT-GGTC",
                             "CACCTGAATACATGGTG", "GACCTGAATACA-GGTC"},
                            "((((((....)).))))");
  ASSERT_EQ(model.Length(), 16);
  ASSERT_LT(model.Open(12), model.Open(11));
  const std::string flank = RandomText(7, 30);
  const int at = static_cast<int>(flank.size());
  const ModelAlignment plain = ModelAligner::Align(model, flank + "GAGCAGAATACTGCTC" + flank);
  const ModelAlignment bulged = ModelAligner::Align(model, flank + "GAGCAGAATACTAGCTC" + flank);
  ExpectStem(plain, at, 4);
  ASSERT_TRUE(bulged.aligned);
  for (int k = 0; k < 16; ++k)
    EXPECT_EQ(bulged.position[k], at + k + (k >= 12 ? 1 : 0)) << "column " << k;
  EXPECT_NEAR(plain.score - bulged.score, model.Open(12) + model.Insert(12), 1e-4);
}

// Alignments that score the same go one way every time: the element takes
// the first of the places that fit it alike, letters alike fill the first
// of the columns that could take them, the column left over is skipped, and
// a letter more than the loop's columns is inserted after them.
TEST(ModelAligner, TiesFillTheFirstColumnsAndInsertAfterThem) {
  struct Case {
    std::vector<std::string> rows;
    std::string structure, text;
    std::vector<int> position;
    const char* why;
  };
  const std::vector<std::string> hairpin = {"GGGAAAACCC", "GGGAAAACCC"};
  for (const Case& c : {
           Case{{"AA", "AA"}, "..", "A", {0, -1}, "one letter, two columns"},
           Case{{"AA", "AA"}, "..", "AAA", {0, 1}, "two places in the stretch"},
           Case{{"AAAA", "AAAA"}, "....", "AAA", {0, 1, 2, -1}, "three letters, four columns"},
           Case{hairpin, "(((....)))", "GGGAAACCC", {0, 1, 2, 3, 4, 5, -1, 6, 7, 8},
                "a loop letter fewer"},
           Case{hairpin, "(((....)))", "GGGAAAAACCC", {0, 1, 2, 3, 4, 5, 6, 8, 9, 10},
                "a loop letter more"},
       }) {
    SCOPED_TRACE(c.why);
    const ModelAlignment aligned =
        ModelAligner::Align(ConsensusModel::Build(c.rows, c.structure), c.text);
    ASSERT_TRUE(aligned.aligned);
    EXPECT_EQ(aligned.position, c.position);
  }
}

TEST(ModelAligner, RowsWithNothingToAlignSkipEveryColumn) {
  const ConsensusModel model = StemLoop();
  for (const std::string& text : {std::string(), std::string(12, '-'), std::string(20, 'N')}) {
    SCOPED_TRACE("'" + text + "'");
    const ModelAlignment aligned = ModelAligner::Align(model, text);
    ASSERT_TRUE(aligned.aligned);
    ASSERT_EQ(aligned.position.size(), 16u);
    for (int position : aligned.position)
      EXPECT_TRUE(position == -1 || (position >= 0 && position < static_cast<int>(text.size())));
    EXPECT_LE(aligned.start, aligned.end);
    EXPECT_LE(aligned.end, static_cast<int>(text.size()));
  }
}

TEST(ModelAligner, ModelWithoutColumnsOrTooLargeAlignsNothing) {
  const ModelAlignment aligned = ModelAligner::Align(ConsensusModel(), "GACCTGAATACAGGTC");
  EXPECT_FALSE(aligned.aligned);
  EXPECT_TRUE(aligned.position.empty());
  // A hairpin of 600 columns against 3000 letters would take gigabytes.
  const std::string arm = RandomText(3, 290);
  std::string other;
  for (auto letter = arm.rbegin(); letter != arm.rend(); ++letter)
    other += *letter == 'A' ? 'T' : *letter == 'T' ? 'A' : *letter == 'C' ? 'G' : 'C';
  const ConsensusModel large = ConsensusModel::Build(
      {arm + std::string(20, 'A') + other},
      std::string(290, '(') + std::string(20, '.') + std::string(290, ')'));
  ASSERT_EQ(large.Length(), 600);
  EXPECT_FALSE(ModelAligner::Align(large, RandomText(4, 3000)).aligned);
}

TEST(ModelAligner, TwoHairpinsSideBySideEachOnTheirOwnColumns) {
  // A split of the guide tree: two stems, the second's loop longer in the
  // stretch than in the model.
  const ConsensusModel model = ConsensusModel::Build(
      {"GGCCAAAAGGCCATCGCGAAAACGCGA", "GGCGAAAACGCCATCGGGAAAACCCGA", "GGCCAAAAGGCCATCGCGAAAACGCGA"},
      "((((....))))..((((....)))).");
  const std::string flank = RandomText(11, 20);
  const std::string text = flank + "GGCCAAAAGGCCAT" + "CGCGAAAAAAAACGCGA" + flank;
  const ModelAlignment aligned = ModelAligner::Align(model, text);
  ASSERT_TRUE(aligned.aligned);
  const int at = static_cast<int>(flank.size());
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(aligned.position[k], at + k);
    EXPECT_EQ(aligned.position[8 + k], at + 8 + k);
    EXPECT_EQ(aligned.position[14 + k], at + 14 + k);
    EXPECT_EQ(aligned.position[22 + k], at + 26 + k);
  }
  // The same input, the same alignment.
  const ModelAlignment again = ModelAligner::Align(model, text);
  EXPECT_EQ(again.position, aligned.position);
  EXPECT_EQ(again.score, aligned.score);
}

TEST(ModelAligner, ASecondHairpinHalfTheRowsLackIsSkippedAtTheStretchEnd) {
  // Half of the rows hold the second hairpin, so its columns are cheap to
  // skip: a stretch cut right after the first hairpin gives it all the
  // element's letters and skips the second's columns.
  const ConsensusModel model = ConsensusModel::Build(
      {"GGCCAAAAGGCCATCGCGAAAACGCGA", "GGCGAAAACGCCATCGGGAAAACCCGA",
       "GGCCAAAAGGCC---------------", "GGCGAAAACGCC---------------"},
      "((((....))))..((((....)))).");
  ASSERT_EQ(model.Length(), 27);
  const std::string flank = RandomText(11, 20);
  const ModelAlignment aligned = ModelAligner::Align(model, flank + "GGCCAAAAGGCC");
  ASSERT_TRUE(aligned.aligned);
  const int at = static_cast<int>(flank.size());
  for (int k = 0; k < 27; ++k)
    EXPECT_EQ(aligned.position[k], k < 12 ? at + k : -1) << "column " << k;
  EXPECT_EQ(aligned.start, at);
  EXPECT_EQ(aligned.end, at + 12);
}

}  // namespace
