// Candidate production's folding two ways: all windows of 20 to 40 letters of
// a seeded random text folded in one pass (FoldWindows), against folding each
// window alone (Fold), for a 1000-letter and a 10,000-letter text. Prints both
// times, their ratio, and how the one-pass time grows with the text.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "RandomText.h"
#include "helixfold/helixfold.h"

namespace {

constexpr int kShortest = 20;
constexpr int kLongest = 40;

double Seconds(std::chrono::steady_clock::time_point begin) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// Best of `repeats` runs of the one-pass fold; `energySum` checks that both
// ways computed the same folds.
double OnePass(const std::string& text, int repeats, long* windows, double* energySum) {
  double best = 1e300;
  for (int repeat = 0; repeat < repeats; ++repeat) {
    *windows = 0;
    *energySum = 0.0;
    const auto begin = std::chrono::steady_clock::now();
    helixfold::FoldWindows(text, kShortest, kLongest, nullptr, [&](const helixfold::Window& window) {
      ++*windows;
      *energySum += window.energy;
    });
    const double seconds = Seconds(begin);
    if (seconds < best) best = seconds;
  }
  return best;
}

double OneAtATime(const std::string& text, long* windows, double* energySum) {
  std::vector<char> window(kLongest + 1);
  std::vector<char> structure(kLongest + 1);
  *windows = 0;
  *energySum = 0.0;
  const int n = static_cast<int>(text.size());
  const auto begin = std::chrono::steady_clock::now();
  for (int length = kShortest; length <= kLongest; ++length) {
    for (int start = 0; start + length <= n; ++start) {
      text.copy(window.data(), length, start);
      window[length] = '\0';
      *energySum += helixfold::Fold(window.data(), structure.data());
      ++*windows;
    }
  }
  return Seconds(begin);
}

}  // namespace

int main() {
  helixfold::SetNoLonelyPairs(true);
  helixfold::InitializeFold(kLongest);
  double onePassShort = 0.0;
  for (int length : {1000, 10000}) {
    const std::string text = RandomSequence(length, 20240611 + length);
    long onePassWindows = 0;
    long singleWindows = 0;
    double onePassSum = 0.0;
    double singleSum = 0.0;
    // Short runs are repeated more: the best of many resists a busy machine.
    const double onePass = OnePass(text, length <= 1000 ? 20 : 5, &onePassWindows, &onePassSum);
    const double single = OneAtATime(text, &singleWindows, &singleSum);
    std::printf("%6d letters, %ld windows: one pass %.4f s, one at a time %.4f s, ratio %.1f%s\n",
                length, onePassWindows, onePass, single, single / onePass,
                onePassWindows == singleWindows && onePassSum == singleSum ? "" : " (RESULTS DIFFER)");
    if (length == 1000)
      onePassShort = onePass;
    else
      std::printf("one pass, 10000 letters against 1000: %.2f times the time\n", onePass / onePassShort);
  }
  helixfold::FreeArrays();
  return 0;
}
