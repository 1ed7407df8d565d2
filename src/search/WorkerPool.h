// The worker threads of a run: independent pieces of one step (the
// candidate regions of a sequence stretch, the alignments of a best profile
// against a batch of regions) are handed out to the workers, and every piece
// writes its result into its own slot, so the caller reads the results in
// input order and the output never depends on which worker finished first.
// Pieces are taken from a shared counter without a lock. Beside the jobs, work
// that no job waits for (the candidates of sequences a search reaches
// later) is taken by workers that have no piece of a job left to run.
#ifndef HELIXSIEVE_WORKERPOOL_H
#define HELIXSIEVE_WORKERPOOL_H

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
 public:
  // A pool of `workers` workers (at least 1): the calling thread is one of
  // them, so one worker starts no thread at all.
  explicit WorkerPool(int workers);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int CountWorkers() const { return static_cast<int>(_threads.size()) + 1; }

  // Calls task(piece, worker) for every piece in [0, count), each once, with
  // worker in [0, CountWorkers()) naming the worker that runs it (for its
  // scratch); returns when all have run. A piece that throws stops the
  // handing out of further pieces, and the exception of the lowest failing
  // piece is rethrown here once every worker has stopped.
  void Run(std::size_t count, const std::function<void(std::size_t piece, int worker)>& task);

  // Work outside the jobs: a task that the first worker with no piece of a
  // job left to run takes, in the order handed in. Its owner waits for it
  // (Wait) or withdraws it (Withdraw) before the task's data goes, and
  // before the pool goes.
  class Background;
  // Hands `task` (called with the number of the worker that runs it, for
  // its scratch) to the workers.
  std::shared_ptr<Background> Submit(std::function<void(int worker)> task);
  // Returns once `work` has run: in the calling thread, as worker 0, when
  // no worker has taken it yet; rethrows the exception it ended with. Not
  // from a piece of a job, nor while the calling thread runs one.
  void Wait(Background& work);
  // For work no longer wanted: dropped when no worker has taken it, else
  // waited for, its exception dropped.
  void Withdraw(Background& work);

  // The processors this process may run on (its affinity mask), at least 1.
  static int CountUsableProcessors();
  // One turn of a piece's wait for another piece of the same job (`turn`
  // counting from 0): the processor's pause, and after the first few turns
  // a yield, so that on a busy machine the awaited piece's thread can run.
  static void Pause(unsigned turn);

 private:
  void Work(int worker);
  // Takes pieces of the current job until none is left; records the lowest
  // failing piece's exception.
  void TakePieces(int worker);
  // Waits until `ready` holds: a short spin first, since a search's steps
  // hand out jobs a fraction of a millisecond apart and waking a sleeping
  // thread costs about as much; then asleep on `signal`.
  template <typename Ready>
  void Await(std::condition_variable& signal, Ready ready);
  // Runs `work` as worker `worker` and marks it done.
  void RunBackground(Background& work, int worker);
  // Takes `work` out of the queue, under the mutex; false when it is not
  // there (taken already).
  bool Unqueue(Background& work);

  std::vector<std::thread> _threads;
  std::mutex _mutex;
  std::condition_variable _wake;
  std::condition_variable _done;
  // The current job, set and cleared under the mutex: pieces [0, _count),
  // handed out from _next, _stop set when a piece failed; _busy counts the
  // workers inside the job. _generation tells a waiting worker that a new
  // job came.
  const std::function<void(std::size_t, int)>* _task = nullptr;
  std::size_t _count = 0;
  std::atomic<std::size_t> _next{0};
  std::atomic<bool> _stop{false};
  std::atomic<int> _busy{0};
  std::atomic<unsigned long> _generation{0};
  bool _stopping = false;
  std::exception_ptr _failure;
  std::size_t _failedPiece = 0;
  // Background work not yet taken, under the mutex; _queued counts it for
  // the waiting workers to see without the mutex. _finished tells that
  // some work is done.
  std::deque<std::shared_ptr<Background>> _queue;
  std::atomic<std::size_t> _queued{0};
  std::condition_variable _finished;
};

class WorkerPool::Background {
 public:
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

 private:
  friend class WorkerPool;
  explicit Background(std::function<void(int)> task) : _task(std::move(task)) {}
  std::function<void(int)> _task;
  // Set under the pool's mutex; read without it by a waiting owner.
  enum : int { kQueued, kRunning, kDone };
  std::atomic<int> _state{kQueued};
  std::exception_ptr _failure;
};

#endif
