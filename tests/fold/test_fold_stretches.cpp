// The multi-window fold in stretches of window starts: every window gets the
// fold it gets when the whole text is one stretch, whether it starts on,
// ends on or spans a stretch border, and stretches folded in several
// threads at once give the same windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "helixfold/helixfold.h"

namespace {

struct Folded {
  std::string structure;
  float energy;
  bool operator==(const Folded& other) const {
    return structure == other.structure && energy == other.energy;
  }
};

using Windows = std::map<std::pair<int, int>, Folded>;  // by (start, length)

std::string RandomText(int length, unsigned seed) {
  std::mt19937 generator(seed);
  const char* letters = "ACGUACGUGCN-acgT";
  std::uniform_int_distribution<int> pick(0, 15);
  std::uniform_int_distribution<int> common(0, 7);
  std::string text;
  // Mostly plain letters, with a few foreign ones and variants.
  for (int k = 0; k < length; ++k) text += letters[k % 23 == 0 ? pick(generator) : common(generator)];
  return text;
}

// The windows of FoldWindows, checking the visiting order on the way: stretch
// by stretch, within one by length and then start.
Windows Fold(const std::string& text, int shortest, int longest, int stretchStarts) {
  Windows windows;
  std::tuple<int, int, int> previous{-1, 0, 0};
  helixfold::FoldWindows(
      text, shortest, longest, nullptr,
      [&](const helixfold::Window& window) {
        const std::tuple<int, int, int> key{window.start / stretchStarts, window.length,
                                            window.start};
        EXPECT_LT(previous, key) << window.start << "+" << window.length;
        previous = key;
        windows[{window.start, window.length}] = {window.structure, window.energy};
      },
      stretchStarts);
  return windows;
}

class StretchTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { helixfold::SetNoLonelyPairs(GetParam()); }
  void TearDown() override { helixfold::SetNoLonelyPairs(true); }
};

TEST_P(StretchTest, EveryWindowAsInOneStretch) {
  const struct {
    int length;
    int shortest;
    int longest;
    int stretchStarts;
  } kCases[] = {
      {400, 20, 40, 64},  // windows shorter than a stretch
      {400, 20, 40, 37},  // a stretch shorter than the longest window
      {300, 5, 60, 50},   {250, 1, 12, 7},   {181, 20, 40, 1},
      {100, 20, 40, 81},  // the last stretch holds one start
  };
  unsigned seed = 41;
  for (const auto& c : kCases) {
    const std::string text = RandomText(c.length, seed++);
    const Windows whole = Fold(text, c.shortest, c.longest, c.length);
    const Windows stretched = Fold(text, c.shortest, c.longest, c.stretchStarts);
    ASSERT_EQ(stretched.size(), whole.size()) << text;
    int starting = 0, ending = 0, spanning = 0;
    for (const auto& [key, folded] : whole) {
      const auto found = stretched.find(key);
      ASSERT_NE(found, stretched.end()) << key.first << "+" << key.second;
      EXPECT_EQ(found->second, folded) << text << " " << key.first << "+" << key.second;
      const int start = key.first, end = key.first + key.second;  // end exclusive
      if (start % c.stretchStarts == 0) ++starting;
      if (end % c.stretchStarts == 0) ++ending;
      if (start / c.stretchStarts != (end - 1) / c.stretchStarts) ++spanning;
    }
    // Windows of every kind around the borders were compared.
    EXPECT_GT(starting, 0);
    EXPECT_GT(ending, 0);
    EXPECT_GT(spanning, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(LonelyPairs, StretchTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Forbidden" : "Allowed";
                         });

TEST(FoldWindowStretch, CountsAndBounds) {
  // (text length, shortest, longest, starts per stretch) -> stretches
  const struct {
    int length, shortest, longest, size, stretches;
  } kCases[] = {
      {0, 20, 40, 10, 0},    {19, 20, 40, 10, 0},   {20, 20, 40, 10, 1},
      {29, 20, 40, 10, 1},   {30, 20, 40, 10, 2},   {1000, 20, 40, 4096, 1},
      {100, 40, 20, 10, 0},  {100, 0, 5, 100, 1},   {100, -3, 5, 10, 10},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(helixfold::CountWindowStretches(c.length, c.shortest, c.longest, c.size),
              c.stretches)
        << c.length << " " << c.shortest << ".." << c.longest << " /" << c.size;
  int visits = 0;
  helixfold::FoldWindowStretch(RandomText(50, 3), 5, 20, 40,
                               nullptr, [&](const helixfold::Window&) { ++visits; }, 10);
  EXPECT_EQ(visits, 0) << "a stretch past the last start folds nothing";
}

TEST(FoldWindowStretch, StretchesInSeveralThreadsAtOnce) {
  helixfold::SetNoLonelyPairs(true);
  const std::string text = RandomText(3000, 77);
  const int size = 97;
  const Windows whole = Fold(text, 20, 40, static_cast<int>(text.size()));
  const int stretches = helixfold::CountWindowStretches(static_cast<int>(text.size()), 20, 40, size);
  std::vector<Windows> byStretch(stretches);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int s = t; s < stretches; s += 4)
        helixfold::FoldWindowStretch(
            text, s, 20, 40, nullptr,
            [&](const helixfold::Window& window) {
              byStretch[s][{window.start, window.length}] = {window.structure, window.energy};
            },
            size);
    });
  for (std::thread& thread : threads) thread.join();
  Windows stretched;
  for (const Windows& windows : byStretch) stretched.insert(windows.begin(), windows.end());
  EXPECT_TRUE(stretched == whole);
}

}  // namespace
