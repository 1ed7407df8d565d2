// The refinement's last stage: the refined form of a motif made from the
// alignment of its members' stretches. Each region takes the consensus
// pairs its letters form, and the element's ends are its outermost
// consensus pairs; a region that forms none keeps what it has, in columns
// of its own after the element's.
#ifndef HELIXSIEVE_REFINEDMOTIF_H
#define HELIXSIEVE_REFINEDMOTIF_H

#include <string>
#include <vector>

#include "ElementAlignment.h"
#include "Motif.h"
#include "RegionStretch.h"

class RefinedMotif {
 public:
  // The motif with its rows as they are, marked refined.
  static Motif Unchanged(const Motif& motif);
  // The motif as it is, each region's structure cut to the pairs that most
  // of the regions place on the same two columns (`aligned`,
  // `alignedStructure`): pairs of one region alone are its flanks folding,
  // not the element. A region left with no pair, or not aligned on the
  // motif's columns, keeps what it has.
  static Motif SharedOnly(const Motif& motif);

  // The motif refined to the element of `found`, whose rows are the
  // stretches of `members` (rows of `motif`) in their order. Without a
  // shared pair: SharedOnly with `thorough`, else Unchanged. The engine's
  // warnings, naming the region, go to `warnings` if given.
  static Motif Of(const Motif& motif, const ElementAlignment& found,
                  const std::vector<int>& members, const std::vector<RegionStretch>& stretches,
                  bool thorough, std::vector<std::string>* warnings);
};

#endif
