// The selection's order of candidates, settled as far as it is read: the
// steps of the GNU C++ library's std::sort, range by range.
#include "RankOrder.h"

#include <algorithm>
#include <utility>

namespace {

// std::sort hands ranges of at most this many keys to its closing
// insertion sort.
constexpr std::size_t kLeafSize = 16;

using Key = RankOrder::Key;

bool Before(const Key& first, const Key& second) { return first.rank > second.rank; }

// The median of the keys at a, b and c moved to `result`, as std::sort
// chooses its pivot.
void MoveMedianToFirst(Key* result, Key* a, Key* b, Key* c) {
  if (Before(*a, *b)) {
    if (Before(*b, *c))
      std::swap(*result, *b);
    else if (Before(*a, *c))
      std::swap(*result, *c);
    else
      std::swap(*result, *a);
  } else if (Before(*a, *c)) {
    std::swap(*result, *a);
  } else if (Before(*b, *c)) {
    std::swap(*result, *c);
  } else {
    std::swap(*result, *b);
  }
}

// Keys of [first, last) that rank above the pivot moved before those that
// rank below it; returns where the second part starts.
Key* PartitionAround(Key* first, Key* last, const Key* pivot) {
  for (;;) {
    while (Before(*first, *pivot)) ++first;
    --last;
    while (Before(*pivot, *last)) --last;
    if (!(first < last)) return first;
    std::swap(*first, *last);
    ++first;
  }
}

long DepthLimit(std::size_t size) {
  long log = 0;
  while (size >>= 1) ++log;
  return 2 * log;
}

}  // namespace

RankOrder::RankOrder(std::vector<Key> keys) : _keys(std::move(keys)) {
  if (!_keys.empty()) _pending.push_back({0, _keys.size(), DepthLimit(_keys.size())});
}

void RankOrder::SettleNext() {
  const Range range = _pending.back();
  _pending.pop_back();
  Key* const keys = _keys.data();
  Key* const first = keys + range.first;
  Key* last = keys + range.last;
  long depth = range.depth;
  while (static_cast<std::size_t>(last - first) > kLeafSize) {
    if (depth == 0) {
      // Where partitions go too deep std::sort heap-sorts the range.
      std::partial_sort(first, last, last, Before);
      _settled = static_cast<std::size_t>(last - keys);
      return;
    }
    --depth;
    Key* const middle = first + (last - first) / 2;
    MoveMedianToFirst(first, first + 1, middle, last - 1);
    Key* const cut = PartitionAround(first + 1, last, first);
    // The right part waits; the left one goes on at once.
    _pending.push_back({static_cast<std::size_t>(cut - keys), static_cast<std::size_t>(last - keys),
                        depth});
    last = cut;
  }
  // A stable insertion sort of the leaf.
  for (Key* next = first + 1; next < last; ++next) {
    const Key key = *next;
    Key* hole = next;
    for (; hole > first && Before(key, *(hole - 1)); --hole) *hole = *(hole - 1);
    *hole = key;
  }
  _settled = static_cast<std::size_t>(last - keys);
}
