#include "ProfileSelection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Profile.h"
#include "RankOrder.h"
#include "WorkerPool.h"

namespace {

// A score as a whole number that orders as ScoreRanksAbove does: every
// comparison of two ranks has the outcome of comparing their scores, so a
// sort by rank makes the same moves. The float's bits turned so that they
// count up with the value; both zeros alike; not-a-number below -inf.
std::uint32_t RankOfScore(float score) {
  if (std::isnan(score)) return 0;
  if (score == 0.0f) score = 0.0f;
  std::uint32_t bits;
  std::memcpy(&bits, &score, sizeof bits);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

}  // namespace

bool ProfileSelection::ScoreRanksAbove(float a, float b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a > b;
}

bool ProfileSelection::RanksAbove(Profile* first, Profile* second) {
  return ScoreRanksAbove(first->GetScore(false), second->GetScore(false));
}

// Selection entries: built profiles, and extensions that are built only when kept.
struct ProfileSelection::BuiltEntry {
  BuiltEntry(Profile* built) : profile(built) {}
  float Score() const { return profile->GetScore(false); }
  unsigned Regions() const { return profile->CountRegions(); }
  Profile* Parent() const { return profile->GetParent(); }
  Profile* Build() const { return profile; }
  void Discard() const { delete profile; }
  Profile* profile;
};

struct ProfileSelection::ExtensionEntry {
  ExtensionEntry(const ProfileExtension& candidate) : extension(candidate) {}
  float Score() const { return extension.score; }
  unsigned Regions() const {
    return extension.parent->CountRegions() + (extension.region != nullptr ? 1u : 0u);
  }
  Profile* Parent() const { return extension.parent; }
  Profile* Build() const { return extension.Build(); }
  void Discard() const { extension.Discard(); }
  ProfileExtension extension;
};

bool ProfileSelection::KeepBestProfile(Profile* candidate, std::vector<Profile*>& best) const {
  const int maxProfiles = _limits.maxProfiles;
  const int maxChildren = _limits.maxChildren;
  if (maxProfiles <= 0) return false;
  const size_t n = std::min(best.size(), static_cast<size_t>(maxProfiles));
  const Region* first = candidate->GetRegionAtIndex(0);
  const Region* second = candidate->GetRegionAtIndex(1);

  // A candidate ranks above every listed profile of equal score.
  int countFirst = 0;
  int countSecond = 0;
  size_t k = 0;
  for (; k < n && RanksAbove(best[k], candidate); ++k) {
    if (best[k]->GetRegionAtIndex(0) == first) ++countFirst;
    if (best[k]->GetRegionAtIndex(1) == second) ++countSecond;
  }
  if (k >= static_cast<size_t>(maxProfiles) || countFirst >= maxChildren ||
      countSecond >= maxChildren) {
    return false;
  }

  Profile* setAside = nullptr;
  if (best.size() >= static_cast<size_t>(maxProfiles)) {
    setAside = best.back();
    best.pop_back();
  }
  best.insert(best.begin() + static_cast<std::ptrdiff_t>(k), candidate);

  for (size_t m = k + 1; m < best.size(); ++m) {
    if (best[m]->GetRegionAtIndex(0) == first) ++countFirst;
    if (best[m]->GetRegionAtIndex(1) == second) ++countSecond;
    if (countFirst >= maxChildren || countSecond >= maxChildren) {
      delete best[m];
      best.erase(best.begin() + static_cast<std::ptrdiff_t>(m));
      if (setAside != nullptr) best.push_back(setAside);
      return true;
    }
  }
  delete setAside;
  return true;
}

void ProfileSelection::KeepBestProfiles(std::vector<Profile*>& candidates,
                                        std::vector<Profile*>& best) const {
  if (candidates.empty()) return;
  std::vector<BuiltEntry> entries(candidates.begin(), candidates.end());
  candidates.clear();
  ReplaceBest(SelectBest(entries, KeptCount(best)), best);
}

void ProfileSelection::KeepBestExtensions(std::vector<ProfileExtension>& candidates,
                                          std::vector<Profile*>& best) const {
  if (candidates.empty()) return;
  std::vector<ExtensionEntry> entries(candidates.begin(), candidates.end());
  candidates.clear();
  ReplaceBest(SelectBest(entries, KeptCount(best)), best);
}

bool ProfileSelection::ChooseExtensions(std::vector<ProfileExtension>& candidates,
                                        const std::vector<Profile*>& best) const {
  if (candidates.empty()) return false;
  std::vector<ExtensionEntry> entries(candidates.begin(), candidates.end());
  candidates.clear();
  for (const ExtensionEntry* entry : ChooseBest(entries, KeptCount(best)))
    candidates.push_back(entry->extension);
  return true;
}

unsigned ProfileSelection::KeptCount(const std::vector<Profile*>& best) const {
  // The bound is the children cap, compared unsigned: a full first list keeps
  // its size and a smaller one grows up to the cap.
  return std::max(static_cast<unsigned>(best.size()), static_cast<unsigned>(_limits.maxChildren));
}

template <typename Entry>
std::vector<Profile*> ProfileSelection::SelectBest(std::vector<Entry>& entries,
                                                   unsigned keptCount) const {
  const std::vector<const Entry*> keptEntries = ChooseBest(entries, keptCount);
  // Only the kept extensions become profiles, built (and scored) by the
  // workers in the list's order.
  std::vector<Profile*> kept(keptEntries.size());
  _workers.Prepare();
  for (const Entry* entry : keptEntries)
    if (entry->Parent() != nullptr && entry->Parent()->GetLength() > 0)
      entry->Parent()->GetColumnCosts();
  // Each with the column costs that the next step's scoring reads.
  _workers.pool.Run(kept.size(), [&](std::size_t k, int) {
    kept[k] = keptEntries[k]->Build();
    kept[k]->GetScore(false);
    kept[k]->GetColumnCosts();
  });
  return kept;
}

template <typename Entry>
std::vector<const Entry*> ProfileSelection::ChooseBest(std::vector<Entry>& entries,
                                                       unsigned keptCount) const {
  // Not stable, no tie-break: candidates of equal score come out in the
  // order std::sort gives them (the same one for the same candidates),
  // worked out only as far as the walk below reads it.
  const bool byTotal = _limits.byTotal;
  std::vector<RankOrder::Key> keys(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const Entry& entry = entries[k];
    const float score =
        byTotal ? entry.Score() * static_cast<float>(entry.Regions()) : entry.Score();
    keys[k] = {RankOfScore(score), static_cast<std::uint32_t>(k)};
  }
  RankOrder order(std::move(keys));
  std::vector<const Entry*> keptEntries;
  keptEntries.reserve(std::min<std::size_t>(keptCount, entries.size()));
  std::size_t next = 0;
  for (; next < order.Size() && keptEntries.size() < keptCount; ++next) {
    Entry& entry = entries[order.At(next).entry];
    Profile* parent = entry.Parent();
    if (parent != nullptr && parent->AddChild() > _limits.maxChildren) {
      entry.Discard();
    } else {
      keptEntries.push_back(&entry);
    }
  }
  // The rest in any order: each is only discarded.
  std::vector<bool> reached(entries.size(), false);
  for (std::size_t k = 0; k < next; ++k) reached[order.At(k).entry] = true;
  for (std::size_t k = 0; k < entries.size(); ++k)
    if (!reached[k]) entries[k].Discard();
  return keptEntries;
}

void ProfileSelection::ReplaceBest(std::vector<Profile*> kept, std::vector<Profile*>& best) {
  // The walk still read the parents: only now may they go. A profile holds
  // a few blocks (its columns; its rows are shared), so this thread
  // releases them faster than a job could hand them out.
  for (Profile* profile : best) delete profile;
  best.swap(kept);
}
