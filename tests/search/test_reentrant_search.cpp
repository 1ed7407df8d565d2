// The run object as a library holds it: runs made from settings and
// sequences in memory, each with its own message stream and results file,
// searching at once in several threads and each giving what it gives alone;
// a run ended by an exception leaving the others untouched; settings the
// command line refuses refused with its messages; the settings a run gives
// back to the library; many runs in one process leaving nothing behind.
#include <cstdlib>
#include <functional>
#include <ios>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../../bench/PlantedInput.h"
#include "AlignmentManager.h"
#include "CommandLine.h"
#include "Profile.h"
#include "SearchSettings.h"
#include "test_front_support.h"

namespace {

using front_test::ReadFile;
using front_test::ScratchDir;

std::vector<AlignmentManager::SequenceText> Planted(unsigned seed, int count, int length) {
  std::vector<AlignmentManager::SequenceText> sequences;
  for (const planted::Entry& entry : planted::Generate(seed, count, length, false))
    sequences.push_back({entry.name, entry.letters});
  return sequences;
}

// What a run gave: its messages, its results file, the final profiles'
// scores handed to the findings.
struct Outcome {
  std::string messages;
  std::string results;
  std::vector<float> finalScores;
  bool operator==(const Outcome& other) const {
    return messages == other.messages && results == other.results &&
           finalScores == other.finalScores;
  }
};

// One search of `sequences` with `settings`, its results file named `name`
// in `dir`, its messages on `messages` (a string stream when null).
Outcome Search(SearchSettings settings,
               const std::vector<AlignmentManager::SequenceText>& sequences, const ScratchDir& dir,
               const std::string& name, std::ostream* messages = nullptr) {
  settings.resultsFileName = dir / name;
  std::ostringstream own;
  std::ostream& out = messages != nullptr ? *messages : own;
  Outcome outcome;
  {
    AlignmentManager run(settings, sequences, out);
    run.SetFinalProfilesHandler([&outcome](const std::vector<Profile*>& profiles, int) {
      for (Profile* profile : profiles) outcome.finalScores.push_back(profile->GetScore(false));
    });
    run.FindBestProfiles();
  }
  // The file's name, in the messages, is the one thing two runs may not share.
  outcome.messages = own.str();
  const std::string path = dir / name;
  for (std::size_t at = outcome.messages.find(path); at != std::string::npos;
       at = outcome.messages.find(path, at))
    outcome.messages.replace(at, path.size(), "RESULTS");
  outcome.results = ReadFile(path);
  return outcome;
}

// Two kinds of search, on inputs of their own.
struct Job {
  const char* name;
  SearchSettings settings;
  std::vector<AlignmentManager::SequenceText> sequences;
};

std::vector<Job> Jobs() {
  SearchSettings shuffled;
  shuffled.randomOrder = true;
  shuffled.seed = 5;
  shuffled.workers = 3;
  shuffled.verbose = true;
  SearchSettings exhaustive;
  exhaustive.alignAll = true;
  exhaustive.profileSize = 3;
  exhaustive.maxProfiles = 30;
  return {{"progressive, shuffled, 3 workers", shuffled, Planted(31, 8, 160)},
          {"exhaustive to 3", exhaustive, Planted(32, 5, 120)}};
}

TEST(ReentrantSearch, TwoSearchesAtOnceGiveWhatEachGivesAlone) {
  const std::vector<Job> jobs = Jobs();
  ScratchDir dir;
  std::vector<Outcome> alone;
  for (const Job& job : jobs)
    alone.push_back(
        Search(job.settings, job.sequences, dir, "alone" + std::to_string(alone.size())));
  for (const Outcome& outcome : alone) ASSERT_FALSE(outcome.finalScores.empty());

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::vector<Outcome> together(jobs.size());
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < jobs.size(); ++k)
      threads.emplace_back([&, k] {
        together[k] = Search(jobs[k].settings, jobs[k].sequences, dir,
                             "together" + std::to_string(round) + "_" + std::to_string(k));
      });
    for (std::thread& thread : threads) thread.join();
    for (std::size_t k = 0; k < jobs.size(); ++k) {
      SCOPED_TRACE(jobs[k].name);
      EXPECT_TRUE(together[k] == alone[k]);
    }
  }
}

// A message stream that fails after `limit` characters; set to throw, the
// search writing to it ends by an exception part way.
class FailingBuffer : public std::streambuf {
 public:
  explicit FailingBuffer(std::size_t limit) : _limit(limit) {}

 protected:
  int_type overflow(int_type c) override {
    if (_written++ >= _limit) return traits_type::eof();
    return c;
  }

 private:
  std::size_t _limit;
  std::size_t _written = 0;
};

TEST(ReentrantSearch, SearchEndedByAnExceptionLeavesTheOtherUntouched) {
  const std::vector<Job> jobs = Jobs();
  ScratchDir dir;
  const Outcome alone = Search(jobs[1].settings, jobs[1].sequences, dir, "alone");
  const std::size_t said =
      Search(jobs[0].settings, jobs[0].sequences, dir, "said").messages.size();
  // Ends at its first message, at the first sequence's regions, in the
  // middle of the first step, and at its last message.
  for (std::size_t limit : {std::size_t{0}, std::size_t{40}, said / 2, said - 1}) {
    SCOPED_TRACE(limit);
    FailingBuffer buffer(limit);
    std::ostream failing(&buffer);
    failing.exceptions(std::ios::badbit);
    bool thrown = false;
    Outcome other;
    std::thread interrupted([&] {
      try {
        Search(jobs[0].settings, jobs[0].sequences, dir, "interrupted", &failing);
      } catch (const std::ios_base::failure&) {
        thrown = true;
      }
    });
    std::thread untouched(
        [&] { other = Search(jobs[1].settings, jobs[1].sequences, dir, "untouched"); });
    interrupted.join();
    untouched.join();
    EXPECT_TRUE(thrown);
    EXPECT_TRUE(other == alone);
    std::remove((dir / "untouched").c_str());
    std::remove((dir / "interrupted").c_str());
  }
}

TEST(ReentrantSearch, SettingsTheCommandLineRefusesAreRefusedWithItsMessage) {
  for (const char* workers : {"0", "1025", "-3"}) {
    SCOPED_TRACE(workers);
    const char* argv[] = {"helixsieve", "--cpu", workers};
    const CommandLine options(3, argv);
    ASSERT_FALSE(options.GetError().empty());
    SearchSettings settings;
    settings.workers = std::atoi(workers);
    EXPECT_EQ(settings.Check(), options.GetError());
    std::ostringstream messages;
    try {
      AlignmentManager run(settings, Planted(33, 2, 60), messages);
      FAIL() << "no exception";
    } catch (const AlignmentManager::FileException& error) {
      EXPECT_EQ(error.GetMessage(), options.GetError());
    }
  }
  SearchSettings usable;
  usable.workers = SearchSettings::kMaxWorkers;
  EXPECT_EQ(usable.Check(), "");

  // A missing input file: what the command line prints.
  ScratchDir dir;
  SearchSettings missing;
  missing.inputFileName = dir / "missing.fa";
  const front_test::RunResult printed =
      front_test::RunProgram(dir, {"-f", missing.inputFileName});
  std::ostringstream messages;
  try {
    AlignmentManager run(missing, messages);
    FAIL() << "no exception";
  } catch (const AlignmentManager::FileException& error) {
    EXPECT_EQ(error.GetMessage() + "\n", printed.out);
  }
}

// Every field of the settings, for comparing two of them whole.
std::string Fields(const SearchSettings& s) {
  std::ostringstream text;
  text << s.inputFileName << '|' << s.parametersFileName << '|' << s.maxProfiles << '|'
       << s.alignAll << '|' << s.profileSize << '|' << s.maxChildren << '|' << s.minLength << '|'
       << s.maxLength << '|' << s.maxLengthDifference << '|' << s.energyThreshold << '|'
       << s.hairpins << '|' << s.maxInternalLoops << '|' << s.optimalOnly << '|'
       << s.randomOrder << '|' << s.seed << '|' << s.verbose << '|' << s.workers << '|'
       << s.resultsFileName << '|' << s.writeResults << '|' << s.noLonelyPairs;
  return text.str();
}

// The library reads the run's settings back (the findings' settings lines,
// the lengths of --auto, the refinement's workers): they are the given ones,
// with the worker count the run has now; its control runs have one worker.
TEST(ReentrantSearch, SettingsComeBackAsGivenWithTheWorkersOfNow) {
  SearchSettings given;
  given.inputFileName = "named.fa";
  given.maxProfiles = 7;
  given.alignAll = true;
  given.profileSize = 3;
  given.maxChildren = 4;
  given.minLength = 22;
  given.maxLength = 33;
  given.maxLengthDifference = 5;
  given.energyThreshold = -3.5f;
  given.hairpins = 2;
  given.maxInternalLoops = 1;
  given.optimalOnly = true;
  given.randomOrder = true;
  given.seed = 42;
  given.workers = 2;
  given.resultsFileName = "elsewhere.hxs";
  given.writeResults = false;
  given.noLonelyPairs = false;
  const std::vector<AlignmentManager::SequenceText> sequences = Planted(36, 3, 40);
  std::ostringstream messages;
  AlignmentManager run(given, sequences, messages);
  EXPECT_EQ(Fields(run.GetSettings()), Fields(given));

  run.SetWorkerCount(3);
  SearchSettings now = given;
  now.workers = 3;
  EXPECT_EQ(Fields(run.GetSettings()), Fields(now));

  std::vector<std::string> letters;
  for (const auto& sequence : sequences) letters.push_back(sequence.letters);
  SearchSettings control = given;
  control.workers = 1;
  EXPECT_EQ(Fields(run.MakeControlRun(letters)->GetSettings()), Fields(control));
}

// "-r" shuffles with the numbers srandom/random draw from the seed, in a
// generator of the run's own.
TEST(ReentrantSearch, ShuffledOrderIsTheCLibrarysFromTheSeed) {
  const std::vector<AlignmentManager::SequenceText> sequences = Planted(34, 9, 70);
  for (long seed : {1L, 7L, 123456L}) {
    SCOPED_TRACE(seed);
    std::vector<std::string> expected;
    for (const auto& sequence : sequences) expected.push_back(sequence.name);
    srandom(static_cast<unsigned>(seed));
    for (std::size_t i = 0; i < expected.size(); ++i)
      std::swap(expected[i], expected[static_cast<std::size_t>(random()) % expected.size()]);
    // Numbers drawn meanwhile elsewhere in the process change nothing.
    srandom(99);
    SearchSettings settings;
    settings.randomOrder = true;
    settings.seed = seed;
    ScratchDir dir;
    const Outcome outcome = Search(settings, sequences, dir, "results");
    std::vector<std::string> order;
    const std::string mark = "Processing sequence: ";
    for (std::size_t at = outcome.messages.find(mark); at != std::string::npos;
         at = outcome.messages.find(mark, at + 1)) {
      const std::size_t from = at + mark.size();
      order.push_back(outcome.messages.substr(from, outcome.messages.find(" (", from) - from));
    }
    EXPECT_EQ(order, expected);
  }
}

// Under the sanitizers' leak check this shows what a run leaves behind.
TEST(ReentrantSearch, RepeatedRunsInOneProcessGiveTheSameAndLeaveNothing) {
  const std::vector<AlignmentManager::SequenceText> sequences = Planted(35, 3, 30);
  SearchSettings settings;
  ScratchDir dir;
  const Outcome first = Search(settings, sequences, dir, "first");
  ASSERT_FALSE(first.finalScores.empty());
  for (int k = 0; k < 1000; ++k) {
    const Outcome again = Search(settings, sequences, dir, "again");
    std::remove((dir / "again").c_str());
    if (!(again == first)) {
      ADD_FAILURE() << "run " << k << " gave something else";
      break;
    }
  }
}

}  // namespace
