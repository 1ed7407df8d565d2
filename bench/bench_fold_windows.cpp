// Speed of candidate production's folding done one window at a time: every
// window of 20 to 40 letters of a seeded random 1000-letter sequence, folded
// alone as the reference library would fold it. Prints windows per second.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "RandomText.h"
#include "helixfold/helixfold.h"

namespace {

}  // namespace

int main() {
  const int kLength = 1000;
  const int kShortest = 20;
  const int kLongest = 40;
  const int kRepeats = 5;
  const std::string sequence = RandomSequence(kLength, 20240611);

  helixfold::SetNoLonelyPairs(true);
  helixfold::InitializeFold(kLongest);
  std::vector<char> window(kLongest + 1);
  std::vector<char> structure(kLongest + 1);
  double best = 0.0;
  double checksum = 0.0;
  long windows = 0;
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    windows = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (int length = kShortest; length <= kLongest; ++length) {
      for (int start = 0; start + length <= kLength; ++start) {
        sequence.copy(window.data(), length, start);
        window[length] = '\0';
        checksum += helixfold::Fold(window.data(), structure.data());
        ++windows;
      }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const double rate = windows / seconds;
    if (rate > best) best = rate;
    std::printf("run %d: %ld windows in %.3f s, %.0f windows/s\n", repeat + 1, windows, seconds, rate);
  }
  helixfold::FreeArrays();
  std::printf("best: %.0f windows/s (lengths %d-%d of %d random letters; energy sum %.2f)\n", best,
              kShortest, kLongest, kLength, checksum / kRepeats);
  return 0;
}
