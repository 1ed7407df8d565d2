// Consensus folding time by alignment size: seeded alignments of N rows
// derived from one random sequence (a tenth of the letters changed or gapped
// per row), 50 to 400 columns, 5 and 20 rows. Prints the time per fold and
// how it grows with the columns.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "RandomText.h"
#include "helixfold/alifold.h"

namespace {

std::vector<std::string> Alignment(int columns, int rows, unsigned seed) {
  const std::string ancestor = RandomSequence(columns, seed);
  std::mt19937 generator(seed + 1);
  std::uniform_int_distribution<int> change(0, 19);
  std::vector<std::string> alignment(rows, ancestor);
  for (std::string& row : alignment)
    for (char& letter : row)
      if (change(generator) == 0) letter = "ACGU-"[change(generator) % 5];
  return alignment;
}

}  // namespace

int main() {
  std::printf("columns\trows\tseconds per fold\tenergy\n");
  for (int rows : {5, 20}) {
    double previous = 0;
    for (int columns : {50, 100, 200, 400}) {
      const std::vector<std::string> alignment = Alignment(columns, rows, 7u * columns + rows);
      const int repeats = columns <= 100 ? 5 : 1;
      const auto begin = std::chrono::steady_clock::now();
      helixfold::AliFoldResult result{};
      for (int k = 0; k < repeats; ++k) result = helixfold::AliFold(alignment);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / repeats;
      std::printf("%d\t%d\t%.4f", columns, rows, seconds);
      if (previous > 0) std::printf(" (x%.1f)", seconds / previous);
      std::printf("\t%.2f\n", result.energy);
      previous = seconds;
    }
  }
  return 0;
}
