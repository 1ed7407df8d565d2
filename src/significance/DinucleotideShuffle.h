// Control sequences for the significance of a motif: each input sequence
// shuffled so that it keeps its dinucleotide counts exactly, and its first
// and last letter, every such sequence being equally likely (Altschul and
// Erickson 1985). Folding energies depend on stacked neighbours, so a
// control that kept only the letter counts would fold differently from the
// input for reasons that have nothing to do with a motif.
//
// The draws come from a generator whose every output is fixed by the C++
// standard (mt19937_64) and a bounded draw written here, so that one seed
// gives the same controls on every machine and library.
#ifndef HELIXSIEVE_DINUCLEOTIDESHUFFLE_H
#define HELIXSIEVE_DINUCLEOTIDESHUFFLE_H

#include <cstdint>
#include <random>
#include <string>

class DinucleotideShuffle {
 public:
  explicit DinucleotideShuffle(std::uint64_t seed);

  // A seed of its own for each of several independent streams (one per
  // control set) of one run seed, so that a control set does not depend on
  // which others were drawn before it or on which thread draws it.
  static std::uint64_t GetStreamSeed(std::uint64_t runSeed, std::uint64_t stream);

  // A uniformly drawn sequence with the dinucleotide counts, first and last
  // letter of `letters` (any bytes; case counts). Texts shorter than 3
  // letters have no other such sequence and come back as they are.
  std::string Shuffle(const std::string& letters);

  // Uniform in [0, bound), bound > 0: the generator's word, with the values
  // that would bias the remainder drawn again.
  std::uint64_t DrawBelow(std::uint64_t bound);

 private:
  std::mt19937_64 _generator;
};

#endif
