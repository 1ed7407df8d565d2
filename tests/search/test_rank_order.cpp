// The selection's order of candidates: read as far as it is read, it must be
// exactly the order std::sort gives the same keys, ties included, since the
// best lists (and so every report) follow it. Inputs with many ties, sizes
// around the sort's leaf size, and an input built to drive the sort into
// its heap-sort fallback.
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "RankOrder.h"

namespace {

using Key = RankOrder::Key;

std::vector<Key> SortedAsTheSelectionSorted(std::vector<Key> keys) {
  std::sort(keys.begin(), keys.end(),
            [](const Key& first, const Key& second) { return first.rank > second.rank; });
  return keys;
}

std::vector<Key> RandomKeys(std::size_t size, std::uint64_t ranks, unsigned seed) {
  std::mt19937_64 generator(seed);
  std::vector<Key> keys(size);
  for (std::size_t k = 0; k < size; ++k)
    keys[k] = {static_cast<std::uint32_t>(ranks == 0 ? generator() : generator() % ranks),
               static_cast<std::uint32_t>(k)};
  return keys;
}

// The entries of the first `count` positions (all when count is past the end).
std::vector<std::uint32_t> EntriesOf(RankOrder& order, std::size_t count) {
  std::vector<std::uint32_t> entries;
  for (std::size_t k = 0; k < std::min(count, order.Size()); ++k)
    entries.push_back(order.At(k).entry);
  return entries;
}

std::vector<std::uint32_t> EntriesOf(const std::vector<Key>& keys, std::size_t count) {
  std::vector<std::uint32_t> entries;
  for (std::size_t k = 0; k < std::min(count, keys.size()); ++k) entries.push_back(keys[k].entry);
  return entries;
}

// McIlroy's adversary ("A Killer Adversary for Quicksort", 1999): values
// fixed only as the sort compares them, so that each partition splits off
// almost nothing. Returned as ranks in the order the selection sorts
// (highest first), the values still unfixed tied at the lowest rank.
std::vector<Key> AdversaryKeys(std::size_t size) {
  const std::uint32_t gas = static_cast<std::uint32_t>(size);
  std::vector<std::uint32_t> value(size, gas);
  std::uint32_t solid = 0;
  std::size_t candidate = 0;
  std::vector<std::size_t> items(size);
  for (std::size_t k = 0; k < size; ++k) items[k] = k;
  // The sort sees "a before b" as a smaller value, as the selection sees a
  // higher rank: the same comparisons and moves as on the ranks below.
  std::sort(items.begin(), items.end(), [&](std::size_t a, std::size_t b) {
    if (value[a] == gas && value[b] == gas) value[a == candidate ? a : b] = solid++;
    if (value[a] == gas)
      candidate = a;
    else if (value[b] == gas)
      candidate = b;
    return value[a] < value[b];
  });
  std::vector<Key> keys(size);
  for (std::size_t k = 0; k < size; ++k) keys[k] = {gas - value[k], static_cast<std::uint32_t>(k)};
  return keys;
}

TEST(RankOrder, EveryPrefixIsTheStandardSortsOrder) {
  struct Case {
    std::size_t size;
    std::uint64_t ranks;  // distinct ranks drawn from; 0: any 32-bit rank
  };
  const Case cases[] = {{0, 0},     {1, 0},      {2, 1},    {15, 3},   {16, 2},
                        {17, 2},    {33, 1},     {100, 7},  {257, 0},  {1000, 2},
                        {5000, 40}, {5000, 0},   {20000, 3}, {20000, 1000}, {100000, 50}};
  for (const Case& test : cases) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      const std::vector<Key> keys = RandomKeys(test.size, test.ranks, seed);
      const std::vector<Key> sorted = SortedAsTheSelectionSorted(keys);
      // A selection reads a short prefix, sometimes further, sometimes all.
      for (std::size_t prefix : {std::size_t{1}, std::size_t{110}, test.size / 2, test.size}) {
        RankOrder order(keys);
        ASSERT_EQ(order.Size(), keys.size());
        EXPECT_EQ(EntriesOf(order, prefix), EntriesOf(sorted, prefix))
            << "size " << test.size << ", ranks " << test.ranks << ", seed " << seed
            << ", prefix " << prefix;
      }
    }
  }
}

TEST(RankOrder, InputThatDrivesTheSortToHeapSortGivesItsOrder) {
  for (std::size_t size : {64u, 1000u, 6000u}) {
    const std::vector<Key> keys = AdversaryKeys(size);
    const std::vector<Key> sorted = SortedAsTheSelectionSorted(keys);
    RankOrder order(keys);
    EXPECT_EQ(EntriesOf(order, size), EntriesOf(sorted, size)) << "size " << size;
    RankOrder partly(keys);
    EXPECT_EQ(EntriesOf(partly, 100), EntriesOf(sorted, 100)) << "size " << size;
  }
}

// Ranks rising to the middle and falling again, in steps of `step` keys:
// the median of three then sits high, partitions split off little on the
// right, and the sort reaches its heap-sort deep in a range that it has
// already partitioned, while the right parts split off from it wait.
TEST(RankOrder, OrganPipeRanksHeapSortedAfterPartitionsLeaveTheWaitingPartsForLater) {
  for (std::size_t step : {1u, 2u, 4u}) {
    for (std::size_t size = 100; size <= 400; size += 3) {
      std::vector<Key> keys(size);
      for (std::size_t k = 0; k < size; ++k)
        keys[k] = {static_cast<std::uint32_t>((k < size / 2 ? k : size - k) / step),
                   static_cast<std::uint32_t>(k)};
      const std::vector<Key> sorted = SortedAsTheSelectionSorted(keys);
      RankOrder order(keys);
      ASSERT_EQ(EntriesOf(order, size), EntriesOf(sorted, size))
          << "size " << size << ", step " << step;
    }
  }
}

}  // namespace

