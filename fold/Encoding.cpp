// Reading of letters into base codes and pair types.
#include "Encoding.h"

namespace helixfold {

namespace encoding_tables {
// Rows: 5' base code, columns: 3' base code (none A C G U X K I).
const uint8_t kPairType[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},  // unknown
    {0, 0, 0, 0, 5, 0, 0, 5},  // A: AU, and A with I
    {0, 0, 0, 1, 0, 0, 0, 0},  // C: CG
    {0, 0, 2, 0, 3, 0, 0, 0},  // G: GC, GU
    {0, 6, 0, 4, 0, 0, 0, 6},  // U: UA, UG, and U with I
    {0, 0, 0, 0, 0, 0, 2, 0},  // X: with K like GC
    {0, 0, 0, 0, 0, 1, 0, 0},  // K: with X like CG
    {0, 6, 0, 0, 5, 0, 0, 0},  // I: with A like UA, with U like AU
};
}  // namespace encoding_tables

int BaseCode(char letter) {
  switch (letter) {
    case 'A': case 'a': return 1;
    case 'C': case 'c': return 2;
    case 'G': case 'g': return 3;
    case 'U': case 'u': case 'T': case 't': return 4;
    case 'X': case 'x': return 5;
    case 'K': case 'k': return 6;
    case 'I': case 'i': return 7;
    default: return 0;
  }
}

void EncodeSequence(const char* letters, int length, EncodedSequence* encoded) {
  encoded->length = length;
  encoded->letters = letters;
  encoded->code.assign(length + 2, 0);
  encoded->index.assign(length + 2, 0);
  for (int x = 1; x <= length; ++x) {
    const int code = BaseCode(letters[x - 1]);
    encoded->code[x] = static_cast<uint8_t>(code);
    encoded->index[x] = static_cast<uint8_t>(TableIndex(code));
  }
}

bool BuildPairTable(const std::string& structure, std::vector<int>* partner) {
  const int n = static_cast<int>(structure.size());
  partner->assign(n + 2, 0);
  std::vector<int> open;
  for (int x = 1; x <= n; ++x) {
    if (structure[x - 1] == '(') {
      open.push_back(x);
    } else if (structure[x - 1] == ')') {
      if (open.empty()) return false;
      (*partner)[x] = open.back();
      (*partner)[open.back()] = x;
      open.pop_back();
    }
  }
  return open.empty();
}

}  // namespace helixfold
