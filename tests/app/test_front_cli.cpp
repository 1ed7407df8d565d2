// The command line through the built program: help text, exit statuses and
// the way options read their values.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_front_support.h"

namespace {

using front_test::FileNames;
using front_test::RunProgram;
using front_test::RunResult;
using front_test::ScratchDir;

const std::string kHelp =
    "helixsieve -h|--help print this help and quit\n"
    "helixsieve -f <filename> [-params|-P|-p|-l|-L|-e|-I|-O|-s|-r|-d|-o|-i|-v]\n"
    "-f <filename>: import sequences from the file. REQUIRED\n"
    "-params <filename>: file where scoring parameters are defined.\n"
    "-A | -A <int>: align regions against regions taken from all the other sequences. If <int> "
    "is provided, expand profiles until they contain <int> regions (default: they are expanded "
    "until they contain exactly one region per sequence)\n"
    "-P <int>: number of best profiles (default: 100).\n"
    "-p <int>: max number of best profiles originating from same profile or region (default: "
    "10).\n"
    "-l <int>: min length of regions (default:20).\n"
    "-L <int>: max length of regions (default: 40).\n"
    "-e <real>: max energy of regions (default: 0.0).\n"
    "-H <int>: number of hairpin of region (default: 1).\n"
    "-I <int>: max number of internal loop of region (default: don't check).\n"
    "-O: only optimal structures are accepted (default accept all regions).\n"
    "-s <int>: max length difference between regions to align (default: 10).\n"
    "-r yes|<int>: random alignment. If <int> is provided, it is used as random seed (default: "
    "no).\n"
    "-o <filename>: export selected regions to files, but don't process them.\n"
    "-i <int>: repeat alignments for <int> times (default: 1).\n"
    "-v: verbose output.\n";

const std::string kLoaded = "Loading data... Done.\n";

// One sequence of 35 letters that cannot pair: every window is rejected, so
// the listing's rejected count is the number of windows, which tells the
// region lengths in force.
const std::string kPolyA = ">polyA\n" + std::string(35, 'A') + "\n";

std::string ListingOfPolyA(const std::string& counts) {
  return "Numero sequenze mostrate: 1\nSequenze generate/scartate da polyA (s0): " + counts + "\n";
}

TEST(CommandLine, HelpTextAndExitStatusZero) {
  ScratchDir dir;
  dir.Write("bad.fa", "not an item\n");
  const std::vector<std::vector<std::string>> cases = {
      {},                              // no arguments
      {"-h"}, {"h"}, {"--help"}, {"help"}, {"?"},
      {"-f", "missing.fa", "-h"},      // the file is never read
      {"-f", "bad.fa", "-t", "1", "?"},
      {"-v"},                          // no input file named
      {"-f"},                          // "-f" without its value is ignored
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const RunResult result = RunProgram(dir, arguments);
    EXPECT_EQ(result.out, kHelp);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
  EXPECT_EQ(FileNames(dir), std::vector<std::string>{"bad.fa"});
}

TEST(CommandLine, ValueTakenWholeIsNeverAHelpKeyword) {
  ScratchDir dir;
  const RunResult result = RunProgram(dir, {"-f", "-h"});
  EXPECT_EQ(result.out, "Could not find file '-h'. Please check the path and try again.\n\n");
  EXPECT_EQ(result.status, 1);
}

TEST(CommandLine, RegionLengthsFromHairpinCount) {
  ScratchDir dir;
  dir.Write("a.fa", kPolyA);
  struct Case {
    std::vector<std::string> options;
    const char* counts;  // windows of 35 letters for the lengths in force
  } cases[] = {
      {{}, "0/136"},                        // 20..40
      {{"-H", "2"}, "0/21"},                // 30..60
      {{"-H", "2", "-l", "25"}, "0/66"},    // 25..40: the other length keeps its default
      {{"-H", "2", "-L", "32"}, "0/130"},   // 20..32
      {{"-H", "-2"}, "0/136"},              // strict: a leading minus is refused
      {{"-H", "+2x"}, "0/21"},              // strtol-like: sign and trailing text
      {{"-H", "one"}, "0/136"},             // a word without digits is no number
      {{"-H", "x2"}, "0/136"},
      {{"-l", "34", "-L", "34"}, "0/2"},
      {{"-l", "36"}, "0/0"},                // longer than the sequence
      {{"-l", "abc", "-L", "2"}, "0/69"},   // lenient 0; a window holds one letter at least
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"-f", "a.fa", "-t", "1"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(testing::PrintToString(arguments));
    const RunResult result = RunProgram(dir, arguments);
    EXPECT_EQ(result.out, ListingOfPolyA(c.counts));
    EXPECT_EQ(result.status, 0);
  }
}

// Options are tested in order within one pass: a value that names a later
// option is taken as that option too, and optional or strict values that are
// refused are read again as arguments in the next pass.
TEST(CommandLine, ValuesAndTheOptionsAfterThem) {
  ScratchDir dir;
  dir.Write("a.fa", kPolyA);
  const std::string listing = ListingOfPolyA("0/136");
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
  } cases[] = {
      {{"-f", "a.fa", "-t", "2", "-A", "-v"}, kLoaded},
      {{"-f", "a.fa", "-t", "2", "-A", "4", "-v"}, kLoaded},
      {{"-f", "a.fa", "-t", "2", "-A", "-v", "-A"}, kLoaded},
      {{"-f", "a.fa", "-t", "2", "-r", "7", "-v"}, kLoaded},
      {{"-f", "a.fa", "-t", "2", "-r", "yes", "-v"}, kLoaded},
      {{"-f", "a.fa", "-t", "2", "-r", "no", "-v"}, kLoaded},
      {{"-f", "a.fa", "-t", "2", "-r", "-v"}, kLoaded},
      {{"-f", "a.fa", "-P", "-v", "-t", "2"}, kLoaded},       // "-P" takes "-v", which also counts
      {{"-f", "a.fa", "-P", "-t", "1"}, listing},             // "-P" takes "-t", which reads 1
      {{"-f", "a.fa", "-P", "many", "-t", "1"}, listing},
      {{"-f", "a.fa", "-t", "1", "-I", "-1"}, listing},       // -1 refused, then ignored
      {{"-f", "a.fa", "-t", "1", "-d", "-x", "word"}, listing},
      {{"-f", "a.fa", "-t", "2", "-v", "-O", "-s", "3", "-p", "2", "-e", "-10"}, kLoaded},
      {{"-f", "a.fa", "-t", "2"}, ""},
      {{"-f", "a.fa", "-i", "0", "-v"}, kLoaded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const RunResult result = RunProgram(dir, c.arguments);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
  // Nothing ran that writes a results file.
  EXPECT_EQ(FileNames(dir), std::vector<std::string>{"a.fa"});
}

TEST(CommandLine, OptionNeedingAValueIgnoredWhenLast) {
  ScratchDir dir;
  dir.Write("a.fa", kPolyA);
  for (const char* option : {"-params", "-A", "-o", "-P", "-l", "-L", "-t", "-s", "-p", "-e",
                             "-H", "-I", "-r", "-i"}) {
    SCOPED_TRACE(option);
    const RunResult result = RunProgram(dir, {"-f", "a.fa", "-v", "-t", "1", option});
    // "-t" last keeps the listing of the earlier "-t 1".
    EXPECT_EQ(result.out, kLoaded + ListingOfPolyA("0/136"));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
}

TEST(CommandLine, ExportWinsOverListing) {
  ScratchDir dir;
  dir.Write("a.fa", kPolyA);
  const RunResult result = RunProgram(dir, {"-f", "a.fa", "-o", "out.txt", "-t", "1"});
  EXPECT_EQ(result.out, "Regions saved to file 'out.txt'.\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(front_test::ReadFile(dir / "out.txt"), ">polyA\n");
}

TEST(CommandLine, EachIterationIsAnnounced) {
  ScratchDir dir;
  dir.Write("a.fa", kPolyA);
  const RunResult result = RunProgram(dir, {"-f", "a.fa", "-i", "3"});
  EXPECT_EQ(result.status, 0);
  size_t position = 0;
  for (const char* line : {"\nITERATION 1\n", "\nITERATION 2\n", "\nITERATION 3\n"}) {
    const size_t found = result.out.find(line, position);
    ASSERT_NE(found, std::string::npos) << line;
    position = found + 1;
  }
  EXPECT_EQ(result.out.find("\nITERATION 4\n"), std::string::npos);
  EXPECT_EQ(result.out.rfind("\nITERATION 1\n", 0), 0u);
}

TEST(CommandLine, InputErrorsEndWithStatusOne) {
  ScratchDir dir;
  dir.Write("bad.fa", "x\n");
  const RunResult missing = RunProgram(dir, {"-f", "nowhere.fa"});
  EXPECT_EQ(missing.out, "Could not find file 'nowhere.fa'. Please check the path and try again.\n\n");
  EXPECT_EQ(missing.status, 1);
  const RunResult bad = RunProgram(dir, {"-f", "bad.fa", "-v", "-t", "1"});
  EXPECT_EQ(bad.out,
            "Loading data...The following item is of an unrecognised format. Please correct it "
            "and retry\nx\n");
  EXPECT_EQ(bad.status, 1);
}

}  // namespace
