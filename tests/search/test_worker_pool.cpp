// The worker pool: every piece runs once and writes its own slot, whatever
// the number of workers; one worker runs everything on the calling thread;
// a failing piece ends the job and its exception reaches the caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "WorkerPool.h"

namespace {

TEST(WorkerPool, EveryPieceOnceInItsSlot) {
  for (int workers : {1, 2, 3, 8}) {
    WorkerPool pool(workers);
    ASSERT_EQ(pool.CountWorkers(), workers);
    // Several jobs on the same pool, of more and of fewer pieces than workers.
    for (std::size_t count : {0u, 1u, 5u, 1000u}) {
      std::vector<int> runs(count, 0);
      std::vector<long> slots(count, -1);
      std::atomic<bool> workerInRange{true};
      pool.Run(count, [&](std::size_t piece, int worker) {
        if (worker < 0 || worker >= workers) workerInRange = false;
        ++runs[piece];
        slots[piece] = static_cast<long>(piece * piece);
      });
      EXPECT_TRUE(workerInRange);
      for (std::size_t piece = 0; piece < count; ++piece) {
        EXPECT_EQ(runs[piece], 1) << workers << " workers, piece " << piece;
        EXPECT_EQ(slots[piece], static_cast<long>(piece * piece));
      }
    }
  }
}

TEST(WorkerPool, OneWorkerStartsNoThread) {
  WorkerPool pool(1);
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::size_t> order;
  bool elsewhere = false;
  pool.Run(50, [&](std::size_t piece, int worker) {
    if (std::this_thread::get_id() != caller || worker != 0) elsewhere = true;
    order.push_back(piece);
  });
  EXPECT_FALSE(elsewhere);
  std::vector<std::size_t> expected(50);
  for (std::size_t k = 0; k < expected.size(); ++k) expected[k] = k;
  EXPECT_EQ(order, expected);
}

TEST(WorkerPool, FailureReachesTheCallerAndThePoolGoesOn) {
  for (int workers : {1, 2, 8}) {
    WorkerPool pool(workers);
    // An allocation failure in one piece, among many that succeed.
    EXPECT_THROW(pool.Run(200,
                          [](std::size_t piece, int) {
                            if (piece == 37) throw std::bad_alloc();
                          }),
                 std::bad_alloc)
        << workers;
    // Of several failures, the lowest piece's is the one carried.
    try {
      pool.Run(64, [](std::size_t piece, int) {
        if (piece % 16 == 5) throw std::runtime_error(std::to_string(piece));
      });
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      // Pieces are handed out in order, so piece 5 always starts before any
      // later failure can stop the handing out.
      EXPECT_STREQ(error.what(), "5") << workers;
    }
    std::atomic<int> ran{0};
    pool.Run(10, [&](std::size_t, int) { ++ran; });
    EXPECT_EQ(ran, 10) << "the pool is usable after a failure";
  }
}

// The lowest failing piece is reported even when a higher one fails first:
// piece 0 fails only well after piece 1 has failed and stopped the handing
// out.
TEST(WorkerPool, LowestFailingPieceWinsWhateverFinishedFirst) {
  for (int workers : {2, 4}) {
    WorkerPool pool(workers);
    std::atomic<bool> higherFailed{false};
    try {
      pool.Run(8, [&](std::size_t piece, int) {
        if (piece == 0) {
          // Past piece 1's failure, and long past its being recorded.
          while (!higherFailed) std::this_thread::yield();
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          throw std::runtime_error("0");
        }
        if (piece == 1) {
          higherFailed = true;
          throw std::runtime_error("1");
        }
      });
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "0") << workers;
    }
  }
}

// A failure stops the job soon: the pieces not yet handed out never run.
TEST(WorkerPool, FailureCancelsThePiecesNotYetStarted) {
  for (int workers : {1, 2, 4}) {
    WorkerPool pool(workers);
    std::atomic<int> ran{0};
    EXPECT_THROW(pool.Run(1000,
                          [&](std::size_t piece, int) {
                            ++ran;
                            if (piece == 0) throw std::runtime_error("0");
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                          }),
                 std::runtime_error);
    // At most the pieces the other workers had taken before the failure,
    // and what they take while piece 0 throws: far from all of them.
    EXPECT_LT(ran, 100) << workers;
  }
}

// Many short jobs in a row on one pool: each job's set-up in Run must be
// ordered with the workers still leaving the previous one (the
// ThreadSanitizer stage runs this test).
TEST(WorkerPool, ManyShortJobsInARow) {
  WorkerPool pool(4);
  std::vector<long> slots(3);
  long total = 0;
  for (int job = 0; job < 3000; ++job) {
    pool.Run(slots.size(), [&](std::size_t piece, int) { slots[piece] = job + static_cast<long>(piece); });
    for (long slot : slots) total += slot;
  }
  // Sum over jobs of 3 job + 0 + 1 + 2.
  EXPECT_EQ(total, 3L * (2999L * 3000L / 2) + 3L * 3000L);
}

TEST(WorkerPool, UsableProcessorsFollowTheAffinityMask) {
  const int count = WorkerPool::CountUsableProcessors();
  EXPECT_GE(count, 1);
  EXPECT_LE(count, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

}  // namespace
