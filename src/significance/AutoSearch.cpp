// Order of work of --auto: per range, the input's search, then its control
// searches with a mark per set; or the input's searches first and every
// control search side by side, saying the same in the same order.
#include "AutoSearch.h"

#include <algorithm>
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
                                                         const Parallel& parallel,
                                                         std::ostream& progress) const {
  const int rangeCount = static_cast<int>(_ranges.size());
  // The input searches, in ladder order: live until a range needs controls,
  // whose marks come only later; held back from then on.
  std::vector<BestScore> best(rangeCount);
  std::vector<std::string> heldBack(rangeCount);
  int firstWithControls = rangeCount;
  // The format a search leaves on its stream (a report printed there when
  // the results file cannot be written) carries on to what follows.
  std::ios format(nullptr);
  bool anyHeld = false;
  for (int r = 0; r < rangeCount; ++r) {
    std::ostringstream held;
    const bool live = r <= firstWithControls;
    if (!live) held.copyfmt(anyHeld ? format : progress);
    std::ostream& out = live ? progress : held;
    out << RangeHeading(r) << std::flush;
    best[r] = searchInput(_ranges[r], out);
    if (best[r]) {
      out << ControlsHeading(r) << std::flush;
      firstWithControls = std::min(firstWithControls, r);
    }
    if (!live) {
      heldBack[r] = held.str();
      format.copyfmt(held);
      anyHeld = true;
    }
  }
  if (anyHeld) progress.copyfmt(format);

  // Every control search of every range at once, the earlier ranges' first.
  struct Job {
    int range;
    int set;
  };
  std::vector<Job> jobs;
  for (int r = 0; r < rangeCount; ++r)
    if (best[r])
      for (int c = 0; c < _controls; ++c) jobs.push_back({r, c});
  std::vector<std::vector<BestScore>> controlScores(rangeCount);
  for (int r = 0; r < rangeCount; ++r)
    if (best[r]) controlScores[r].resize(static_cast<std::size_t>(_controls));

  // The marks say how many sets of the range being told are done, whichever
  // they are: the bytes are Run's. A range is told once the one before it
  // is done.
  std::mutex telling;
  std::vector<int> done(rangeCount, 0);
  int told = firstWithControls;  // the range whose marks are being said
  int marks = 0;                 // of its marks, said so far
  const auto tell = [&]() {
    while (told < rangeCount) {
      if (best[told]) {
        for (; marks < done[told]; ++marks) progress << ControlMark(marks);
        if (marks < _controls) break;
        progress << " done\n";
      }
      marks = 0;
      if (++told < rangeCount) progress << heldBack[told];
    }
    progress << std::flush;
  };
  parallel(jobs.size(), [&](std::size_t k) {
    const Job& job = jobs[k];
    const BestScore score =
        searchControl(_ranges[job.range], MakeControlSet(letters, _seed, job.set));
    const std::lock_guard<std::mutex> lock(telling);
    controlScores[job.range][static_cast<std::size_t>(job.set)] = score;
    ++done[job.range];
    tell();
  });
  {
    const std::lock_guard<std::mutex> lock(telling);
    tell();
  }

  std::vector<RangeSignificance> figures;
  for (int r = 0; r < rangeCount; ++r)
    figures.push_back(
        Significance::AssessRange(_ranges[r], best[r], controlScores[r], rangeCount));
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
