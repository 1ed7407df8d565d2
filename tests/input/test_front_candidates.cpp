// Candidate region production: which windows are examined and in which
// order, the threshold derivation, the rejected count, and the regions left
// alone; plus the optimal-structure test of hand-picked regions.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Alphabet.h"
#include "Region.h"
#include "Sequence.h"
#include "ViennaLib.h"
#include "test_front_support.h"

namespace {

// Runs candidate production on small sequences and compares how many windows were kept and
// rejected. Produce makes the call and returns both totals as a Counts value, which the tests
// compare directly. Sequences that cannot pair show which windows are examined, while foldable
// ones show order, thresholds and loop limits. Later tests feed in regions by hand, which stops
// production from adding its own. The shared alphabet and folding engine must be set up before a
// Sequence is built or folded.
class CandidateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Alphabet::CreateAlphabet("acgtACGT", '-');
    // The folding engine is a shared instance, so this option outlives a test; setting it each
    // time keeps the expected energies independent of test order.
    ViennaLib::GetSharedInstance()->SetNoLonelyPairs(true);
  }
  void TearDown() override { Alphabet::DestroyInstance(); }
};

struct Counts {
  int kept;
  int rejected;
  bool operator==(const Counts& other) const {
    return kept == other.kept && rejected == other.rejected;
  }
};

// GoogleTest finds this by argument lookup and uses it in failure messages, so a mismatch reads
// like 0/66 instead of raw bytes.
void PrintTo(const Counts& counts, std::ostream* out) {
  *out << counts.kept << "/" << counts.rejected;
}

// An energy of 1.0 asks for a threshold derived from the number of hairpins, and -1 internal loops
// means no limit. The returned numbers are the sequence's running totals, not the result of this
// call alone.
Counts Produce(Sequence& sequence, int minLength, int maxLength, float energy = 1.0f,
               int hairpins = 1, int maxInternalLoops = -1) {
  sequence.ProduceRegionsInRange(minLength, maxLength, energy, hairpins, maxInternalLoops);
  return {sequence.CountRegions(), sequence.CountRejectedRegions()};
}

// Letters that cannot pair: every examined window is rejected, so the
// rejected count is the number of windows examined.
TEST_F(CandidateTest, WindowsExaminedAndSkipped) {
  const std::string a30(30, 'A');
  // A window holding a character outside the alphabet is neither kept nor rejected. With the N at
  // position 2 only the 27 letters after it are usable, so lengths 20 to 27 give 8 + 7 + ... + 1 =
  // 36. The carriage return splits its text into runs of 15 and 14 letters, giving 21 + 15 = 36.
  struct Case {
    const char* what;
    std::string letters;
    int minLength, maxLength;
    Counts counts;
  } cases[] = {
      {"30 letters, lengths 20-40: 11 + 10 + ... + 1", a30, 20, 40, {0, 66}},
      {"one length", a30, 25, 25, {0, 6}},
      {"the whole sequence only", a30, 30, 30, {0, 1}},
      {"shorter than the minimum length", a30, 31, 40, {0, 0}},
      {"no letters", "", 20, 40, {0, 0}},
      {"an N at position 2 is skipped, not counted", "AAN" + std::string(27, 'A'), 20, 40, {0, 36}},
      {"a trailing space is part of the letters", std::string(29, 'A') + " ", 20, 40, {0, 55}},
      {"a carriage return inside the letters", std::string(15, 'A') + "\r" + std::string(14, 'A'),
       10, 15, {0, 36}},
      {"minimum above maximum", a30, 25, 24, {0, 0}},
  };
  for (const Case& c : cases) {
    // Built anew for each case, because the rejected count adds up over calls on one sequence.
    Sequence sequence("s", c.letters);
    EXPECT_EQ(Produce(sequence, c.minLength, c.maxLength), c.counts) << c.what;
  }
}

TEST_F(CandidateTest, RejectedCountGrowsWithEveryCallThatKeepsNothing) {
  Sequence sequence("s", std::string(30, 'A'));
  EXPECT_EQ(Produce(sequence, 20, 40), (Counts{0, 66}));
  EXPECT_EQ(Produce(sequence, 20, 40), (Counts{0, 132}));
  // Clearing the regions does not reset the rejected count.
  sequence.RemoveRegions();
  EXPECT_EQ(sequence.CountRejectedRegions(), 132);
}

TEST_F(CandidateTest, KeptWindowsComeByLengthThenStart) {
  // A planted 8 bp stem-loop in an AU-rich flank.
  const std::string letters =
      "AUAUUAUUUACAAUAGUAAUUAAGCCAGCGCGAAAGCGCUGGCCAUGUAUUAAAUAUUAAAAGAAAUAGA";
  Sequence sequence("planted", letters);
  const Counts counts = Produce(sequence, 20, 40);
  int windows = 0;
  // All letters are in the alphabet, so each window must end up either kept or rejected. For 70
  // letters that is 51 + 50 + ... + 31 = 861.
  for (int length = 20; length <= 40; ++length) windows += sequence.GetLength() - length + 1;
  EXPECT_EQ(counts.kept + counts.rejected, windows);
  ASSERT_GE(counts.kept, 3);

  int previousLength = 0;
  size_t previousStart = 0;
  for (int k = 0; k < sequence.CountRegions(); ++k) {
    const Region& region = *sequence.GetRegionAtIndex(k);
    SCOPED_TRACE(region.GetSequence());
    std::string upper = region.GetSequence();
    // Regions carry unpaired letters in lower case, so the text is raised before it is searched
    // for in the sequence. The cast to unsigned char is needed because toupper is undefined for
    // negative values other than EOF.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const size_t start = sequence.GetLetters().find(upper);
    ASSERT_NE(start, std::string::npos);
    // A region's start is recovered from its text, which works only if that text occurs once in
    // the sequence.
    ASSERT_EQ(sequence.GetLetters().find(upper, start + 1), std::string::npos);
    if (region.GetSize() == previousLength) {
      // Strictly greater, so the same window kept twice would fail as well as a wrong order.
      EXPECT_GT(start, previousStart);
    }
    EXPECT_GE(region.GetSize(), previousLength);
    previousLength = region.GetSize();
    previousStart = start;

    EXPECT_EQ(region.GetParent(), &sequence);
    EXPECT_LE(region.GetEnergy(), -1.0f);
    ASSERT_EQ(region.GetStructure().size(), region.GetSequence().size());
    // Case and structure must agree at each position: lower case exactly where the structure has a
    // dot.
    for (int i = 0; i < region.GetSize(); ++i)
      EXPECT_EQ(std::islower(static_cast<unsigned char>(region[i])) != 0,
                region.GetStructure()[i] == '.');
    EXPECT_TRUE(region.HasOptimalStructure());
  }
  // The sequence's own letters are untouched.
  std::string dna = letters;
  for (char& c : dna)
    if (c == 'U') c = 'T';
  EXPECT_EQ(sequence.GetLetters(), dna);
}

// One window each (the window is the whole sequence), folds found with the
// engine: one hairpin of -0.7, two hairpins of -7.7 and of -14.4, and one
// hairpin with an interior loop of -13.2 kcal/mol.
TEST_F(CandidateTest, ThresholdDerivationAndLoopLimits) {
  const std::string weak = "AUUCAAAGAUGAAU";
  const std::string twoWeak = "UGGUUUAGCAACCAUUGGCUACUGAUAGCC";
  const std::string twoStrong = "CGGACGGAAGUCCGAUUUUGCUGCUGCAAA";
  const std::string interior = "ACCGGAACACCGGUUAUCCGGCUCCCCGGA";
  // The derived thresholds are -1, -10 and -19 for one, two and three hairpins, and an energy
  // equal to the threshold is kept. The value 0.5 is used as given, so being positive is not what
  // triggers the derivation. The hairpin number must match exactly: two strong hairpins fail when
  // one is asked for.
  struct Case {
    const char* what;
    const std::string& letters;
    float energy;
    int hairpins;
    int maxInternalLoops;
    bool kept;
  } cases[] = {
      {"-0.7 above the derived -1.0", weak, 1.0f, 1, -1, false},
      {"-0.7 below an explicit 0.5", weak, 0.5f, 1, -1, true},
      {"-0.7 equal to the threshold passes", weak, -0.7f, 1, -1, true},
      {"-0.7 above -0.8", weak, -0.8f, 1, -1, false},
      {"-7.7 above the derived -10.0 of two hairpins", twoWeak, 1.0f, 2, -1, false},
      {"-7.7 below an explicit -1.0", twoWeak, -1.0f, 2, -1, true},
      {"-14.4 below the derived -10.0", twoStrong, 1.0f, 2, -1, true},
      {"two hairpins are not one", twoStrong, 1.0f, 1, -1, false},
      {"-14.4 above the derived -19.0 of three hairpins", twoStrong, 1.0f, 3, -1, false},
      {"interior loop, no limit", interior, 1.0f, 1, -1, true},
      {"interior loop, at most one", interior, 1.0f, 1, 1, true},
      {"interior loop, none allowed", interior, 1.0f, 1, 0, false},
  };
  for (const Case& c : cases) {
    Sequence sequence("s", c.letters);
    const int length = sequence.GetLength();
    // Minimum and maximum both equal the sequence length, which leaves a single window and makes
    // the result either 1/0 or 0/1.
    const Counts counts =
        Produce(sequence, length, length, c.energy, c.hairpins, c.maxInternalLoops);
    EXPECT_EQ(counts, (c.kept ? Counts{1, 0} : Counts{0, 1})) << c.what;
  }
}

TEST_F(CandidateTest, HandPickedRegionsAreLeftAlone) {
  const std::string planted = "AAUUAAGCCAGCGCGAAAGCGCUGGCAAUUAA";
  Sequence sequence("s", planted);
  std::istringstream block("AAAAAA\n......\n");
  sequence.AddRegions(block, 1.0f, false);
  ASSERT_EQ(sequence.CountRegions(), 1);
  // The planted stem-loop would give kept windows, as the second half shows, but the region
  // already present stops production before any window is examined.
  EXPECT_EQ(Produce(sequence, 20, 40), (Counts{1, 0}));
  EXPECT_EQ(sequence.GetRegionAtIndex(0)->GetSequence(), "aaaaaa");

  // Regions of an earlier call are kept as well, rejected count included.
  Sequence produced("p", planted);
  const Counts first = Produce(produced, 20, 40);
  ASSERT_GT(first.kept, 0);
  // Lengths 10 to 12 were not covered by the first call, so any window examined now would change
  // one of the totals.
  EXPECT_EQ(Produce(produced, 10, 12), first);
}

TEST_F(CandidateTest, HandPickedRegionReaderAndOptimalStructure) {
  Sequence sequence("s", "");
  // The first two entries share their letters, but the unpaired one is dropped because it is not
  // the optimal structure. The entry with the N is dropped too, and the empty line does not end
  // the block.
  std::istringstream block(
      "gggggaaaaccccc\n(((((....)))))\n"
      "GGGGGAAAACCCCC\n..............\n"
      "acgNt\n.....\n"
      "\n"
      "GGUU\n....\n>next\n");
  sequence.AddRegions(block, 1.0f, true);
  ASSERT_EQ(sequence.CountRegions(), 2);
  const Region& hairpin = *sequence.GetRegionAtIndex(0);
  // Case comes from the structure, not from the input: the lower-case stem is raised and the loop
  // lowered. In the other kept region U also becomes T.
  EXPECT_EQ(hairpin.GetSequence(), "GGGGGaaaaCCCCC");
  EXPECT_LT(hairpin.GetEnergy(), -1.0f);
  EXPECT_TRUE(hairpin.HasOptimalStructure());
  EXPECT_EQ(sequence.GetRegionAtIndex(1)->GetSequence(), "ggtt");
  EXPECT_EQ(sequence.GetRegionAtIndex(1)->GetEnergy(), 0.0f);
  std::string rest;
  // The reader stops before a line starting with '>' and leaves it whole in the stream for whoever
  // reads the next entry.
  std::getline(block, rest);
  EXPECT_EQ(rest, ">next");
  // Hand-picked regions that are dropped are not counted as rejected.
  EXPECT_EQ(sequence.CountRejectedRegions(), 0);
}

}  // namespace
