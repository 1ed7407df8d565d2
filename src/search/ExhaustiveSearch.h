// The exhaustive search ("-A"): the best two-region profiles of every two
// sequences, then, size by size, the best extensions of every best profile
// by a region of every sequence it does not hold yet.
#ifndef HELIXSIEVE_EXHAUSTIVESEARCH_H
#define HELIXSIEVE_EXHAUSTIVESEARCH_H

#include <functional>
#include <vector>

#include "SearchContext.h"

class Profile;
class Sequence;

class ExhaustiveSearch {
 public:
  // The report of the best list of each size.
  using Report = std::function<void(std::vector<Profile*>& best)>;
  // A search of `sequences`, whose candidates are produced already, up to
  // profiles of `profileSize` regions (all of the sequences when not below
  // their count or not positive).
  ExhaustiveSearch(const SearchContext& context, int profileSize,
                   const std::vector<Sequence*>& sequences)
      : _context(context), _profileSize(profileSize), _sequences(sequences) {}

  // Searches from `best` (copies of the stored profiles, or empty),
  // reporting each size with `report`, and closes with `close` when the
  // search reaches its end; `best` stays with the caller.
  void Run(std::vector<Profile*>& best, const Report& report, const SearchClose& close) const;

 private:
  const SearchContext& _context;
  const int _profileSize;
  const std::vector<Sequence*>& _sequences;
};

#endif
