// Order of work of --auto: per range, the input's search, then its control
// searches with a mark per set.
#include "AutoSearch.h"

#include <algorithm>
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

std::vector<RangeSignificance> AutoSearch::Run(const std::vector<std::string>& letters,
                                               const InputSearch& searchInput,
                                               const ControlSearch& searchControl,
                                               std::ostream& progress) const {
  const int rangeCount = static_cast<int>(_ranges.size());
  std::vector<RangeSignificance> figures;
  for (int r = 0; r < rangeCount; ++r) {
    const LengthRange& range = _ranges[r];
    const std::string lengths =
        std::to_string(range.minLength) + "-" + std::to_string(range.maxLength);
    progress << "\nLength range " << r + 1 << " of " << rangeCount << ": " << lengths << "\n\n"
             << std::flush;
    const BestScore best = searchInput(range);
    std::vector<BestScore> controlScores;
    if (best) {
      // The controls are only needed to judge a profile; a range without
      // one is reported as such.
      progress << "Control searches for lengths " << lengths << " (" << _controls
               << " shuffled sets): " << std::flush;
      for (int c = 0; c < _controls; ++c) {
        controlScores.push_back(searchControl(range, MakeControlSet(letters, _seed, c)));
        progress << ((c + 1) % 10 == 0 ? '|' : '.') << std::flush;
      }
      progress << " done\n";
    }
    figures.push_back(Significance::AssessRange(range, best, controlScores, rangeCount));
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
