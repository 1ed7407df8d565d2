// The workers' job of a step of the progressive search: the release of what
// the step before is done with, the builds of the extensions it chose, and
// the scoring of the extensions of the new best list by the next sequence.
#ifndef HELIXSIEVE_PROGRESSIVESTEP_H
#define HELIXSIEVE_PROGRESSIVESTEP_H

#include <vector>

#include "ProfileExtension.h"

class Profile;
class Region;
class Sequence;
struct SearchContext;

// What a step of the progressive search is done with, released by the
// workers during the next step: the best profiles it replaced and the
// candidates of its sequence that no best profile holds. What is left
// when the search ends is released with it.
struct Retired {
  Retired() = default;
  Retired(const Retired&) = delete;
  Retired& operator=(const Retired&) = delete;
  ~Retired();
  std::vector<Profile*> profiles;
  std::vector<Region*> regions;
};

// The job itself: the workers release `retired`; with `chosen`
// (ProfileSelection::ChooseExtensions' list) they build its extensions
// into the new best list, which replaces `best` (the old one goes to
// `retired`, `chosen` is emptied); with `sequence` they score the
// extensions of every best profile by every region of it that the profile
// can take: profile p by region r at p * CountRegions() + r, the others 0.
std::vector<float> RunProgressiveStep(const SearchContext& context, std::vector<Profile*>& best,
                                      std::vector<ProfileExtension>* chosen,
                                      const Sequence* sequence, Retired& retired);

#endif
