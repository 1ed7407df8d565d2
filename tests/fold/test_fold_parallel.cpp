// Two copies of the helixfold program's tests run at once on one machine, as
// two people's test runs do: each keeps to its own scratch folder, so both
// pass.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "test_front_support.h"

namespace {

TEST(FoldTestsAtOnce, TwoProcessesOfTheProgramTestsBothPass) {
  front_test::ScratchDir dir;
  // Repeated, so that the two runs overlap for certain.
  const std::string run = front_test::ShellQuote(HELIXFOLD_CLI_TESTS) +
                          " --gtest_filter='HelixfoldCli.*' --gtest_repeat=30 >";
  const std::string command = "cd " + front_test::ShellQuote(dir.Path().string()) + " && { (" +
                              run + "first.log 2>&1; echo $? >first.status) & (" + run +
                              "second.log 2>&1; echo $? >second.status) & wait; }";
  ASSERT_EQ(std::system(("sh -c " + front_test::ShellQuote(command)).c_str()), 0);
  EXPECT_EQ(front_test::ReadFile(dir.Path() / "first.status"), "0\n")
      << front_test::ReadFile(dir.Path() / "first.log");
  EXPECT_EQ(front_test::ReadFile(dir.Path() / "second.status"), "0\n")
      << front_test::ReadFile(dir.Path() / "second.log");
}

}  // namespace
