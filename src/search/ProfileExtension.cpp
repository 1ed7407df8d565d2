#include "ProfileExtension.h"

#include <algorithm>

#include "Profile.h"
#include "Region.h"
#include "SearchWorkers.h"
#include "Sequence.h"
#include "WorkerPool.h"

Profile* ProfileExtension::Build() const {
  // A parent without columns, the only one with a message, was built
  // already: a build here prints nothing.
  return built != nullptr ? built : new Profile(*parent, region);
}

void ProfileExtension::Discard() const { delete built; }

std::vector<Region*> GetAlignedRegions(const Profile& parent, const Sequence& sequence,
                                       int maxLengthDifference) {
  std::vector<Region*> aligned;
  if (parent.GetLength() == 0) return aligned;
  for (int r = 0; r < sequence.CountRegions(); ++r) {
    Region* region = sequence.GetRegionAtIndex(r);
    if (parent.CanAlign(*region, maxLengthDifference)) aligned.push_back(region);
  }
  return aligned;
}

ProfileExtension MakeExtension(Profile* parent, Region* region, const std::vector<float>& scores,
                               std::size_t& taken, std::ostream& messages) {
  // A parent without columns cannot be extended: built now.
  if (parent->GetLength() == 0) return MakeExtension(parent, region, messages);
  return {parent, region, nullptr, scores[taken++]};
}

ProfileExtension MakeExtension(Profile* parent, Region* region, std::ostream& messages) {
  // Building the (empty) profile now writes its message at the moment the
  // search makes it.
  Profile* built = new Profile(*parent, region, messages);
  return {parent, region, built, built->GetScore(false)};
}

// Every piece writes its own slot and the caller reads the slots in input
// order, so the output is that of one thread.
std::vector<std::vector<float>> ScoreExtensions(const SearchWorkers& workers,
                                                const std::vector<Profile*>& parents,
                                                const std::vector<std::vector<Region*>>& regions) {
  std::vector<std::vector<float>> scores(parents.size());
  struct Piece {
    std::size_t group;
    std::size_t first;
    std::size_t count;
  };
  std::vector<Piece> pieces;
  std::vector<Profile*> scored;
  for (std::size_t g = 0; g < parents.size(); ++g) {
    scores[g].resize(regions[g].size());
    if (regions[g].empty()) continue;
    scored.push_back(parents[g]);
    for (std::size_t first = 0; first < regions[g].size(); first += kRegionsPerPiece)
      pieces.push_back({g, first, std::min(kRegionsPerPiece, regions[g].size() - first)});
  }
  // The parents' column costs are a cache filled on first use: filled
  // here, then only read. The selection fills them as it builds the kept
  // profiles, so only a search's first parents have any to fill.
  workers.Prepare();
  for (Profile* parent : scored) parent->GetColumnCosts();
  workers.pool.Run(pieces.size(), [&](std::size_t index, int) {
    const Piece& piece = pieces[index];
    Profile::ScoreOfExtensions(*parents[piece.group], regions[piece.group].data() + piece.first,
                               piece.count, scores[piece.group].data() + piece.first);
  });
  return scores;
}
