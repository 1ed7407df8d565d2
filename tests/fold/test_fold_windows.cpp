// The one-pass fold of all windows against folding each window alone: same
// structures, same energies, ties included, on random texts of several
// lengths and compositions with gaps, N, lower case and T sprinkled in, and
// on low-complexity texts where ties abound.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "helixfold/helixfold.h"

namespace {

// Start and length are kept with the fold so that comparing two lists also checks which windows
// were visited and in what order.
struct Folded {
  int start;
  int length;
  std::string structure;
  float energy;
  bool operator==(const Folded& other) const {
    // Energies must be equal as floats, without a tolerance: both ways of folding are expected to
    // reach the very same value.
    return std::tie(start, length, structure, energy) ==
           std::tie(other.start, other.length, other.structure, other.energy);
  }
};

// GoogleTest finds this operator through the type's namespace and prints a readable fold when a
// comparison fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Folded& folded) {
  return out << folded.start << "+" << folded.length << " " << folded.structure << " "
             << folded.energy;
}

// i.i.d. letters with the given G+C content; `foreign` is the chance of a
// gap or N, `variants` that of lower case or T for U.
std::string RandomText(int length, double gc, double foreign, double variants, unsigned seed) {
  // A fixed seed gives the same text on every run, so a failing case can be repeated.
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::string text;
  for (int k = 0; k < length; ++k) {
    char letter;
    // The foreign draw comes first, so gc is a share of the remaining letters only: with foreign
    // 0.1 and gc 0.5, about 45 in 100 letters are G or C.
    if (unit(generator) < foreign) {
      letter = unit(generator) < 0.5 ? '-' : 'N';
    } else if (unit(generator) < gc) {
      letter = unit(generator) < 0.5 ? 'G' : 'C';
    } else {
      letter = unit(generator) < 0.5 ? 'A' : 'U';
    }
    // U turns into T and never into a lower-case u. The other letters are lowered, so N may become
    // n, while a gap stays as it is.
    if (unit(generator) < variants) letter = letter == 'U' ? 'T' : static_cast<char>(std::tolower(letter));
    text += letter;
  }
  return text;
}

std::vector<Folded> OnePass(const std::string& text, int shortest, int longest) {
  std::vector<Folded> folds;
  helixfold::FoldWindows(text, shortest, longest, nullptr, [&](const helixfold::Window& window) {
    folds.push_back({window.start, window.length, window.structure, window.energy});
  });
  return folds;
}

// The slow counterpart of OnePass, folding a separate copy of each window. Its loops run by length
// and then start, the order in which FoldWindows visits, so the two lists can be compared position
// by position.
std::vector<Folded> OneAtATime(const std::string& text, int shortest, int longest) {
  std::vector<Folded> folds;
  const int n = static_cast<int>(text.size());
  // The bounds are clamped to lengths that exist. For 25 letters and windows of 30 to 40, the loop
  // runs from 30 to 25, that is, not at all.
  for (int length = std::max(shortest, 1); length <= std::min(longest, n); ++length) {
    for (int start = 0; start + length <= n; ++start) {
      std::vector<char> structure(length + 1);
      const float energy = helixfold::Fold(text.substr(start, length).c_str(), structure.data());
      folds.push_back({start, length, structure.data(), energy});
    }
  }
  return folds;
}

void ExpectSameFolds(const std::string& text, int shortest, int longest) {
  const std::vector<Folded> alone = OneAtATime(text, shortest, longest);
  const std::vector<Folded> onePass = OnePass(text, shortest, longest);
  // Equal sizes must be certain before the loop below indexes both lists with one counter.
  ASSERT_EQ(onePass.size(), alone.size()) << text;
  for (std::size_t k = 0; k < alone.size(); ++k)
    ASSERT_EQ(onePass[k], alone[k]) << text << " " << shortest << ".." << longest;
}

class OnePassTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { helixfold::SetNoLonelyPairs(GetParam()); }
  // The library keeps the switch after the test, so the forbidding mode is put back for whatever
  // runs next in the process.
  void TearDown() override { helixfold::SetNoLonelyPairs(true); }
};

TEST_P(OnePassTest, AgreesWithSingleFoldsOnRandomTexts) {
  // The later rows cover the edges: windows from a single letter up, a text shorter than the
  // longest window, one too short for any window, and a single window length.
  const struct {
    int length;
    double gc;
    double foreign;
    double variants;
    int shortest;
    int longest;
  } kTexts[] = {
      {300, 0.5, 0.0, 0.0, 20, 40},   {250, 0.3, 0.02, 0.1, 20, 40}, {250, 0.7, 0.03, 0.1, 20, 40},
      {120, 0.6, 0.05, 0.3, 5, 60},   {90, 0.5, 0.1, 0.0, 1, 12},    {35, 0.5, 0.0, 0.0, 20, 40},
      {25, 0.5, 0.0, 0.0, 30, 40},    {150, 0.8, 0.0, 0.0, 40, 40},  {4, 0.5, 0.0, 0.0, 1, 10},
  };
  // Each row takes the next seed, so rows with equal settings would still get different texts.
  unsigned seed = 17;
  for (const auto& t : kTexts)
    ExpectSameFolds(RandomText(t.length, t.gc, t.foreign, t.variants, seed++), t.shortest, t.longest);
}

TEST_P(OnePassTest, AgreesWithSingleFoldsOnLowComplexityTexts) {
  const char* kTexts[] = {
      "GGGGGGGGGGCCCCCCCCCCGGGGGGGGGGCCCCCCCCCCAAAAAGGGGGCCCCC",
      "GCGCGCGCGCGCGCGCGCGCGCGCGCGCGCGCGCGCGCGCGCGCGCGCGC",
      "AUAUAUAUAUAUAUAUAUAUAUAUAUAUAUAUAUAUAUAUAUAUAUAU",
      "GGGAAACCCGGGAAACCCGGGAAACCCGGGAAACCCGGGAAACCCGGGAAACCC",
      "CGCGGGCCCCCCCUGGGUGAUACCUCCUGGGGUUACCGUGCAAGUGUUGCAGGG",
      "GGAAGCGAAAGCUUCC-GGAAGC-GAAAGCUUCCnGGAAGCGAAAGCUUCC",
  };
  // Every text is longer than 40 letters, so each length from 8 to 40 occurs in each of them.
  for (const char* text : kTexts) ExpectSameFolds(text, 8, 40);
}

INSTANTIATE_TEST_SUITE_P(LonelyPairs, OnePassTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Forbidden" : "Allowed";
                         });

TEST(FoldWindows, SkipsWindowsTheCallerRejects) {
  helixfold::SetNoLonelyPairs(true);
  const std::string text = RandomText(80, 0.5, 0.04, 0.0, 5);
  // True means that the window is skipped. Only N counts, so windows with gaps are still folded.
  const auto holdsN = [&](int start, int length) {
    return text.substr(start, length).find('N') != std::string::npos;
  };
  std::vector<Folded> expected;
  for (const Folded& folded : OneAtATime(text, 20, 30))
    if (!holdsN(folded.start, folded.length)) expected.push_back(folded);
  // At least one window must hold an N. Otherwise both lists would be complete, and the test would
  // pass even if the filter were ignored.
  ASSERT_LT(expected.size(), OneAtATime(text, 20, 30).size());
  std::vector<Folded> visited;
  helixfold::FoldWindows(text, 20, 30, holdsN, [&](const helixfold::Window& window) {
    visited.push_back({window.start, window.length, window.structure, window.energy});
  });
  // Skipping must leave the order of the remaining windows unchanged, as the lists are compared in
  // sequence.
  EXPECT_EQ(visited, expected);
}

TEST(FoldWindows, VisitsNothingWithoutAWindow) {
  int visits = 0;
  const auto count = [&](const helixfold::Window&) { ++visits; };
  // Three ways to have no window: an empty text, 11 letters where at least 20 are needed, and a
  // shortest length above the longest.
  helixfold::FoldWindows("", 20, 40, nullptr, count);
  helixfold::FoldWindows("GGGGAAACCCC", 20, 40, nullptr, count);
  helixfold::FoldWindows("GGGGAAACCCC", 8, 5, nullptr, count);
  EXPECT_EQ(visits, 0);
}

}  // namespace
