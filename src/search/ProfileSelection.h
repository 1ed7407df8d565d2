// Best-profile selection: which profiles a best list keeps, in which order.
// A profile leaving a best list is destroyed.
#ifndef HELIXSIEVE_PROFILESELECTION_H
#define HELIXSIEVE_PROFILESELECTION_H

#include <vector>

#include "ProfileExtension.h"
#include "SearchWorkers.h"

class Profile;

class ProfileSelection {
 public:
  struct Limits {
    int maxProfiles;  // the first step's list ("-P")
    int maxChildren;  // profiles kept per parent, and per region of the first step
    // With skips, profiles of different sizes compete: ranked by their
    // total information, the score summed over the regions.
    bool byTotal;
  };
  ProfileSelection(const Limits& limits, const SearchWorkers& workers)
      : _limits(limits), _workers(workers) {}

  const Limits& GetLimits() const { return _limits; }

  // True when score `a` ranks strictly above `b`. A stored profile with odd
  // figures (negative fractions or region counts) can score NaN, which would
  // break the strict order that sorting needs; NaN ranks below every other
  // score, the lowest (-inf, a profile without columns) included.
  static bool ScoreRanksAbove(float a, float b);
  static bool RanksAbove(Profile* first, Profile* second);

  // Offers a new two-region profile; false when rejected (the caller then
  // destroys it), true when the list now owns it.
  bool KeepBestProfile(Profile* candidate, std::vector<Profile*>& best) const;
  // Replaces `best` by the best of `candidates` under the children cap;
  // destroys every other profile of both lists. No candidates: no change.
  void KeepBestProfiles(std::vector<Profile*>& candidates, std::vector<Profile*>& best) const;
  // KeepBestProfiles for extensions: same selection, same result.
  void KeepBestExtensions(std::vector<ProfileExtension>& candidates,
                          std::vector<Profile*>& best) const;
  // The selection of KeepBestExtensions without the builds: `candidates`
  // left holding the chosen extensions in the list's order (the others
  // discarded). False, with no change, when there are no candidates.
  bool ChooseExtensions(std::vector<ProfileExtension>& candidates,
                        const std::vector<Profile*>& best) const;

 private:
  struct BuiltEntry;
  struct ExtensionEntry;
  unsigned KeptCount(const std::vector<Profile*>& best) const;
  // Sorts the entries best first and keeps up to `keptCount` of them, at
  // most the children cap per parent; discards the others.
  template <typename Entry>
  std::vector<Profile*> SelectBest(std::vector<Entry>& entries, unsigned keptCount) const;
  // SelectBest's choice: the kept entries in the list's order, not built.
  template <typename Entry>
  std::vector<const Entry*> ChooseBest(std::vector<Entry>& entries, unsigned keptCount) const;
  static void ReplaceBest(std::vector<Profile*> kept, std::vector<Profile*>& best);

  Limits _limits;
  SearchWorkers _workers;
};

#endif
