// The member test's q-value arithmetic (Benjamini-Hochberg step-up), its
// aligned fit (--member-fit alignment), and its rounds: where they start
// and whom each member is judged against.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "MemberTest.h"
#include "Significance.h"
#include "WorkerPool.h"
#include "test_profile_support.h"

namespace {

struct QCase {
  std::vector<double> p;
  std::vector<double> q;
};

TEST(MemberTestQValues, BenjaminiHochbergStepUp) {
  const std::vector<QCase> cases = {
      {{}, {}},
      {{0.2}, {0.2}},
      // Sorted: 0.01*4/1, 0.02*4/2, 0.03*4/3, 0.5*4/4; monotone from the top.
      {{0.01, 0.02, 0.03, 0.5}, {0.04, 0.04, 0.04, 0.5}},
      // Input order is kept; sorted 0.01 0.03 0.04 0.5 give 0.04 0.06 0.0533
      // 0.5, and the step-up takes each as the least from it upwards.
      {{0.5, 0.01, 0.04, 0.03}, {0.5, 0.04, 0.16 / 3.0, 0.16 / 3.0}},
      // Ties share their q; the product is capped at 1.
      {{0.9, 0.9, 0.9}, {0.9, 0.9, 0.9}},
      {{0.6, 0.7}, {0.7, 0.7}},
      {{1.0, 0.001}, {1.0, 0.002}},
  };
  for (const QCase& c : cases) {
    const std::vector<double> q = MemberTest::AdjustBenjaminiHochberg(c.p);
    ASSERT_EQ(q.size(), c.q.size());
    for (std::size_t i = 0; i < q.size(); ++i) EXPECT_NEAR(q[i], c.q[i], 1e-12) << i;
  }
}

char Complement(char c) { return c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'G' ? 'C' : 'G'; }

// A stem-loop of random letters in the members' shape: 8 pairs over 4 loop
// letters.
std::string RandomStemLoop(std::mt19937& rng) {
  std::string stem, loop;
  for (int i = 0; i < 8; ++i) stem += "ACGT"[rng() % 4];
  for (int i = 0; i < 4; ++i) loop += "ACGT"[rng() % 4];
  std::string back(stem.rbegin(), stem.rend());
  std::transform(back.begin(), back.end(), back.begin(), Complement);
  return stem + loop + back;
}

// Four members of one element (one with a loop letter changed) and the best
// aligned fit of 200 random stem-loops of their shape.
class MemberTestAlignedFit : public ::testing::Test {
 protected:
  const std::string element = "GGACTCAGATAGCTGAGTCC";
  const std::string shape = "((((((((....))))))))";

  void SetUp() override {
    std::vector<const Region*> members;
    for (int k = 0; k < 4; ++k) {
      std::string letters = element;
      if (k == 1) letters[9] = 'C';  // a loop letter changed
      members.push_back(regions.Make(letters, shape, "m" + std::to_string(k)));
    }
    motif = MemberTest::BuildProfile(members);
    ASSERT_TRUE(motif);
    std::mt19937 rng(3);
    for (int k = 0; k < 200; ++k) bestRandom = std::max(bestRandom, Fit(RandomStemLoop(rng), shape));
  }
  double Fit(const std::string& letters, const std::string& structure) {
    return MemberTest::AlignedFit(*motif, *regions.Make(letters, structure, "w"));
  }

  profile_test::Regions regions;
  std::unique_ptr<Profile> motif;
  double bestRandom = -1e9;
};

// The aligned fit tells a copy of an element from random stem-loops of the
// same shape, which the extension score barely does: an exact copy and a
// copy with one letter changed outscore the best of many random stem-loops
// by a wide margin, and a copy inside a longer window keeps its score.
TEST_F(MemberTestAlignedFit, CopiesOutscoreRandomStemLoops) {
  const double copy = Fit(element, shape);
  std::string changed = element;
  changed[3] = 'A';
  changed[16] = 'T';  // a pair changed, still paired
  const double variant = Fit(changed, shape);
  const double flanked = Fit("AC" + element + "TA", ".." + shape + "..");
  EXPECT_GT(copy, bestRandom + 10.0) << copy << " " << bestRandom;
  EXPECT_GT(variant, bestRandom + 5.0) << variant << " " << bestRandom;
  EXPECT_LT(variant, copy);
  EXPECT_NEAR(flanked, copy, 1e-9);
}

// A carrier's window folds by itself: a copy whose fold leaves the stem's
// outer half open, or both its ends and its innermost pair, is still the
// element by its letters and must stay well clear of random stem-loops that
// have the members' very shape (without the other state's share, the first
// scores below them).
TEST_F(MemberTestAlignedFit, CopiesFoldedOtherwiseOutscoreRandomStemLoops) {
  const std::vector<std::string> folds = {
      "....((((....))))....",  // the outer four pairs open
      "((((((((....))))))))",
      ".((((((......)))))).",  // the innermost pair open, the outermost too
  };
  for (const std::string& fold : folds) {
    const double copy = Fit(element, fold);
    EXPECT_GT(copy, bestRandom + 5.0) << fold << " " << copy << " " << bestRandom;
  }
}

// Sequences for the rounds: each holds its element's window and a random
// stem-loop beside it, and 99 null forms of one random stem-loop each; the
// search's profile is built from their element windows in a given order.
class MemberTestRounds : public ::testing::Test {
 protected:
  static constexpr int kForms = 99;
  const std::string shape = "((((((((....))))))))";

  std::string RandomStemLoop() { return ::RandomStemLoop(rng); }
  Sequence* WithWindows(const std::string& name, const std::vector<std::string>& windows) {
    std::string letters;
    for (const std::string& window : windows) letters += window;
    owned.push_back(std::make_unique<Sequence>(name, letters));
    Sequence& sequence = *owned.back();
    std::vector<Sequence::StretchCandidates> stretch(1);
    for (std::size_t w = 0; w < windows.size(); ++w)
      stretch[0].regions.push_back(new Region(windows[w], shape, -5.0f, sequence,
                                              static_cast<int>(w * shape.size())));
    sequence.AdoptCandidates(stretch);
    return &sequence;
  }
  void Add(const std::string& name, const std::string& element) {
    MemberTest::Subject s;
    s.sequence = WithWindows(name, {element, RandomStemLoop()});
    for (int f = 0; f < kForms; ++f)
      s.nullForms.push_back(WithWindows(name + "_null", {RandomStemLoop()}));
    subjects.push_back(s);
  }
  // The member test of the profile of the subjects' element windows in
  // `order`, with the run's p-values and the aligned fit.
  MemberTest::Result Run(const std::vector<std::size_t>& order) {
    profile_test::RecountBackground();
    std::vector<const Region*> found;
    for (std::size_t s : order) found.push_back(subjects[s].sequence->GetRegionAtIndex(0));
    const std::unique_ptr<Profile> motif = MemberTest::BuildProfile(found);
    EXPECT_TRUE(motif);
    if (!motif) return {};
    WorkerPool pool(2);
    const MemberTest test(pool, 10, 0.05, Significance::MemberPValues, MemberTest::Fit::kAlignment);
    return test.Run(*motif, subjects);
  }
  std::vector<std::string> Members(const MemberTest::Result& result) const {
    std::vector<std::string> members;
    for (const MemberTest::Row& row : result.rows)
      if (row.member) members.push_back(subjects[row.subject].sequence->GetName());
    return members;
  }

  std::mt19937 rng;
  std::vector<std::unique_ptr<Sequence>> owned;
  std::vector<MemberTest::Subject> subjects;
};

// A search that took in every sequence of a set holding two families may
// have begun from two carriers of the larger, varied one, while the
// windows that fit each other best are the three identical copies of the
// other: the test's core is then the small family, and only the start
// from the search's first two regions finds the six carriers. Their
// figures are then those of the rounds among themselves.
TEST_F(MemberTestRounds, TheSearchsFirstTwoRegionsFindTheLargerFamily) {
  const std::string larger = "GGACTCAGATAGCTGAGTCC";
  const std::string smaller = "CAGTGCATTTCGATGCACTG";
  rng.seed(11);
  // Six carriers of the larger family, each with one pair and one loop
  // letter of its own (the pair stays paired).
  for (int k = 0; k < 6; ++k) {
    std::string copy = larger;
    const int pair = k % 8;
    copy[pair] = Complement(copy[pair]);
    copy[19 - pair] = Complement(copy[19 - pair]);
    copy[8 + k % 4] = "ACGT"[(k + 1) % 4];
    Add("a" + std::to_string(k), copy);
  }
  for (int k = 0; k < 3; ++k) Add("b" + std::to_string(k), smaller);
  for (int k = 0; k < 3; ++k) Add("n" + std::to_string(k), RandomStemLoop());
  // The search's profile: two carriers first, then every other sequence.
  const MemberTest::Result result = Run({0, 1, 6, 7, 8, 2, 3, 4, 5, 9, 10, 11});
  EXPECT_EQ(Members(result), (std::vector<std::string>{"a0", "a1", "a2", "a3", "a4", "a5"}));
  // Each by its element's window, not the stem-loop beside it.
  std::vector<const Region*> held;
  for (const MemberTest::Row& row : result.rows) {
    if (row.member) {
      EXPECT_EQ(row.window, subjects[row.subject].sequence->GetRegionAtIndex(0));
      held.push_back(row.window);
    }
  }
  // The figures are those of the members re-aligned among themselves, each
  // member judged without itself, every other sequence against them all.
  const std::unique_ptr<Profile> all = MemberTest::BuildProfile(held);
  ASSERT_TRUE(all);
  for (const MemberTest::Row& row : result.rows) {
    double expected = -1e300;
    if (row.member) {
      std::vector<const Region*> others;
      for (const Region* region : held)
        if (region != row.window) others.push_back(region);
      expected = MemberTest::AlignedFit(*MemberTest::BuildProfile(others), *row.window);
    } else {
      const Sequence& sequence = *subjects[row.subject].sequence;
      for (int w = 0; w < sequence.CountRegions(); ++w)
        expected = std::max(expected, MemberTest::AlignedFit(*all, *sequence.GetRegionAtIndex(w)));
    }
    EXPECT_NEAR(row.fit, expected, 1e-9) << subjects[row.subject].sequence->GetName();
  }
}

// Thirteen regions: four identical copies of an element, three copies of a
// variant of it (twelve letters changed, its pairs kept) and six random
// stem-loops. The core, a third of the regions rounded up, holds the four
// copies and one variant: the other two fit it well enough to join, and
// then the first. Four copies alone would keep every variant out, each
// fitting them no better than chance.
TEST_F(MemberTestRounds, TheCoreIsAThirdOfTheMotifsRegionsRoundedUp) {
  const std::string element = "GGACTCAGATAGCTGAGTCC";
  const std::string variant = "CGTCACTGCACACAGTGACG";
  rng.seed(1);
  for (int k = 0; k < 4; ++k) Add("a" + std::to_string(k), element);
  for (int k = 0; k < 3; ++k) Add("v" + std::to_string(k), variant);
  for (int k = 0; k < 6; ++k) Add("n" + std::to_string(k), RandomStemLoop());
  EXPECT_EQ(Members(Run({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})),
            (std::vector<std::string>{"a0", "a1", "a2", "a3", "v0", "v1", "v2"}));
}

// Two families of four identical copies each: the core is one of them (the
// windows that fit each other best), and a search may have begun from two
// copies of the other. Both starts keep four members; on that tie the
// core's are taken, whichever family the search began with.
TEST_F(MemberTestRounds, OnATieTheCoresMembersAreKept) {
  const std::string core = "GGACTCAGATAGCTGAGTCC";
  const std::string other = "CAGTGCATTTCGATGCACTG";
  const std::vector<std::vector<std::size_t>> orders = {
      {0, 1, 4, 5, 6, 7, 2, 3, 8, 9, 10, 11},  // begun from the core's family
      {4, 5, 0, 1, 2, 3, 6, 7, 8, 9, 10, 11},  // from the other
  };
  for (const std::vector<std::size_t>& order : orders) {
    subjects.clear();
    owned.clear();
    rng.seed(1);
    for (int k = 0; k < 4; ++k) Add("a" + std::to_string(k), core);
    for (int k = 0; k < 4; ++k) Add("b" + std::to_string(k), other);
    for (int k = 0; k < 4; ++k) Add("n" + std::to_string(k), RandomStemLoop());
    EXPECT_EQ(Members(Run(order)), (std::vector<std::string>{"a0", "a1", "a2", "a3"}))
        << "begun from " << order[0];
  }
}

}  // namespace
