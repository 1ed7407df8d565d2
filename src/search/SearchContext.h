// What the steps of a search work with, lent by the run for one search.
#ifndef HELIXSIEVE_SEARCHCONTEXT_H
#define HELIXSIEVE_SEARCHCONTEXT_H

#include <functional>
#include <ostream>
#include <vector>

#include "CandidateProduction.h"
#include "ProfileSelection.h"
#include "SearchWorkers.h"

class Profile;

// The close of a search that reached its end: its final best list and the
// seed its report names, while the search's candidates still exist.
using SearchClose = std::function<void(long seed, std::vector<Profile*>& best)>;

struct SearchContext {
  SearchWorkers workers;
  ProfileSelection selection;
  CandidateProduction production;
  std::ostream& messages;
  bool verbose;
  int maxLengthDifference;

  // Counts one alignment and prints a progress mark when due.
  void UpdateProgress(int total, int& count) const;
};

#endif
