// The workers a search hands its work to, and the alphabet the profiles
// they build and score read.
#ifndef HELIXSIEVE_SEARCHWORKERS_H
#define HELIXSIEVE_SEARCHWORKERS_H

#include <cstddef>

class Alphabet;
class WorkerPool;

// Pieces handed out per worker in one go, so that uneven pieces even out.
constexpr std::size_t kPiecesPerWorker = 4;

struct SearchWorkers {
  WorkerPool& pool;
  const Alphabet& alphabet;
  // Fills the shared caches the workers read; called before they start.
  void Prepare() const;
};

#endif
