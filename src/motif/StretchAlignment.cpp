// The stretches aligned to each other and their alignment folded, round
// after round, in every way the refinement tries; the lowest-folding
// alignment is kept.
#include "StretchAlignment.h"

#include <iterator>
#include <utility>

#include "ElementRefiner.h"
#include "MotifBuilder.h"
#include "PairSupport.h"
#include "StructuralAligner.h"
#include "WorkerPool.h"
#include "helixfold/alifold.h"

namespace {

constexpr char kGap = '-';

std::string Reversed(std::string text) {
  std::reverse(text.begin(), text.end());
  return text;
}

// The first alignment of the stretches: the regions as the motif aligns
// them, the letters before them aligned to each other from the region
// outward, and the letters after them likewise. `lead`, if given, takes the
// columns before the regions'.
std::vector<std::string> FirstAlignment(const Motif& motif, const std::vector<int>& members,
                                        const std::vector<RegionStretch>& stretches,
                                        double stateWeight, std::size_t* lead = nullptr) {
  std::vector<std::string> before, after;
  for (int row : members) {
    const RegionStretch& stretch = stretches[row];
    before.push_back(Reversed(stretch.annotated.substr(0, stretch.regionStart - stretch.start)));
    after.push_back(stretch.annotated.substr(stretch.regionEnd - stretch.start));
  }
  before = StructuralAligner::AlignProgressively(before, stateWeight);
  after = StructuralAligner::AlignProgressively(after, stateWeight);
  if (lead != nullptr) *lead = before.empty() ? 0 : before.front().size();
  std::vector<std::string> alignment;
  for (std::size_t index = 0; index < members.size(); ++index) {
    const RegionStretch& stretch = stretches[members[index]];
    std::string core = RegionStretch::Normalized(motif.rows[members[index]].aligned);
    // The region's letters in the motif's columns, marked as the stretch is.
    int next = stretch.regionStart - stretch.start;
    for (char& letter : core)
      if (letter != kGap) letter = stretch.annotated[next++];
    alignment.push_back(Reversed(before[index]) + core + after[index]);
  }
  return alignment;
}

// The alignment's rows as plain letters.
std::vector<std::string> Unmarked(std::vector<std::string> rows) {
  for (std::string& row : rows)
    for (char& letter : row) letter = StructuralAligner::Letter(letter);
  return rows;
}

// `structure` with every helix grown by up to `extra` stacked pairs at
// either end where the columns are free: the pairs the aligner should also
// try to line up, since a helix found in part usually goes on.
std::string WithHelixEnds(const std::string& structure, int extra) {
  std::string grown = structure;
  const int length = static_cast<int>(structure.size());
  for (int step = 0; step < extra; ++step) {
    const std::vector<int> partner = MotifBuilder::PartnerTable(grown);
    std::string next = grown;
    for (int i = 0; i < length; ++i) {
      const int j = partner[i];
      if (j <= i) continue;
      // Outward: (i-1, j+1), where (i, j) is the outer end of its helix.
      if (i > 0 && j + 1 < length && partner[i - 1] < 0 && partner[j + 1] < 0 &&
          next[i - 1] == '.' && next[j + 1] == '.') {
        next[i - 1] = '(';
        next[j + 1] = ')';
      }
      // Inward: (i+1, j-1), leaving a loop of at least three columns.
      if (j - i - 2 > 4 && partner[i + 1] < 0 && partner[j - 1] < 0 && next[i + 1] == '.' &&
          next[j - 1] == '.') {
        bool empty = true;
        for (int k = i + 1; k < j && empty; ++k) empty = partner[k] < 0;
        if (empty) {
          next[i + 1] = '(';
          next[j - 1] = ')';
        }
      }
    }
    grown = next;
  }
  return grown;
}

// The structure the aligner lines the rows up to: the alignment's consensus
// fold, and where it leaves columns free, the pairs most rows' own folds
// place there (`majority`). The own folds propose helices the consensus
// cannot yet see because too few rows hold them in line; the consensus fold
// of the realigned rows then decides whether they form.
std::string GuideStructure(const std::string& folded, const std::string& majority) {
  const std::vector<int> partner = MotifBuilder::PartnerTable(folded);
  const std::vector<int> proposed = MotifBuilder::PartnerTable(majority);
  std::string guide = folded;
  const int length = static_cast<int>(folded.size());
  for (int i = 0; i < length; ++i) {
    const int j = proposed[i];
    if (j <= i || partner[i] >= 0 || partner[j] >= 0) continue;
    // It must not cross a pair of the consensus.
    bool nested = true;
    for (int k = i + 1; k < j && nested; ++k)
      nested = partner[k] < 0 || (partner[k] > i && partner[k] < j);
    if (!nested) continue;
    guide[i] = '(';
    guide[j] = ')';
  }
  return guide;
}

}  // namespace

ElementAlignment StretchAlignment::Found(const Motif& motif, const std::vector<int>& members,
                                         const std::vector<RegionStretch>& stretches,
                                         bool thorough, WorkerPool* pool) {
  // The stretches' own folds (folded when they were marked).
  std::vector<std::string> ownFolds;
  for (int row : members) ownFolds.push_back(stretches[row].ownFold);

  // The alignment is made in several ways: the letters' own-fold states
  // weighed from not at all to as much as a letter (how far the rows' own folds can be
  // trusted differs from element to element), and the consensus helices
  // given to the aligner as they are or grown at their ends (the pairs
  // beside a helix are lined up too, so a helix found in part can be
  // completed). The alignment whose consensus folds to the lowest energy
  // (covariation included) is kept.
  std::vector<std::string> alignment;
  helixfold::AliFoldResult fold{};
  bool haveBest = false;
  const std::size_t growths = thorough ? std::size(ElementRefiner::kHelixGrowth) : 1;
  const std::size_t weights = thorough ? std::size(ElementRefiner::kStateWeights) : 1;
  // Each way in a slot of its own (on the pool's workers where given),
  // then compared in their order: the same choice either way.
  struct Way {
    std::vector<std::string> alignment;
    helixfold::AliFoldResult fold{};
  };
  std::vector<Way> ways(growths * weights);
  const auto align = [&](std::size_t way) {
    const std::size_t growth = way / weights;
    const std::size_t weight = way % weights;
    const int extra = ElementRefiner::kHelixGrowth[growth];
    const double stateWeight = ElementRefiner::kStateWeights[weight];
    std::vector<std::string> attempt = StructuralAligner::WithoutEmptyColumns(
        FirstAlignment(motif, members, stretches, stateWeight));
    helixfold::AliFoldResult attemptFold = helixfold::AliFold(Unmarked(attempt));
    // A first consensus that forms no pair gives the aligner nothing to line
    // the rows up to: the rows' own folds then propose pairs too, in the
    // columns the consensus leaves free, for all of this alignment's rounds.
    // Where the consensus holds pairs from the start it alone guides, so
    // that pairs all rows could form but the element does not use are not
    // proposed. Only the thorough refinement does this: the own folds are
    // at hand there, and the rounds it adds would cost the whole lists of
    // profiles as much as the search.
    const bool fromOwnFolds = thorough && attemptFold.structure.find('(') == std::string::npos;
    for (int round = 0; round < ElementRefiner::kMaxRounds; ++round) {
      // One side of the pairs moves toward the other in a round, the other
      // side in the next.
      const std::string guide =
          fromOwnFolds ? GuideStructure(attemptFold.structure,
                                        PairSupport::OwnFoldMajority(Unmarked(attempt), ownFolds))
                       : attemptFold.structure;
      std::vector<std::string> next = StructuralAligner::RealignAll(
          attempt, WithHelixEnds(guide, extra), round % 2 == 0, stateWeight);
      if (next == attempt && round > 0) break;
      attempt = std::move(next);
      attemptFold = helixfold::AliFold(Unmarked(attempt));
    }
    ways[way] = {std::move(attempt), attemptFold};
  };
  if (pool != nullptr)
    pool->Run(ways.size(), [&align](std::size_t way, int) { align(way); });
  else
    for (std::size_t way = 0; way < ways.size(); ++way) align(way);
  for (Way& way : ways)
    if (!haveBest || way.fold.energy < fold.energy) {
      alignment = std::move(way.alignment);
      fold = way.fold;
      haveBest = true;
    }
  return {Unmarked(std::move(alignment)), fold.structure};
}
