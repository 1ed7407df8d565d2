// Motifs as the output writers see them: where each region lies in its
// sequence, regions' structures on the profile's columns, the consensus
// structure by majority, and a motif built from a real profile.
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Alphabet.h"
#include "MotifBuilder.h"
#include "Profile.h"
#include "Region.h"
#include "Sequence.h"

namespace {

// Gives each test the nucleotide alphabet before its body runs and destroys it afterwards. The
// alphabet is shared, process-wide state, so a test here must use this fixture rather than a plain
// TEST. Sequences and profiles made as locals in a test body are gone before TearDown runs, so
// none of them outlives the alphabet. The tests go from single regions, through structures placed
// on columns and merged by vote, to whole motifs built from a two-region profile.
class MotifTest : public ::testing::Test {
 protected:
  void SetUp() override { Alphabet::CreateAlphabet("acgtACGT", '-'); }
  void TearDown() override { Alphabet::DestroyInstance(); }
};

// Matching ignores case and treats U and T as the same letter. In the first case the letters occur
// at 0-based 2 and again at 13, and 2 is expected.
TEST_F(MotifTest, HandPickedRegionsLieAtTheFirstOccurrenceOfTheirLetters) {
  struct Case {
    const char* what;
    const char* sequence;
    const char* block;  // one region: letters line, structure line
    int start;          // 0-based; Region::kUnknownStart when nowhere
  } cases[] = {
      {"first of two occurrences", "aaGGGAAACCCaaGGGAAACCC", "GGGAAACCC\n(((...)))\n", 2},
      {"lower-case RNA region in upper-case DNA", "TTGGGTTTCCC", "gggUUUccc\n(((...)))\n", 2},
      {"upper-case region in lower-case RNA", "uuggguuuccc", "GGGTTTCCC\n(((...)))\n", 2},
      {"at the very start", "GGGAAACCCA", "GGGAAACCC\n(((...)))\n", 0},
      {"at the very end", "AGGGAAACCC", "GGGAAACCC\n(((...)))\n", 1},
      {"letters found nowhere", "AAAAAAAAAAAA", "GGGAAACCC\n(((...)))\n", Region::kUnknownStart},
      {"longer than its sequence", "GGGAAACC", "GGGAAACCC\n(((...)))\n", Region::kUnknownStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sequence sequence("s", c.sequence);
    std::istringstream block(c.block);
    sequence.AddRegions(block, 1.0f, false);
    // A region is added even when its letters occur nowhere, or when it is longer than its
    // sequence (9 letters against 8); it merely has no position. The assertion also guards the
    // access to index 0 below.
    ASSERT_EQ(sequence.CountRegions(), 1);
    const Region& region = *sequence.GetRegionAtIndex(0);
    EXPECT_EQ(region.GetStart(), c.start);
    EXPECT_EQ(region.HasPosition(), c.start != Region::kUnknownStart);
  }
}

TEST_F(MotifTest, CandidateWindowsKnowTheirWindowStart) {
  // The same stem-loop twice: each window's start is where it was cut, not
  // the first place its letters occur.
  const std::string hairpin = "GGGGCGCAAAAGCGCCCC";
  // The hairpin has 18 letters, so its copies start at 0-based 5 and at 5 + 18 + 9 = 32.
  const std::string letters = "AAAAA" + hairpin + "TTTTTTTTT" + hairpin + "AAAAA";
  Sequence sequence("s", letters);
  sequence.ProduceRegionsInRange(18, 18, -1.0f, 1, -1);
  std::vector<int> starts;
  for (int k = 0; k < sequence.CountRegions(); ++k) {
    const Region& region = *sequence.GetRegionAtIndex(k);
    starts.push_back(region.GetStart());
    std::string own = region.GetSequence();
    Sequence::UpperCaseLetters(own);
    // GetStart is 0-based here, so it indexes the string directly. This check alone would not
    // catch a second window wrongly reported at 5, since both copies have the same letters; the
    // two searches after the loop do.
    EXPECT_EQ(own, letters.substr(region.GetStart(), region.GetSize()));
  }
  // These also fail when no window was produced at all, a case in which the loop above checks
  // nothing.
  EXPECT_NE(std::find(starts.begin(), starts.end(), 5), starts.end());
  EXPECT_NE(std::find(starts.begin(), starts.end(), 5 + 18 + 9), starts.end());
}

TEST_F(MotifTest, StructuresLieOnTheAlignedColumnsWithDotsAtGaps) {
  // A gap takes a dot and uses up no structure character: the six characters of ((..)) land on the
  // six lettered columns, and the gaps at columns 3 and 6 widen the loop to four dots.
  EXPECT_EQ(MotifBuilder::AlignStructure("GG-GA-CC", "((..))"), "((....))");
  // Characters are copied one by one without matching brackets, so an unbalanced structure passes
  // through unchanged.
  EXPECT_EQ(MotifBuilder::AlignStructure("-ga-", "(("), ".((.");
  EXPECT_EQ(MotifBuilder::AlignStructure("", ""), "");
}

// Votes are counted for a pair of columns, not for a column being open. In the split-vote case all
// four rows open the first column, but each with another partner, so every pair has one vote of
// four and none is kept.
TEST_F(MotifTest, ConsensusPairsNeedMoreThanHalfOfTheRows) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    const char* consensus;
  } cases[] = {
      {"all rows agree", {"((..))", "((..))", "((..))"}, "((..))"},
      {"a bare majority, 2 of 3, keeps the outer pair only",
       {"((..))", "(....)", "(....)"}, "(....)"},
      {"a tie at exactly half, 2 of 4, is not enough",
       {"((..))", "((..))", "......", "......"}, "......"},
      {"3 of 4 pair the outer columns, 2 of 4 the inner ones",
       {"((..))", "((..))", "(....)", "......"}, "(....)"},
      {"a gap column ('.') in most rows cannot pair",
       {".(..).", ".(..).", "((..))"}, ".(..)."},
      {"rows that pair a column with different partners split the vote",
       {"(.)...", "(..)..", "(...).", "(....)"}, "......"},
      {"one row is a majority of one", {"(((...)))"}, "(((...)))"},
      {"no rows", {}, "...."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without rows there is nothing to take the width from, so the column count passed in decides
    // it: four columns give four dots.
    const unsigned columns = c.rows.empty() ? 4u : static_cast<unsigned>(c.rows[0].size());
    EXPECT_EQ(MotifBuilder::ConsensusStructure(c.rows, columns), c.consensus);
  }
}

TEST_F(MotifTest, MotifOfAProfileCarriesRowsPositionsAndTheReportedFigures) {
  Sequence first("first seq", "aaaaGGGGCGCAAAAGCGCCCCaaaa");
  Sequence second("second", "uuGGGGCGCUUUUGCGCCCCuu");
  std::istringstream firstBlock("GGGGCGCAAAAGCGCCCC\n(((((((....)))))))\n");
  std::istringstream secondBlock("GGGGCGCUUUUGCGCCCC\n(((((((....)))))))\n");
  first.AddRegions(firstBlock, 1.0f, false);
  second.AddRegions(secondBlock, 1.0f, false);
  ASSERT_EQ(first.CountRegions(), 1);
  ASSERT_EQ(second.CountRegions(), 1);
  Profile profile(first.GetRegionAtIndex(0), second.GetRegionAtIndex(0));

  const Motif motif = MotifBuilder::BuildMotif(profile, 2, 3);
  EXPECT_EQ(motif.search, 2);
  EXPECT_EQ(motif.rank, 3);
  std::ostringstream printed;
  profile.PrintProfile(false, true, false, false, &printed);
  // The motif's score text must match the printed one character for character, so the same profile
  // never shows two differently rounded scores.
  EXPECT_EQ("Score: " + motif.scoreText + "\n", printed.str());
  ASSERT_EQ(motif.rows.size(), 2u);
  const MotifRow& row = motif.rows[0];
  EXPECT_EQ(row.sequence, &first);
  EXPECT_EQ(row.sequenceName, "first seq");
  EXPECT_EQ(row.sequenceLetters, first.GetLetters());
  // Rows count from 1 with the end included, while regions count from 0: four flanking letters put
  // the region at 4, so the row runs from 5 to 4 + 18 = 22.
  EXPECT_EQ(row.start, 5);
  EXPECT_EQ(row.end, 22);
  EXPECT_EQ(motif.rows[1].start, 3);
  EXPECT_EQ(motif.rows[1].end, 20);
  EXPECT_EQ(row.letters, "GGGGCGCAAAAGCGCCCC");
  EXPECT_EQ(row.structure, "(((((((....)))))))");
  EXPECT_EQ(row.energy, first.GetRegionAtIndex(0)->GetEnergy());
  for (const MotifRow& each : motif.rows) {
    EXPECT_EQ(each.aligned.size(), profile.GetLength());
    EXPECT_EQ(each.alignedStructure.size(), profile.GetLength());
    EXPECT_EQ(each.aligned.find_first_of("acgt"), std::string::npos);
  }
  // Two regions fitting alike: the reported fitness is 0/0, so none.
  float mean = 0.0f;
  const std::vector<float> fitness = profile.CalcReportedFitness(&mean);
  // A value differs from itself only when it is NaN, so hasFitness must be true exactly when the
  // reported fitness is a number.
  EXPECT_EQ(row.hasFitness, fitness[0] == fitness[0]);
  EXPECT_EQ(motif.consensus.size(), profile.GetLength());
  // The first index picks one of nine frequency rows, the second a profile column; the size is
  // asserted before rows 8 and 4 are read.
  ASSERT_EQ(motif.frequencies.size(), 9u);
  EXPECT_EQ(motif.frequencies[8].size(), profile.GetLength());
  EXPECT_EQ(motif.frequencies[4][0], profile.GetFrequency(4, 0));
}

// The rows of every motif hold their sequence's letters without copying
// them, and keep them when the sequence changes or is gone (a library run's
// findings outlive its sequences).
TEST_F(MotifTest, RowsShareTheirSequencesLettersAndKeepThemAfterTheSequenceIsGone) {
  // Held by pointer so that the test can destroy the sequences while the motifs live on.
  auto first = std::make_unique<Sequence>("first", "aaaaGGGGCGCAAAAGCGCCCCaaaa");
  auto second = std::make_unique<Sequence>("second", "uuGGGGCGCUUUUGCGCCCCuu");
  const std::string firstLetters = "AAAAGGGGCGCAAAAGCGCCCCAAAA";
  const std::string secondLetters = "TTGGGGCGCTTTTGCGCCCCTT";
  std::istringstream firstBlock("GGGGCGCAAAAGCGCCCC\n(((((((....)))))))\n");
  std::istringstream secondBlock("GGGGCGCUUUUGCGCCCC\n(((((((....)))))))\n");
  first->AddRegions(firstBlock, 1.0f, false);
  second->AddRegions(secondBlock, 1.0f, false);
  ASSERT_EQ(first->CountRegions(), 1);
  ASSERT_EQ(second->CountRegions(), 1);
  auto profile =
      std::make_unique<Profile>(first->GetRegionAtIndex(0), second->GetRegionAtIndex(0));
  // The same profile twice yields two motifs with equal texts, which makes sharing between motifs
  // observable.
  std::vector<Profile*> profiles = {profile.get(), profile.get()};
  const std::vector<Motif> motifs = MotifBuilder::BuildMotifs(profiles, 1);
  ASSERT_EQ(motifs.size(), 2u);
  for (const Motif& motif : motifs) {
    ASSERT_EQ(motif.rows.size(), 2u);
    // Comparing addresses rather than contents proves that the row uses the sequence's own buffer;
    // an equal copy would fail.
    EXPECT_EQ(motif.rows[0].sequenceLetters.data(), first->GetLetters().data());
    EXPECT_EQ(motif.rows[1].sequenceLetters.data(), second->GetLetters().data());
  }
  // The motifs of one search hold the texts their rows have in common once.
  for (std::size_t k = 0; k < 2; ++k) {
    const MotifRow& one = motifs[0].rows[k];
    const MotifRow& other = motifs[1].rows[k];
    EXPECT_EQ(one.sequenceName.data(), other.sequenceName.data());
    EXPECT_EQ(one.letters.data(), other.letters.data());
    EXPECT_EQ(one.structure.data(), other.structure.data());
    EXPECT_EQ(one.aligned.data(), other.aligned.data());
    EXPECT_EQ(one.alignedStructure.data(), other.alignedStructure.data());
  }
  // Both regions fold alike, so even two rows of one motif share a single structure text.
  EXPECT_EQ(motifs[0].rows[0].structure.data(), motifs[0].rows[1].structure.data());

  first->LowerCase();
  // Shows that the sequence really changed, without which the next check would prove nothing. The
  // change must not write into the buffer the rows share.
  EXPECT_EQ(first->GetLetters(), "aaaaggggcgcaaaagcgccccaaaa");
  EXPECT_EQ(motifs[0].rows[0].sequenceLetters, firstLetters);
  // The profile was built from the sequences' regions, so it goes before them.
  profile.reset();
  first.reset();
  second.reset();
  for (const Motif& motif : motifs) {
    EXPECT_EQ(motif.rows[0].sequenceLetters, firstLetters);
    EXPECT_EQ(motif.rows[1].sequenceLetters, secondLetters);
    EXPECT_EQ(motif.rows[1].sequenceLetters.substr(motif.rows[1].start - 1,
                                                   motif.rows[1].letters.size()),
              motif.rows[1].letters);
  }
}

}  // namespace
