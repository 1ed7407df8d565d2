// The thorough refinement's second stage: the stretches realigned to a
// covariance-model-like profile of their element (ConsensusModel,
// ModelAligner: pairs and letters scored together), the model taken over
// the element's columns alone or with the columns beside it too (so that a
// helix the first alignment left out of line can be pulled in); then the
// members whose element lies clearly better elsewhere in their sequence
// move there (MemberMove). Each replaces the alignment before only where
// its element folds clearly lower (ElementRefiner::kModelGain).
#ifndef HELIXSIEVE_MODELREALIGNMENT_H
#define HELIXSIEVE_MODELREALIGNMENT_H

#include <string>
#include <vector>

#include "ElementAlignment.h"
#include "RegionStretch.h"

class ModelRealignment {
 public:
  // `alignment` of the stretches of `members`, in their order, refined in
  // place; a moved member's stretch is rebuilt in `stretches`. An alignment
  // without an element stays as it is.
  static void Refine(ElementAlignment& alignment, const std::vector<int>& members,
                     int longestWindow, std::vector<RegionStretch>& stretches);

  // Every stretch (`letters`, one per row of `start`) aligned again to the
  // consensus model of the element of `start` (its shared pairs' columns,
  // `beside` more on either side, and those pairs), the rows joined column
  // by column (a row's inserts in columns of their own) and refolded, for
  // ElementRefiner::kModelRounds rounds or until the element stays as it
  // is. The stretches' letters beyond the element are kept beside it,
  // flush against it, so that the fold can grow a helix outward. False when
  // no element is left.
  static bool Realigned(const ElementAlignment& start, const std::vector<std::string>& letters,
                        int beside, ElementAlignment* result);
};

#endif
