// --auto as users run it: the ladder of length ranges, the control
// searches, the summary at the end of standard output and in the results
// file, the significance columns and notes of the table and Stockholm
// outputs, reproducibility, and the errors of the new options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "test_front_support.h"

namespace {

using front_test::Fixture;
using front_test::RunProgram;
using front_test::RunResult;
using front_test::ScratchDir;

// planted.fa without its region block: six sequences of 45 to 86 letters
// with planted stem-loops, too short for the 45-90 range to find a profile.
std::string SequencesOnly() {
  const std::string input = Fixture("planted.fa");
  return input.substr(0, input.find("!seq6"));
}

// The results file of a run: the only results_*.hxs in `dir`.
std::string ResultsFile(const ScratchDir& dir) {
  for (const std::string& name : front_test::FileNames(dir))
    if (name.rfind("results_", 0) == 0) return front_test::ReadFile(dir.Path() / name);
  return "";
}

// Standard output with the process-named results file written alike.
std::string WithoutProcessId(const std::string& out) {
  const std::string prefix = "results_";
  std::string text = out;
  for (std::size_t at = text.find(prefix); at != std::string::npos;
       at = text.find(prefix, at + 1)) {
    std::size_t end = at + prefix.size();
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end > at + prefix.size() && text.compare(end, 4, ".hxs") == 0)
      text.replace(at + prefix.size(), end - at - prefix.size(), "PID");
  }
  return text;
}

// The summary line marked as chosen ("" when none is), and its lengths.
std::string ChosenLine(const std::string& summary, std::string* lengths) {
  std::size_t start = 0;
  for (std::size_t end = summary.find('\n'); end != std::string::npos;
       start = end + 1, end = summary.find('\n', start)) {
    const std::string line = summary.substr(start, end - start);
    if (line.size() > 3 && line.compare(line.size() - 3, 3, "  *") == 0) {
      *lengths = line.substr(0, line.find(' '));
      return line;
    }
  }
  return "";
}

std::string SummaryOf(const std::string& out) {
  const std::size_t at = out.rfind("\nSignificance of each length range");
  return at == std::string::npos ? "" : out.substr(at);
}

TEST(AutoFrontTest, OptionErrorsEndTheRunBeforeLoading) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  const char* const controls = "Option --controls needs a whole number from 1 to 10000.\n";
  const char* const seed = "Option --seed needs a whole number.\n";
  const std::vector<Case> cases = {
      {{"--controls", "0"}, controls},
      {{"--controls", "10001"}, controls},
      {{"--controls", "-3"}, controls},
      {{"--controls", "twenty"}, controls},
      {{"--controls", "5x"}, controls},
      {{"--controls"}, controls},
      {{"--seed", "seven"}, seed},
      {{"--seed", "1.5"}, seed},
      {{"--seed", ""}, seed},
      {{"--seed", "99999999999999999999"}, seed},
      {{"--seed"}, seed},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Write("in.fa", SequencesOnly());
    std::vector<std::string> arguments = {"-f", "in.fa", "--auto"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const RunResult run = RunProgram(dir, arguments);
    EXPECT_EQ(run.status, 1) << c.arguments[0];
    EXPECT_EQ(run.err, c.message) << c.arguments[0];
    EXPECT_EQ(run.out, "") << c.arguments[0];
    EXPECT_EQ(front_test::FileNames(dir), std::vector<std::string>{"in.fa"}) << c.arguments[0];
  }
}

TEST(AutoFrontTest, HandPickedRegionsAndStoredProfilesRefused) {
  ScratchDir dir;
  dir.Write("in.fa", Fixture("planted.fa"));
  const RunResult run =
      RunProgram(dir, {"-f", "in.fa", "--auto", "--tsv", "table.tsv", "--controls", "2"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Option --auto"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("hand-picked regions or stored profiles"), std::string::npos);
  // Refused before any output file is opened or any search runs.
  EXPECT_EQ(front_test::FileNames(dir), std::vector<std::string>{"in.fa"});
}

TEST(AutoFrontTest, LadderSummaryAndRangeWithoutProfile) {
  ScratchDir dir;
  dir.Write("in.fa", SequencesOnly());
  const RunResult run = RunProgram(dir, {"-f", "in.fa", "--auto", "--controls", "5"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* range : {"16-30", "20-40", "30-60", "45-90"})
    EXPECT_NE(run.out.find(std::string(": ") + range + "\n"), std::string::npos) << range;
  EXPECT_NE(run.out.find("Length range 4 of 4: 45-90"), std::string::npos);
  EXPECT_NE(run.out.find("Control searches for lengths 16-30 (5 shuffled sets): ..... done"),
            std::string::npos);
  // No control searches where the input found nothing.
  EXPECT_EQ(run.out.find("Control searches for lengths 45-90"), std::string::npos);

  const std::string summary = SummaryOf(run.out);
  ASSERT_FALSE(summary.empty()) << run.out;
  // The summary ends standard output, and the results file.
  EXPECT_EQ(run.out.substr(run.out.size() - summary.size()), summary);
  const std::string results = ResultsFile(dir);
  ASSERT_GE(results.size(), summary.size());
  EXPECT_EQ(results.substr(results.size() - summary.size()), summary);
  EXPECT_NE(summary.find("\n45-90      no profile\n"), std::string::npos) << summary;
  // Exactly one range is marked, and it is not the one without a profile.
  std::string chosen;
  ASSERT_NE(ChosenLine(summary, &chosen), "") << summary;
  EXPECT_NE(chosen, "45-90");
  EXPECT_EQ(std::count(summary.begin(), summary.end(), '*'), 2);  // the mark and its note

  // Every range's report in the results file, each header with its lengths.
  for (const char* lengths : {"Region minimum length: 16\nRegion maximum length: 30\n",
                              "Region minimum length: 20\nRegion maximum length: 40\n",
                              "Region minimum length: 30\nRegion maximum length: 60\n"})
    EXPECT_NE(results.find(lengths), std::string::npos) << lengths;
  // Control searches report nothing of their own: one report per range with
  // a profile.
  std::size_t reports = 0;
  for (std::size_t at = results.find("ALIGNMENT RESULTS"); at != std::string::npos;
       at = results.find("ALIGNMENT RESULTS", at + 1))
    ++reports;
  EXPECT_EQ(reports, 3u);
}

TEST(AutoFrontTest, GivenLengthsAreTheOnlyRange) {
  ScratchDir dir;
  dir.Write("in.fa", SequencesOnly());
  const RunResult run =
      RunProgram(dir, {"-f", "in.fa", "--auto", "-l", "18", "-L", "32", "--controls", "4"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Length range 1 of 1: 18-32"), std::string::npos);
  const std::string summary = SummaryOf(run.out);
  EXPECT_NE(summary.find("\n18-32 "), std::string::npos) << summary;
  EXPECT_NE(summary.find("times the 1 range searched"), std::string::npos) << summary;
}

TEST(AutoFrontTest, NoRangeWithAProfileEndsWithTheSearchMessage) {
  ScratchDir dir;
  dir.Write("in.fa", ">a\nGGGGAAACCCCA\n>b\nGCGCAAAGCGCA\n");
  const RunResult run = RunProgram(dir, {"-f", "in.fa", "--auto", "--tsv", "t.tsv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("Significance"), std::string::npos);
  EXPECT_EQ(run.out.find("Control searches"), std::string::npos);
  const std::string end = "\n\nNo alignments to do.\nTable saved to file 't.tsv'.\n";
  ASSERT_GE(run.out.size(), end.size());
  EXPECT_EQ(run.out.substr(run.out.size() - end.size()), end);
}

TEST(AutoFrontTest, TableAndStockholmCarryTheChosenRangeFirst) {
  ScratchDir dir;
  dir.Write("in.fa", SequencesOnly());
  const RunResult run = RunProgram(
      dir, {"-f", "in.fa", "--auto", "--controls", "5", "--tsv", "t.tsv", "--stockholm", "m.sto"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string summary = SummaryOf(run.out);
  std::string chosen;
  const std::string chosenLine = ChosenLine(summary, &chosen) + "\n";
  ASSERT_NE(chosenLine, "\n") << summary;

  const std::string table = front_test::ReadFile(dir.Path() / "t.tsv");
  const std::string header = table.substr(0, table.find('\n'));
  EXPECT_EQ(header,
            "search\trank\tscore\tsequence\tstart\tend\tlength\tletters\tstructure\tenergy\tfitness"
            "\trange\tz\tempirical_p\tfitted_p\tadjusted_p");
  // The first row is the chosen range's best motif, with the summary's
  // figures: its last five fields are range, z and the three p-values.
  const std::string first =
      table.substr(header.size() + 1, table.find('\n', header.size() + 1) - header.size() - 1);
  std::vector<std::string> fields;
  for (std::size_t at = 0;;) {
    const std::size_t tab = first.find('\t', at);
    fields.push_back(first.substr(at, tab - at));
    if (tab == std::string::npos) break;
    at = tab + 1;
  }
  ASSERT_EQ(fields.size(), 16u) << first;
  EXPECT_EQ(fields[1], "1");
  EXPECT_EQ(fields[11], chosen);
  for (int k = 12; k < 16; ++k)
    EXPECT_NE(chosenLine.find(" " + fields[k] + " "), std::string::npos) << fields[k];

  const std::string sto = front_test::ReadFile(dir.Path() / "m.sto");
  const std::size_t end = sto.find("\n//\n");
  ASSERT_NE(end, std::string::npos);
  const std::string alignment = sto.substr(0, end);
  EXPECT_NE(alignment.find("#=GF CC length range (--auto): " + chosen +
                           ", the range reported first (smallest fitted p-value of 4 ranges)\n"),
            std::string::npos)
      << alignment;
  EXPECT_NE(alignment.find("#=GF CC significance against 5 dinucleotide-shuffled control sets: z " +
                           fields[12] + ", empirical p " + fields[13]),
            std::string::npos)
      << alignment;
  EXPECT_NE(alignment.find("adjusted_p " + fields[15]), std::string::npos);
  EXPECT_NE(alignment.find("#=GF CC window length ranges (--auto): 16-30, 20-40, 30-60, 45-90\n"),
            std::string::npos);
  EXPECT_EQ(alignment.find("region minimum length (-l)"), std::string::npos);
}

// One seed, the same outputs; another seed, other controls.
TEST(AutoFrontTest, ReproducibleForAFixedSeed) {
  std::vector<std::string> outs, results, tables;
  for (const char* seed : {"7", "7", "8"}) {
    ScratchDir dir;
    dir.Write("in.fa", SequencesOnly());
    const RunResult run = RunProgram(
        dir, {"-f", "in.fa", "--auto", "--controls", "6", "--seed", seed, "--tsv", "t.tsv"});
    ASSERT_EQ(run.status, 0) << run.err;
    outs.push_back(WithoutProcessId(run.out));
    results.push_back(ResultsFile(dir));
    tables.push_back(front_test::ReadFile(dir.Path() / "t.tsv"));
  }
  EXPECT_EQ(outs[0], outs[1]);
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(tables[0], tables[1]);
  EXPECT_NE(SummaryOf(outs[0]), SummaryOf(outs[2]));
  EXPECT_NE(outs[2].find("seed 8)"), std::string::npos);
  // The input's own searches do not depend on the seed.
  EXPECT_EQ(outs[0].substr(0, outs[0].find("Control searches")),
            outs[2].substr(0, outs[2].find("Control searches")));
}

// The worker count changes nothing of what is written.
TEST(AutoFrontTest, SameOutputsForEveryThreadCount) {
  {
    ScratchDir probe;
    // A program with --cpu refuses 0; one without it ignores the word.
    if (RunProgram(probe, {"--cpu", "0"}).status != 1)
      GTEST_SKIP() << "this helixsieve has no --cpu option";
  }
  std::vector<std::string> outs, results;
  for (const char* cpu : {"1", "4"}) {
    ScratchDir dir;
    dir.Write("in.fa", SequencesOnly());
    const RunResult run =
        RunProgram(dir, {"-f", "in.fa", "--auto", "--controls", "6", "--cpu", cpu});
    ASSERT_EQ(run.status, 0) << run.err;
    outs.push_back(WithoutProcessId(run.out));
    results.push_back(ResultsFile(dir));
  }
  EXPECT_EQ(outs[0], outs[1]);
  EXPECT_EQ(results[0], results[1]);
}

// Each range's search on the input is the plain search with those lengths,
// report for report, also with a shuffled order ("-r"), which every range
// starts afresh.
TEST(AutoFrontTest, InputSearchesAreThePlainSearches) {
  ScratchDir autoDir;
  autoDir.Write("in.fa", SequencesOnly());
  const RunResult run =
      RunProgram(autoDir, {"-f", "in.fa", "-r", "3", "--auto", "--controls", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string results = ResultsFile(autoDir);
  const std::string summary = SummaryOf(run.out);
  std::string reports = results.substr(0, results.size() - summary.size());
  for (const char* lengths : {"16 30", "20 40", "30 60"}) {
    const std::string text = lengths;
    ScratchDir dir;
    dir.Write("in.fa", SequencesOnly());
    const RunResult plain =
        RunProgram(dir, {"-f", "in.fa", "-r", "3", "-l", text.substr(0, 2), "-L", text.substr(3)});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // A range that finds nothing (30-60 in this order) reports nothing.
    const std::string report = ResultsFile(dir);
    EXPECT_EQ(reports.substr(0, report.size()), report) << lengths;
    reports.erase(0, report.size());
  }
  EXPECT_EQ(reports, "");
  EXPECT_NE(summary.find("\n30-60      no profile\n"), std::string::npos) << summary;
}

// The lengths of --auto's ranges replace -l and -L in every output's list of
// settings, whether the options were given or not; the summary is announced
// as saved where it was.
TEST(AutoFrontTest, OutputsListTheRangesInsteadOfTheLengthOptions) {
  for (const std::vector<std::string>& lengths :
       {std::vector<std::string>{}, std::vector<std::string>{"-l", "18", "-L", "32"}}) {
    ScratchDir dir;
    dir.Write("in.fa", SequencesOnly());
    std::vector<std::string> arguments = {"-f", "in.fa", "--auto", "--controls", "3",
                                          "--stockholm", "m.sto", "--html", "p.html"};
    arguments.insert(arguments.end(), lengths.begin(), lengths.end());
    const RunResult run = RunProgram(dir, arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* file : {"m.sto", "p.html"}) {
      const std::string text = front_test::ReadFile(dir.Path() / file);
      ASSERT_NE(text.find("window length ranges (--auto)"), std::string::npos) << file;
      EXPECT_EQ(text.find("(-l)"), std::string::npos) << file;
      EXPECT_EQ(text.find("(-L)"), std::string::npos) << file;
      EXPECT_EQ(text.find("region maximum length"), std::string::npos) << file;
    }
    const std::string results = ResultsFile(dir);
    ASSERT_NE(results.find("Significance of each length range"), std::string::npos);
    EXPECT_NE(run.out.find("\nSignificance summary has been saved to file 'results_"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("could not be saved"), std::string::npos) << run.out;
  }
}

}  // namespace
