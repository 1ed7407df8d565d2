// Energies of the loops a structure is made of: hairpins and two-pair loops
// (stacks, bulges, interior loops). Folding and structure evaluation share
// them, so both score every loop alike.
#ifndef HELIXFOLD_LOOP_ENERGY_H
#define HELIXFOLD_LOOP_ENERGY_H

#include "Encoding.h"
#include "Parameters.h"

namespace helixfold {

// Size term of a hairpin, bulge or interior loop, extrapolated beyond 30.
inline int HairpinSizeTerm(int unpaired) {
  return unpaired <= kMaxLoop ? HairpinSize(unpaired)
                              : HairpinSize(kMaxLoop) + LoopExtrapolation(unpaired);
}
inline int BulgeSizeTerm(int unpaired) {
  return unpaired <= kMaxLoop ? BulgeSize(unpaired)
                              : BulgeSize(kMaxLoop) + LoopExtrapolation(unpaired);
}
inline int InteriorSizeTerm(int unpaired) {
  return unpaired <= kMaxLoop ? InteriorSize(unpaired)
                              : InteriorSize(kMaxLoop) + LoopExtrapolation(unpaired);
}

// Hairpin closed by the pair i.j (1-based) of type `type`. Hairpins of 3 get
// the terminal AU penalty and no mismatch; all others the terminal mismatch,
// read literally even for the 0 to 2 unpaired bases that only evaluation
// meets (their size term is kInf). The tetraloop bonus is looked up in the
// letters as given. HairpinLoopEnergy takes the loop size, the table indices
// of the bases next to the pair inside the loop and the six letters (closing
// base, loop, closing base) directly, for rows of an alignment.
inline int HairpinLoopEnergy(int type, int unpaired, int inner5, int inner3,
                             const char* sixCharacters) {
  int energy = HairpinSizeTerm(unpaired);
  if (unpaired == 3) return energy + TerminalAU(type);
  if (unpaired == 4) energy += TetraloopBonus(sixCharacters);
  return energy + MismatchHairpin(type, inner5, inner3);
}
inline int HairpinEnergy(int type, int i, int j, const EncodedSequence& sequence) {
  return HairpinLoopEnergy(type, j - i - 1, sequence.index[i + 1], sequence.index[j - 1],
                           sequence.letters + i - 1);
}

// Loop between the outer pair i.j and the inner pair p.q with n5 = p - i - 1
// and n3 = j - q - 1 unpaired bases. `outer` is the type of i.j, `inner` that
// of p.q read from q; the bases next to the pairs inside the loop are
// outer5 = i + 1, outer3 = j - 1, inner5 = p - 1, inner3 = q + 1 (table
// indices).
inline int TwoPairLoopEnergy(int n5, int n3, int outer, int inner, int outer5, int outer3,
                             int inner5, int inner3) {
  const int larger = n5 > n3 ? n5 : n3;
  const int smaller = n5 > n3 ? n3 : n5;
  if (larger == 0) return StackEnergy(outer, inner);
  if (smaller == 0) {
    // A single bulged base keeps the two pairs stacked.
    if (larger == 1) return BulgeSize(1) + StackEnergy(outer, inner);
    return BulgeSizeTerm(larger) + TerminalAU(outer) + TerminalAU(inner);
  }
  if (smaller == 1) {
    if (larger == 1) return Interior11(outer, inner, outer5, outer3);
    if (larger == 2) {
      // The table is read from the side of the single unpaired base.
      if (n5 == 1) return Interior21(outer, inner, outer5, inner3, outer3);
      return Interior21(inner, outer, inner3, outer5, inner5);
    }
  } else if (smaller == 2 && larger == 2) {
    return Interior22(outer, inner, outer5, inner5, inner3, outer3);
  }
  return InteriorSizeTerm(n5 + n3) + Ninio(larger - smaller) +
         MismatchInterior(outer, outer5, outer3) + MismatchInterior(inner, inner3, inner5);
}

}  // namespace helixfold

#endif
