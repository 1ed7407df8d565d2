// Members whose stretch holds the element less well than another place in
// their sequence does: the search keeps one window of each sequence, and in
// a few it is a hairpin of some other kind.
#ifndef HELIXSIEVE_MEMBERMOVE_H
#define HELIXSIEVE_MEMBERMOVE_H

#include <vector>

#include "ElementAlignment.h"
#include "RegionStretch.h"

class MemberMove {
 public:
  // Every member's sequence is searched with the consensus model of the
  // element of `aligned` (its shared pairs; rows: the stretches of
  // `members`, in their order); one whose best place lies outside the
  // letters it has there, fits the model by at least
  // ElementRefiner::kMoveGain bits more than anything its stretch holds,
  // reaches kMoveFit of the members' median fit and forms more of the
  // element's shared pairs there, is moved: its stretch is rebuilt around
  // that place and its row aligned to the model there. The other rows, and
  // the consensus, stay as they are. True when a member moved.
  static bool MoveMembers(ElementAlignment& aligned, const std::vector<int>& members,
                          int longestWindow, std::vector<RegionStretch>& stretches);
};

#endif
