// Regression tests of faults found by fuzzing the readers, one test per
// fault, named after it, with the smallest input that shows it. The inputs
// live in tests/data/regression/.
#include <string>

#include <gtest/gtest.h>

#include "AlignmentManager.h"
#include "Alphabet.h"
#include "Profile.h"
#include "Sequence.h"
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

// "-H" with a count above 214748364 and no length option overflowed int
// while deriving the region lengths (10 x hairpins + 10, 20 x hairpins + 20).
// The lengths the run searches with are the ones its page lists.
TEST(Regression, HugeHairpinCountDerivesTheLargestLengths) {
  struct Case {
    const char* count;
    const char* minLength;
    const char* maxLength;
  } cases[] = {{"300000000", "2147483647", "2147483647"},
               {" -300000000", "-2147483648", "-2147483648"},
               {"107374181", "1073741820", "2147483640"}};
  front_test::ScratchDir dir;
  dir.Write("in.fa", ">s\nGGGGGAAAACCCCCAUAUGCGCGAAAGCGCAUAU\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    const front_test::RunResult result =
        front_test::RunProgram(dir, {"-f", "in.fa", "-H", c.count, "--html", "page.html"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string page = front_test::ReadFile(dir.Path() / "page.html");
    EXPECT_NE(page.find(std::string("<dt>region minimum length (-l)</dt><dd>") + c.minLength +
                        "</dd>"),
              std::string::npos);
    EXPECT_NE(page.find(std::string("<dt>region maximum length (-L)</dt><dd>") + c.maxLength +
                        "</dd>"),
              std::string::npos);
  }
}

// The same count with lengths given overflowed int in the energy threshold
// that candidate production derives from it (-1 - (9 x hairpins - 9)); the
// overflow shows under the sanitizers.
TEST(Regression, HugeHairpinCountDerivesAThresholdWithoutOverflow) {
  Alphabet::CreateAlphabet("acgtACGT", '-');
  {
    Sequence sequence("s", "GGGGGGAAAACCCCCCAAGGGGGGAAAACCCCCC");
    sequence.ProduceRegionsInRange(16, 16, 1.0f, 300000000, -1);
    EXPECT_EQ(sequence.CountRegions(), 0);
    EXPECT_EQ(sequence.CountRejectedRegions(), 19);
  }
  Alphabet::DestroyInstance();
}

// The export reported "Regions saved" after its writes had failed; then,
// told as failed, it still ended with status 0.
TEST(Regression, ExportThatCannotBeWrittenIsNotReportedAsSaved) {
  front_test::ScratchDir dir;
  dir.Write("in.fa", ">s\nGGGGGAAAACCCCCAUAUGCGCGAAAGCGCAUAU\n");
  const front_test::RunResult result =
      front_test::RunProgram(dir, {"-f", "in.fa", "-o", "/dev/full"});
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Problem with export file '/dev/full'. Regions were not saved.\n");
  EXPECT_EQ(result.status, 1);
}

}  // namespace
