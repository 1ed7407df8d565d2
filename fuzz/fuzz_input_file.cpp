// Fuzz target: the whole input file reader, as a run loads its "-f" file
// (sequence entries, region blocks with their hand-picked regions, stored
// profile entries), through the run object, which is destroyed after each
// input. A hand-picked region that the folding engine cannot evaluate ends
// the run through ViennaLib::MalformedStructureException, caught here as the
// driver catches it.
#include <cstddef>
#include <cstdint>

#include "AlignmentManager.h"
#include "FuzzSupport.h"
#include "Region.h"
#include "Sequence.h"
#include "ViennaLib.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceStandardOutput();
  ViennaLib::GetSharedInstance()->SetNoLonelyPairs(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = fuzz::WriteScratchFile(data, size);
  const float threshold = 1.0f;
  AlignmentManager* manager = nullptr;
  try {
    // The driver's defaults, with the verbose messages on.
    manager = AlignmentManager::CreateAlignmentManager(path, "", 100, false, -1, 10, 20, 40, 10,
                                                       threshold, 1, -1, false, false, -1, true);
  } catch (const AlignmentManager::FileException&) {
    FUZZ_CHECK(AlignmentManager::GetSharedInstance() == nullptr);
    return 0;
  } catch (const ViennaLib::MalformedStructureException& error) {
    FUZZ_CHECK(!error.GetMessage().empty());
    FUZZ_CHECK(AlignmentManager::GetSharedInstance() == nullptr);
    return 0;
  }
  // What loading keeps: hand-picked regions below the threshold whose
  // structure fits their letters, each owned by its sequence.
  for (int s = 0; s < manager->CountSequences(); ++s) {
    Sequence* sequence = manager->GetSequenceAtIndex(s);
    for (int r = 0; r < sequence->CountRegions(); ++r) {
      const Region* region = sequence->GetRegionAtIndex(r);
      FUZZ_CHECK(region->GetParent() == sequence);
      FUZZ_CHECK(region->GetSequence().size() == region->GetStructure().size());
      FUZZ_CHECK(region->GetEnergy() < threshold);
    }
  }
  AlignmentManager::DestroyInstance();
  return 0;
}
