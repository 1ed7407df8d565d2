// Writes a FASTA-like helixsieve input of random sequences, each carrying one
// planted iron-responsive-element-like stem-loop: a 5 bp lower stem, an
// unpaired C on the 5' side, a 5 bp upper stem and the loop CAGUGN. Stem
// pairs are drawn afresh for every sequence, so the structure is conserved
// while the letters vary, as in real element families.
//
// usage: plant_motif SEED COUNT LENGTH [--dna] [--truth FILE]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// G-C pairs twice as likely as A-U, with the odd G-U wobble.
const char* const kPairs[][2] = {{"G", "C"}, {"C", "G"}, {"G", "C"}, {"C", "G"}, {"A", "U"}, {"U", "A"}, {"G", "U"}};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: plant_motif SEED COUNT LENGTH [--dna] [--truth FILE]\n");
    return 2;
  }
  std::mt19937 rng(static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)));
  const int count = std::atoi(argv[2]);
  const int length = std::atoi(argv[3]);
  bool dna = false;
  FILE* truth = nullptr;
  for (int i = 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dna") == 0) {
      dna = true;
    } else if (std::strcmp(argv[i], "--truth") == 0 && i + 1 < argc) {
      truth = std::fopen(argv[++i], "w");
      if (truth == nullptr) {
        std::perror(argv[i]);
        return 1;
      }
      std::fprintf(truth, "name\tstart\tend\tletters\tstructure\n");
    }
  }

  const char* background = "AACGUUAGCU";  // about 40% G+C
  std::uniform_int_distribution<int> base(0, 9);
  std::uniform_int_distribution<int> pair(0, 6);
  std::uniform_int_distribution<int> loopEnd(0, 3);

  for (int s = 0; s < count; ++s) {
    std::string lowerLeft, lowerRight, upperLeft, upperRight;
    for (int k = 0; k < 5; ++k) {
      const auto& p = kPairs[pair(rng)];
      lowerLeft += p[0];
      lowerRight.insert(0, p[1]);
    }
    for (int k = 0; k < 5; ++k) {
      const auto& p = kPairs[pair(rng)];
      upperLeft += p[0];
      upperRight.insert(0, p[1]);
    }
    const std::string loop = std::string("CAGUG") + "ACGU"[loopEnd(rng)];
    const std::string motif = lowerLeft + "C" + upperLeft + loop + upperRight + lowerRight;
    const std::string structure = "(((((.(((((......))))))))))";

    const int flank = length - static_cast<int>(motif.size());
    const int start = flank > 0 ? std::uniform_int_distribution<int>(0, flank)(rng) : 0;
    std::string letters;
    for (int k = 0; k < start; ++k) letters += background[base(rng)];
    letters += motif;
    while (static_cast<int>(letters.size()) < length) letters += background[base(rng)];
    if (dna) {
      for (char& c : letters) if (c == 'U') c = 'T';
    }

    std::printf(">planted_%02d\n", s + 1);
    for (size_t k = 0; k < letters.size(); k += 60) std::printf("%s\n", letters.substr(k, 60).c_str());
    if (truth != nullptr) {
      std::fprintf(truth, "planted_%02d\t%d\t%d\t%s\t%s\n", s + 1, start,
                   start + static_cast<int>(motif.size()), motif.c_str(), structure.c_str());
    }
  }
  if (truth != nullptr) std::fclose(truth);
  return 0;
}
