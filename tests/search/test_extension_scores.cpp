// Scores of extensions in batches: equal to the one-by-one score and to the
// score of the built profile, also when several threads score against the
// same parent at once.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Profile.h"
#include "test_profile_support.h"

namespace {

using profile_test::Regions;

// Random letters of the run's alphabet with a random dot-bracket structure
// (brackets need not balance: the tables read them one by one).
Region* RandomRegion(Regions& regions, std::mt19937& random, int length,
                     const std::string& sequence) {
  std::string letters, structure;
  for (int k = 0; k < length; ++k) {
    letters += "ACGT"[random() % 4];
    structure += "..()"[random() % 4];
  }
  return regions.Make(letters, structure, sequence);
}

// A profile of `size` random regions of lengths around `length`.
std::vector<std::unique_ptr<Profile>> GrowProfile(Regions& regions, std::mt19937& random,
                                                  int size, int length) {
  std::vector<std::unique_ptr<Profile>> chain;
  std::uniform_int_distribution<int> lengths(length - 5, length + 5);
  chain.push_back(std::make_unique<Profile>(RandomRegion(regions, random, lengths(random), "seq1"),
                                            RandomRegion(regions, random, lengths(random), "seq2")));
  for (int k = 2; k < size; ++k)
    chain.push_back(std::make_unique<Profile>(
        *chain.back(), RandomRegion(regions, random, lengths(random), "seq3")));
  return chain;
}

std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

using FillPath = ProfileDistanceTable::FillPath;

class ExtensionScoresTest : public ::testing::TestWithParam<FillPath> {
 protected:
  void SetUp() override {
    if (!ProfileDistanceTable::HasPath(GetParam()))
      GTEST_SKIP() << "this processor has no " << ProfileDistanceTable::PathName(GetParam())
                   << " path";
    std::cout << "widest fill path: " << ProfileDistanceTable::PathName(GetParam()) << "\n";
  }
};

// Batches of every size up to two full vectors and a remainder, regions of
// 1 to 80 letters, parents grown from regions and stored ones that weigh
// regions they do not hold; each score equals the built profile's.
TEST_P(ExtensionScoresTest, BatchEqualsTheBuiltProfileToTheBit) {
  profile_test::RecountBackground();
  std::mt19937 random(11);
  std::uniform_int_distribution<int> lengths(1, 80);
  for (int round = 0; round < 12; ++round) {
    Regions regions;
    std::unique_ptr<Profile> stored;
    std::vector<std::unique_ptr<Profile>> chain;
    const Profile* parent;
    if (round % 3 == 2) {
      stored = profile_test::StoredProfile(
          {{{'a', 0.5f}, {'-', 0.5f}}, {{'G', 1.0f}}, {{'-', 1.0f}}, {{'c', 0.25f}, {'T', 0.75f}}},
          0.0f, 3 + round);
      parent = stored.get();
    } else {
      chain = GrowProfile(regions, random, 2 + round % 5, 8 + 6 * round);
      parent = chain.back().get();
    }
    std::vector<Region*> candidates;
    for (int k = 0; k < 1 + round * 2; ++k)
      candidates.push_back(RandomRegion(regions, random, lengths(random), "seq4"));
    std::vector<float> scores(candidates.size());
    Profile::ScoreOfExtensions(*parent, candidates.data(), candidates.size(), scores.data(),
                               GetParam());
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      Profile built(*parent, candidates[k]);
      EXPECT_EQ(Bits(scores[k]), Bits(built.GetScore(false)))
          << "round " << round << " region " << k << ": " << scores[k] << " against "
          << built.GetScore(false);
      EXPECT_EQ(Bits(scores[k]), Bits(Profile::ScoreOfExtension(*parent, candidates[k])));
    }
  }
  // An empty batch reads and writes nothing.
  Profile::ScoreOfExtensions(*profile_test::StoredProfile({{{'a', 1.0f}}}), nullptr, 0, nullptr,
                             GetParam());
}

INSTANTIATE_TEST_SUITE_P(Paths, ExtensionScoresTest,
                         ::testing::Values(FillPath::kScalar, FillPath::kSse2, FillPath::kAvx2),
                         [](const ::testing::TestParamInfo<FillPath>& info) {
                           return std::string(ProfileDistanceTable::PathName(info.param));
                         });

TEST(ExtensionScores, ThreadsScoringOneParentAgreeWithOneThread) {
  profile_test::RecountBackground();
  Regions regions;
  std::mt19937 random(12);
  const auto chain = GrowProfile(regions, random, 5, 40);
  const Profile& parent = *chain.back();
  std::vector<Region*> candidates;
  for (int k = 0; k < 64; ++k)
    candidates.push_back(RandomRegion(regions, random, 30 + k % 20, "seq4"));
  std::vector<float> expected(candidates.size());
  Profile::ScoreOfExtensions(parent, candidates.data(), candidates.size(), expected.data());

  parent.GetColumnCosts();  // the condition for sharing the parent
  constexpr int kThreads = 4;
  std::vector<std::vector<float>> got(kThreads, std::vector<float>(candidates.size()));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Several batches each, of different sizes, in a different order.
      for (int round = 0; round < 5; ++round)
        for (std::size_t start = 0; start < candidates.size(); start += 7 + t) {
          const std::size_t count = std::min<std::size_t>(7 + t, candidates.size() - start);
          Profile::ScoreOfExtensions(parent, candidates.data() + start, count,
                                     got[t].data() + start);
        }
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t)
    for (std::size_t k = 0; k < candidates.size(); ++k)
      EXPECT_EQ(Bits(got[t][k]), Bits(expected[k])) << "thread " << t << " region " << k;
}

}  // namespace
