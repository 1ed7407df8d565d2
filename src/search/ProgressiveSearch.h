// The progressive search: from the best two-region profiles of its first
// two sequences (or from the stored profiles), each later sequence extends
// every best profile by one of its regions, and the best of the extensions
// become the next best list.
#ifndef HELIXSIEVE_PROGRESSIVESEARCH_H
#define HELIXSIEVE_PROGRESSIVESEARCH_H

#include <vector>

#include "ProfileExtension.h"
#include "SearchContext.h"

class Profile;
class Sequence;
struct Retired;

class ProgressiveSearch {
 public:
  struct Settings {
    bool randomOrder;  // "-r", shuffled from `seed`
    long seed;
    bool skipsAllowed;  // see AlignmentManager::SetSkipsAllowed
    // Candidates that no best profile holds are released as the search
    // goes; not while a search-end handler reads every candidate.
    bool releasing;
  };
  // A search of `sequences`, in their order, which the search may change.
  ProgressiveSearch(const SearchContext& context, const Settings& settings,
                    std::vector<Sequence*>& sequences)
      : _context(context), _settings(settings), _sequences(sequences) {}

  // Searches from `best` (copies of the stored profiles, or empty) and
  // closes with `close` when the search reaches its end; `best` stays
  // with the caller.
  void Run(std::vector<Profile*>& best, const SearchClose& close);

 private:
  class ProducedCandidates;
  // The close of a step of `sequence`: its best score, and its candidates
  // that no best profile holds handed to `retired`.
  void FinishStep(Sequence& sequence, const std::vector<Profile*>& best,
                  const ProducedCandidates& produced, Retired& retired) const;

  const SearchContext& _context;
  const Settings _settings;
  std::vector<Sequence*>& _sequences;
};

// With skips allowed: for every best profile that no region of `sequence`
// fits (scores: the workers' extension scores, as RunProgressiveStep gives
// them), a copy of it carried on without the sequence.
void OfferSkips(const std::vector<Profile*>& best, const Sequence& sequence,
                const std::vector<float>& scores, int maxLengthDifference,
                std::vector<ProfileExtension>& candidates);

#endif
