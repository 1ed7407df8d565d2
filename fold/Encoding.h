// How the engine reads the letters of a window: base codes, the index of a
// base in the energy tables, and the pair type of two bases. Case does not
// matter and T is read as U; the gap, N and every other character apart from
// the special letters X, K and I get code 0, which pairs with nothing and
// counts as an unknown base in the tables.
#ifndef HELIXFOLD_ENCODING_H
#define HELIXFOLD_ENCODING_H

#include <cstdint>
#include <string>
#include <vector>

namespace helixfold {

// Codes: 0 unknown, 1 A, 2 C, 3 G, 4 U (and T), 5 X, 6 K, 7 I. X pairs with
// K like G with C, I pairs with A and U; the tool never passes these letters,
// but evaluation may receive them.
int BaseCode(char letter);

// Table index of a base code: X is read as G, K as C and I as unknown.
inline int TableIndex(int code) {
  static constexpr int kIndex[8] = {0, 1, 2, 3, 4, 3, 2, 0};
  return kIndex[code];
}

namespace encoding_tables {
extern const uint8_t kPairType[8][8];
}

// Pair type of base code `first` (5') with `second` (3'), 0 when they
// cannot pair. Types are those of Parameters.h.
inline int PairType(int first, int second) { return encoding_tables::kPairType[first][second]; }

// The type of the same pair read from its other base.
inline int ReversePairType(int type) {
  static constexpr int kReverse[8] = {0, 2, 1, 4, 3, 6, 5, 7};
  return kReverse[type];
}

// Partner of every position of a dot-bracket structure (1-based, n + 2
// entries), 0 when unpaired. Only '(' and ')' pair; every other character is
// an unpaired position. False when a bracket has no partner.
bool BuildPairTable(const std::string& structure, std::vector<int>* partner);

// A text in codes, 1-based with an unknown base at 0 and at n + 1, so that
// the neighbours of the ends can be read without tests.
struct EncodedSequence {
  int length = 0;
  std::vector<uint8_t> code;
  std::vector<uint8_t> index;  // TableIndex of each code
  const char* letters = nullptr;  // the text as given, 0-based
};

void EncodeSequence(const char* letters, int length, EncodedSequence* encoded);

}  // namespace helixfold

#endif
