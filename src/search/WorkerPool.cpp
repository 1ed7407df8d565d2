// Worker pool: threads that wait between steps and take pieces one by one
// from a shared counter.
#include "WorkerPool.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

// How long a waiting thread spins before it sleeps: longer than the serial
// parts between the jobs of one search step, short enough that an idle
// pool gives its processors back at once. After the first few turns it
// yields at every turn, so that on a busy machine it stands aside for
// threads that have work (its own pool's among them).
constexpr std::chrono::microseconds kSpin(200);
constexpr unsigned kSpinsBeforeYield = 64;

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

WorkerPool::WorkerPool(int workers) {
  for (int worker = 1; worker < workers; ++worker)
    _threads.emplace_back(&WorkerPool::Work, this, worker);
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stopping = true;
    _generation.fetch_add(1, std::memory_order_release);
  }
  _wake.notify_all();
  for (std::thread& thread : _threads) thread.join();
}

void WorkerPool::Pause(unsigned turn) {
  if (turn < kSpinsBeforeYield)
    Relax();
  else
    std::this_thread::yield();
}

int WorkerPool::CountUsableProcessors() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) != 0) return 1;
  const int count = CPU_COUNT(&mask);
  return count > 0 ? count : 1;
}

template <typename Ready>
void WorkerPool::Await(std::condition_variable& signal, Ready ready) {
  const auto until = std::chrono::steady_clock::now() + kSpin;
  for (unsigned spins = 1; !ready(); ++spins) {
    Pause(spins);
    if (spins % 16 == 0 && std::chrono::steady_clock::now() > until) {
      std::unique_lock<std::mutex> lock(_mutex);
      signal.wait(lock, ready);
      return;
    }
  }
}

void WorkerPool::Run(std::size_t count,
                     const std::function<void(std::size_t piece, int worker)>& task) {
  if (count == 0) return;
  if (_threads.empty()) {
    // One worker: the pieces in order, an exception straight to the caller.
    for (std::size_t piece = 0; piece < count; ++piece) task(piece, 0);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _task = &task;
    _count = count;
    _next.store(0, std::memory_order_relaxed);
    _stop.store(false, std::memory_order_relaxed);
    _failure = nullptr;
    _busy.fetch_add(1, std::memory_order_relaxed);
    _generation.fetch_add(1, std::memory_order_release);
  }
  _wake.notify_all();
  TakePieces(0);
  std::exception_ptr failure;
  {
    // Done when no worker is inside the job: a worker that comes late (a
    // busy machine) finds it over, or nothing left, and is not waited for.
    // Tested again under the mutex, where a late worker joins.
    Await(_done, [this] { return _busy.load(std::memory_order_acquire) == 0; });
    std::unique_lock<std::mutex> lock(_mutex);
    _done.wait(lock, [this] { return _busy.load(std::memory_order_acquire) == 0; });
    _task = nullptr;
    _count = 0;
    failure = _failure;
    _failure = nullptr;
  }
  if (failure) std::rethrow_exception(failure);
}

void WorkerPool::Work(int worker) {
  unsigned long seen = 0;
  for (;;) {
    Await(_wake, [&] {
      return _generation.load(std::memory_order_acquire) != seen ||
             _queued.load(std::memory_order_acquire) > 0;
    });
    std::shared_ptr<Background> background;
    {
      std::lock_guard<std::mutex> lock(_mutex);
      if (_stopping) return;
      const unsigned long generation = _generation.load(std::memory_order_relaxed);
      // A new job first; one already over has no task left.
      const bool joining = generation != seen && _task != nullptr;
      seen = generation;
      if (joining) {
        _busy.fetch_add(1, std::memory_order_relaxed);
      } else {
        if (_queue.empty()) continue;
        background = std::move(_queue.front());
        _queue.pop_front();
        _queued.fetch_sub(1, std::memory_order_relaxed);
        background->_state.store(Background::kRunning, std::memory_order_relaxed);
      }
    }
    if (background)
      RunBackground(*background, worker);
    else
      TakePieces(worker);
  }
}

std::shared_ptr<WorkerPool::Background> WorkerPool::Submit(std::function<void(int)> task) {
  std::shared_ptr<Background> work(new Background(std::move(task)));
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _queue.push_back(work);
    _queued.fetch_add(1, std::memory_order_release);
  }
  _wake.notify_one();
  return work;
}

void WorkerPool::RunBackground(Background& work, int worker) {
  std::exception_ptr failure;
  try {
    work._task(worker);
  } catch (...) {
    failure = std::current_exception();
  }
  {
    std::lock_guard<std::mutex> lock(_mutex);
    work._failure = failure;
    work._state.store(Background::kDone, std::memory_order_release);
  }
  _finished.notify_all();
}

bool WorkerPool::Unqueue(Background& work) {
  const auto at = std::find_if(_queue.begin(), _queue.end(),
                               [&work](const std::shared_ptr<Background>& queued) {
                                 return queued.get() == &work;
                               });
  if (at == _queue.end()) return false;
  _queue.erase(at);
  _queued.fetch_sub(1, std::memory_order_relaxed);
  return true;
}

void WorkerPool::Wait(Background& work) {
  bool here;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    here = Unqueue(work);
    if (here) work._state.store(Background::kRunning, std::memory_order_relaxed);
  }
  if (here) {
    RunBackground(work, 0);
  } else {
    Await(_finished,
          [&work] { return work._state.load(std::memory_order_acquire) == Background::kDone; });
  }
  std::exception_ptr failure;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    failure = work._failure;
  }
  if (failure) std::rethrow_exception(failure);
}

void WorkerPool::Withdraw(Background& work) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (Unqueue(work)) {
      work._state.store(Background::kDone, std::memory_order_relaxed);
      return;
    }
  }
  Await(_finished,
        [&work] { return work._state.load(std::memory_order_acquire) == Background::kDone; });
}

void WorkerPool::TakePieces(int worker) {
  // Read under the mutex by whoever joined the job; stays set until every
  // worker inside it has left.
  const std::function<void(std::size_t, int)>* task;
  std::size_t count;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    task = _task;
    count = _count;
  }
  while (!_stop.load(std::memory_order_relaxed)) {
    const std::size_t piece = _next.fetch_add(1, std::memory_order_relaxed);
    if (piece >= count) break;
    try {
      (*task)(piece, worker);
    } catch (...) {
      std::lock_guard<std::mutex> lock(_mutex);
      if (!_failure || piece < _failedPiece) {
        _failure = std::current_exception();
        _failedPiece = piece;
      }
      // No further pieces: the job ends on the failure.
      _stop.store(true, std::memory_order_relaxed);
    }
  }
  if (_busy.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    // Taken and released so that the caller, between its test and its
    // sleep, cannot miss the signal.
    { std::lock_guard<std::mutex> lock(_mutex); }
    _done.notify_one();
  }
}
