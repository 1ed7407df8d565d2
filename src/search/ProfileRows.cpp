// A profile's rows as a chain shared between a profile and its descendants.
#include "ProfileRows.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <utility>

#include "Region.h"

struct ProfileRows::Row {
  Row(const Region* joined, std::string gapped, std::vector<std::uint32_t> openedColumns,
      Row* before)
      : region(joined),
        aligned(std::move(gapped)),
        opened(std::move(openedColumns)),
        previous(before),
        count(before == nullptr ? 1 : before->count + 1) {}

  // The profiles and later rows that hold this one.
  std::atomic<std::uint32_t> shares{1};
  const Region* const region;
  const std::string aligned;
  const std::vector<std::uint32_t> opened;
  Row* const previous;
  // This row and the rows before it.
  const std::size_t count;
};

ProfileRows::ProfileRows(const ProfileRows& other) noexcept : _last(other._last) {
  // A new share needs no ordering: the holder already sees the row.
  if (_last != nullptr) _last->shares.fetch_add(1, std::memory_order_relaxed);
}

ProfileRows::ProfileRows(ProfileRows&& other) noexcept : _last(other._last) {
  other._last = nullptr;
}

ProfileRows& ProfileRows::operator=(ProfileRows other) noexcept {
  std::swap(_last, other._last);
  return *this;
}

ProfileRows::~ProfileRows() { Release(_last); }

void ProfileRows::Release(Row* row) {
  // The last share's release sees every write of the other holders.
  while (row != nullptr && row->shares.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    Row* const previous = row->previous;
    delete row;
    row = previous;
  }
}

ProfileRows ProfileRows::Append(const Region* region, std::string aligned,
                                std::vector<std::uint32_t> opened) const {
  // The new row holds a share of the rows before it.
  if (_last != nullptr) _last->shares.fetch_add(1, std::memory_order_relaxed);
  return ProfileRows(new Row(region, std::move(aligned), std::move(opened), _last));
}

std::size_t ProfileRows::Count() const { return _last == nullptr ? 0 : _last->count; }

const Region* ProfileRows::GetRegion(std::size_t index) const {
  const Row* row = _last;
  while (row != nullptr && row->count > index + 1) row = row->previous;
  return row != nullptr && row->count == index + 1 ? row->region : nullptr;
}

std::vector<const Region*> ProfileRows::GetRegions() const {
  std::vector<const Region*> regions(Count());
  for (const Row* row = _last; row != nullptr; row = row->previous)
    regions[row->count - 1] = row->region;
  return regions;
}

bool ProfileRows::HasRegion(const Region& region) const {
  for (const Row* row = _last; row != nullptr; row = row->previous)
    if (row->region == &region) return true;
  return false;
}

bool ProfileRows::HasSequence(const Sequence& sequence) const {
  for (const Row* row = _last; row != nullptr; row = row->previous)
    if (row->region->GetParent() == &sequence) return true;
  return false;
}

std::vector<std::string> ProfileRows::Widen(std::size_t from, std::size_t columns,
                                            char gap) const {
  const std::size_t count = Count();
  std::vector<std::string> widened(count > from ? count - from : 0);
  // Walking back from the last row, `toColumns` takes each column of the
  // profile the current row joined to its column in the holding profile;
  // a row's opened columns drop out of it for the rows before.
  std::vector<std::uint32_t> toColumns(columns);
  std::iota(toColumns.begin(), toColumns.end(), 0u);
  for (const Row* row = _last; row != nullptr && row->count > from; row = row->previous) {
    std::string& text = widened[row->count - 1 - from];
    text.assign(columns, gap);
    const std::size_t letters = std::min(row->aligned.size(), toColumns.size());
    for (std::size_t c = 0; c < letters; ++c) text[toColumns[c]] = row->aligned[c];
    std::size_t kept = 0;
    std::size_t nextOpened = 0;
    for (std::size_t c = 0; c < toColumns.size(); ++c) {
      if (nextOpened < row->opened.size() && row->opened[nextOpened] == c) {
        ++nextOpened;
        continue;
      }
      toColumns[kept++] = toColumns[c];
    }
    toColumns.resize(kept);
  }
  return widened;
}
