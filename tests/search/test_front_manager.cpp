// The run object: single instance, loading errors, the set-up before a
// search, and the hand-over of stored profiles.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AlignmentManager.h"
#include "Alphabet.h"
#include "Profile.h"
#include "Sequence.h"
#include "ViennaLib.h"
#include "test_front_support.h"

namespace {

using front_test::ScratchDir;

// Fixes the long argument list so that a test states only what it varies. The returned object
// belongs to the class: callers release it through DestroyInstance, not with delete.
AlignmentManager* Create(const std::string& input, bool alignAll, bool verbose,
                         const std::string& parameters = "") {
  return AlignmentManager::CreateAlignmentManager(input, parameters, 100, alignAll, -1, 10, 20,
                                                  40, 10, 1.0f, 1, -1, false, false, -1,
                                                  verbose);
}

class ManagerTest : public ::testing::Test {
 protected:
  // The library object is shared by the whole process, so the option is set again before each
  // test.
  void SetUp() override { ViennaLib::GetSharedInstance()->SetNoLonelyPairs(true); }
  // Also runs after tests that have already destroyed the instance, so a second DestroyInstance
  // has to be harmless.
  void TearDown() override { AlignmentManager::DestroyInstance(); }
  ScratchDir dir;
};

TEST_F(ManagerTest, SingleInstanceOwnsAlphabetAndSequences) {
  const std::string input = dir.Write("in.fa", ">a\nACGU\n>b\nGG\n");
  AlignmentManager* manager = Create(input, false, false);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(AlignmentManager::GetSharedInstance(), manager);
  // While an instance exists its arguments are ignored: the empty file and the flipped flags
  // change nothing, and the count below is still 2.
  EXPECT_EQ(Create(dir.Write("other.fa", ""), true, true), manager);
  ASSERT_EQ(manager->CountSequences(), 2);
  EXPECT_EQ(manager->GetSequenceAtIndex(1)->GetName(), "b");
  Alphabet* alphabet = Alphabet::GetSharedInstance();
  EXPECT_EQ(alphabet->GetSize(), 9u);
  EXPECT_EQ(alphabet->GetGap(), '-');
  // Four letters of ACGU and two of GG; the U is counted too.
  EXPECT_EQ(alphabet->GetTotalOccurences(true), 6);
  AlignmentManager::DestroyInstance();
  EXPECT_EQ(AlignmentManager::GetSharedInstance(), nullptr);
}

TEST_F(ManagerTest, LoadingErrorLeavesNoInstance) {
  try {
    Create((dir / "missing.fa"), false, false);
    FAIL() << "no exception";
  } catch (const AlignmentManager::FileException& error) {
    EXPECT_EQ(error.GetMessage(), "Could not find file '" + (dir / "missing.fa") +
                                      "'. Please check the path and try again.\n");
  }
  EXPECT_EQ(AlignmentManager::GetSharedInstance(), nullptr);

  // The first record is well formed, so this load fails on what follows it.
  const std::string unknown = dir.Write("unknown.fa", ">a\nAC\n!b\nAC\n..\n");
  EXPECT_THROW(Create(unknown, false, false), AlignmentManager::FileException);
  EXPECT_EQ(AlignmentManager::GetSharedInstance(), nullptr);
  // A later run object starts afresh.
  AlignmentManager* manager = Create(dir.Write("good.fa", ">c\nA\n"), false, false);
  ASSERT_EQ(manager->CountSequences(), 1);
  // Only the A of good.fa counts. Letters kept from the failed load would raise the total above 1.
  EXPECT_EQ(Alphabet::GetSharedInstance()->GetTotalOccurences(true), 1);
}

TEST_F(ManagerTest, PreflightOfTheProgressiveSearchPrintsNothing) {
  // Verbose is on, so the empty output below is not merely the quiet setting.
  AlignmentManager* manager = Create(dir.Write("in.fa", ">a\n" + std::string(30, 'A') + "\n"),
                                     false, true);
  testing::internal::CaptureStdout();
  manager->AlignmentPreflight();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The same 30 letters give 66 discarded regions in the exhaustive search; here none has been
  // produced yet.
  EXPECT_EQ(manager->GetSequenceAtIndex(0)->CountRejectedRegions(), 0);
  ViennaLib::GetSharedInstance()->FreeArrays();
}

TEST_F(ManagerTest, PreflightOfTheExhaustiveSearchProducesEveryCandidate) {
  const std::string input =
      dir.Write("in.fa", ">first\n" + std::string(30, 'A') + "\n>  second \nAAAA\n>third\n" +
                             std::string(21, 'A') + "\n");
  for (bool verbose : {false, true}) {
    AlignmentManager* manager = Create(input, true, verbose);
    testing::internal::CaptureStdout();
    manager->AlignmentPreflight();
    // A sequence of n letters has n - L + 1 regions of length L, and the shortest L is 20. For 30
    // letters that is 11 + 10 + ... + 1 = 66, for 21 letters 2 + 1 = 3, and 4 letters are too
    // short for any.
    const std::string counts[] = {"66", "0", "3"};
    // The name is everything after the '>', blanks included.
    const std::string names[] = {"first", "  second ", "third"};
    std::string expected = "Producing regions for exhaustive alignment\n";
    for (int i = 0; i < 3; ++i) {
      expected += "Processing sequence: " + names[i] + " (" + std::to_string(i + 1) + " out of 3)\n";
      if (verbose) expected += "Regions (accepted/discarded): 0/" + counts[i] + "\n";
    }
    expected += "\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    ViennaLib::GetSharedInstance()->FreeArrays();
    // Without this the second round would get the first manager back, still with verbose off.
    AlignmentManager::DestroyInstance();
  }
}

TEST_F(ManagerTest, StoredProfilesAreLoadedAndReleasedWithTheManager) {
  std::string rows;
  for (char symbol : std::string("acgtACGT-")) rows += std::string(1, symbol) + " 0.5 0.5\n";
  // Two '#' entries come before the sequence record; they count as profiles and not as sequences.
  const std::string input = dir.Write("in.fa", "#3 2\n" + rows + "\n#4 1\n" + rows + ">s\nAC\n");
  AlignmentManager* manager = Create(input, false, false);
  EXPECT_EQ(manager->CountLoadedProfiles(), 2);
  EXPECT_EQ(manager->CountSequences(), 1);
  // No search takes them: the manager releases them (the sanitizer build
  // reports a leak otherwise).
  AlignmentManager::DestroyInstance();
}

}  // namespace
