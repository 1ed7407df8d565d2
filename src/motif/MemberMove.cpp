// Members moved to where their element lies better in their sequence.
#include "MemberMove.h"

#include <algorithm>
#include <utility>

#include "ConsensusPairs.h"
#include "ElementRefiner.h"
#include "ModelAligner.h"
#include "PairSupport.h"
#include "RowPlacement.h"

namespace {

// The best place of `model` in `sequence`: its runs of nucleotides searched
// in overlapping pieces, so that the programme stays small on a long
// sequence. `start` and `end` are in the sequence; not aligned when no
// piece could be.
ModelAlignment BestPlace(const ConsensusModel& model, const std::string& sequence) {
  const int length = static_cast<int>(sequence.size());
  const int reach = 2 * model.Span(0, model.Length() - 1) + ModelAligner::kSlack;
  const int piece = std::max(200, 2 * reach);
  ModelAlignment best;
  for (int run = 0; run < length;) {
    if (!RegionStretch::IsNucleotide(sequence[run])) {
      ++run;
      continue;
    }
    int runEnd = run;
    while (runEnd < length && RegionStretch::IsNucleotide(sequence[runEnd])) ++runEnd;
    for (int from = run;; from += piece - reach) {
      const int to = std::min(runEnd, from + piece);
      ModelAlignment place = ModelAligner::Align(model, sequence.substr(from, to - from));
      if (place.aligned && (!best.aligned || place.score > best.score)) {
        place.start += from;
        place.end += from;
        best = std::move(place);
      }
      if (to == runEnd) break;
    }
    run = runEnd;
  }
  return best;
}

// Pairs a row of `rows` forms canonically among the pairs of `structure`.
int RowPairCount(const std::string& row, const std::string& structure) {
  const std::string formed = ConsensusPairs::RowStructure(row, structure);
  return static_cast<int>(std::count(formed.begin(), formed.end(), '('));
}

}  // namespace

bool MemberMove::MoveMembers(ElementAlignment& aligned, const std::vector<int>& members,
                             int longestWindow, std::vector<RegionStretch>& stretches) {
  bool anyMoved = false;
  std::string shared;
  std::vector<int> columns;
  ConsensusModel model;
  bool stale = true;
  double needed = 0.0;
  for (std::size_t index = 0; index < members.size(); ++index) {
    // A moved row changes the columns, and tells the model more.
    if (stale) {
      model = aligned.Model(&columns, &shared);
      if (model.Length() == 0) return anyMoved;
      stale = false;
      // The fit a place must reach: a share of what the members' stretches
      // give, the median of them, so that a sequence without the element
      // is not moved to a chance likeness of it.
      if (index == 0) {
        std::vector<double> fits;
        for (int member : members) {
          const RegionStretch& each = stretches[member];
          const ModelAlignment fit =
              ModelAligner::Align(model, each.sequence.substr(each.start, each.end - each.start));
          if (fit.aligned) fits.push_back(fit.score);
        }
        if (fits.empty()) return anyMoved;
        std::sort(fits.begin(), fits.end());
        const std::size_t middle = fits.size() / 2;
        const double median = fits.size() % 2 == 1 ? fits[middle]
                                                   : (fits[middle - 1] + fits[middle]) / 2.0;
        needed = ElementRefiner::kMoveFit * median;
      }
    }
    RegionStretch& stretch = stretches[members[index]];
    const std::string text = stretch.sequence.substr(stretch.start, stretch.end - stretch.start);
    const ModelAlignment here = ModelAligner::Align(model, text);
    if (!here.aligned) continue;
    const ModelAlignment best = BestPlace(model, stretch.sequence);
    if (!best.aligned || best.score < here.score + ElementRefiner::kMoveGain ||
        best.score < needed)
      continue;
    RegionStretch moved =
        RegionStretch::Around(stretch.sequence, best.start, best.end, longestWindow);
    const std::string movedText = moved.sequence.substr(moved.start, moved.end - moved.start);
    const ModelAlignment place = ModelAligner::Align(model, movedText);
    if (!place.aligned) continue;
    ElementAlignment next =
        RowPlacement::WithRowsPlaced(aligned, {{index, movedText, place}}, columns);
    const std::string nextShared = PairSupport::SharedPairs(next.rows, next.structure);
    const int pairsThere = RowPairCount(next.rows[index], nextShared);
    if (pairsThere < RowPairCount(aligned.rows[index], shared) ||
        2 * pairsThere < static_cast<int>(std::count(nextShared.begin(), nextShared.end(), '(')))
      continue;
    aligned = std::move(next);
    stretch = std::move(moved);
    stale = true;
    anyMoved = true;
  }
  return anyMoved;
}
