// Order of work of --auto with stand-in searches: every range searched on
// the input, controls only for ranges with a profile, the same control sets
// for every range, drawn from the seed alone.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Alphabet.h"
#include "AutoSearch.h"
#include "Sequence.h"

namespace {

const std::vector<std::string> kInput = {"GGGAUCCAGAUCGAUCGGAUAUCCGAUGCAU", "AC",
                                         "ACGUACGUUUGCAACGUGCAUGCAAAAUGCGC"};

std::map<std::string, int> PairCounts(const std::string& letters) {
  std::map<std::string, int> counts;
  for (std::size_t i = 0; i + 1 < letters.size(); ++i) ++counts[letters.substr(i, 2)];
  return counts;
}

TEST(AutoSearchTest, ControlSetsAreShufflesFixedByTheSeed) {
  const std::vector<std::string> set = AutoSearch::MakeControlSet(kInput, 9, 3);
  ASSERT_EQ(set.size(), kInput.size());
  for (std::size_t i = 0; i < set.size(); ++i) {
    EXPECT_EQ(PairCounts(set[i]), PairCounts(kInput[i]));
    EXPECT_EQ(set[i].front(), kInput[i].front());
    EXPECT_EQ(set[i].back(), kInput[i].back());
  }
  EXPECT_EQ(set[1], "AC");  // too short to shuffle
  EXPECT_EQ(AutoSearch::MakeControlSet(kInput, 9, 3), set);
  EXPECT_NE(AutoSearch::MakeControlSet(kInput, 9, 4), set);
  EXPECT_NE(AutoSearch::MakeControlSet(kInput, 10, 3), set);
}

TEST(AutoSearchTest, SearchesEveryRangeAndControlsOnlyWithAProfile) {
  const std::vector<LengthRange> ranges = {{16, 30}, {20, 40}, {30, 60}};
  const AutoSearch run(ranges, 5, 1);
  std::vector<int> inputSearches;
  std::map<int, std::vector<std::vector<std::string>>> controlSets;
  auto searchInput = [&](const LengthRange& range) -> AutoSearch::BestScore {
    inputSearches.push_back(range.minLength);
    if (range.minLength == 20) return std::nullopt;
    return range.minLength == 16 ? 10.0 : 2.0;
  };
  // A stand-in score that depends on the letters: the position of the first
  // "GA" of the first sequence.
  auto searchControl = [&](const LengthRange& range, const std::vector<std::string>& letters) {
    controlSets[range.minLength].push_back(letters);
    return AutoSearch::BestScore(static_cast<double>(letters[0].find("GA")));
  };
  std::ostringstream progress;
  const std::vector<RangeSignificance> figures =
      run.Run(kInput, searchInput, searchControl, progress);

  EXPECT_EQ(inputSearches, (std::vector<int>{16, 20, 30}));
  ASSERT_EQ(controlSets.size(), 2u);
  EXPECT_EQ(controlSets[16].size(), 5u);
  EXPECT_EQ(controlSets[16], controlSets[30]);
  for (int c = 0; c < 5; ++c)
    EXPECT_EQ(controlSets[16][c], AutoSearch::MakeControlSet(kInput, 1, c));

  ASSERT_EQ(figures.size(), 3u);
  EXPECT_TRUE(figures[0].hasProfile);
  EXPECT_FALSE(figures[1].hasProfile);
  EXPECT_EQ(figures[1].controls, 0);
  EXPECT_EQ(figures[0].controls, 5);
  EXPECT_EQ(figures[0].rangeCount, 3);
  EXPECT_EQ(Significance::ChooseRange(figures), 0);
  EXPECT_NE(progress.str().find("Length range 2 of 3: 20-40"), std::string::npos);
  EXPECT_NE(progress.str().find("Control searches for lengths 30-60 (5 shuffled sets): ..... done"),
            std::string::npos);
  EXPECT_EQ(progress.str().find("Control searches for lengths 20-40"), std::string::npos);
}

// Control sequences read as input sequences (upper case, U as T) but leave
// the background composition, which scores every profile, as the input's.
TEST(AutoSearchTest, ControlSequencesLeaveTheBackgroundAlone) {
  Alphabet* alphabet = Alphabet::CreateAlphabet("acgtACGT", '-');
  Sequence input("s1", "acguACGU");
  const int total = alphabet->GetTotalOccurences(true);
  const int gs = alphabet->GetLetterOccurences('g');
  Sequence* control = Sequence::CreateControl("s1", "aguacgcu");
  EXPECT_EQ(control->GetLetters(), "AGTACGCT");
  EXPECT_EQ(control->GetName(), "s1");
  EXPECT_EQ(alphabet->GetTotalOccurences(true), total);
  EXPECT_EQ(alphabet->GetLetterOccurences('g'), gs);
  delete control;
  Alphabet::DestroyInstance();
}

// The chosen range's motifs come first, each motif gets its own range's
// figures, and motifs of an earlier search (an earlier -i pass) stay first.
TEST(AutoSearchTest, ChosenRangeFirstWithEachRangesFigures) {
  RunFindings findings;
  for (int search : {1, 2, 2, 3, 4, 4}) {
    Motif motif;
    motif.search = search;
    motif.rank = static_cast<int>(findings.motifs.size()) + 1;  // tells them apart
    findings.motifs.push_back(motif);
  }
  std::vector<RangeSignificance> figures(3);
  for (int r = 0; r < 3; ++r) {
    figures[r].range = {10 * (r + 1), 20 * (r + 1)};
    figures[r].hasProfile = true;
    figures[r].z = r;
    figures[r].rangeCount = 3;
  }
  AutoSearch::AttachSignificance(findings, {2, 3, 4}, figures, 2);
  std::vector<int> ranks;
  for (const Motif& motif : findings.motifs) ranks.push_back(motif.rank);
  EXPECT_EQ(ranks, (std::vector<int>{1, 5, 6, 2, 3, 4}));
  EXPECT_FALSE(findings.motifs[0].significance.present);
  for (std::size_t i = 1; i < findings.motifs.size(); ++i) {
    const MotifSignificance& s = findings.motifs[i].significance;
    const int range = findings.motifs[i].search - 2;
    EXPECT_TRUE(s.present);
    EXPECT_EQ(s.minLength, 10 * (range + 1));
    EXPECT_EQ(s.z, range);
    EXPECT_EQ(s.ranges, 3);
    EXPECT_EQ(s.chosen, range == 2);
  }
}

}  // namespace
