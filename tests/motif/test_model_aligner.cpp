// Stretches aligned to a consensus model, letters and pairs together: a
// longer hairpin loop than the model's leaves the stem on the stem's
// columns; the element is found anywhere in a stretch, cut ends included;
// rows that hold nothing to align do not break it.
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

}  // namespace
