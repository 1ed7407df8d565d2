// The README's quick start: the search tools/run-example.sh runs on the
// bundled example (--auto --refine --members) finds the planted element,
// whole, in every sequence, and the summary the script ends with says so.
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "test_front_support.h"

namespace {

using front_test::ReadFile;
using front_test::ShellQuote;

// Ends in a slash, so relative paths are appended to it directly.
const std::string kRoot = std::string(HELIXSIEVE_TEST_DATA) + "/../../";

// Empty fields between separators are kept, but none is added after a final separator: "a\n" gives
// one line, and an empty text gives none. The line and field counts checked below rely on this.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> fields;
  std::stringstream stream(text);
  for (std::string field; std::getline(stream, field, separator);) fields.push_back(field);
  return fields;
}

// Standard output of a shell command.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  // A pipe that can't be opened gives an empty text and no failure here; the callers' checks on
  // the output then fail.
  if (pipe == nullptr) return out;
  char buffer[4096];
  // The buffer has no terminating null, so the byte count goes with it.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  // Closing waits for the command to end, so a nonzero exit status fails the test even when the
  // output is right.
  EXPECT_EQ(pclose(pipe), 0) << command;
  return out;
}

TEST(QuickStart, ExampleSearchFindsThePlantedElementAndSaysSo) {
  front_test::ScratchDir dir;
  const front_test::RunResult run = front_test::RunProgram(
      dir, {"-f", kRoot + "examples/planted-ire.fa", "--auto", "--refine", "--members",
            "--stockholm", "planted-ire.sto", "--tsv", "planted-ire.tsv", "--html",
            "planted-ire.html"});
  ASSERT_EQ(run.status, 0) << run.err;

  // Where each sequence's element was planted (0-based start, end past it).
  std::map<std::string, std::pair<int, int>> planted;
  std::string structure;
  const std::vector<std::string> truth = Split(ReadFile(kRoot + "examples/planted-ire.truth.tsv"), '\n');
  // Starts at 1 to pass over the header line.
  for (std::size_t k = 1; k < truth.size(); ++k) {
    const std::vector<std::string> fields = Split(truth[k], '\t');
    ASSERT_EQ(fields.size(), 5u) << truth[k];
    planted[fields[0]] = {std::stoi(fields[1]), std::stoi(fields[2])};
    // The last row's structure stays, and every sequence is compared with it below.
    structure = fields[4];
  }
  // Keyed by sequence name, so a repeated name would leave fewer than 8 entries.
  ASSERT_EQ(planted.size(), 8u);

  // The first motif's rows: every sequence a member, its refined element
  // exactly where it was planted.
  const std::vector<std::string> lines = Split(ReadFile(dir / "planted-ire.tsv"), '\n');
  // The header and 8 rows, the highest index read below being 8.
  ASSERT_GT(lines.size(), 8u);
  // Cells are looked up by header name, so the column order is free; at() throws on a missing
  // name, which fails the test.
  std::map<std::string, std::size_t> column;
  const std::vector<std::string> header = Split(lines[0], '\t');
  for (std::size_t c = 0; c < header.size(); ++c) column[header[c]] = c;
  for (std::size_t k = 1; k <= 8; ++k) {
    const std::vector<std::string> row = Split(lines[k], '\t');
    ASSERT_EQ(row.size(), header.size()) << lines[k];
    EXPECT_EQ(row[column.at("motif")], "1") << lines[k];
    EXPECT_EQ(row[column.at("member")], "yes") << lines[k];
    const std::pair<int, int>& where = planted.at(row[column.at("sequence")]);
    // The table counts from 1 and includes the end: a planted 10 to 38 is expected as 11 to 38, so
    // only the start shifts.
    EXPECT_EQ(std::stoi(row[column.at("refined_start")]), where.first + 1) << lines[k];
    EXPECT_EQ(std::stoi(row[column.at("refined_end")]), where.second) << lines[k];
    EXPECT_EQ(row[column.at("refined_structure")], structure) << lines[k];
  }

  const std::string summary =
      Output("cd " + ShellQuote(dir.Path().string()) + " && sh " +
             ShellQuote(kRoot + "tools/motif-summary.sh") +
             " planted-ire.tsv planted-ire.sto " + ShellQuote(kRoot + "examples/planted-ire.truth.tsv"));
  const std::vector<std::string> said = Split(summary, '\n');
  ASSERT_EQ(said.size(), 4u) << summary;
  // Searching backwards from position 0 can match only there, which makes this a prefix test; the
  // p-value itself is left open.
  EXPECT_EQ(said[0].rfind("Found: a motif carried by 8 of 8 sequences (windows of 20-40 letters), "
                          "p-value ", 0), 0u) << summary;
  EXPECT_EQ(said[1], "  structure " + structure);
  EXPECT_EQ(said[2].rfind("  e.g.      ", 0), 0u) << summary;
  EXPECT_EQ(said[3], "  planted   " + structure);
}

// Without a stem-loop in the input the summary says that nothing was found.
TEST(QuickStart, SummaryOfARunThatFindsNothing) {
  front_test::ScratchDir dir;
  // One sequence is all A and the other all U, so neither has two letters that could pair within
  // it.
  dir.Write("in.fa", ">a\n" + std::string(80, 'A') + "\n>b\n" + std::string(80, 'U') + "\n");
  const front_test::RunResult run = front_test::RunProgram(
      dir, {"-f", "in.fa", "--auto", "--refine", "--members", "--stockholm", "m.sto", "--tsv",
            "t.tsv"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Here the script gets no table of planted elements, and must still exit with status 0.
  EXPECT_EQ(Output("cd " + ShellQuote(dir.Path().string()) + " && sh " +
                   ShellQuote(kRoot + "tools/motif-summary.sh") + " t.tsv m.sto"),
            "No motif found.\n");
}

}  // namespace
