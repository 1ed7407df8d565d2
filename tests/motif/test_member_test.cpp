// The member test's q-value arithmetic (Benjamini-Hochberg step-up) and its
// aligned fit (--member-fit alignment).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "MemberTest.h"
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
    const auto complement = [](char c) {
      return c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'G' ? 'C' : 'G';
    };
    for (int k = 0; k < 200; ++k) {
      std::string stem, loop;
      for (int i = 0; i < 8; ++i) stem += "ACGT"[rng() % 4];
      for (int i = 0; i < 4; ++i) loop += "ACGT"[rng() % 4];
      std::string back(stem.rbegin(), stem.rend());
      std::transform(back.begin(), back.end(), back.begin(), complement);
      bestRandom = std::max(bestRandom, Fit(stem + loop + back, shape));
    }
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

}  // namespace
