// Fuzz target: the scoring parameters file reader ("-params"): one free
// title line, then nine numbers.
#include <cstddef>
#include <cstdint>

#include "Alphabet.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = fuzz::WriteScratchFile(data, size);
  Alphabet alphabet("acgtACGT", '-');
  alphabet.ParseScoringFile(path);
  float sum = alphabet.GetGapGamma();
  for (int k = 0; k < 8; ++k) sum += alphabet.GetScoringParameter(k);
  (void)sum;
  // The cost table is built from the fixed rule, whatever the file says.
  FUZZ_CHECK(alphabet.GetAlignmentCost('a', 'a', '.', '.') == 2.0f);
  FUZZ_CHECK(alphabet.GetAlignmentCost('a', '-', '.', 0) == -15.0f);
  return 0;
}
