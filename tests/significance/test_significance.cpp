// Significance of a motif: the Gumbel fit of the control searches' best
// scores, the p-values and z-score of a range's best score, the choice of
// the range reported first, the length ladder and the summary table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "GumbelFit.h"
#include "Significance.h"

namespace {

// Samples of a known Gumbel by its inverse distribution function, with the
// uniform taken from the top 53 bits of a seeded generator.
std::vector<double> GumbelSample(double mu, double lambda, int count, std::uint64_t seed) {
  std::mt19937_64 generator(seed);
  const GumbelFit law(mu, lambda);
  std::vector<double> sample;
  for (int i = 0; i < count; ++i) {
    const double u = (static_cast<double>(generator() >> 11) + 0.5) * 0x1.0p-53;
    sample.push_back(law.GetQuantile(u));
  }
  return sample;
}

// The fit recovers the law it was drawn from. With n samples the
// maximum-likelihood estimates have standard errors of about
// 0.78 lambda / sqrt(n) and 1.05 / (lambda sqrt(n)); the tolerance is five
// of them. Large locations and small or large scales check that the fit
// does not lose digits or overflow.
TEST(GumbelFitTest, RecoversKnownLaws) {
  struct Case {
    double mu, lambda;
    int count;
  };
  const std::vector<Case> cases = {{0.0, 1.0, 10000},   {2.5, 12.0, 10000}, {-3.0, 0.05, 10000},
                                   {1.0e4, 0.8, 10000}, {1.8, 25.0, 2000},  {5.0, 2.0, 200}};
  for (const Case& c : cases) {
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
      const GumbelFit fit = GumbelFit::FitScores(GumbelSample(c.mu, c.lambda, c.count, seed));
      ASSERT_TRUE(fit.IsFitted());
      const double root = std::sqrt(static_cast<double>(c.count));
      EXPECT_NEAR(fit.GetLambda(), c.lambda, 5 * 0.78 * c.lambda / root)
          << c.mu << " " << c.lambda << " seed " << seed;
      EXPECT_NEAR(fit.GetMu(), c.mu, 5 * 1.05 / (c.lambda * root))
          << c.mu << " " << c.lambda << " seed " << seed;
    }
  }
}

// The estimates move with the scores: shifting every score shifts mu by the
// same amount, scaling them divides lambda.
TEST(GumbelFitTest, FollowsShiftAndScale) {
  const std::vector<double> scores = {1.2, 1.5, 1.1, 2.0, 1.7, 1.3, 1.45, 1.9, 1.25, 1.6};
  const GumbelFit base = GumbelFit::FitScores(scores);
  std::vector<double> moved;
  for (double s : scores) moved.push_back(3.0 * s + 100.0);
  const GumbelFit fit = GumbelFit::FitScores(moved);
  ASSERT_TRUE(base.IsFitted() && fit.IsFitted());
  EXPECT_NEAR(fit.GetMu(), 3.0 * base.GetMu() + 100.0, 1e-9);
  EXPECT_NEAR(fit.GetLambda(), base.GetLambda() / 3.0, 1e-9);
}

// One scale for many groups (the member test's sequences, 20 null fits
// each): the shared lambda is recovered from small groups with locations
// far apart, each group keeps its own mu; a single group fits as alone; an
// empty group gets no law, and groups without spread leave every one
// unfitted.
TEST(GumbelFitTest, SharedScaleOverGroups) {
  const struct {
    double lambda;
    std::vector<double> mus;
    int count;
  } cases[] = {{1.0, {0.0, 5.0, -2.0, 40.0}, 500}, {8.0, {2.0, 2.5, 3.0}, 800}};
  for (const auto& c : cases) {
    std::vector<std::vector<double>> groups;
    for (std::size_t g = 0; g < c.mus.size(); ++g)
      groups.push_back(GumbelSample(c.mus[g], c.lambda, c.count, 11 + g));
    const std::vector<GumbelFit> fits = GumbelFit::FitSharedScale(groups);
    ASSERT_EQ(fits.size(), groups.size());
    const double root = std::sqrt(static_cast<double>(c.count));
    for (std::size_t g = 0; g < fits.size(); ++g) {
      ASSERT_TRUE(fits[g].IsFitted());
      EXPECT_EQ(fits[g].GetLambda(), fits[0].GetLambda());
      EXPECT_NEAR(fits[g].GetMu(), c.mus[g], 5 * 1.05 / (c.lambda * root)) << g;
    }
    EXPECT_NEAR(fits[0].GetLambda(), c.lambda,
                5 * 0.78 * c.lambda / std::sqrt(static_cast<double>(c.count * fits.size())));
  }
  const std::vector<double> scores = {1.2, 1.5, 1.1, 2.0, 1.7, 1.3, 1.45, 1.9, 1.25, 1.6};
  const GumbelFit alone = GumbelFit::FitScores(scores);
  const std::vector<GumbelFit> one = GumbelFit::FitSharedScale({scores, {}});
  ASSERT_TRUE(one[0].IsFitted());
  EXPECT_NEAR(one[0].GetLambda(), alone.GetLambda(), 1e-9);
  EXPECT_NEAR(one[0].GetMu(), alone.GetMu(), 1e-9);
  EXPECT_FALSE(one[1].IsFitted());
  for (const GumbelFit& fit : GumbelFit::FitSharedScale({{2.0, 2.0}, {5.0, 5.0, 5.0}}))
    EXPECT_FALSE(fit.IsFitted());
}

TEST(GumbelFitTest, NeedsThreeDistinctScores) {
  EXPECT_FALSE(GumbelFit::FitScores({}).IsFitted());
  EXPECT_FALSE(GumbelFit::FitScores({2.0}).IsFitted());
  EXPECT_FALSE(GumbelFit::FitScores({2.0, 2.0, 2.0, 2.0}).IsFitted());
  EXPECT_FALSE(GumbelFit::FitScores({1.0, 2.0, 2.0, 1.0, 2.0}).IsFitted());
  EXPECT_TRUE(GumbelFit::FitScores({1.0, 2.0, 3.0}).IsFitted());
}

TEST(GumbelFitTest, SurvivalKeepsItsDigitsInTheTail) {
  const GumbelFit law(10.0, 0.5);
  EXPECT_NEAR(law.GetSurvival(10.0), 1.0 - std::exp(-1.0), 1e-15);
  // 1 - exp(-e^-50) = e^-50 (1 - e^-50 / 2 ...): a subtraction from 1 would give 0.
  EXPECT_NEAR(law.GetSurvival(110.0) / std::exp(-50.0), 1.0, 1e-12);
  EXPECT_GT(law.GetSurvival(10.0 + 2 * 700.0), 0.0);
  EXPECT_EQ(law.GetSurvival(-1.0e6), 1.0);
  EXPECT_NEAR(law.GetSurvival(law.GetQuantile(0.25)), 0.75, 1e-12);
}

// The member test's p-values: the shared-scale law's tail where every null
// form has a window; where one has none, the empirical share with that form
// counted as fitting at least as well, however far the fit lies (counted as
// fitting worse, sequences with more structure than their shuffles joined
// motifs they do not carry).
TEST(MemberPValuesTest, LawsOfCompleteFormsAndEmpiricalSharesOtherwise) {
  constexpr int kForms = 20;
  const std::vector<double> a = GumbelSample(3.0, 1.0, kForms, 5);
  const std::vector<double> b = GumbelSample(6.0, 1.0, kForms, 6);
  const std::vector<double> p =
      Significance::MemberPValues({20.0, 20.0, 4.0}, {a, b, a}, {kForms, kForms, kForms});
  const std::vector<GumbelFit> laws = GumbelFit::FitSharedScale({a, b, a});
  ASSERT_EQ(p.size(), 3u);
  for (std::size_t s = 0; s < p.size(); ++s)
    EXPECT_NEAR(p[s], laws[s].GetSurvival(s == 2 ? 4.0 : 20.0), 1e-15) << s;
  EXPECT_LT(p[1], 1e-4);

  const struct {
    std::vector<double> null;
    double observed;
    double p;
  } empirical[] = {
      {std::vector<double>(b.begin(), b.end() - 1), 20.0, 2.0 / (kForms + 1)},
      {std::vector<double>(a.begin(), a.begin() + 9), 20.0, 12.0 / (kForms + 1)},
      {{}, 20.0, 1.0},
      {std::vector<double>(kForms, 2.0), 2.0, 1.0},  // no law: one score only
      {std::vector<double>(kForms, 2.0), 2.5, 1.0 / (kForms + 1)},
  };
  for (const auto& c : empirical) {
    const std::vector<double> q = Significance::MemberPValues({c.observed}, {c.null}, {kForms});
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0], c.p, 1e-15) << c.null.size() << " " << c.observed;
  }
}

constexpr LengthRange kRange{20, 40};

TEST(SignificanceTest, FiguresOfHandMadeScoreLists) {
  struct Case {
    const char* name;
    std::vector<std::optional<double>> controls;
    double observed;
    double mean, sd, z, empiricalP;
  };
  const std::vector<Case> cases = {
      // mean 2.5, sd sqrt(5/3); one control of four above 3.5.
      {"above three", {1.0, 2.0, 3.0, 4.0}, 3.5, 2.5, 1.2909944487358056, 0.7745966692414834, 0.4},
      // A tie counts as scoring at least as well.
      {"ties", {1.0, 2.0, 3.0, 4.0}, 3.0, 2.5, 1.2909944487358056, 0.3872983346207417, 0.6},
      {"best of all", {1.0, 2.0, 3.0, 4.0}, 9.0, 2.5, 1.2909944487358056, 5.034878350069642, 0.2},
      // A control search without a profile counts in N, not in the figures.
      {"control without profile", {std::nullopt, 1.0, 2.0, 3.0}, 2.5, 2.0, 1.0, 0.5, 0.4},
  };
  for (const Case& c : cases) {
    const RangeSignificance r = Significance::AssessRange(kRange, c.observed, c.controls, 4);
    EXPECT_TRUE(r.hasProfile) << c.name;
    EXPECT_EQ(r.controls, static_cast<int>(c.controls.size())) << c.name;
    EXPECT_NEAR(r.controlMean, c.mean, 1e-12) << c.name;
    EXPECT_NEAR(r.controlSd, c.sd, 1e-12) << c.name;
    ASSERT_TRUE(r.hasZ) << c.name;
    EXPECT_NEAR(r.z, c.z, 1e-12) << c.name;
    EXPECT_DOUBLE_EQ(r.empiricalP, c.empiricalP) << c.name;
    ASSERT_TRUE(r.fitted) << c.name;
    EXPECT_DOUBLE_EQ(r.fittedP, GumbelFit(r.mu, r.lambda).GetSurvival(c.observed)) << c.name;
    EXPECT_DOUBLE_EQ(r.adjustedP, std::min(1.0, 4 * r.fittedP)) << c.name;
  }
}

TEST(SignificanceTest, FarTailIsBelowTheEmpiricalFloor) {
  std::vector<std::optional<double>> controls;
  for (double s : GumbelSample(1.5, 20.0, 20, 7)) controls.push_back(s);
  const RangeSignificance r = Significance::AssessRange(kRange, 2.5, controls, 4);
  EXPECT_DOUBLE_EQ(r.empiricalP, 1.0 / 21.0);
  EXPECT_LT(r.fittedP, 1e-5);
  EXPECT_GT(r.fittedP, 0.0);
  EXPECT_DOUBLE_EQ(r.adjustedP, 4 * r.fittedP);
}

TEST(SignificanceTest, WithoutFitTheEmpiricalValueOnly) {
  // Two distinct control scores: a z, no fit; the adjustment takes the
  // empirical value, capped at 1.
  const RangeSignificance r = Significance::AssessRange(kRange, 2.0, {1.0, 2.0, 1.0, 2.0, 2.0}, 4);
  EXPECT_FALSE(r.fitted);
  EXPECT_TRUE(r.hasZ);
  EXPECT_DOUBLE_EQ(r.empiricalP, 4.0 / 6.0);
  EXPECT_DOUBLE_EQ(r.adjustedP, 1.0);
  // Identical controls: no spread, so no z either.
  const RangeSignificance flat = Significance::AssessRange(kRange, 3.0, {2.0, 2.0, 2.0}, 2);
  EXPECT_FALSE(flat.fitted);
  EXPECT_FALSE(flat.hasZ);
  EXPECT_DOUBLE_EQ(flat.empiricalP, 0.25);
  EXPECT_DOUBLE_EQ(flat.adjustedP, 0.5);
  // No control search found a profile.
  const RangeSignificance none =
      Significance::AssessRange(kRange, 3.0, {std::nullopt, std::nullopt}, 1);
  EXPECT_FALSE(none.fitted);
  EXPECT_FALSE(none.hasZ);
  EXPECT_DOUBLE_EQ(none.empiricalP, 1.0 / 3.0);
}

TEST(SignificanceTest, RangeWithoutProfile) {
  const RangeSignificance r = Significance::AssessRange(kRange, std::nullopt, {1.0, 2.0, 3.0}, 4);
  EXPECT_FALSE(r.hasProfile);
  EXPECT_EQ(Significance::ChooseRange({r}), -1);
}

RangeSignificance Ranked(bool hasProfile, bool fitted, double p, bool hasZ, double z) {
  RangeSignificance r;
  r.hasProfile = hasProfile;
  r.fitted = fitted;
  (fitted ? r.fittedP : r.empiricalP) = p;
  if (fitted) r.empiricalP = 1.0 / 21.0;
  r.hasZ = hasZ;
  r.z = z;
  return r;
}

TEST(SignificanceTest, ChoosesSmallestPThenHigherZ) {
  struct Case {
    const char* name;
    std::vector<RangeSignificance> ranges;
    int chosen;
  };
  const std::vector<Case> cases = {
      {"smallest p", {Ranked(true, true, 0.01, true, 9), Ranked(true, true, 1e-6, true, 3)}, 1},
      {"tie to higher z",
       {Ranked(true, true, 1e-4, true, 3), Ranked(true, true, 1e-4, true, 5)},
       1},
      {"full tie to the earlier",
       {Ranked(true, true, 1e-4, true, 5), Ranked(true, true, 1e-4, true, 5)},
       0},
      {"missing z loses a tie",
       {Ranked(true, false, 0.05, false, 0), Ranked(true, false, 0.05, true, -1)},
       1},
      {"no profile never chosen",
       {Ranked(false, true, 1e-9, true, 20), Ranked(true, true, 0.5, true, 0)},
       1},
      {"unfitted range by its empirical p",
       {Ranked(true, true, 0.2, true, 1), Ranked(true, false, 0.05, true, 2)},
       1},
      {"none with a profile",
       {Ranked(false, true, 1e-9, true, 1), Ranked(false, true, 0, true, 1)},
       -1},
      {"no ranges", {}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(Significance::ChooseRange(c.ranges), c.chosen) << c.name;
}

TEST(SignificanceTest, LengthLadder) {
  struct Case {
    int hairpins;
    bool given;
    int minLength, maxLength;
    std::vector<std::pair<int, int>> ranges;
  };
  const std::vector<Case> cases = {
      {1, false, 20, 40, {{16, 30}, {20, 40}, {30, 60}, {45, 90}}},
      // Scaled as the defaults 30-60 are for two hairpins; 67.5 and 22.5
      // rounded outwards.
      {2, false, 30, 60, {{24, 45}, {30, 60}, {45, 90}, {67, 135}}},
      {3, false, 40, 80, {{32, 60}, {40, 80}, {60, 120}, {90, 180}}},
      {0, false, 10, 20, {{8, 15}, {10, 20}, {15, 30}, {22, 45}}},
      {1, true, 25, 40, {{25, 40}}},
      {2, true, 12, 18, {{12, 18}}},
      // A hairpin count too large for the lengths gives the largest length.
      {2000000000,
       false,
       0,
       0,
       {{2147483647, 2147483647},
        {2147483647, 2147483647},
        {2147483647, 2147483647},
        {2147483647, 2147483647}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, int>> ranges;
    for (const LengthRange& r :
         Significance::GetLengthRanges(c.hairpins, c.given, c.minLength, c.maxLength))
      ranges.emplace_back(r.minLength, r.maxLength);
    EXPECT_EQ(ranges, c.ranges) << c.hairpins << (c.given ? " given" : "");
  }
}

TEST(SignificanceTest, SummaryTable) {
  std::vector<std::optional<double>> controls;
  for (double s : GumbelSample(1.5, 20.0, 5, 3)) controls.push_back(s);
  controls.push_back(std::nullopt);
  std::vector<RangeSignificance> ranges = {
      Significance::AssessRange({16, 30}, 1.6, controls, 3),
      Significance::AssessRange({20, 40}, std::nullopt, controls, 3),
      Significance::AssessRange({30, 60}, 2.0, {1.0, 2.0, 2.0}, 3),
  };
  const int chosen = Significance::ChooseRange(ranges);
  EXPECT_EQ(chosen, 0);
  const std::string expected =
      "\nSignificance of each length range: its best score against the best scores of 6 control "
      "sets (every sequence shuffled, its dinucleotide counts kept; seed 1)\n\n"
      "lengths    best_score  controls  controls_mean  controls_sd   gumbel_mu  gumbel_lambda  "
      "       z  empirical_p    fitted_p  adjusted_p\n"
      "16-30          1.6000       5/6         1.5118       0.0245      1.5002           44.7  "
      "    3.59        0.143      0.0115      0.0345  *\n"
      "20-40      no profile\n"
      "30-60          2.0000       3/3         1.6667       0.5774          NA             NA  "
      "    0.58         0.75          NA           1\n"
      "\n"
      "* the motif reported first: the range with the smallest fitted p-value (ties: the higher "
      "z).\n"
      "adjusted_p: the fitted p-value times the 3 ranges searched (Bonferroni), at most 1.\n"
      "p-values: the chance that shuffled sequences of the same dinucleotide composition give a "
      "best score at least this high.\n"
      "controls: the control sets whose search found a profile; the others count as scoring "
      "lower.\n"
      "NA fitted_p: the fit cannot be made (fewer than 3 distinct control scores); the empirical "
      "p-value only, and adjusted_p adjusts it.\n";
  EXPECT_EQ(Significance::FormatSummary(ranges, chosen, 6, 1), expected);
}

}  // namespace
