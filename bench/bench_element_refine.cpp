// Cost of refinement by realigning and refolding: a motif of planted
// sequences (fixed seed), each region the upper stem and loop of its planted
// stem-loop, refined into the whole element with the stretches of a run
// whose longest window is 40, 60 or 90 letters. Prints the wall time per
// motif and what the refined motif holds, for rows counts from small to
// large; a run refines every reported motif, so its refinement costs about
// this time the number of motifs, shared among the workers.
//
// usage: bench_element_refine [ROWS...]   (default 5 15 50 200)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ElementRefiner.h"
#include "Motif.h"
#include "PlantedCoreMotif.h"

namespace {

constexpr unsigned kSeed = 31;
constexpr int kLength = 400;

Motif PlantedMotif(int rows) { return planted::CoreMotif(kSeed, rows, kLength); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {5, 15, 50, 200};
  for (int window : {40, 60, 90}) {
    for (int rows : sizes) {
      const Motif motif = PlantedMotif(rows);
      const auto begin = std::chrono::steady_clock::now();
      const Motif refined = ElementRefiner::Refine(motif, window);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      int pairs = 0;
      for (const MotifRow& row : refined.rows)
        for (char c : row.structure) pairs += c == '(';
      std::printf("window %3d  rows %4d  refine %.4f s  consensus %s  pairs per row %.2f\n",
                  window, rows, seconds, refined.consensus.c_str(),
                  static_cast<double>(pairs) / rows);
    }
  }
  return 0;
}
