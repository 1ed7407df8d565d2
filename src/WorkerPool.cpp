// Worker pool: threads that sleep between steps and take pieces one by one
// from a shared counter.
#include "WorkerPool.h"

#include <sched.h>

// Spreads numbered pieces of work over the calling thread, as worker 0, and the threads started
// here, numbered from 1, so WorkerPool(4) starts three. Run publishes a task under the mutex and
// raises _generation; each thread wakes, claims pieces from _next until none is left, then lowers
// _busy, which Run awaits before it returns. Run therefore takes one call at a time, and none from
// inside a task.
WorkerPool::WorkerPool(int workers) {
  for (int worker = 1; worker < workers; ++worker)
    _threads.emplace_back(&WorkerPool::Work, this, worker);
}

WorkerPool::~WorkerPool() {
  {
    // Set under the mutex, so no thread can miss it between testing its wait condition and falling
    // asleep.
    std::lock_guard<std::mutex> lock(_mutex);
    _stopping = true;
  }
  _wake.notify_all();
  for (std::thread& thread : _threads) thread.join();
}

int WorkerPool::CountUsableProcessors() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) != 0) return 1;
  const int count = CPU_COUNT(&mask);
  return count > 0 ? count : 1;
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
    _next = 0;
    _failure = nullptr;
    _busy = static_cast<int>(_threads.size());
    ++_generation;
  }
  _wake.notify_all();
  TakePieces(0);
  std::exception_ptr failure;
  {
    std::unique_lock<std::mutex> lock(_mutex);
    // Every thread must check in, even one that found no piece, because _task points at the
    // caller's object.
    _done.wait(lock, [this] { return _busy == 0; });
    _task = nullptr;
    failure = _failure;
    _failure = nullptr;
  }
  if (failure) std::rethrow_exception(failure);
}

void WorkerPool::Work(int worker) {
  unsigned long seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(_mutex);
      _wake.wait(lock, [&] { return _stopping || _generation != seen; });
      if (_stopping) return;
      seen = _generation;
    }
    TakePieces(worker);
    {
      std::lock_guard<std::mutex> lock(_mutex);
      --_busy;
    }
    _done.notify_one();
  }
}

void WorkerPool::TakePieces(int worker) {
  for (;;) {
    std::size_t piece;
    const std::function<void(std::size_t, int)>* task;
    {
      std::lock_guard<std::mutex> lock(_mutex);
      if (_next >= _count) return;
      piece = _next++;
      task = _task;
    }
    try {
      (*task)(piece, worker);
    } catch (...) {
      std::lock_guard<std::mutex> lock(_mutex);
      // Of several failures the lowest piece is kept: 3 replaces 5, 7 does not.
      if (!_failure || piece < _failedPiece) {
        _failure = std::current_exception();
        _failedPiece = piece;
      }
      // No further pieces: the run ends on the failure.
      _next = _count;
    }
  }
}
