// --auto on the run's AlignmentManager: the order of work is AutoSearch's,
// the searches are the manager's.
#include "AutoRun.h"

#include <exception>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>
#include <utility>

#include "AlignmentManager.h"
#include "Alphabet.h"
#include "ResultsFileWriter.h"
#include "Sequence.h"
#include "Significance.h"
#include "WorkerPool.h"

AutoRun::AutoRun(AlignmentManager& manager, RunFindings& findings,
                 std::vector<LengthRange> ranges, int controls, long seed)
    : _manager(manager),
      _findings(findings),
      _search(std::move(ranges), controls, static_cast<std::uint64_t>(seed)),
      _controls(controls),
      _seed(seed) {}

void AutoRun::DescribeSettings() const {
  RunFindings& findings = _findings;
  std::vector<std::pair<std::string, std::string>> settings;
  for (auto& setting : findings.settings)
    if (setting.first != "region minimum length (-l)" &&
        setting.first != "region maximum length (-L)")
      settings.push_back(setting);
  std::string lengths;
  for (const LengthRange& range : _search.GetRanges())
    lengths += (lengths.empty() ? "" : ", ") + std::to_string(range.minLength) + "-" +
               std::to_string(range.maxLength);
  settings.emplace_back("window length ranges (--auto)", lengths);
  settings.emplace_back("control sets per range (--controls)", std::to_string(_controls));
  settings.emplace_back("control shuffle seed (--seed)", std::to_string(_seed));
  findings.settings = settings;
}

std::string AutoRun::Run() const {
  std::vector<std::string> letters;
  for (int i = 0; i < _manager.CountSequences(); ++i)
    letters.push_back(_manager.GetSequenceAtIndex(i)->GetLetters());
  std::vector<int> searchOfRange;
  std::ostream& messages = _manager.GetMessageStream();

  // The control searches read a copy of what they need of the run, taken
  // now (the input searches change the run as they go), and its background
  // total, counted now so that they only read it.
  _manager.GetAlphabet().GetTotalOccurences(false);
  const std::unique_ptr<AlignmentManager> prototype = _manager.MakeControlRun(letters);
  // With several workers the input searches run in this thread alone,
  // each control search on one of the other workers.
  const int workers = _manager.GetWorkerPool().CountWorkers();
  std::unique_ptr<WorkerPool> controlWorkers;
  if (workers > 1) {
    controlWorkers = std::make_unique<WorkerPool>(workers - 1);
    _manager.SetWorkerCount(1);
  }
  struct RestoreWorkers {
    AlignmentManager& manager;
    int workers;
    ~RestoreWorkers() {
      if (workers > 1) manager.SetWorkerCount(workers);
    }
  } restoreWorkers{_manager, workers};

  const std::vector<RangeSignificance> figures = _search.RunSideBySide(
      letters,
      [&](const LengthRange& range, std::ostream& out) {
        // The search says what it does where AutoSearch wants it said.
        struct Restore {
          AlignmentManager& manager;
          std::ostream& messages;
          ~Restore() { manager.SetMessageStream(messages); }
        } restore{_manager, messages};
        _manager.SetMessageStream(out);
        const AutoSearch::BestScore best =
            _manager.SearchRange(range.minLength, range.maxLength, nullptr);
        searchOfRange.push_back(_manager.GetSearchCount());
        return best;
      },
      [&](const LengthRange& range, const std::vector<std::string>& control) {
        return prototype->SearchControl(range.minLength, range.maxLength, control);
      },
      [&](std::size_t count,
          const std::function<void(std::size_t)>& task) -> std::function<void()> {
        const auto run = [task](WorkerPool& pool, std::size_t pieces) {
          pool.Run(pieces, [&task](std::size_t k, int) { task(k); });
        };
        // One worker: the controls run after the input searches, in turn.
        if (!controlWorkers)
          return [this, run, count] { run(_manager.GetWorkerPool(), count); };
        // The other workers, driven from a thread of their own, whose
        // failure is rethrown by the wait.
        auto failure = std::make_shared<std::exception_ptr>();
        auto driver = std::make_shared<std::thread>([&pool = *controlWorkers, run, count, failure] {
          try {
            run(pool, count);
          } catch (...) {
            *failure = std::current_exception();
          }
        });
        return [driver, failure] {
          if (driver->joinable()) driver->join();
          if (*failure) std::rethrow_exception(*failure);
        };
      },
      messages);
  const int chosen = Significance::ChooseRange(figures);
  if (chosen < 0) return "";
  AutoSearch::AttachSignificance(_findings, searchOfRange, figures, chosen);
  const std::string summary = Significance::FormatSummary(figures, chosen, _controls, _seed);
  if (!_manager.WritesResults()) return summary;
  const std::string fileName = _manager.GetResultsFileName();
  if (ResultsFileWriter::AppendText(summary, fileName))
    messages << "\nSignificance summary has been saved to file '" << fileName << "'.\n";
  else
    messages << "\nSignificance summary could not be saved to file '" << fileName << "'.\n";
  return summary;
}
