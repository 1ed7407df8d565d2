// The known regions of a profile with their gapped rows. A profile grown from
// a parent shares the parent's rows and adds one: the new region's gapped
// string and the columns its step opened, where every earlier row has a gap.
// So an extension costs what its region costs, whatever the profile holds,
// and the rows kept in memory are those of the profiles kept.
#ifndef HELIXSIEVE_PROFILEROWS_H
#define HELIXSIEVE_PROFILEROWS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Region;
class Sequence;

class ProfileRows {
 public:
  ProfileRows() = default;
  // Copies share the rows, which never change once made; copies in several
  // threads at once (children built by the workers) are safe.
  ProfileRows(const ProfileRows& other) noexcept;
  ProfileRows(ProfileRows&& other) noexcept;
  ProfileRows& operator=(ProfileRows other) noexcept;
  ~ProfileRows();

  // These rows and one more: `region` gapped as `aligned` on the columns of
  // the profile it joins, `opened` the columns of that profile its step
  // opened (ascending).
  ProfileRows Append(const Region* region, std::string aligned,
                     std::vector<std::uint32_t> opened) const;

  std::size_t Count() const;
  // The index-th region: a walk back from the last row.
  const Region* GetRegion(std::size_t index) const;
  std::vector<const Region*> GetRegions() const;
  bool HasRegion(const Region& region) const;
  bool HasSequence(const Sequence& sequence) const;
  // The rows from the index-th on, each widened to the `columns` columns of
  // the profile that holds them, with `gap` in the columns opened after it
  // joined: one pass over the rows.
  std::vector<std::string> Widen(std::size_t from, std::size_t columns, char gap) const;

 private:
  struct Row;
  explicit ProfileRows(Row* last) : _last(last) {}
  // Drops one share of `row`, and releases every row no longer shared, one
  // after the other (a chain of many thousand rows is not released by
  // recursion).
  static void Release(Row* row);

  Row* _last = nullptr;
};

#endif
