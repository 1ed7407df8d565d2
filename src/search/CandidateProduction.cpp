/*
 * Folds stretches of sequences into candidate regions on the worker pool, then deletes the
 * candidates that touch masked letters. A batch lays out one slot per stretch, lets the workers
 * fill the slots in whatever order they finish, and applies the mask once they are done.
 * ProduceStretch itself does not look at the mask, so code that hands out stretches on its own
 * must call ApplyMask before a sequence adopts the result.
 */
#include "CandidateProduction.h"

#include <algorithm>

#include "Region.h"
#include "ViennaLib.h"
#include "WorkerPool.h"

Sequence::StretchCandidates CandidateProduction::ProduceStretch(Sequence& sequence, int stretch,
                                                                int worker) const {
  return sequence.ProduceStretchCandidates(stretch, _tests,
                                           *(*_engines)[static_cast<std::size_t>(worker)]);
}

std::vector<std::vector<Sequence::StretchCandidates>> CandidateProduction::ProduceCandidates(
    const std::vector<Sequence*>& sequences) const {
  std::vector<std::vector<Sequence::StretchCandidates>> produced(sequences.size());
  struct Piece {
    std::size_t sequence;
    int stretch;
  };
  std::vector<Piece> pieces;
  for (std::size_t s = 0; s < sequences.size(); ++s) {
    // As one production: hand-picked or earlier regions are never replaced.
    if (sequences[s]->CountRegions() > 0) continue;
    const int stretches = sequences[s]->CountStretches(_tests);
    // Sized before the workers start: each piece assigns to its own slot, so no lock is needed and
    // results stay in stretch order.
    produced[s].resize(static_cast<std::size_t>(stretches));
    for (int stretch = 0; stretch < stretches; ++stretch) pieces.push_back({s, stretch});
  }
  try {
    // Each worker folds with its own engine.
    _pool->Run(pieces.size(), [&](std::size_t index, int worker) {
      const Piece& piece = pieces[index];
      produced[piece.sequence][static_cast<std::size_t>(piece.stretch)] =
          ProduceStretch(*sequences[piece.sequence], piece.stretch, worker);
    });
  } catch (...) {
    // Slots filled before the failure hold regions that no sequence owns yet.
    for (auto& candidates : produced) Sequence::DiscardCandidates(candidates);
    throw;
  }
  if (!_mask->empty())
    for (std::size_t s = 0; s < sequences.size(); ++s) ApplyMask(sequences[s], produced[s]);
  return produced;
}

void CandidateProduction::ApplyMask(Sequence* sequence,
                                    std::vector<Sequence::StretchCandidates>& candidates) const {
  // Looked up only when there is a mask: a search of many sequences
  // reaches this for every one of them.
  const CandidateMask& mask = *_mask;
  if (mask.empty()) return;
  // Found by address, since the mask follows the order of `_searched`, which `sequences` need not
  // share.
  const auto at = std::find(_searched->begin(), _searched->end(), sequence);
  if (at == _searched->end()) return;
  const std::size_t index = static_cast<std::size_t>(at - _searched->begin());
  if (index >= mask.size() || mask[index].empty()) return;
  for (Sequence::StretchCandidates& stretch : candidates) {
    std::vector<Region*> kept;
    for (Region* region : stretch.regions) {
      bool overlaps = false;
      // Ranges exclude their end: a region at 10 of size 5 is dropped by {14, 20} but kept by {15,
      // 20}.
      for (const auto& range : mask[index])
        overlaps = overlaps || (region->GetStart() < range.second &&
                                region->GetStart() + region->GetSize() > range.first);
      if (overlaps)
        delete region;
      else
        kept.push_back(region);
    }
    stretch.regions.swap(kept);
  }
}

bool CandidateProduction::IsMasked(const Sequence* sequence) const {
  // A sequence beyond the end of the mask counts as unmasked.
  const std::size_t index = static_cast<std::size_t>(
      std::find(_searched->begin(), _searched->end(), sequence) - _searched->begin());
  return index < _mask->size() && !(*_mask)[index].empty();
}
