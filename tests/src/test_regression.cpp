// Regression tests of faults found by fuzzing the readers, one test per
// fault, named after it, with the smallest input that shows it. The inputs
// live in tests/data/regression/.
#include <string>

#include <gtest/gtest.h>

#include "AlignmentManager.h"
#include "Alphabet.h"
#include "Profile.h"
#include "test_front_support.h"

namespace {

std::string RegressionInput(const std::string& name) {
  return std::string(HELIXSIEVE_TEST_DATA) + "/regression/" + name;
}

AlignmentManager* LoadWithDefaults(const std::string& path) {
  return AlignmentManager::CreateAlignmentManager(path, "", 100, false, -1, 10, 20, 40, 10, 1.0f,
                                                  1, -1, false, false, -1, false);
}

// Profiles kept the first run alphabet they met: after the run object (and
// its alphabet) was destroyed, the stored profiles of the next run object in
// the same process read the freed alphabet.
TEST(Regression, StoredProfileOfASecondRunUsesThatRunsAlphabet) {
  const std::string input = RegressionInput("stored_profile_one_column.txt");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    testing::internal::CaptureStdout();
    AlignmentManager* manager = LoadWithDefaults(input);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(manager->CountLoadedProfiles(), 1);
    AlignmentManager::DestroyInstance();
  }
  // The same through the alphabet alone: the next alphabet is made while the
  // old one still exists, so it lies elsewhere and a stale pointer shows in
  // the height even without the sanitizers.
  Alphabet* old = Alphabet::CreateAlphabet("acgtACGT", '-');
  { Profile first; }
  Alphabet::CreateAlphabet("acgt", '-');
  delete old;
  Profile second;
  EXPECT_EQ(second.GetHeight(), 5u);
  Alphabet::DestroyInstance();
}

}  // namespace
