// Order of work of --auto: per range, the input's search, then its control
// searches with a mark per set; or the input's searches first and every
// control search side by side, saying the same in the same order.
#include "AutoSearch.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <sstream>
#include <utility>

#include "DinucleotideShuffle.h"

AutoSearch::AutoSearch(std::vector<LengthRange> ranges, int controls, std::uint64_t seed)
    : _ranges(std::move(ranges)), _controls(controls), _seed(seed) {}

std::vector<std::string> AutoSearch::MakeControlSet(const std::vector<std::string>& letters,
                                                    std::uint64_t seed, int index) {
  DinucleotideShuffle shuffle(DinucleotideShuffle::GetStreamSeed(seed, index));
  std::vector<std::string> shuffled;
  shuffled.reserve(letters.size());
  for (const std::string& sequence : letters) shuffled.push_back(shuffle.Shuffle(sequence));
  return shuffled;
}

std::string AutoSearch::RangeHeading(int r) const {
  const LengthRange& range = _ranges[r];
  return "\nLength range " + std::to_string(r + 1) + " of " + std::to_string(_ranges.size()) +
         ": " + std::to_string(range.minLength) + "-" + std::to_string(range.maxLength) + "\n\n";
}

std::string AutoSearch::ControlsHeading(int r) const {
  const LengthRange& range = _ranges[r];
  return "Control searches for lengths " + std::to_string(range.minLength) + "-" +
         std::to_string(range.maxLength) + " (" + std::to_string(_controls) +
         " shuffled sets): ";
}

char AutoSearch::ControlMark(int c) { return (c + 1) % 10 == 0 ? '|' : '.'; }

std::vector<RangeSignificance> AutoSearch::Run(const std::vector<std::string>& letters,
                                               const InputSearch& searchInput,
                                               const ControlSearch& searchControl,
                                               std::ostream& progress) const {
  const int rangeCount = static_cast<int>(_ranges.size());
  std::vector<RangeSignificance> figures;
  for (int r = 0; r < rangeCount; ++r) {
    const LengthRange& range = _ranges[r];
    progress << RangeHeading(r) << std::flush;
    const BestScore best = searchInput(range);
    std::vector<BestScore> controlScores;
    if (best) {
      // The controls are only needed to judge a profile; a range without
      // one is reported as such.
      progress << ControlsHeading(r) << std::flush;
      for (int c = 0; c < _controls; ++c) {
        controlScores.push_back(searchControl(range, MakeControlSet(letters, _seed, c)));
        progress << ControlMark(c) << std::flush;
      }
      progress << " done\n";
    }
    figures.push_back(Significance::AssessRange(range, best, controlScores, rangeCount));
  }
  return figures;
}

std::vector<RangeSignificance> AutoSearch::RunSideBySide(const std::vector<std::string>& letters,
                                                         const InputSearchTo& searchInput,
                                                         const ControlSearch& searchControl,
                                                         const Start& start,
                                                         std::ostream& progress) const {
  const int rangeCount = static_cast<int>(_ranges.size());
  struct Job {
    int range;
    int set;
  };
  std::vector<Job> jobs;
  for (int r = 0; r < rangeCount; ++r)
    for (int c = 0; c < _controls; ++c) jobs.push_back({r, c});

  // Shared between the calling thread and the workers, under `telling`.
  std::mutex telling;
  std::vector<BestScore> best(rangeCount);
  std::vector<bool> searched(rangeCount, false);  // the range's input search is done
  std::vector<std::string> heldBack(rangeCount);
  std::vector<std::vector<BestScore>> controlScores(
      rangeCount, std::vector<BestScore>(static_cast<std::size_t>(_controls)));
  std::vector<int> done(rangeCount, 0);
  int told = 0;   // the range being told: every earlier one is told in full
  int marks = 0;  // of its marks, said so far
  std::atomic<bool> stopping{false};

  // Says what can be said in Run's order: a range once its input search is
  // done, then its marks as its control sets are done (whichever they are).
  const auto tell = [&]() {
    bool said = false;
    while (told < rangeCount && searched[told]) {
      if (marks == 0 && !heldBack[told].empty()) {
        progress << heldBack[told];
        heldBack[told].clear();
        said = true;
      }
      if (best[told]) {
        for (; marks < done[told]; ++marks) progress << ControlMark(marks);
        said = said || done[told] > 0;
        if (marks < _controls) break;
        progress << " done\n";
      }
      ++told;
      marks = 0;
    }
    if (said) progress << std::flush;
  };

  // Every control set of every range, started at once: a set does not
  // depend on the input search, and one not needed (its range found no
  // profile) is left undone where it has not begun.
  std::ios format(nullptr);
  format.copyfmt(progress);
  const std::function<void()> wait = start(jobs.size(), [&](std::size_t k) {
    const Job& job = jobs[k];
    {
      const std::lock_guard<std::mutex> lock(telling);
      if (stopping || (searched[job.range] && !best[job.range])) return;
    }
    const BestScore score =
        searchControl(_ranges[job.range], MakeControlSet(letters, _seed, job.set));
    const std::lock_guard<std::mutex> lock(telling);
    controlScores[job.range][static_cast<std::size_t>(job.set)] = score;
    ++done[job.range];
    tell();
  });

  // The input searches in ladder order, in the calling thread. One says
  // what it does as it goes when everything before it is said; otherwise it
  // is held back until then. The format a search leaves on its stream (a
  // report printed there when the results file cannot be written, kept in
  // `format`) carries on to what follows.
  try {
    for (int r = 0; r < rangeCount; ++r) {
      std::ostringstream held;
      bool live;
      {
        const std::lock_guard<std::mutex> lock(telling);
        live = told == r;
        // No worker writes to `progress` until this search is done.
        if (live) progress.copyfmt(format);
      }
      if (!live) held.copyfmt(format);
      std::ostream& out = live ? progress : held;
      out << RangeHeading(r) << std::flush;
      const BestScore found = searchInput(_ranges[r], out);
      if (found) out << ControlsHeading(r) << std::flush;
      format.copyfmt(out);
      const std::lock_guard<std::mutex> lock(telling);
      best[r] = found;
      searched[r] = true;
      heldBack[r] = held.str();
      tell();
    }
  } catch (...) {
    stopping = true;
    wait();
    throw;
  }
  wait();
  {
    const std::lock_guard<std::mutex> lock(telling);
    tell();
  }
  progress.copyfmt(format);

  std::vector<RangeSignificance> figures;
  for (int r = 0; r < rangeCount; ++r) {
    const std::vector<BestScore> none;
    figures.push_back(Significance::AssessRange(_ranges[r], best[r],
                                                best[r] ? controlScores[r] : none, rangeCount));
  }
  return figures;
}

void AutoSearch::AttachSignificance(RunFindings& findings, const std::vector<int>& searchOfRange,
                                    const std::vector<RangeSignificance>& figures, int chosen) {
  auto rangeOf = [&](const Motif& motif) {
    const auto at = std::find(searchOfRange.begin(), searchOfRange.end(), motif.search);
    return at == searchOfRange.end() ? -1 : static_cast<int>(at - searchOfRange.begin());
  };
  for (Motif& motif : findings.motifs) {
    const int range = rangeOf(motif);
    if (range < 0) continue;
    motif.significance = Significance::Summarise(figures[range]);
    motif.significance.chosen = range == chosen;
  }
  // Motifs of earlier searches (an earlier "-i" pass) come before these
  // ranges' and stay there.
  std::stable_partition(findings.motifs.begin(), findings.motifs.end(), [&](const Motif& motif) {
    const int range = rangeOf(motif);
    return range < 0 || range == chosen;
  });
}
