// Inputs with a planted stem-loop, shared by plant_motif and the benchmarks:
// random sequences, each carrying one iron-responsive-element-like hairpin
// (a 5 bp lower stem, an unpaired C on the 5' side, a 5 bp upper stem and
// the loop CAGUGN). Stem pairs are drawn afresh for every sequence, so the
// structure is conserved while the letters vary, as in real element
// families. A seed always gives the same input, letter for letter.
#ifndef HELIXSIEVE_BENCH_PLANTEDINPUT_H
#define HELIXSIEVE_BENCH_PLANTEDINPUT_H

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace planted {

struct Entry {
  std::string name;
  std::string letters;
  int start;  // motif span, 0-based, end exclusive
  int end;
  std::string motif;
};

inline const char* MotifStructure() { return "(((((.(((((......))))))))))"; }

inline std::vector<Entry> Generate(unsigned seed, int count, int length, bool dna) {
  // G-C pairs twice as likely as A-U, with the odd G-U wobble.
  static const char* const kPairs[][2] = {{"G", "C"}, {"C", "G"}, {"G", "C"}, {"C", "G"},
                                          {"A", "U"}, {"U", "A"}, {"G", "U"}};
  const char* background = "AACGUUAGCU";  // about 40% G+C
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> base(0, 9);
  std::uniform_int_distribution<int> pair(0, 6);
  std::uniform_int_distribution<int> loopEnd(0, 3);

  std::vector<Entry> entries;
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

    const int flank = length - static_cast<int>(motif.size());
    const int start = flank > 0 ? std::uniform_int_distribution<int>(0, flank)(rng) : 0;
    std::string letters;
    for (int k = 0; k < start; ++k) letters += background[base(rng)];
    letters += motif;
    while (static_cast<int>(letters.size()) < length) letters += background[base(rng)];
    if (dna) {
      for (char& c : letters)
        if (c == 'U') c = 'T';
    }
    char name[32];
    std::snprintf(name, sizeof name, "planted_%02d", s + 1);
    entries.push_back({name, letters, start, start + static_cast<int>(motif.size()), motif});
  }
  return entries;
}

// The input file: one entry per sequence, letters in lines of 60.
inline std::string InputText(const std::vector<Entry>& entries) {
  std::string text;
  for (const Entry& entry : entries) {
    text += ">" + entry.name + "\n";
    for (size_t k = 0; k < entry.letters.size(); k += 60)
      text += entry.letters.substr(k, 60) + "\n";
  }
  return text;
}

// Tab-separated motif spans, with a header line.
inline std::string TruthText(const std::vector<Entry>& entries) {
  std::string text = "name\tstart\tend\tletters\tstructure\n";
  for (const Entry& entry : entries)
    text += entry.name + "\t" + std::to_string(entry.start) + "\t" + std::to_string(entry.end) +
            "\t" + entry.motif + "\t" + MotifStructure() + "\n";
  return text;
}

}  // namespace planted

#endif
