// Worker pool: threads that sleep between steps and take pieces one by one
// from a shared counter.
#include "WorkerPool.h"

#include <sched.h>

WorkerPool::WorkerPool(int workers) {
  for (int worker = 1; worker < workers; ++worker)
    _threads.emplace_back(&WorkerPool::Work, this, worker);
}

WorkerPool::~WorkerPool() {
  {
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
    _finished = 0;
    _failure = nullptr;
    ++_generation;
  }
  _wake.notify_all();
  TakePieces(0);
  std::exception_ptr failure;
  {
    // Done when every piece handed out has finished: a worker that wakes
    // late (a busy machine) finds nothing left and is not waited for.
    std::unique_lock<std::mutex> lock(_mutex);
    _done.wait(lock, [this] { return _finished == _next; });
    _task = nullptr;
    _count = 0;
    _next = 0;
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
  }
}

void WorkerPool::TakePieces(int worker) {
  std::unique_lock<std::mutex> lock(_mutex);
  while (_next < _count) {
    const std::size_t piece = _next++;
    const std::function<void(std::size_t, int)>* task = _task;
    lock.unlock();
    std::exception_ptr failure;
    try {
      (*task)(piece, worker);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    if (failure) {
      if (!_failure || piece < _failedPiece) {
        _failure = failure;
        _failedPiece = piece;
      }
      // No further pieces: the job ends on the failure.
      _count = _next;
    }
    if (++_finished == _next && _next >= _count) _done.notify_one();
  }
}
