// The control searches of --auto, and of --members with --auto, side by side
// on the workers: every message, mark and file the same as with one worker.
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../bench/PlantedInput.h"
#include "test_front_support.h"

namespace {

using front_test::ReadFile;
using front_test::RunProgram;
using front_test::ScratchDir;

// Replaces the run of digits after each "results_" with PID, so names from two processes compare
// equal: results_4711.tsv becomes results_PID.tsv. With no digits after the prefix, PID is
// inserted there. The search resumes one character on, so a prefix already handled is not found
// again.
std::string WithoutPid(std::string text) {
  const std::string prefix = "results_";
  for (std::size_t at = text.find(prefix); at != std::string::npos;
       at = text.find(prefix, at + 1)) {
    std::size_t end = at + prefix.size();
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    text.replace(at + prefix.size(), end - at - prefix.size(), "PID");
  }
  return text;
}

// Standard output, standard error and every file the run wrote.
std::map<std::string, std::string> RunWith(const std::string& input,
                                           std::vector<std::string> arguments,
                                           const std::string& workers) {
  ScratchDir dir;
  dir.Write("in.fa", input);
  // The list was taken by value, so the caller's arguments stay as they are and serve the next run
  // with another worker count.
  arguments.insert(arguments.end(), {"--cpu", workers});
  const front_test::RunResult result = RunProgram(dir, arguments);
  std::map<std::string, std::string> outputs = {
      {"status", std::to_string(result.status)}, {"out", WithoutPid(result.out)},
      {"err", result.err}};
  // Files are keyed by name without the process number; names that differ only in that number
  // would share one entry, and the later would replace the earlier.
  for (const std::string& name : front_test::FileNames(dir))
    if (name != "in.fa") outputs[WithoutPid(name)] = ReadFile(dir.Path() / name);
  return outputs;
}

TEST(SideBySide, ControlSearchesOnTheWorkersSayAndWriteWhatOneWorkerDoes) {
  const std::string input = planted::InputText(planted::Generate(41, 6, 100, false));
  const std::vector<std::vector<std::string>> runs = {
      {"-f", "in.fa", "--auto", "--controls", "11", "--tsv", "t.tsv", "--stockholm", "s.sto"},
      {"-f", "in.fa", "--auto", "-v", "--controls", "3", "-i", "2"},
      {"-f", "in.fa", "--members", "--motifs", "2", "--auto", "-l", "20", "-L", "40",
       "--controls", "4", "--tsv", "t.tsv"}};
  for (const std::vector<std::string>& arguments : runs) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const std::map<std::string, std::string> one = RunWith(input, arguments, "1");
    // Checked on the one-worker run first, since two runs failing alike would also compare equal.
    EXPECT_EQ(one.at("status"), "0");
    EXPECT_NE(one.at("out").find(" done\n"), std::string::npos);
    // Map equality covers the keys too, so a file missing or added with five workers fails here.
    EXPECT_EQ(RunWith(input, arguments, "5"), one);
  }
}

}  // namespace
