// The member test's q-value arithmetic (Benjamini-Hochberg step-up).
#include <gtest/gtest.h>

#include <vector>

#include "MemberTest.h"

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

}  // namespace
