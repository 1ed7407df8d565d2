// The helixfold program as users and scripts run it: its output formats, the
// reference library's fatal messages with exit status 1, and usage errors.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "test_front_support.h"

namespace {

struct ProgramRun {
  int status;
  std::string out;
  std::string err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The files of every run go into a folder of this process's own, so that two
// copies of these tests can run at once on one machine.
const front_test::ScratchDir& ProcessFolder() {
  static const front_test::ScratchDir folder;
  return folder;
}

ProgramRun RunHelixfold(const std::string& arguments, const std::string& input) {
  const std::string base =
      ProcessFolder() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::ofstream(base + ".in", std::ios::binary) << input;
  const std::string command = std::string("'") + HELIXFOLD_BINARY + "' " + arguments + " < '" +
                              base + ".in' > '" + base + ".out' 2> '" + base + ".err'";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(base + ".out"), Slurp(base + ".err")};
}

TEST(HelixfoldCli, PrintsEachModeAsTabSeparatedLines) {
  const struct {
    const char* arguments;
    const char* input;
    const char* output;
  } kCases[] = {
      {"--mfe", "GGGGAAACCCC\nggggaaacccc\nGGGAC\n",
       "GGGGAAACCCC\t(((....))).\t-7.20\n"
       "ggggaaacccc\t((((...))))\t-4.20\n"
       "GGGAC\t.....\t0.00\n"},
      {"--eval", "GGGAAACCC\t(((...)))\nGGGAAANCCC\t(((....)))\n", "-0.90\n-1.70\n"},
      {"--coarse", "\n((((...)).))\n(((...)).)\n", "(R)\n(((H)B)R)\n(((H)I)R)\n"},
      {"--windows 11 12", "GGGGAAACCCCA\nGGGGAAACCCC\n",
       "0\t11\t(((....))).\t-7.20\n1\t11\t(((....))).\t-4.20\n0\t12\t(((....)))..\t-7.20\n"
       "0\t11\t(((....))).\t-7.20\n"},
  };
  for (const auto& c : kCases) {
    const ProgramRun run = RunHelixfold(c.arguments, c.input);
    EXPECT_EQ(run.status, 0) << c.arguments;
    EXPECT_EQ(run.out, c.output) << c.arguments;
    EXPECT_EQ(run.err, "") << c.arguments;
  }
}

TEST(HelixfoldCli, WarnsOnPairsThatCannotFormAndCarriesOn) {
  const ProgramRun run = RunHelixfold("--eval", "GGGAAAAGCC\t((.(...)))\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "6.70\n");
  EXPECT_EQ(run.err, "WARNING: bases 4 and 8 (AG) can't pair!\n");
}

TEST(HelixfoldCli, EndsWithTheLibraryMessageOnBadStructures) {
  const struct {
    const char* arguments;
    const char* input;
    const char* error;
  } kCases[] = {
      {"--eval", "GGGAAACCC\t((...))\n",
       "\nenergy_of_struct: string and structure have unequal length\n"},
      // The length check comes first.
      {"--eval", "GGGAAACCC\t((((...)))\n",
       "\nenergy_of_struct: string and structure have unequal length\n"},
      {"--eval", "GGGGAAACCCC\t(((((...)))\n",
       "(((((...)))\n\nunbalanced brackets in make_pair_table\n"},
      {"--eval", "GGGAAACCC\t((...))))\n", "((...))))\n\nunbalanced brackets in make_pair_table\n"},
      {"--eval", "GGGAAACCC\t)(.....()\n", ")(.....()\n\nunbalanced brackets in make_pair_table\n"},
      {"--coarse", "((..[]))\n", "\nJunk in structure at aux_structure\n\n"},
  };
  for (const auto& c : kCases) {
    const ProgramRun run = RunHelixfold(c.arguments, c.input);
    EXPECT_EQ(run.status, 1) << c.input;
    EXPECT_EQ(run.err, c.error) << c.input;
    EXPECT_EQ(run.out, "") << c.input;
  }
  // Results of earlier lines are still written.
  const ProgramRun run = RunHelixfold("--eval", "GGGAAACCC\t(((...)))\nGGGAAACCC\t(((...)).)\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "-0.90\n");
}

TEST(HelixfoldCli, FoldsAlignmentsAndStopsAtABadLine) {
  // Rows of the reference: a two-row alignment, and a row with a gap at its
  // end, which gives no dangle across the row's end. Then rows of different
  // lengths: the earlier lines are written, the bad one is a usage error.
  const ProgramRun run = RunHelixfold(
      "--alifold",
      "CCGGCACCCUUCGUGCUGGGCAUCGGCCAUCCUCGG&CCGGCACCCCUCGUGCUGGGCAUCGGCCUUCAUCUG\n"
      "GGGGAAAACCCC-\n"
      "GGGGAAAACCCC&GGGGAAAACCC\n"
      "GGGGAAAACCCC\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out,
            ".((((((.....))))))(((....)))........\t-12.05\t-12.05\t0.00\n"
            "((((....)))).\t-5.40\t-5.40\t0.00\n");
  EXPECT_EQ(run.err.rfind("helixfold: line 3: expected aligned rows of one length joined by '&'\n", 0),
            0u)
      << run.err;
}

TEST(HelixfoldCli, RejectsBadUsage) {
  EXPECT_EQ(RunHelixfold("", "").status, 2);
  EXPECT_EQ(RunHelixfold("--fold", "").status, 2);
  EXPECT_EQ(RunHelixfold("--windows 20", "").status, 2);
  EXPECT_EQ(RunHelixfold("--windows 20 x", "").status, 2);
  EXPECT_EQ(RunHelixfold("--eval", "GGGAAACCC\n").status, 2);
  const ProgramRun help = RunHelixfold("--help", "");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--windows L1 L2"), std::string::npos);
  EXPECT_NE(help.out.find("--alifold"), std::string::npos);
  EXPECT_EQ(RunHelixfold("--alifold", "\n").status, 2);
}

}  // namespace
