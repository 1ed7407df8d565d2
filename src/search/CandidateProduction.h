// Candidate production by the workers: the windows of a run's sequences
// that pass its tests become candidate regions, each worker folding with
// an engine of its own, and the run's mask takes out those it covers.
#ifndef HELIXSIEVE_CANDIDATEPRODUCTION_H
#define HELIXSIEVE_CANDIDATEPRODUCTION_H

#include <memory>
#include <utility>
#include <vector>

#include "Sequence.h"

class ViennaLib;
class WorkerPool;

// Letters taken out of the searches (see AlignmentManager::SetMask).
using CandidateMask = std::vector<std::vector<std::pair<int, int>>>;

class CandidateProduction {
 public:
  // Production with `tests`, engine k for worker k of `pool`; `mask`
  // applies to `searched`, the sequences in input order. All are read
  // when candidates are produced: they must outlive this.
  CandidateProduction(WorkerPool& pool, const std::vector<std::unique_ptr<ViennaLib>>& engines,
                      const Sequence::WindowTests& tests, const CandidateMask& mask,
                      const std::vector<Sequence*>& searched)
      : _pool(&pool), _engines(&engines), _tests(tests), _mask(&mask), _searched(&searched) {}

  WorkerPool& GetPool() const { return *_pool; }
  const Sequence::WindowTests& GetTests() const { return _tests; }
  // The candidates of one stretch of `sequence`, by worker `worker`.
  Sequence::StretchCandidates ProduceStretch(Sequence& sequence, int stretch, int worker) const;
  // The candidates of each of `sequences` (none for a sequence that has
  // regions), stretch by stretch, not yet adopted by their sequence.
  std::vector<std::vector<Sequence::StretchCandidates>> ProduceCandidates(
      const std::vector<Sequence*>& sequences) const;
  // Drops the candidates that overlap the mask of their sequence.
  void ApplyMask(Sequence* sequence, std::vector<Sequence::StretchCandidates>& candidates) const;
  // True when the mask takes letters out of `sequence`.
  bool IsMasked(const Sequence* sequence) const;

 private:
  WorkerPool* _pool;
  const std::vector<std::unique_ptr<ViennaLib>>* _engines;
  Sequence::WindowTests _tests;
  const CandidateMask* _mask;
  const std::vector<Sequence*>* _searched;
};

#endif
