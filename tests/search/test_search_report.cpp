// The results report when its file opens but cannot be written (a full
// disk): the report must not be announced as saved, and it goes to the
// screen instead, as when the file cannot be opened.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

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

}  // namespace
