// The order in which the selection of best profiles reads its candidates:
// highest rank first, candidates of equal rank in exactly the order that
// std::sort (the GNU C++ library's introsort) gives them, on which every
// report depends. A selection keeps a hundred or so of thousands of
// candidates, so the order is worked out only as far as it is read: the
// introsort's partitions that lie wholly past the read positions are left
// unsorted until they are reached.
//
// Why the partial work gives the same order: introsort partitions a range
// around a pivot, then sorts both parts on their own, which touch disjoint
// positions, so they may be done in any order, or never. Its closing
// insertion sort moves an element left only past strictly lower ranks,
// which never lie in a part left of it: it acts as a stable insertion sort
// of each small leaf range alone.
#ifndef HELIXSIEVE_RANKORDER_H
#define HELIXSIEVE_RANKORDER_H

#include <cstddef>
#include <cstdint>
#include <vector>

class RankOrder {
 public:
  // A candidate: its rank (higher first) and its number among the candidates.
  struct Key {
    std::uint32_t rank;
    std::uint32_t entry;
  };

  explicit RankOrder(std::vector<Key> keys);

  std::size_t Size() const { return _keys.size(); }
  // The key at `position` of the order that std::sort by rank, highest
  // first, gives the keys as they were passed.
  const Key& At(std::size_t position) {
    while (position >= _settled) SettleNext();
    return _keys[position];
  }

 private:
  struct Range {
    std::size_t first;
    std::size_t last;
    long depth;  // partitions left before the range is heap-sorted
  };
  // Sorts the leftmost pending range as far as its first leaf range.
  void SettleNext();

  std::vector<Key> _keys;
  // Ranges still unsorted, the leftmost last; every position before
  // _settled holds its final key.
  std::vector<Range> _pending;
  std::size_t _settled = 0;
};

#endif
