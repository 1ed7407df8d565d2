// The first step of both searches: the two-region profiles of pairs of
// regions of two sequences, offered to the best list.
#ifndef HELIXSIEVE_REGIONPAIRSTEP_H
#define HELIXSIEVE_REGIONPAIRSTEP_H

#include <cstddef>
#include <memory>
#include <vector>

class Profile;
class Region;
class Sequence;
struct SearchContext;

class RegionPairStep {
 public:
  explicit RegionPairStep(const SearchContext& context) : _context(context) {}

  // Offers every pair of a region of `first` and a region of `second`
  // close enough in length to the best list. With `restartProgress` the
  // progress count restarts for every region of `first`.
  void AlignRegionPairs(const Sequence& first, const Sequence& second, int total,
                        bool restartProgress, int& progress, std::vector<Profile*>& best) const;

 private:
  struct RegionPair {
    Region* first;
    Region* second;
  };
  // The two-region profiles of pairs[from ..], built and scored by the
  // workers, a block of them at a time; null for those that
  // KeepBestProfile would refuse for ranking below `lastScore`, the score
  // of the last of a full best list (all of them when "-P" keeps none).
  std::vector<std::unique_ptr<Profile>> BuildPairProfiles(const std::vector<RegionPair>& pairs,
                                                          std::size_t from,
                                                          const float* lastScore) const;

  const SearchContext& _context;
};

#endif
