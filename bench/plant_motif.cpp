// Writes a FASTA-like helixsieve input of random sequences, each carrying one
// planted iron-responsive-element-like stem-loop (see PlantedInput.h).
//
// usage: plant_motif SEED COUNT LENGTH [--dna] [--truth FILE]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PlantedInput.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: plant_motif SEED COUNT LENGTH [--dna] [--truth FILE]\n");
    return 2;
  }
  const unsigned seed = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
  const int count = std::atoi(argv[2]);
  const int length = std::atoi(argv[3]);
  bool dna = false;
  const char* truthPath = nullptr;
  for (int i = 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dna") == 0) {
      dna = true;
    } else if (std::strcmp(argv[i], "--truth") == 0 && i + 1 < argc) {
      truthPath = argv[++i];
    }
  }

  FILE* truth = nullptr;
  if (truthPath != nullptr) {
    truth = std::fopen(truthPath, "w");
    if (truth == nullptr) {
      std::perror(truthPath);
      return 1;
    }
  }
  const std::vector<planted::Entry> entries = planted::Generate(seed, count, length, dna);
  std::fputs(planted::InputText(entries).c_str(), stdout);
  if (truth != nullptr) {
    std::fputs(planted::TruthText(entries).c_str(), truth);
    std::fclose(truth);
  }
  return 0;
}
