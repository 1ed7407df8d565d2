// The region listing and the region export of real multi-sequence inputs
// through the built program, compared with expected output files, and the
// same inputs written with Windows line ends or with one line per sequence.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_front_support.h"

namespace {

using front_test::Fixture;
using front_test::ReadFile;
using front_test::RunProgram;
using front_test::RunResult;
using front_test::ScratchDir;
using front_test::WithWindowsLineEnds;

// planted.fa: six sequences with planted stem-loops, letters over several
// lines (one entry with an empty line inside), lower case and U, a name with
// spaces, an N, a sequence with a hand-picked region, no final newline.
std::string Listing(const std::string& input) {
  ScratchDir dir;
  dir.Write("in.fa", input);
  const RunResult result = RunProgram(dir, {"-f", "in.fa", "-t", "1"});
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  return result.out;
}

std::string Export(const std::string& input, const std::vector<std::string>& options = {}) {
  ScratchDir dir;
  dir.Write("in.fa", input);
  std::vector<std::string> arguments = {"-f", "in.fa", "-o", "regions.txt"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const RunResult result = RunProgram(dir, arguments);
  EXPECT_EQ(result.out, "Regions saved to file 'regions.txt'.\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  return ReadFile(dir / "regions.txt");
}

// Each entry's letters joined onto one line, empty lines dropped.
std::string OneLinePerEntry(const std::string& input) {
  std::string output, line;
  bool inLetters = false;
  for (size_t position = 0; position <= input.size(); ++position) {
    if (position < input.size() && input[position] != '\n') {
      line += input[position];
      continue;
    }
    if (line.empty()) continue;
    const bool head = line[0] == '>' || line[0] == '!';
    if (head) {
      if (inLetters) output += "\n";
      output += line + "\n";
      inLetters = line[0] == '>';
    } else if (inLetters) {
      output += line;
    } else {
      output += line + "\n";
    }
    line.clear();
  }
  if (inLetters) output += "\n";
  return output;
}

TEST(RegionListing, PlantedInputMatchesExpectedOutput) {
  const std::string input = Fixture("planted.fa");
  const std::string expected = Fixture("planted.listing.txt");
  EXPECT_EQ(Listing(input), expected);
  EXPECT_EQ(Listing(WithWindowsLineEnds(input)), expected);
}

TEST(RegionExport, PlantedInputMatchesExpectedOutput) {
  const std::string input = Fixture("planted.fa");
  const std::string expected = Fixture("planted.export.txt");
  EXPECT_EQ(Export(input), expected);
  EXPECT_EQ(Export(WithWindowsLineEnds(input)), expected);
  const std::string joined = OneLinePerEntry(input);
  ASSERT_NE(joined, input);
  EXPECT_EQ(Export(joined), expected);
}

// A sequence whose 5000 letters stand on one line, its planted stem-loop at
// position 4100, followed by a second entry.
TEST(RegionExport, LongSingleLineSequence) {
  const std::string input = Fixture("long5000.fa");
  const std::string expected = Fixture("long5000.export.txt");
  EXPECT_EQ(Export(input, {"-l", "20", "-L", "21"}), expected);
  EXPECT_EQ(Export(WithWindowsLineEnds(input), {"-l", "20", "-L", "21"}), expected);
  const size_t planted = expected.find("GCGCAGCGgaaaCGCTGCGC\n((((((((....))))))))\n");
  EXPECT_LT(planted, expected.find(">after\n"));
}

TEST(RegionListing, ShowsAtMostTwoSequences) {
  const std::string one = Listing(">only one\nAAAAAAAAAAAAAAAAAAAAA\n");
  EXPECT_EQ(one, "Numero sequenze mostrate: 1\nSequenze generate/scartate da only one (s0): 0/3\n");
}

// "-I": a fold with one interior loop, as the whole of a 30-letter sequence.
TEST(RegionListing, InteriorLoopLimitFromTheCommandLine) {
  ScratchDir dir;
  dir.Write("in.fa", ">i\nACCGGAACACCGGUUAUCCGGCUCCCCGGA\n");
  const std::string head = "Numero sequenze mostrate: 1\nSequenze generate/scartate da i (s0): ";
  const std::string region = "aCCGGaacaCCGGttatCCGGctccCCGGa\n.((((....((((....))))....)))). -13.2\n\n";
  struct Case {
    std::vector<std::string> options;
    std::string out;
  } cases[] = {
      {{}, head + "1/0\n" + region},
      {{"-I", "-1"}, head + "1/0\n" + region},
      {{"-I", "1"}, head + "1/0\n" + region},
      {{"-I", "0"}, head + "0/1\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"-f", "in.fa", "-t", "1", "-l", "30", "-L", "30"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(RunProgram(dir, arguments).out, c.out) << testing::PrintToString(c.options);
  }
}

// A script must see the failure in the status, not only in the message.
TEST(RegionExport, UnwritableExportFile) {
  ScratchDir dir;
  dir.Write("in.fa", Fixture("planted.fa"));
  const RunResult result = RunProgram(dir, {"-f", "in.fa", "-o", "no/such/dir/out.txt", "-v"});
  EXPECT_EQ(result.out, "Loading data... Done.\n");
  EXPECT_EQ(result.err, "Problem with export file 'no/such/dir/out.txt'. Regions were not saved.\n");
  EXPECT_EQ(result.status, 1);
}

// Running the same export again leaves one copy of the regions.
TEST(RegionExport, RepeatedExportKeepsOneCopy) {
  ScratchDir dir;
  dir.Write("in.fa", Fixture("planted.fa"));
  for (int run = 0; run < 2; ++run)
    EXPECT_EQ(RunProgram(dir, {"-f", "in.fa", "-o", "regions.txt"}).status, 0);
  EXPECT_EQ(ReadFile(dir / "regions.txt"), Fixture("planted.export.txt"));
}

// The fold of this sequence has another structure of the same energy; the
// region takes the one the reference library gives.
TEST(RegionExport, TwoHairpinRegionOfATie) {
  EXPECT_EQ(Export(">s\nCCTGACGACCGCAATACCTTGTAGTTGGAGACGGTTGCTCCGCCACGCGCAGG\n", {"-H", "2"}),
            ">s\nCCTGaCGACcgCAAtaccTTGtaGTTGgagaCGGttgctCCGccacgcgCAGG\n"
            "((((.((((..(((....)))..))))....(((.....))).......))))\n");
}

TEST(RegionExport, ExistingFileIsReplaced) {
  ScratchDir dir;
  dir.Write("in.fa", ">s\nAAAA\n");
  dir.Write("out.txt", std::string(1000, 'x'));
  EXPECT_EQ(RunProgram(dir, {"-f", "in.fa", "-o", "out.txt"}).status, 0);
  EXPECT_EQ(ReadFile(dir / "out.txt"), ">s\n");
}

}  // namespace
