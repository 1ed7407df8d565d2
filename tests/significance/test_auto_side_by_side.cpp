// --auto with its control searches side by side: the same figures and every
// byte of progress the same as the searches one after another, whichever
// ranges find a profile, in whatever order the controls finish.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iomanip>
#include <memory>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AutoSearch.h"
#include "Significance.h"

namespace {

const std::vector<std::string> kInput = {"GGGAUCCAGAUCGAUCGGAUAUCCGAUGCAU",
                                         "ACGUACGUUUGCAACGUGCAUGCAAAAUGCGC"};
const std::vector<LengthRange> kRanges = {{16, 30}, {20, 40}, {30, 60}, {45, 90}};

// A stand-in input search: says something of its range, in a format it
// leaves on the stream, and finds a profile in the ranges of `found`.
AutoSearch::BestScore InputSearch(const LengthRange& range, std::ostream& out,
                                  const std::vector<int>& found) {
  out << "searching " << range.minLength << " " << 1.0 / 3 << "\n";
  out << std::setprecision(3 + range.minLength % 4);
  for (int minLength : found)
    if (minLength == range.minLength) return 2.0 + range.minLength / 10.0;
  return std::nullopt;
}

// A stand-in control score that depends on the letters and the range.
AutoSearch::BestScore ControlSearch(const LengthRange& range,
                                    const std::vector<std::string>& letters) {
  const std::size_t at = letters[0].find("GA");
  if (at == std::string::npos) return std::nullopt;
  return static_cast<double>(at) + range.minLength / 100.0;
}

// Starts the tasks on `threads` threads of their own, taken in order and
// finishing in any order; none: they run when waited for.
std::function<void()> OnThreads(int threads, std::size_t count,
                                const std::function<void(std::size_t)>& task) {
  auto next = std::make_shared<std::atomic<std::size_t>>(0);
  auto workers = std::make_shared<std::vector<std::thread>>();
  const auto work = [next, count, task] {
    for (std::size_t k = (*next)++; k < count; k = (*next)++) task(k);
  };
  for (int t = 0; t < threads; ++t) workers->emplace_back(work);
  return [workers, work] {
    if (workers->empty()) work();
    for (std::thread& worker : *workers) worker.join();
  };
}

std::string Summary(const std::vector<RangeSignificance>& figures, int controls) {
  return Significance::FormatSummary(figures, Significance::ChooseRange(figures), controls, 3);
}

TEST(AutoSearchTest, SideBySideSaysAndFindsWhatOneAfterAnotherDoes) {
  const std::vector<std::vector<int>> cases = {
      {16, 20, 30, 45}, {16}, {45}, {20, 45}, {16, 30}, {}};
  for (const std::vector<int>& found : cases) {
    for (int controls : {1, 12}) {
      SCOPED_TRACE(::testing::PrintToString(found) + " with " + std::to_string(controls));
      const AutoSearch search(kRanges, controls, 3);
      std::ostringstream sequential;
      const std::vector<RangeSignificance> expected = search.Run(
          kInput,
          [&](const LengthRange& range) { return InputSearch(range, sequential, found); },
          ControlSearch, sequential);
      sequential << 1.0 / 7;
      for (int threads : {0, 1, 4}) {
        std::ostringstream progress;
        const std::vector<RangeSignificance> figures = search.RunSideBySide(
            kInput,
            [&](const LengthRange& range, std::ostream& out) {
              return InputSearch(range, out, found);
            },
            ControlSearch,
            [threads](std::size_t count, const std::function<void(std::size_t)>& task) {
              return OnThreads(threads, count, task);
            },
            progress);
        progress << 1.0 / 7;
        EXPECT_EQ(progress.str(), sequential.str());
        EXPECT_EQ(Summary(figures, controls), Summary(expected, controls));
      }
    }
  }
}

// A range whose input search finds no profile needs no control search:
// none is made where none has begun (here every one waits for the input
// searches), so the controls searched are those of the ranges found.
TEST(AutoSearchTest, SideBySideSearchesNoControlOfARangeWithoutProfile) {
  const std::vector<std::vector<int>> cases = {{16, 20, 30, 45}, {20, 45}, {30}, {}};
  for (const std::vector<int>& found : cases) {
    SCOPED_TRACE(::testing::PrintToString(found));
    const AutoSearch search(kRanges, 5, 3);
    std::ostringstream progress;
    std::vector<int> searched;  // the ranges' lower lengths, one per control search
    search.RunSideBySide(
        kInput,
        [&](const LengthRange& range, std::ostream& out) { return InputSearch(range, out, found); },
        [&searched](const LengthRange& range, const std::vector<std::string>& letters) {
          searched.push_back(range.minLength);
          return ControlSearch(range, letters);
        },
        [](std::size_t count, const std::function<void(std::size_t)>& task) {
          return OnThreads(0, count, task);
        },
        progress);
    std::vector<int> expected;
    for (int minLength : found) expected.insert(expected.end(), 5, minLength);
    EXPECT_EQ(searched, expected);
  }
}

// An input search that fails ends the run with its exception once the
// control searches already begun are done; nothing is left running.
TEST(AutoSearchTest, SideBySideEndsWithTheInputSearchsFailure) {
  const AutoSearch search(kRanges, 12, 3);
  std::ostringstream progress;
  std::atomic<int> running{0};
  EXPECT_THROW(search.RunSideBySide(
                   kInput,
                   [](const LengthRange& range, std::ostream& out) -> AutoSearch::BestScore {
                     if (range.minLength == 30) throw std::runtime_error("input search failed");
                     return InputSearch(range, out, {16, 20, 30, 45});
                   },
                   [&running](const LengthRange& range, const std::vector<std::string>& letters) {
                     ++running;
                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                     const AutoSearch::BestScore score = ControlSearch(range, letters);
                     --running;
                     return score;
                   },
                   [](std::size_t count, const std::function<void(std::size_t)>& task) {
                     return OnThreads(4, count, task);
                   },
                   progress),
               std::runtime_error);
  EXPECT_EQ(running.load(), 0);
}

}  // namespace
