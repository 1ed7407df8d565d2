// Work outside the jobs of the worker pool: every task handed in runs once,
// on a worker or in the thread that waits for it, beside jobs that go on
// meanwhile; a task's exception reaches the one who waits for it and no one
// else; withdrawn work that has not started never runs, and work that has
// is over when the withdrawal returns.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "WorkerPool.h"

namespace {

using Work = std::shared_ptr<WorkerPool::Background>;

TEST(WorkerPoolBackground, EveryTaskOnceBesideJobs) {
  for (int workers : {1, 2, 3, 8}) {
    WorkerPool pool(workers);
    constexpr std::size_t kTasks = 300;
    std::vector<long> slots(kTasks, -1);
    std::vector<std::atomic<int>> runs(kTasks);
    std::atomic<bool> workerInRange{true};
    std::vector<Work> works;
    long jobTotal = 0;
    for (std::size_t k = 0; k < kTasks; ++k) {
      works.push_back(pool.Submit([&, k](int worker) {
        if (worker < 0 || worker >= workers) workerInRange = false;
        ++runs[k];
        // Long enough that jobs meet tasks still running.
        for (volatile int spin = 0; spin < 2000; spin = spin + 1) {
        }
        slots[k] = static_cast<long>(k * k);
      }));
      // A job every few tasks, as a search's steps go on while the
      // candidates of later sequences are produced.
      if (k % 10 == 0) {
        std::vector<long> pieces(50, 0);
        pool.Run(pieces.size(), [&](std::size_t piece, int) { pieces[piece] = piece + 1; });
        for (long piece : pieces) jobTotal += piece;
      }
      // Waited for now and then, in and out of order.
      if (k % 37 == 36) pool.Wait(*works[k - 20]);
    }
    for (const Work& work : works) pool.Wait(*work);
    EXPECT_TRUE(workerInRange) << workers;
    EXPECT_EQ(jobTotal, 30L * (50L * 51L / 2)) << workers;
    for (std::size_t k = 0; k < kTasks; ++k) {
      EXPECT_EQ(runs[k].load(), 1) << workers << " workers, task " << k;
      EXPECT_EQ(slots[k], static_cast<long>(k * k)) << workers << " workers, task " << k;
    }
  }
}

TEST(WorkerPoolBackground, OneWorkerRunsTheTaskInTheWaitingThread) {
  WorkerPool pool(1);
  const std::thread::id caller = std::this_thread::get_id();
  bool elsewhere = false;
  int ran = 0;
  const Work work = pool.Submit([&](int worker) {
    elsewhere = std::this_thread::get_id() != caller || worker != 0;
    ++ran;
  });
  EXPECT_EQ(ran, 0) << "no thread of its own: nothing runs before the wait";
  pool.Wait(*work);
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(elsewhere);
}

TEST(WorkerPoolBackground, FailureReachesItsWaiterOnly) {
  for (int workers : {1, 2, 8}) {
    WorkerPool pool(workers);
    std::vector<Work> works;
    std::atomic<int> ran{0};
    for (int k = 0; k < 40; ++k)
      works.push_back(pool.Submit([&ran, k](int) {
        ++ran;
        if (k % 10 == 3) throw std::runtime_error(std::to_string(k));
      }));
    for (int k = 0; k < 40; ++k) {
      if (k % 10 == 3) {
        try {
          pool.Wait(*works[k]);
          ADD_FAILURE() << "no exception from task " << k;
        } catch (const std::runtime_error& error) {
          EXPECT_EQ(error.what(), std::to_string(k)) << workers;
        }
      } else {
        EXPECT_NO_THROW(pool.Wait(*works[k])) << workers << " workers, task " << k;
      }
    }
    EXPECT_EQ(ran, 40) << workers;
    // The jobs are untouched by the tasks' failures.
    std::atomic<int> pieces{0};
    pool.Run(100, [&](std::size_t, int) { ++pieces; });
    EXPECT_EQ(pieces, 100) << workers;
  }
}

TEST(WorkerPoolBackground, WithdrawnWorkIsOverWhenWithdrawn) {
  for (int workers : {1, 2, 4}) {
    WorkerPool pool(workers);
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    std::vector<Work> works;
    for (int k = 0; k < 200; ++k)
      works.push_back(pool.Submit([&](int) {
        ++started;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        ++finished;
      }));
    // The last handed in first: most are still queued.
    for (auto work = works.rbegin(); work != works.rend(); ++work) pool.Withdraw(**work);
    // Whatever had started has finished; nothing starts later.
    const int ranBefore = started;
    EXPECT_EQ(finished.load(), ranBefore) << workers;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(started.load(), ranBefore) << workers;
    if (workers == 1) {
      EXPECT_EQ(ranBefore, 0) << "no worker took any";
    }
  }
}

}  // namespace
