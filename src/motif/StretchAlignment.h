// The first stage of the refinement: the members' stretches aligned to each
// other as structured RNA is aligned, the consensus folded from the
// alignment, and the two alternating until the alignment no longer changes.
// Once a consensus forms no pair, the pairs that most rows' own folds place
// on the same two columns guide the aligner too, in the columns the
// consensus leaves free.
#ifndef HELIXSIEVE_STRETCHALIGNMENT_H
#define HELIXSIEVE_STRETCHALIGNMENT_H

#include <vector>

#include "ElementAlignment.h"
#include "Motif.h"
#include "RegionStretch.h"

class WorkerPool;

class StretchAlignment {
 public:
  // The stretches of `members` (rows of `motif`, their stretches usable)
  // aligned, the regions starting in the motif's columns, and the
  // alignment's consensus fold; rows of plain letters. With `thorough` in
  // every way (ElementRefiner::kStateWeights times kHelixGrowth), the
  // lowest-folding kept; without, in the first way only and guided by the
  // consensus alone. With `pool` the ways are aligned on its workers (never
  // from one of them), with the same result.
  static ElementAlignment Found(const Motif& motif, const std::vector<int>& members,
                                const std::vector<RegionStretch>& stretches, bool thorough,
                                WorkerPool* pool);
};

#endif
