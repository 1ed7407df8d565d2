// Seeded random RNA texts for the folding benchmarks: uniform A, C, G, U, the
// same letters for the same seed on every machine.
#ifndef HELIXSIEVE_BENCH_RANDOMTEXT_H
#define HELIXSIEVE_BENCH_RANDOMTEXT_H

#include <random>
#include <string>

inline std::string RandomSequence(int length, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> letter(0, 3);
  std::string sequence(length, 'A');
  for (char& c : sequence) c = "ACGU"[letter(generator)];
  return sequence;
}

#endif
