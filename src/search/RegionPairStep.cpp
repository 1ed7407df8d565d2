#include "RegionPairStep.h"

#include <algorithm>
#include <cstdlib>

#include "Profile.h"
#include "Region.h"
#include "SearchContext.h"
#include "Sequence.h"
#include "WorkerPool.h"

namespace {

// Two-region profiles are built in pieces of kPairsPerPiece, a few pieces
// per worker at a time: only that block is held ahead of the best list (a
// few kilobytes a profile).
constexpr std::size_t kPairsPerPiece = 64;

}  // namespace

void RegionPairStep::AlignRegionPairs(const Sequence& first, const Sequence& second, int total,
                                      bool restartProgress, int& progress,
                                      std::vector<Profile*>& best) const {
  const int maxProfiles = _context.selection.GetLimits().maxProfiles;
  const int maxLengthDifference = _context.maxLengthDifference;
  // Strictly less: a difference equal to the setting is refused here,
  // unlike in the extension steps.
  const auto aligned = [maxLengthDifference](const Region& a, const Region& b) {
    return std::abs(a.GetSize() - b.GetSize()) < maxLengthDifference;
  };
  std::vector<RegionPair> pairs;
  for (int a = 0; a < first.CountRegions(); ++a)
    for (int b = 0; b < second.CountRegions(); ++b)
      if (aligned(*first.GetRegionAtIndex(a), *second.GetRegionAtIndex(b)))
        pairs.push_back({first.GetRegionAtIndex(a), second.GetRegionAtIndex(b)});
  // The workers build the profiles a block ahead; the list takes them in
  // the order of one thread, since each offer depends on the ones before.
  std::vector<std::unique_ptr<Profile>> built;
  std::size_t builtFrom = 0;
  std::size_t next = 0;
  for (int a = 0; a < first.CountRegions(); ++a) {
    Region* regionA = first.GetRegionAtIndex(a);
    if (restartProgress) progress = 0;
    for (int b = 0; b < second.CountRegions(); ++b) {
      if (aligned(*regionA, *second.GetRegionAtIndex(b))) {
        if (next == builtFrom + built.size()) {
          const bool full = maxProfiles > 0 && best.size() >= static_cast<size_t>(maxProfiles);
          const float lastScore = full ? best[maxProfiles - 1]->GetScore(false) : 0.0f;
          built = BuildPairProfiles(pairs, next, full ? &lastScore : nullptr);
          builtFrom = next;
        }
        // A profile the workers already refused is one the list would refuse.
        Profile* profile = built[next++ - builtFrom].release();
        if (profile != nullptr && !_context.selection.KeepBestProfile(profile, best))
          delete profile;
      }
      if (_context.verbose) _context.UpdateProgress(total, progress);
    }
  }
}

std::vector<std::unique_ptr<Profile>> RegionPairStep::BuildPairProfiles(
    const std::vector<RegionPair>& pairs, std::size_t from, const float* lastScore) const {
  const SearchWorkers& workers = _context.workers;
  const int maxProfiles = _context.selection.GetLimits().maxProfiles;
  const std::size_t block =
      kPairsPerPiece * kPiecesPerWorker * static_cast<std::size_t>(workers.pool.CountWorkers());
  const std::size_t count = std::min(block, pairs.size() - from);
  std::vector<std::unique_ptr<Profile>> built(count);
  workers.Prepare();
  workers.pool.Run((count + kPairsPerPiece - 1) / kPairsPerPiece, [&](std::size_t piece, int) {
    const std::size_t end = std::min(count, (piece + 1) * kPairsPerPiece);
    for (std::size_t k = piece * kPairsPerPiece; k < end; ++k) {
      const RegionPair& pair = pairs[from + k];
      built[k].reset(new Profile(pair.first, pair.second, workers.alphabet));
      // Scored now, by the worker: the list then only reads the score.
      const float score = built[k]->GetScore(false);
      // The last of a full list only ever gives way to a better one: what
      // ranks below it now is refused whenever it is offered.
      if (maxProfiles <= 0 ||
          (lastScore != nullptr && ProfileSelection::ScoreRanksAbove(*lastScore, score)))
        built[k].reset();
    }
  });
  return built;
}
