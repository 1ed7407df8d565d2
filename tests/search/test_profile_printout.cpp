// The printed block of a profile in the results report: score, frequency
// table, conservation figures, the region block with fitness values, the
// stream format it leaves behind, and the two diagnostic printers.
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Profile.h"
#include "ProfileDistanceTable.h"
#include "test_profile_support.h"

namespace {

using profile_test::CapturedOutput;
using profile_test::Regions;
using profile_test::StoredProfile;

// Each call prints into a fresh stream, so the precision and notation that one print leaves behind
// cannot alter the text of the next.
std::string Printed(Profile& profile, bool frequencies, bool score, bool regions, bool aligned) {
  std::ostringstream out;
  profile.PrintProfile(frequencies, score, regions, aligned, &out);
  return out.str();
}

// Lines of `text` that contain `part`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
  std::vector<std::string> found;
  std::istringstream lines(text);
  // std::getline drops the line end, so the collected lines carry none, and a line that holds the
  // part twice is still collected once.
  for (std::string line; std::getline(lines, line);)
    if (line.find(part) != std::string::npos) found.push_back(line);
  return found;
}

// Three regions whose fitness values are 1, 2 and 3: every column holds a at
// 2/3 and c at 1/3, and the regions agree with the majority in one, two and
// three columns.
TEST(ProfilePrintout, WholeBlockOfThreeRegionsInVerboseMode) {
  profile_test::RecountBackground();
  Regions regions;
  Profile pair(regions.Make("CCA", "...", "seq1", -1.5f),
               regions.Make("AAC", "...", "seq2", -2.25f));
  Profile profile(pair, regions.Make("AAA", "...", "third sequence", -0.8f));
  ASSERT_EQ(profile.GetLength(), 3u);
  // The fitness values 1, 2 and 3 have mean 2 and variance 2/3. The expected figures equal the
  // cubed distance from the mean over the variance: -1 / (2/3) = -1.5, then 0, then 1.5. The last
  // argument asks for the aligned string, which is why each region's letters appear a second time
  // below its structure line.
  EXPECT_EQ(Printed(profile, true, true, true, true),
            "Score: 3.5497\n"
            "a\t0.7\t0.7\t0.7\t\n"
            "c\t0.3\t0.3\t0.3\t\n"
            "g\t0.0\t0.0\t0.0\t\n"
            "t\t0.0\t0.0\t0.0\t\n"
            "A\t0.0\t0.0\t0.0\t\n"
            "C\t0.0\t0.0\t0.0\t\n"
            "G\t0.0\t0.0\t0.0\t\n"
            "T\t0.0\t0.0\t0.0\t\n"
            "-\t0.0\t0.0\t0.0\t\n"
            "Overall average sequence conservation 66.667% \n"
            "Overall average structural conservation 100.000% gapdiff 0.000\n"
            "3 Sequences used (Known: 3 Unknown: 0):\n"
            ">seq1\ncca\n... (E: -1.500 Fitness: -1.500)\ncca\n"
            ">seq2\naac\n... (E: -2.250 Fitness: 0.000)\naac\n"
            ">third sequence\naaa\n... (E: -0.800 Fitness: 1.500)\naaa\n"
            "Mean Fitness : 2.000\n");
}

// One case holds the letters of each region in joining order. At least two are needed, since the
// test reads the first two without a check, and `fitness` must have one entry per region.
struct FitnessCase {
  const char* name;
  std::vector<std::string> letters;
  std::vector<std::string> fitness;  // printed fitness of each region
  std::string mean;
};

// GoogleTest finds this overload by the argument's type and shows the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const FitnessCase& c, std::ostream* out) { *out << c.name; }

class ProfileFitnessTest : public ::testing::TestWithParam<FitnessCase> {};

// Regions join in order: a pair, then one extension per further region.
TEST_P(ProfileFitnessTest, PrintedFitnessAndMean) {
  const FitnessCase& c = GetParam();
  Regions regions;
  // The vector owns every profile of the chain until the test ends, so each parent is still alive
  // when its extension is built from it.
  std::vector<std::unique_ptr<Profile>> chain;
  chain.push_back(std::make_unique<Profile>(regions.Unpaired(c.letters[0], "seq1"),
                                            regions.Unpaired(c.letters[1], "seq2")));
  for (std::size_t i = 2; i < c.letters.size(); ++i)
    chain.push_back(std::make_unique<Profile>(
        *chain.back(), regions.Unpaired(c.letters[i], "seq" + std::to_string(i + 1))));
  const std::string block = Printed(*chain.back(), true, true, true, false);
  // The blank before and the colon right after the word select the region lines alone: the closing
  // line reads "Mean Fitness : ", with a blank before its colon, and does not match.
  const std::vector<std::string> lines = LinesWith(block, " Fitness: ");
  // This must stop the test on a mismatch, because the loop below uses the line index to read the
  // expected values.
  ASSERT_EQ(lines.size(), c.fitness.size()) << block;
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_NE(lines[i].find(" Fitness: " + c.fitness[i] + ")"), std::string::npos)
        << lines[i];
  EXPECT_NE(block.find("Mean Fitness : " + c.mean + "\n"), std::string::npos) << block;
}

// The same relation as in the whole block gives these numbers: 10 cubed over 100 is 10, and 10
// cubed over 200/3 is 15. With equal values only the region figures are undefined; the mean still
// prints as a number.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ProfileFitnessTest,
    ::testing::Values(
        // Fitness 30 and 10: mean 20, variance 100, printed +-10.
        FitnessCase{"TwoRegionsPrintHalfTheDifference",
                    {std::string(100, 'A'), std::string(80, 'A')},
                    {"10.000", "-10.000"}, "20.000"},
        // Fitness 10, 20 and 30: variance 200/3, printed -15, 0 and 15.
        FitnessCase{"ThreeRegions",
                    {std::string(20, 'C') + std::string(10, 'A'),
                     std::string(20, 'A') + std::string(10, 'C'), std::string(30, 'A')},
                    {"-15.000", "0.000", "15.000"}, "20.000"},
        // Equal fitness values: variance 0 and 0/0, always written "nan".
        FitnessCase{"IdenticalRegionsHaveNoDefinedFitness", {"ACG", "ACG"},
                    {"nan", "nan"}, "6.000"}),
    [](const ::testing::TestParamInfo<FitnessCase>& info) {
      // The returned text becomes part of the test's name, so case names must be unique and hold
      // only letters, digits and underscores.
      return std::string(info.param.name);
    });

// The two expected texts differ in extent: `sequence` is the bare number, to which the test adds
// the percent sign, while `structural` is the whole rest of its line, gap difference included.
struct ConservationCase {
  const char* name;
  std::vector<profile_test::Column> columns;
  std::string sequence;
  std::string structural;
};

void PrintTo(const ConservationCase& c, std::ostream* out) { *out << c.name; }

class ProfileConservationTest : public ::testing::TestWithParam<ConservationCase> {};

TEST_P(ProfileConservationTest, ConservationLines) {
  const ConservationCase& c = GetParam();
  const auto profile = StoredProfile(c.columns, 1.0f, 4);
  const std::string block = Printed(*profile, true, true, false, false);
  EXPECT_NE(block.find("Overall average sequence conservation " + c.sequence + "% \n"),
            std::string::npos)
      << block;
  EXPECT_NE(block.find("Overall average structural conservation " + c.structural + "\n"),
            std::string::npos)
      << block;
}

// Conservation is averaged over the columns while the gap difference is summed: shares of 1 and
// 0.5 give 75%, but two half-gap columns give 0.5 + 0.5 = 1. The column of gaps only adds 0 to the
// sequence average, (1 + 0) / 2 = 50%, yet counts as fully conserved in structure.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ProfileConservationTest,
    ::testing::Values(
        // Share 0.5 / 0.75 of the letters; gap difference 0.25.
        ConservationCase{"PartlyGappedColumn", {{{'a', 0.5f}, {'A', 0.25f}, {'-', 0.25f}}},
                         "66.667", "75.000% gapdiff 0.250"},
        ConservationCase{"ColumnsWithoutGaps",
                         {{{'a', 1.0f}}, {{'c', 0.5f}, {'g', 0.5f}}},
                         "75.000", "100.000% gapdiff 0.000"},
        ConservationCase{"HalfGapColumns", {{{'a', 0.5f}, {'-', 0.5f}}, {{'T', 0.5f}, {'-', 0.5f}}},
                         "100.000", "50.000% gapdiff 1.000"},
        // A column of gaps only has no letter share; its gap difference is 0.
        ConservationCase{"AllGapColumn", {{{'a', 1.0f}}, {{'-', 1.0f}}}, "50.000",
                         "100.000% gapdiff 0.000"},
        // Upper- and lower-case forms are separate rows here.
        ConservationCase{"CaseFormsCountApart", {{{'a', 0.5f}, {'A', 0.5f}}}, "50.000",
                         "100.000% gapdiff 0.000"}),
    [](const ::testing::TestParamInfo<ConservationCase>& info) {
      return std::string(info.param.name);
    });

TEST(ProfilePrintout, ProfileWithoutColumnsPrintsEmptyRowsAndNan) {
  std::unique_ptr<Profile> empty;
  CapturedOutput([&] {
    // The header gives score 0 and three regions, and the empty line ends the entry before any
    // row. The capture keeps the reader's message about an empty profile out of the test output.
    std::istringstream entry("0 3\n\n");
    empty = std::make_unique<Profile>(entry);
  });
  // The nine bare line ends are the nine table rows: without columns not even the row symbol is
  // written.
  EXPECT_EQ(Printed(*empty, true, true, true, false),
            "Score: -inf\n"
            "\n\n\n\n\n\n\n\n\n"
            "Overall average sequence conservation nan% \n"
            "Overall average structural conservation nan% gapdiff 0.000\n"
            "3 Sequences used (Known: 0 Unknown: 3):\n"
            "Mean Fitness : nan\n");
}

TEST(ProfilePrintout, LostRegionsShowOnlyInTheCounts) {
  Regions regions;
  const auto stored = StoredProfile({{{'a', 1.0f}}, {{'c', 1.0f}}, {{'g', 1.0f}}}, 0.0f, 7);
  Profile one(*stored, regions.Unpaired("AC", "seq1"));
  Profile two(one, regions.Unpaired("CGT", "seq2"));
  const std::string block = Printed(two, false, false, true, true);
  // With the table and the score switched off, the counts are the first line. The two joined
  // regions are known and the seven stored ones are not, so 2 + 7 = 9.
  EXPECT_EQ(block.substr(0, block.find('\n') + 1), "9 Sequences used (Known: 2 Unknown: 7):\n");
  EXPECT_EQ(LinesWith(block, ">").size(), 2u);
  // Verbose mode adds each region's aligned string, as long as the profile.
  std::istringstream lines(block);
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) all.push_back(line);
  // One line of counts, four per region (name, letters, structure with fitness, aligned string)
  // and the mean make ten. The aligned strings therefore sit at indexes 4 and 8.
  ASSERT_EQ(all.size(), 1u + 2 * 4 + 1);
  EXPECT_EQ(all[4], two.GetAlignedStringAtIndex(0));
  EXPECT_EQ(all[8], two.GetAlignedStringAtIndex(1));
  EXPECT_EQ(all[4].size(), two.GetLength());
  std::istringstream plain(Printed(two, false, false, true, false));
  std::size_t plainLines = 0;
  for (std::string line; std::getline(plain, line);) ++plainLines;
  EXPECT_EQ(plainLines, 1u + 2 * 3 + 1);
}

TEST(ProfilePrintout, FormatStateStaysOnTheStream) {
  const auto profile = StoredProfile({{{'a', 0.5f}, {'-', 0.5f}}}, 2.0f);
  std::ostringstream out;
  profile->PrintProfile(true, true, false, false, &out);
  EXPECT_EQ(out.precision(), 3);
  EXPECT_TRUE(out.flags() & std::ios::fixed);
  // A later writer to the same stream inherits the fixed notation with three decimals, so 0.5
  // comes out as "0.500".
  out << 0.5f;
  EXPECT_EQ(out.str().substr(out.str().size() - 5), "0.500");

  // Without the score line the table takes the stream's notation as it is.
  std::ostringstream plain;
  profile->PrintProfile(true, false, false, false, &plain);
  // Eight characters reach just past the first row, to the symbol that opens the second.
  EXPECT_EQ(plain.str().substr(0, 8), "a\t0.5\t\nc");
  EXPECT_NE(plain.str().find("-\t0.5\t\n"), std::string::npos);
  EXPECT_NE(plain.str().find("g\t0\t\n"), std::string::npos);
}

TEST(ProfilePrintout, PrintFrequenciesWritesTheTableOnly) {
  const auto profile = StoredProfile({{{'a', 1.0f}}, {{'c', 0.25f}, {'-', 0.75f}}});
  const std::string printed = CapturedOutput([&] { profile->PrintFrequencies(); });
  // One significant digit is kept, and both quarters are exact ties that round to the even digit:
  // 0.25 prints as 0.2 and 0.75 as 0.8.
  EXPECT_EQ(printed,
            "a\t1\t0\t\nc\t0\t0.2\t\ng\t0\t0\t\nt\t0\t0\t\nA\t0\t0\t\n"
            "C\t0\t0\t\nG\t0\t0\t\nT\t0\t0\t\n-\t0\t0.8\t\n");
  // The table's precision stays on std::cout, which the whole test program shares, so the default
  // of 6 is put back for whatever prints next.
  std::cout.precision(6);
}

TEST(ProfilePrintout, PrintAlignmentNumericAndPlain) {
  const auto profile = StoredProfile({{{'a', 1.0f}}});
  // Built from a list of characters because the first mark is a zero character, which would end a
  // plain C string at once.
  const std::string marks{'\0', ProfileDistanceTable::kNewColumnMark, '\1',
                          ProfileDistanceTable::ColumnMark(200)};
  std::ostringstream numeric;
  profile->PrintAlignment("a-cg", marks, true, &numeric);
  // In numeric mode marks print as signed numbers, so 200 in eight bits appears as 200 - 256 =
  // -56, while the new-column mark prints as a dash.
  EXPECT_EQ(numeric.str(), "a\t-\tc\tg\t\n0\t-\t1\t-56\t\n");
  std::ostringstream plain;
  profile->PrintAlignment("ac", "gt", false, &plain);
  EXPECT_EQ(plain.str(), "a\tc\t\ng\tt\t\n");
}

}  // namespace
