// --auto on the run's AlignmentManager: the order of work is AutoSearch's,
// the searches are the manager's.
#include "AutoRun.h"

#include <functional>
#include <ostream>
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
        // The workers read the background total at once: counted now.
        _manager.GetAlphabet().GetTotalOccurences(false);
        return best;
      },
      [&](const LengthRange& range, const std::vector<std::string>& control) {
        return _manager.SearchControl(range.minLength, range.maxLength, control);
      },
      // Each control search on one worker, in a run of its own.
      [&](std::size_t count, const std::function<void(std::size_t)>& task) {
        _manager.GetWorkerPool().Run(count, [&task](std::size_t k, int) { task(k); });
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
