// Extensions of best profiles by one region, and their scoring by the
// workers.
#ifndef HELIXSIEVE_PROFILEEXTENSION_H
#define HELIXSIEVE_PROFILEEXTENSION_H

#include <cstddef>
#include <ostream>
#include <vector>

class Profile;
class Region;
class Sequence;
struct SearchWorkers;

// Regions scored per piece of the workers' work: a piece is one parent and a
// run of its regions. Small enough that 15 workers share a sequence of a few
// hundred candidates against a short best list, large enough that handing
// out costs nothing.
constexpr std::size_t kRegionsPerPiece = 32;

// An extension of a best profile by one region, scored but not built: the
// searches make far more extensions than the selection keeps, so only the
// kept ones become profiles, with the same scores and the same order.
struct ProfileExtension {
  Profile* parent;
  Region* region;  // null: the parent carried on without a sequence
  // Already built (a parent without columns, or one carried on without a
  // sequence), else null.
  Profile* built;
  float score;

  // The extension's profile: `built`, or one built now.
  Profile* Build() const;
  // Destroys what the extension holds of its own: `built`.
  void Discard() const;
};

// The extensions a search holds between its steps, their built profiles
// released when the search ends early by an exception (a worker's failed
// allocation, or the message stream's own failure when it is set to
// throw). A search that reaches its end has released them already.
class HeldExtensions {
 public:
  explicit HeldExtensions(std::vector<ProfileExtension>& candidates) : _candidates(candidates) {}
  ~HeldExtensions() {
    for (const ProfileExtension& candidate : _candidates) candidate.Discard();
  }
  HeldExtensions(const HeldExtensions&) = delete;
  HeldExtensions& operator=(const HeldExtensions&) = delete;

 private:
  std::vector<ProfileExtension>& _candidates;
};

// The regions of `sequence` that `parent` can take, in their order, for
// the workers to score; none for a parent without columns.
std::vector<Region*> GetAlignedRegions(const Profile& parent, const Sequence& sequence,
                                       int maxLengthDifference);
// The candidate extension of `parent` by `region`: its score is the next of
// `scores` (the workers' scores of GetAlignedRegions, `taken` of them used
// so far), or for a parent without columns its profile is built now.
ProfileExtension MakeExtension(Profile* parent, Region* region, const std::vector<float>& scores,
                               std::size_t& taken, std::ostream& messages);
// The extension of a parent without columns, built now: its message goes
// to `messages` at the moment the search makes it.
ProfileExtension MakeExtension(Profile* parent, Region* region, std::ostream& messages);
// The scores of the extensions of parents[g] by each of regions[g], by the
// workers, one list per g in the order of its regions.
std::vector<std::vector<float>> ScoreExtensions(const SearchWorkers& workers,
                                                const std::vector<Profile*>& parents,
                                                const std::vector<std::vector<Region*>>& regions);

#endif
