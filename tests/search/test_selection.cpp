// Best-profile selection: which profiles a best list keeps, in which order,
// and that every profile leaving it is destroyed exactly once.
//
// Hand-made profiles with scores set by the test. A test profile extends a
// base pair of two regions by a "level" region: KeepBestProfile reads the
// regions at index 0 and 1 (the base pair's, whose identities each case
// chooses) and the score, which depends only on the level, because every
// base region holds the same letters. The extensions of KeepBestProfiles use
// stored profiles of identical columns as parents, so there too the level
// alone sets a candidate's score; parentless candidates are stored profiles,
// whose score is the one their entry names.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AlignmentManager.h"
#include "Profile.h"
#include "Region.h"
#include "test_front_support.h"
#include "test_profile_support.h"

namespace {

using profile_test::Column;

// Base regions and level regions are runs of unpaired a; a longer level
// region adds more fully conserved columns, so it scores higher.
constexpr int kBaseLength = 20;

// Destructions of the test's profiles, by label, with the child count each
// profile had when it went.
struct Ledger {
  std::map<std::string, int> destroyed;
  std::map<std::string, int> children;
};

class TracedProfile : public Profile {
 public:
  TracedProfile(Ledger& ledger, std::string label, const Profile& parent, Region* region)
      : Profile(parent, region), _ledger(ledger), _label(std::move(label)) {}
  TracedProfile(Ledger& ledger, std::string label, std::istream& entry)
      : Profile(entry), _ledger(ledger), _label(std::move(label)) {}
  ~TracedProfile() override {
    ++_ledger.destroyed[_label];
    _ledger.children[_label] = CountChildren();
  }
  const std::string& Label() const { return _label; }

 private:
  Ledger& _ledger;
  std::string _label;
};

std::vector<std::string> Labels(const std::vector<Profile*>& profiles) {
  std::vector<std::string> labels;
  for (Profile* profile : profiles)
    labels.push_back(dynamic_cast<TracedProfile&>(*profile).Label());
  return labels;
}

class SelectionTest : public ::testing::Test {
 protected:
  void TearDown() override { AlignmentManager::DestroyInstance(); }

  // A run object with the caps "-P" and "-p". Its one sequence gives the
  // run alphabet an even background; profiles are made while it lives.
  AlignmentManager& Selector(int maxProfiles, int maxChildren) {
    AlignmentManager::DestroyInstance();
    return *AlignmentManager::CreateAlignmentManager(dir.Write("in.fa", ">background\nACGT\n"), "",
                                                     maxProfiles, false, -1, maxChildren, 20, 40,
                                                     10, 1.0f, 1, -1, false, false, -1, false);
  }

  // A region by name: the same name gives the same region object.
  Region* Named(const std::string& name) {
    Region*& region = named[name];
    if (region == nullptr) region = regions.Unpaired(std::string(kBaseLength, 'a'));
    return region;
  }
  Region* Level(int level) {
    Region*& region = levels[level];
    if (region == nullptr) region = regions.Unpaired(std::string(level, 'a'));
    return region;
  }

  // A profile whose regions 0 and 1 are `first` and `second`, scored by level.
  Profile* Made(const std::string& label, const std::string& first, const std::string& second,
                int level) {
    bases.push_back(std::make_unique<Profile>(Named(first), Named(second)));
    return new TracedProfile(ledger, label, *bases.back(), Level(level));
  }
  // A child of `parent` scored by level.
  Profile* Child(const std::string& label, Profile* parent, int level) {
    return new TracedProfile(ledger, label, *parent, Level(level));
  }
  // A stored profile: `score` as its entry says (0: computed from columns).
  Profile* Stored(const std::string& label, const std::vector<Column>& columns, float score) {
    std::istringstream entry(profile_test::EntryText(columns, score, 2));
    Profile* profile = nullptr;
    profile_test::CapturedOutput([&] { profile = new TracedProfile(ledger, label, entry); });
    return profile;
  }
  // A parent for the extension tests: identical columns for every label.
  Profile* Parent(const std::string& label) {
    return Stored(label, std::vector<Column>(kBaseLength, Column{{'a', 1.0f}}), 1.0f);
  }

  front_test::ScratchDir dir;
  profile_test::Regions regions;
  std::map<std::string, Region*> named;
  std::map<int, Region*> levels;
  std::vector<std::unique_ptr<Profile>> bases;
  Ledger ledger;
};

TEST_F(SelectionTest, LevelsSetTheScores) {
  Selector(100, 10);
  Profile* parent = Parent("parent");
  float previousMade = -INFINITY, previousChild = -INFINITY;
  for (int level = 1; level <= kBaseLength; ++level) {
    std::unique_ptr<Profile> one(Made("x", "a1", "b1", level));
    std::unique_ptr<Profile> other(Made("y", "a2", "b2", level));
    std::unique_ptr<Profile> child(Child("z", parent, level));
    // Other region objects of the same letters tie.
    EXPECT_EQ(one->GetScore(false), other->GetScore(false)) << level;
    EXPECT_LT(previousMade, one->GetScore(false)) << level;
    EXPECT_LT(previousChild, child->GetScore(false)) << level;
    previousMade = one->GetScore(false);
    previousChild = child->GetScore(false);
  }
  delete parent;
}

// One profile of a KeepBestProfile case: its label, the names of its regions
// at index 0 and 1, and its score level.
struct Pair {
  const char* label;
  const char* first;
  const char* second;
  int level;
};

struct OfferCase {
  const char* what;
  int maxProfiles;
  int maxChildren;
  std::vector<Pair> listed;  // best first
  Pair candidate;
  bool accepted;
  std::vector<std::string> after;
  std::vector<std::string> destroyed;  // by the call
};

const std::vector<OfferCase>& OfferCases() {
  static const std::vector<OfferCase> cases = {
      {"an empty list takes the first candidate", 3, 2, {}, {"X", "a1", "b1", 5}, true, {"X"}, {}},
      {"one place: a lower candidate is rejected", 1, 10, {{"L", "a1", "b1", 5}},
       {"X", "a2", "b2", 4}, false, {"L"}, {}},
      {"one place: an equal candidate takes it", 1, 10, {{"L", "a1", "b1", 5}},
       {"X", "a2", "b2", 5}, true, {"X"}, {"L"}},
      {"one place: a higher candidate takes it", 1, 10, {{"L", "a1", "b1", 5}},
       {"X", "a2", "b2", 6}, true, {"X"}, {"L"}},
      {"an equal score goes above the equals, below the higher", 10, 10,
       {{"H", "a1", "b1", 8}, {"E1", "a2", "b2", 5}, {"E2", "a3", "b3", 5}, {"L", "a4", "b4", 2}},
       {"X", "a5", "b5", 5}, true, {"H", "X", "E1", "E2", "L"}, {}},
      {"P higher profiles: rejected without any sharing", 2, 10,
       {{"A", "a1", "b1", 8}, {"B", "a2", "b2", 7}}, {"X", "a3", "b3", 5}, false, {"A", "B"}, {}},
      {"first region: two higher sharers reject", 10, 2,
       {{"S1", "a1", "b1", 8}, {"S2", "a1", "b2", 7}}, {"X", "a1", "b3", 5}, false, {"S1", "S2"},
       {}},
      {"first region: of two lower sharers the lower goes", 10, 2,
       {{"S1", "a1", "b1", 4}, {"S2", "a1", "b2", 3}}, {"X", "a1", "b3", 5}, true, {"X", "S1"},
       {"S2"}},
      {"second region: two higher sharers reject", 10, 2,
       {{"S1", "a1", "b1", 8}, {"S2", "a2", "b1", 7}}, {"X", "a3", "b1", 5}, false, {"S1", "S2"},
       {}},
      {"second region: of two lower sharers the lower goes", 10, 2,
       {{"S1", "a1", "b1", 4}, {"S2", "a2", "b1", 3}}, {"X", "a3", "b1", 5}, true, {"X", "S1"},
       {"S2"}},
      {"a higher sharer counts towards the removal of a lower one", 10, 2,
       {{"S1", "a1", "b1", 8}, {"O", "a2", "b2", 6}, {"S2", "a1", "b3", 3}},
       {"X", "a1", "b4", 5}, true, {"S1", "O", "X"}, {"S2"}},
      {"an equal sharer ranks below the newcomer and goes", 10, 1, {{"E", "a1", "b1", 5}},
       {"X", "a1", "b2", 5}, true, {"X"}, {"E"}},
      {"both regions over the cap: only the first in list order goes", 10, 1,
       {{"F", "a1", "b2", 4}, {"G", "a2", "b1", 3}}, {"X", "a1", "b1", 5}, true, {"X", "G"},
       {"F"}},
      {"a full list without a removal drops its last", 3, 10,
       {{"A", "a1", "b1", 8}, {"B", "a2", "b2", 6}, {"C", "a3", "b3", 3}}, {"X", "a4", "b4", 7},
       true, {"A", "X", "B"}, {"C"}},
      {"a full list with a removal keeps its last", 4, 2,
       {{"A", "a1", "b1", 8}, {"B", "a2", "b2", 6}, {"C", "a1", "b3", 4}, {"D", "a3", "b4", 2}},
       {"X", "a1", "b5", 5}, true, {"A", "B", "X", "D"}, {"C"}},
      {"the profile set aside is not counted", 3, 2,
       {{"A", "a1", "b1", 8}, {"B", "a2", "b2", 6}, {"C", "a1", "b3", 4}}, {"X", "a1", "b4", 5},
       true, {"A", "B", "X"}, {"C"}},
      {"-P 0 keeps nothing", 0, 10, {}, {"X", "a1", "b1", 5}, false, {}, {}},
      {"-P below 0 keeps nothing", -3, 10, {}, {"X", "a1", "b1", 5}, false, {}, {}},
      {"-p 0 keeps nothing", 10, 0, {}, {"X", "a1", "b1", 5}, false, {}, {}},
  };
  return cases;
}

TEST_F(SelectionTest, KeepBestProfileCases) {
  for (const OfferCase& c : OfferCases()) {
    SCOPED_TRACE(c.what);
    ledger = Ledger();
    AlignmentManager& manager = Selector(c.maxProfiles, c.maxChildren);
    std::vector<Profile*> best;
    for (const Pair& p : c.listed) {
      best.push_back(Made(p.label, p.first, p.second, p.level));
      ASSERT_LE(p.level, c.listed.front().level) << "listed profiles must come best first";
    }
    Profile* candidate = Made(c.candidate.label, c.candidate.first, c.candidate.second,
                              c.candidate.level);

    const bool accepted = manager.KeepBestProfile(candidate, best);
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(Labels(best), c.after);
    std::map<std::string, int> expected;
    for (const std::string& label : c.destroyed) expected[label] = 1;
    EXPECT_EQ(ledger.destroyed, expected);

    // What is left belongs to the list, or to the caller when rejected.
    if (!accepted) delete candidate;
    for (Profile* profile : best) delete profile;
    for (const Pair& p : c.listed) EXPECT_EQ(ledger.destroyed[p.label], 1) << p.label;
    EXPECT_EQ(ledger.destroyed[c.candidate.label], 1);
  }
}

// A candidate of a KeepBestProfiles case: its label, the label of its parent
// in the old best list, and its score level.
struct Extension {
  const char* label;
  const char* parent;
  int level;
};

struct SelectCase {
  const char* what;
  int maxChildren;
  std::vector<std::string> oldBest;
  std::vector<Extension> candidates;  // in the order the step made them
  std::vector<std::string> after;
  std::map<std::string, int> children;  // child counts of the old best at their end
};

const std::vector<SelectCase>& SelectCases() {
  static const std::vector<SelectCase> cases = {
      {"no candidates: the list stays as it was", 2, {"P1", "P2"}, {}, {"P1", "P2"}, {}},
      {"a parent passes on its best c children; later ones still get their chance",
       2,
       {"P1", "P2", "P3", "P4"},
       {{"x20", "P1", 20},
        {"x16", "P1", 16},
        {"y14", "P2", 14},
        {"x18", "P1", 18},
        {"x19", "P1", 19},
        {"y15", "P2", 15},
        {"x17", "P1", 17}},
       {"x20", "x19", "y15", "y14"},
       {{"P1", 5}, {"P2", 2}, {"P3", 0}, {"P4", 0}}},
      {"candidates below the cut leave their parents' counts alone",
       2,
       {"P1", "P2"},
       {{"x20", "P1", 20}, {"x18", "P1", 18}, {"y19", "P2", 19}, {"y17", "P2", 17}},
       {"x20", "y19"},
       {{"P1", 1}, {"P2", 1}}},
      {"a short list grows up to the cap",
       3,
       {"P1", "P2"},
       {{"x20", "P1", 20}, {"x19", "P1", 19}, {"y18", "P2", 18}, {"y17", "P2", 17}},
       {"x20", "x19", "y18"},
       {{"P1", 2}, {"P2", 1}}},
      {"a list longer than the cap keeps its length",
       1,
       {"P1", "P2", "P3"},
       {{"x20", "P1", 20}, {"y19", "P2", 19}, {"z18", "P3", 18}, {"x17", "P1", 17}},
       {"x20", "y19", "z18"},
       {{"P1", 1}, {"P2", 1}, {"P3", 1}}},
      {"-p 0 passes nothing on",
       0,
       {"P1"},
       {{"x20", "P1", 20}, {"x19", "P1", 19}},
       {},
       {{"P1", 2}}},
      {"-p below 0 passes nothing on",
       -1,
       {"P1", "P2"},
       {{"x20", "P1", 20}, {"y19", "P2", 19}, {"x18", "P1", 18}},
       {},
       {{"P1", 2}, {"P2", 1}}},
  };
  return cases;
}

TEST_F(SelectionTest, KeepBestProfilesCases) {
  for (const SelectCase& c : SelectCases()) {
    SCOPED_TRACE(c.what);
    ledger = Ledger();
    AlignmentManager& manager = Selector(100, c.maxChildren);
    std::vector<Profile*> best;
    std::map<std::string, Profile*> parents;
    for (const std::string& label : c.oldBest) best.push_back(parents[label] = Parent(label));
    std::vector<Profile*> candidates;
    for (const Extension& e : c.candidates)
      candidates.push_back(Child(e.label, parents.at(e.parent), e.level));

    manager.KeepBestProfiles(candidates, best);
    EXPECT_TRUE(candidates.empty());
    EXPECT_EQ(Labels(best), c.after);
    std::map<std::string, int> expected;
    if (!c.candidates.empty()) {
      // Everything but the new list has gone, each profile once.
      for (const std::string& label : c.oldBest) expected[label] = 1;
      for (const Extension& e : c.candidates) expected[e.label] = 1;
      for (const std::string& label : c.after) expected.erase(label);
    }
    EXPECT_EQ(ledger.destroyed, expected);
    for (const auto& [parent, count] : c.children)
      EXPECT_EQ(ledger.children[parent], count) << parent;
    for (Profile* profile : best) delete profile;
  }
}

// Columns whose fractions are negative: the computed score is NaN.
std::vector<Column> OddColumns() { return {Column{{'a', -0.5f}}, Column{{'c', 1.0f}}}; }

TEST_F(SelectionTest, ParentlessCandidatesJoinInScoreOrderWithNaNLast) {
  const std::vector<Column> plain(3, Column{{'g', 1.0f}});
  for (int maxChildren : {10, 3}) {
    SCOPED_TRACE(maxChildren);
    ledger = Ledger();
    AlignmentManager& manager = Selector(100, maxChildren);
    std::vector<Profile*> best;
    std::vector<Profile*> candidates = {
        Stored("nan", OddColumns(), 0.0f), Stored("s1", plain, 1.0f),
        Stored("empty", {}, 0.0f),  // no columns: the lowest score, -inf
        Stored("s5", plain, 5.0f), Stored("s3", plain, 3.0f)};
    ASSERT_TRUE(std::isnan(candidates[0]->GetScore(false)));
    ASSERT_EQ(candidates[2]->GetScore(false), -INFINITY);

    manager.KeepBestProfiles(candidates, best);
    const std::vector<std::string> all = {"s5", "s3", "s1", "empty", "nan"};
    const std::vector<std::string> kept(all.begin(), all.begin() + std::min(5, maxChildren));
    EXPECT_EQ(Labels(best), kept);
    for (const std::string& label : all)
      EXPECT_EQ(ledger.destroyed[label], std::count(kept.begin(), kept.end(), label) ? 0 : 1)
          << label;
    for (Profile* profile : best) delete profile;
  }
}

TEST_F(SelectionTest, InverseCompareRanksHigherFirstAndNaNLast) {
  Selector(100, 10);
  const std::vector<Column> plain(3, Column{{'g', 1.0f}});
  std::map<std::string, Profile*> profiles = {{"5", Stored("5", plain, 5.0f)},
                                              {"3", Stored("3", plain, 3.0f)},
                                              {"3'", Stored("3'", plain, 3.0f)},
                                              {"-inf", Stored("-inf", {}, 0.0f)},
                                              {"nan", Stored("nan", OddColumns(), 0.0f)},
                                              {"nan'", Stored("nan'", OddColumns(), 0.0f)}};
  const struct {
    const char* first;
    const char* second;
    bool above;
  } cases[] = {{"5", "3", true},      {"3", "5", false},     {"3", "3'", false},
               {"3", "nan", true},    {"nan", "3", false},   {"-inf", "nan", true},
               {"nan", "-inf", false}, {"nan", "nan'", false}, {"-inf", "3", false}};
  const AlignmentManager::InverseCompareProfileScore compare;
  for (const auto& c : cases)
    EXPECT_EQ(compare(profiles.at(c.first), profiles.at(c.second)), c.above)
        << c.first << " vs " << c.second;

  // DeleteProfile ignores a null pointer and destroys each profile once.
  const AlignmentManager::DeleteProfile destroy;
  destroy(nullptr);
  for (auto& [label, profile] : profiles) destroy(profile);
  for (auto& [label, profile] : profiles) EXPECT_EQ(ledger.destroyed[label], 1) << label;
}

}  // namespace
