// Refinement of one large motif: many planted sequences (fixed seed), each
// region the upper stem and loop of its planted stem-loop, refined into the
// whole element. Prints the wall time per refinement and what the refined
// motif holds, for rows counts from small to large.
//
// usage: bench_refine [ROWS...]   (default 10 100 1000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Motif.h"
#include "MotifRefiner.h"
#include "PlantedCoreMotif.h"
#include "ViennaLib.h"

namespace {

constexpr unsigned kSeed = 31;
constexpr int kLength = 2000;

Motif PlantedMotif(int rows) { return planted::CoreMotif(kSeed, rows, kLength); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10, 100, 1000};
  ViennaLib::GetSharedInstance()->SetNoLonelyPairs(true);
  for (int rows : sizes) {
    const Motif motif = PlantedMotif(rows);
    const auto begin = std::chrono::steady_clock::now();
    const Motif refined = MotifRefiner::Refine(motif);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    int pairs = 0;
    for (const MotifRow& row : refined.rows)
      for (char c : row.structure) pairs += c == '(';
    std::printf("rows %5d  sequences of %d  refine %.4f s  consensus %s  pairs per row %.2f\n",
                rows, kLength, seconds, refined.consensus.c_str(),
                static_cast<double>(pairs) / rows);
  }
  return 0;
}
