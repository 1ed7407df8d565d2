#include "ProgressiveStep.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>

#include "Profile.h"
#include "Region.h"
#include "SearchContext.h"
#include "Sequence.h"
#include "WorkerPool.h"

Retired::~Retired() {
  for (Profile* profile : profiles) delete profile;
  for (Region* region : regions) delete region;
}

std::vector<float> RunProgressiveStep(const SearchContext& context, std::vector<Profile*>& best,
                                      std::vector<ProfileExtension>* chosen,
                                      const Sequence* sequence, Retired& retired) {
  const int maxLengthDifference = context.maxLengthDifference;
  const std::size_t count =
      sequence != nullptr ? static_cast<std::size_t>(sequence->CountRegions()) : 0;
  std::vector<Region*> regions(count);
  for (std::size_t r = 0; r < count; ++r)
    regions[r] = sequence->GetRegionAtIndex(static_cast<int>(r));
  // The list the step scores: `best`, or the profiles of `chosen`, each
  // built by a piece that marks it done (1) or failed (2).
  const std::size_t listed = chosen != nullptr ? chosen->size() : best.size();
  std::vector<Profile*> built(chosen != nullptr ? listed : 0, nullptr);
  std::unique_ptr<std::atomic<int>[]> done(new std::atomic<int>[built.size()]);
  for (std::size_t i = 0; i < built.size(); ++i) done[i].store(0, std::memory_order_relaxed);
  std::vector<float> scores(listed * count, 0.0f);
  // The releases first, a profile or a run of regions a piece; then the
  // builds, a profile a piece, each scoring its profile's first run of the
  // sequence's regions while the profile is at hand; then the scoring of
  // the other runs, a profile and a run a piece. A run's scoring takes the
  // regions of the run that the profile can take. A profile has columns
  // when its parent has.
  std::vector<Profile*>& profiles = retired.profiles;
  std::vector<Region*>& dropped = retired.regions;
  const std::size_t releases =
      profiles.size() + (dropped.size() + kRegionsPerPiece - 1) / kRegionsPerPiece;
  const std::size_t scoring = releases + built.size();
  struct Piece {
    std::size_t profile;
    std::size_t first;
  };
  std::vector<Piece> pieces;
  for (std::size_t p = 0; p < listed; ++p) {
    const Profile& profile = chosen != nullptr ? *(*chosen)[p].parent : *best[p];
    if (profile.GetLength() == 0) continue;
    for (std::size_t first = chosen != nullptr ? kRegionsPerPiece : 0; first < count;
         first += kRegionsPerPiece)
      pieces.push_back({p, first});
  }
  const auto scoreRun = [&](std::size_t p, const Profile& profile, std::size_t first) {
    Region* taken[kRegionsPerPiece];
    std::size_t at[kRegionsPerPiece];
    std::size_t n = 0;
    const std::size_t end = std::min(count, first + kRegionsPerPiece);
    for (std::size_t r = first; r < end; ++r)
      if (profile.CanAlign(*regions[r], maxLengthDifference)) {
        taken[n] = regions[r];
        at[n++] = r;
      }
    if (n == 0) return;
    float scored[kRegionsPerPiece];
    Profile::ScoreOfExtensions(profile, taken, n, scored);
    float* row = scores.data() + p * count;
    for (std::size_t k = 0; k < n; ++k) row[at[k]] = scored[k];
  };
  // Column costs are a cache filled on first use: filled here for what the
  // pieces read (the profiles scored, or the parents the builds align
  // against), then only read.
  context.workers.Prepare();
  if (chosen != nullptr) {
    for (const ProfileExtension& extension : *chosen)
      if (extension.parent->GetLength() > 0) extension.parent->GetColumnCosts();
  } else {
    for (const Piece& piece : pieces) best[piece.profile]->GetColumnCosts();
  }
  try {
    context.workers.pool.Run(scoring + pieces.size(), [&](std::size_t index, int) {
      if (index < profiles.size()) {
        delete std::exchange(profiles[index], nullptr);
        return;
      }
      if (index < releases) {
        const std::size_t first = (index - profiles.size()) * kRegionsPerPiece;
        const std::size_t end = std::min(dropped.size(), first + kRegionsPerPiece);
        for (std::size_t r = first; r < end; ++r) delete std::exchange(dropped[r], nullptr);
        return;
      }
      if (index < scoring) {
        const std::size_t k = index - releases;
        try {
          // Each with the column costs its scoring reads.
          built[k] = (*chosen)[k].Build();
          built[k]->GetScore(false);
          built[k]->GetColumnCosts();
        } catch (...) {
          done[k].store(2, std::memory_order_release);
          throw;
        }
        done[k].store(1, std::memory_order_release);
        if (built[k]->GetLength() > 0) scoreRun(k, *built[k], 0);
        return;
      }
      const Piece& piece = pieces[index - scoring];
      if (chosen != nullptr) {
        // Its build was handed out before it: done soon, or failed.
        int state;
        for (unsigned spins = 0; (state = done[piece.profile].load(std::memory_order_acquire)) == 0;
             ++spins)
          WorkerPool::Pause(spins);
        if (state != 1) return;
      }
      scoreRun(piece.profile,
               chosen != nullptr ? *built[piece.profile] : *best[piece.profile], piece.first);
    });
  } catch (...) {
    // What the pieces released is null: the rest goes with `retired`. The
    // chosen extensions go, built or not; `best` stays for its holder.
    profiles.erase(std::remove(profiles.begin(), profiles.end(), nullptr), profiles.end());
    dropped.erase(std::remove(dropped.begin(), dropped.end(), nullptr), dropped.end());
    for (std::size_t k = 0; k < built.size(); ++k) {
      if (built[k] != nullptr)
        delete built[k];
      else
        (*chosen)[k].Discard();
    }
    if (chosen != nullptr) chosen->clear();
    throw;
  }
  profiles.clear();
  dropped.clear();
  if (chosen != nullptr) {
    // The builds read the parents: only now may they go.
    profiles.insert(profiles.end(), best.begin(), best.end());
    best.swap(built);
    chosen->clear();
  }
  return scores;
}
