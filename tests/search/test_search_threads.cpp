// Worker threads through the built program: every search, listing and
// export prints the same bytes and writes the same files for every "--cpu"
// count; "--cpu" values that cannot be used end the run before loading; a
// worker's allocation failure ends it as any unexpected failure.
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../bench/PlantedInput.h"
#include "test_front_support.h"

namespace {

using front_test::FixturePath;
using front_test::ReadFile;
using front_test::RunProgram;
using front_test::ScratchDir;

struct Outcome {
  int status = -1;
  std::string out;    // the results file's name made "results_PID.hxs"
  std::string err;
  std::map<std::string, std::string> files;  // every file the run wrote, by name
};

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

Outcome RunWith(const std::vector<std::string>& arguments,
            const std::map<std::string, std::string>& inputs) {
  ScratchDir dir;
  for (const auto& [name, content] : inputs) dir.Write(name, content);
  const front_test::RunResult raw = RunProgram(dir, arguments);
  Outcome outcome{raw.status, WithoutPid(raw.out), raw.err, {}};
  for (const std::string& name : front_test::FileNames(dir))
    if (inputs.count(name) == 0) outcome.files[WithoutPid(name)] = ReadFile(dir.Path() / name);
  return outcome;
}

std::string Planted(unsigned seed, int count, int length) {
  return planted::InputText(planted::Generate(seed, count, length, false));
}

TEST(Threads, EveryWorkerCountGivesTheSameBytes) {
  const std::map<std::string, std::string> progressive = {{"in.fa", Planted(11, 10, 220)}};
  const std::map<std::string, std::string> exhaustive = {{"in.fa", Planted(12, 6, 160)}};
  const std::map<std::string, std::string> stored = {
      {"in.fa", ReadFile(std::string(HELIXSIEVE_TEST_DATA) + "/search/stored.fa")}};
  const std::map<std::string, std::string> handPicked = {
      {"in.fa", ReadFile(FixturePath("planted.fa"))}};
  // One sequence of three stretches of window starts, with foreign letters.
  std::string longLetters = planted::Generate(13, 1, 8500, false)[0].letters;
  for (std::size_t k = 0; k < longLetters.size(); k += 997) longLetters[k] = 'N';
  const std::map<std::string, std::string> longSequence = {
      {"in.fa", ">long\n" + longLetters + "\n" + Planted(14, 1, 300)}};

  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const std::map<std::string, std::string>& inputs;
  } kRuns[] = {
      {"progressive", {"-f", "in.fa"}, progressive},
      {"progressive verbose", {"-f", "in.fa", "-v", "-P", "30"}, progressive},
      {"shuffled twice", {"-f", "in.fa", "-r", "7", "-i", "2"}, progressive},
      {"exhaustive", {"-f", "in.fa", "-A"}, exhaustive},
      {"exhaustive to 3, verbose", {"-f", "in.fa", "-A", "3", "-v"}, exhaustive},
      {"stored profiles", {"-f", "in.fa", "-i", "2"}, stored},
      {"stored profiles, exhaustive", {"-f", "in.fa", "-A"}, stored},
      {"hand-picked regions", {"-f", "in.fa", "-v"}, handPicked},
      {"hand-picked regions, exhaustive", {"-f", "in.fa", "-A", "-v"}, handPicked},
      {"long sequence export", {"-f", "in.fa", "-o", "regions.txt"}, longSequence},
      {"long sequence listing", {"-f", "in.fa", "-t", "1"}, longSequence},
  };
  for (const auto& run : kRuns) {
    std::vector<std::string> arguments = run.arguments;
    arguments.insert(arguments.end(), {"--cpu", "1"});
    const Outcome one = RunWith(arguments, run.inputs);
    ASSERT_EQ(one.status, 0) << run.name << "\n" << one.out;
    EXPECT_EQ(one.err, "") << run.name;
    EXPECT_FALSE(one.files.empty() && one.out.find("Regions saved") != std::string::npos);
    for (const char* workers : {"2", "3", "8"}) {
      arguments.back() = workers;
      const Outcome many = RunWith(arguments, run.inputs);
      EXPECT_EQ(many.status, one.status) << run.name << ", --cpu " << workers;
      EXPECT_EQ(many.out, one.out) << run.name << ", --cpu " << workers;
      EXPECT_EQ(many.err, "") << run.name << ", --cpu " << workers;
      EXPECT_TRUE(many.files == one.files) << run.name << ", --cpu " << workers;
    }
  }
}

TEST(Threads, UnusableCountsEndTheRunBeforeLoading) {
  const std::vector<std::string> kValues = {"0", "-1", "-4", "abc", "", "3x", "2.5",
                                            "1025", "99999999999999999999"};
  for (const std::string& value : kValues) {
    ScratchDir dir;
    // The input does not exist: an error about it would mean it was loaded.
    const front_test::RunResult run = RunProgram(dir, {"-f", "missing.fa", "--cpu", value});
    EXPECT_EQ(run.status, 1) << value;
    EXPECT_EQ(run.out, "") << value;
    EXPECT_EQ(run.err,
              "--cpu needs a whole number of worker threads from 1 to 1024, not '" + value +
                  "'.\n")
        << value;
    EXPECT_TRUE(front_test::FileNames(dir).empty()) << value;
  }
  ScratchDir dir;
  const front_test::RunResult missing = RunProgram(dir, {"-f", "missing.fa", "--cpu"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "--cpu needs a whole number of worker threads from 1 to 1024.\n");
  // More workers than processors is allowed: the run goes on to loading.
  for (const char* value : {"1", "1024"}) {
    const front_test::RunResult accepted = RunProgram(dir, {"-f", "missing.fa", "--cpu", value});
    EXPECT_EQ(accepted.status, 1) << value;
    EXPECT_EQ(accepted.err, "") << value;
    EXPECT_NE(accepted.out.find("Could not find file 'missing.fa'"), std::string::npos) << value;
  }
}

TEST(Threads, AWorkerOutOfMemoryEndsTheRunUnexpectedly) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit this test sets";
#else
  // Windows of 8,000 letters and more on a sequence of four stretches of
  // window starts: every stretch's fold asks for gigabytes, beyond the limit
  // set for the run, so each worker fails.
  ScratchDir dir;
  dir.Write("in.fa", Planted(15, 1, 24192));
  for (const char* workers : {"1", "4"}) {
    const std::string command = "cd " + front_test::ShellQuote(dir.Path().string()) +
                                " && ulimit -v 1000000 && " +
                                front_test::ShellQuote(HELIXSIEVE_BINARY) +
                                " -f in.fa -l 8000 -L 30000 -o regions.txt --cpu " + workers +
                                " >.stdout 2>.stderr";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << workers;
    EXPECT_EQ(WEXITSTATUS(raw), 1) << workers;
    EXPECT_EQ(ReadFile(dir.Path() / ".stdout"), "Unexpected error.\n") << workers;
    EXPECT_EQ(ReadFile(dir.Path() / ".stderr"), "") << workers;
  }
#endif
}

}  // namespace
