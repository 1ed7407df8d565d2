// Fuzz target: the stored profile reader alone, on the body of one entry
// (what follows its '#'). The profile read is then scored, printed and
// extended by a region, which read every row at every column: a row missing
// from the entry or shorter than the others must not lead outside a row.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "Alphabet.h"
#include "FuzzSupport.h"
#include "Profile.h"
#include "Region.h"
#include "Sequence.h"

namespace {

Sequence* gSequence = nullptr;
Region* gRegion = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceStandardOutput();
  // The run's alphabet, with background counts from one sequence.
  Alphabet::CreateAlphabet("acgtACGT", '-');
  gSequence = new Sequence("s", "GGGAGCAAAGCTCCCATTACGT");
  // Letters as the readers leave them: upper case, U written as T.
  gRegion = new Region("GGGAGCAAAGCTCCC", "(((((.....)))))", -5.0f, *gSequence);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
  Profile profile(stream);
  const unsigned height = profile.GetHeight();
  const unsigned length = profile.GetLength();
  float sum = 0.0f;
  for (unsigned row = 0; row < height; ++row)
    for (unsigned column = 0; column < length; ++column) sum += profile.GetFrequency(row, column);
  (void)sum;
  FUZZ_CHECK(profile.CountKnownRegions() == 0);

  profile.GetScore(true);
  profile.PrintProfile(true, true, true, true, &fuzz::NullStream());
  // Extension aligns the region against every column; keep it to profiles
  // of a size that an entry typed by hand or written by a report has.
  if (length <= 1000) {
    Profile extended(profile, gRegion);
    extended.GetScore(true);
    extended.PrintProfile(true, true, true, true, &fuzz::NullStream());
  }
  return 0;
}
