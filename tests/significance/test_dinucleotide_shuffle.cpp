// Dinucleotide shuffle of the control sequences: every shuffle keeps the
// pair counts, the first and the last letter; every sequence with those is
// reached, equally often; and one seed gives the same controls everywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DinucleotideShuffle.h"

namespace {

std::map<std::string, int> PairCounts(const std::string& letters) {
  std::map<std::string, int> counts;
  for (std::size_t i = 0; i + 1 < letters.size(); ++i) ++counts[letters.substr(i, 2)];
  return counts;
}

// Every arrangement of the letters of `letters` with its pair counts, first
// and last letter, by brute force.
std::set<std::string> SameCompositionClasses(const std::string& letters) {
  const std::map<std::string, int> pairs = PairCounts(letters);
  std::string arrangement = letters;
  std::sort(arrangement.begin(), arrangement.end());
  std::set<std::string> classes;
  do {
    if (arrangement.front() == letters.front() && arrangement.back() == letters.back() &&
        PairCounts(arrangement) == pairs)
      classes.insert(arrangement);
  } while (std::next_permutation(arrangement.begin(), arrangement.end()));
  return classes;
}

TEST(DinucleotideShuffleTest, KeepsPairCountsAndEnds) {
  const std::vector<std::string> cases = {
      "ACA",
      "ACGT",
      "AAAAAAAA",
      "AAAAAAAC",
      "GGGGCCCCAUAUAUGCGCNNACGTRY",
      "acgtACGTacgtNNNN--",
      "UUUUUUUUUUUUUUUUUUUUGCCCCCCCCCCCCA",
      // A 300-letter sequence from a fixed pattern with every pair present.
      [] {
        std::string text;
        for (int i = 0; i < 300; ++i) text += "ACGT"[(i * i + 3 * i) % 7 % 4];
        return text;
      }(),
  };
  for (const std::string& letters : cases) {
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
      DinucleotideShuffle shuffle(DinucleotideShuffle::GetStreamSeed(11, seed));
      const std::string shuffled = shuffle.Shuffle(letters);
      ASSERT_EQ(shuffled.size(), letters.size()) << letters;
      EXPECT_EQ(shuffled.front(), letters.front()) << letters;
      EXPECT_EQ(shuffled.back(), letters.back()) << letters;
      EXPECT_EQ(PairCounts(shuffled), PairCounts(letters)) << letters << " -> " << shuffled;
    }
  }
}

TEST(DinucleotideShuffleTest, ShortSequencesKeptAsTheyAre) {
  DinucleotideShuffle shuffle(5);
  for (const std::string letters : {"", "A", "AC", "GG"})
    EXPECT_EQ(shuffle.Shuffle(letters), letters);
}

// Uniformity: over many seeds, every arrangement with the same composition
// is reached, each about equally often. The bound is the chi-square quantile
// at 0.001 for (classes - 1) degrees of freedom; the seeds are fixed, so the
// outcome is too.
TEST(DinucleotideShuffleTest, ReachesEveryClassUniformly) {
  struct Case {
    std::string letters;
    std::size_t classes;
    double bound;
  };
  const std::vector<Case> cases = {
      {"ACGACGTA", 2, 10.828},   {"ACACGTGTAC", 2, 10.828}, {"GGAUCCAGAU", 4, 16.266},
      {"ACGTTGCAAC", 4, 16.266}, {"AACCAGGA", 6, 20.515},   {"ACAGATAC", 6, 20.515},
      {"AAACAAAGA", 30, 58.301},
  };
  constexpr int kDrawsPerClass = 400;
  for (const Case& c : cases) {
    const std::set<std::string> classes = SameCompositionClasses(c.letters);
    ASSERT_EQ(classes.size(), c.classes) << c.letters;
    std::map<std::string, int> seen;
    const int draws = kDrawsPerClass * static_cast<int>(c.classes);
    for (int seed = 0; seed < draws; ++seed) {
      DinucleotideShuffle shuffle(DinucleotideShuffle::GetStreamSeed(2026, seed));
      const std::string shuffled = shuffle.Shuffle(c.letters);
      ASSERT_TRUE(classes.count(shuffled)) << c.letters << " -> " << shuffled;
      ++seen[shuffled];
    }
    EXPECT_EQ(seen.size(), c.classes) << c.letters;
    double chiSquare = 0.0;
    for (const std::string& arrangement : classes) {
      const double difference = seen[arrangement] - kDrawsPerClass;
      chiSquare += difference * difference / kDrawsPerClass;
    }
    EXPECT_LT(chiSquare, c.bound) << c.letters;
  }
}

TEST(DinucleotideShuffleTest, BoundedDrawIsUniformAndInRange) {
  DinucleotideShuffle shuffle(3);
  constexpr int kBound = 7, kDraws = 70000;
  std::vector<int> counts(kBound);
  for (int i = 0; i < kDraws; ++i) {
    const std::uint64_t value = shuffle.DrawBelow(kBound);
    ASSERT_LT(value, static_cast<std::uint64_t>(kBound));
    ++counts[value];
  }
  double chiSquare = 0.0;
  for (int count : counts) chiSquare += (count - 10000.0) * (count - 10000.0) / 10000.0;
  EXPECT_LT(chiSquare, 22.458);  // 0.001 quantile, 6 degrees of freedom
  EXPECT_EQ(shuffle.DrawBelow(1), 0u);
}

// The same seed gives the same controls on every machine: the generator's
// outputs are fixed by the C++ standard and the draws are the tool's own, so
// these strings hold everywhere.
TEST(DinucleotideShuffleTest, SeedFixesTheShuffle) {
  const std::string letters = "GGGAUCCAGAUCGAUCGGAUAUCCGAUGCAU";
  DinucleotideShuffle first(DinucleotideShuffle::GetStreamSeed(1, 0));
  DinucleotideShuffle again(DinucleotideShuffle::GetStreamSeed(1, 0));
  DinucleotideShuffle other(DinucleotideShuffle::GetStreamSeed(1, 1));
  const std::string shuffled = first.Shuffle(letters);
  EXPECT_EQ(again.Shuffle(letters), shuffled);
  EXPECT_NE(other.Shuffle(letters), shuffled);
  EXPECT_EQ(shuffled, "GGGGAGAUCCGCGAUCAUCAUGAUCCGAUAU");
  // SplitMix64 of the first stream of seed 1.
  EXPECT_EQ(DinucleotideShuffle::GetStreamSeed(1, 0), 10451216379200822465ULL);
}

}  // namespace
