// The candidates of the sequences a walk reaches in turn (a search, the
// listing or export of regions), produced by the workers ahead of it,
// stretch by stretch, as work outside the search's jobs. A sequence adopts
// its own only when reached, so its counts are those of producing it right
// then; what is never reached (a search that stops early) is discarded.
#ifndef HELIXSIEVE_CANDIDATESAHEAD_H
#define HELIXSIEVE_CANDIDATESAHEAD_H

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "CandidateProduction.h"
#include "Sequence.h"
#include "WorkerPool.h"

class CandidatesAhead {
 public:
  CandidatesAhead(const CandidateProduction& production, std::vector<Sequence*> order)
      : _production(production), _pool(production.GetPool()), _order(std::move(order)) {}
  ~CandidatesAhead() { Drop(); }
  CandidatesAhead(const CandidatesAhead&) = delete;
  CandidatesAhead& operator=(const CandidatesAhead&) = delete;

  // Makes the candidates of the index-th sequence its regions.
  void Reach(std::size_t index);

 private:
  // A sequence's stretches, each produced by its own work into its slot.
  struct Ahead {
    std::size_t index;
    std::vector<Sequence::StretchCandidates> stretches;
    std::vector<std::shared_ptr<WorkerPool::Background>> works;
  };

  // Hands out the sequences after those ahead until the stretches ahead
  // give every worker a few (one sequence with one worker, which produces
  // it when it is reached).
  void HandOut();
  // Withdraws every work ahead and discards what it produced.
  void Drop();

  const CandidateProduction _production;
  WorkerPool& _pool;
  std::vector<Sequence*> _order;
  // The sequences handed out and not yet reached, in order; _next is the
  // one after them.
  std::deque<Ahead> _ahead;
  std::size_t _next = 0;
  std::size_t _stretchesAhead = 0;
};

#endif
