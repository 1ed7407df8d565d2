// The results report when its file opens but cannot be written (a full
// disk): the report must not be announced as saved, and it goes to the
// screen instead, as when the file cannot be opened. Where the reports
// went is said after each report of a single search, and once, after the
// last search, in a run of many.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../bench/PlantedInput.h"
#include "AlignmentManager.h"
#include "test_front_support.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// Runs the default search on the planted fixture in `dir`; returns stdout.
std::string SearchIn(const std::filesystem::path& dir) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const std::string input = std::string(HELIXSIEVE_TEST_DATA) + "/search/planted4.fa";
  AlignmentManager* manager = AlignmentManager::CreateAlignmentManager(
      input, "", 100, false, -1, 10, 20, 40, 10, 1.0f, 1, -1, false, false, -1, false);
  testing::internal::CaptureStdout();
  manager->FindBestProfiles();
  const std::string out = testing::internal::GetCapturedStdout();
  AlignmentManager::DestroyInstance();
  std::filesystem::current_path(previous);
  return out;
}

TEST(ResultsReport, FileThatCannotBeWrittenIsNotReportedAsSaved) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  const std::string fileName = "results_" + std::to_string(getpid()) + ".hxs";
  front_test::ScratchDir writable;
  SearchIn(writable.Path());
  const std::string saved = ReadAll(writable / fileName);
  ASSERT_NE(saved.find("Profile 1. Score: "), std::string::npos);

  front_test::ScratchDir full;
  // The results file of this very process is a full disk.
  std::filesystem::create_symlink("/dev/full", full.Path() / fileName);
  const std::string out = SearchIn(full.Path());
  EXPECT_EQ(out.find("Results have been saved"), std::string::npos);
  const std::string fallback = "Results could not be saved to file. Printing on screen.\n";
  const std::size_t at = out.find(fallback);
  ASSERT_NE(at, std::string::npos) << out;
  // The whole report follows on the screen, as the writable file received it.
  EXPECT_EQ(out.substr(at + fallback.size()), saved);
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

const std::string kSaved = "Results have been saved to file 'results_";

TEST(ResultsReport, SavedOnceAfterTheLastSearchOfARunOfMany) {
  struct Case {
    std::vector<std::string> options;
    std::size_t notices;  // 0: one per report
  } cases[] = {
      {{}, 1},
      {{"-A"}, 0},  // a single search, reporting after every step
      {{"-i", "3"}, 1},
      {{"-i", "2", "-A"}, 1},
      {{"--auto"}, 1},
      {{"--members", "--motifs", "2"}, 1},
      {{"--auto", "--members", "--controls", "5"}, 1},
  };
  front_test::ScratchDir dir;
  dir.Write("in.fa", planted::InputText(planted::Generate(3, 8, 110, false)));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    for (const std::string& name : front_test::FileNames(dir))
      if (name.rfind("results_", 0) == 0) std::filesystem::remove(dir.Path() / name);
    std::vector<std::string> arguments = {"-f", "in.fa"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const front_test::RunResult run = front_test::RunProgram(dir, arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string results;
    for (const std::string& name : front_test::FileNames(dir))
      if (name.rfind("results_", 0) == 0) results = front_test::ReadFile(dir / name);
    // Every search but a plain one writes several reports.
    const std::size_t reports = Count(results, "ALIGNMENT RESULTS");
    EXPECT_EQ(reports > 1, !c.options.empty());
    EXPECT_EQ(Count(run.out, kSaved), c.notices == 0 ? reports : c.notices) << run.out;
    // Nothing of any search comes after the last.
    const std::size_t last = run.out.rfind(kSaved);
    ASSERT_NE(last, std::string::npos);
    for (const char* progress : {"Processing sequence", "Extending", "Length range",
                                 "Control searches", "ITERATION"})
      EXPECT_EQ(run.out.find(progress, last), std::string::npos) << progress << "\n" << run.out;
  }
}

// A members run is a run of searches whatever its motif count: a bare
// --members, like --motifs 2, says where its reports went once, last,
// after its motif summary's own notice.
TEST(ResultsReport, MembersRunSaysItOnceAfterItsSummary) {
  const std::vector<std::string> cases[] = {
      {"--members"}, {"--member-q", "0.1"}, {"--members", "--motifs", "2"}};
  front_test::ScratchDir dir;
  dir.Write("in.fa", planted::InputText(planted::Generate(3, 8, 110, false)));
  for (const std::vector<std::string>& options : cases) {
    SCOPED_TRACE(testing::PrintToString(options));
    std::vector<std::string> arguments = {"-f", "in.fa"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const front_test::RunResult run = front_test::RunProgram(dir, arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Count(run.out, kSaved), 1u) << run.out;
    const std::size_t summary = run.out.find("Motif summary has been saved to file");
    ASSERT_NE(summary, std::string::npos) << run.out;
    EXPECT_GT(run.out.find(kSaved), summary) << run.out;
  }
}

// Where no report could be saved (the working directory is gone), each goes
// to the screen in its place and none is told saved.
TEST(ResultsReport, RunOfManyWithoutItsFileSaysNothingSaved) {
  front_test::ScratchDir dir;
  const std::string input = dir.Write(
      "in.fa", front_test::ReadFile(std::string(HELIXSIEVE_TEST_DATA) + "/search/planted4.fa"));
  const std::string command = "cd " + front_test::ShellQuote(dir.Path().string()) +
                              " && mkdir gone && cd gone && rmdir ../gone && " +
                              front_test::ShellQuote(HELIXSIEVE_BINARY) + " -f " +
                              front_test::ShellQuote(input) + " -i 3 >" +
                              front_test::ShellQuote(dir / "out.txt") + " 2>&1 </dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string out = front_test::ReadFile(dir / "out.txt");
  EXPECT_EQ(Count(out, "Results could not be saved to file. Printing on screen.\n"), 3u);
  EXPECT_EQ(Count(out, "ALIGNMENT RESULTS"), 3u);
  EXPECT_EQ(Count(out, kSaved), 0u) << out;
}

}  // namespace
