// The extreme-value law of the best score of a search: the best profile is a
// maximum over very many candidates, so the best scores of searches on
// control sequences follow a Gumbel distribution, fitted here by maximum
// likelihood (Lawless 1982, as HMMER and Infernal calibrate their scores).
#ifndef HELIXSIEVE_GUMBELFIT_H
#define HELIXSIEVE_GUMBELFIT_H

#include <vector>

class GumbelFit {
 public:
  // Fewer distinct scores than this leave the shape undetermined: two
  // points fit any Gumbel exactly, one fits none.
  static constexpr int kMinDistinctScores = 3;

  // Maximum-likelihood location mu and scale lambda of `scores`; not fitted
  // (IsFitted false) with fewer than kMinDistinctScores distinct values.
  static GumbelFit FitScores(const std::vector<double>& scores);
  // One law per group of scores, all with the same scale: the maximum-
  // likelihood lambda over every group at once, each group's own mu. The
  // best of a sequence's windows shifts with its length and letters but
  // spreads alike, so a few scores per group fix the location while the
  // pooled groups fix the scale. Groups with fewer than one score get no
  // law (IsFitted false); all are unfitted where the pooled scores have
  // fewer than kMinDistinctScores distinct values within their groups.
  static std::vector<GumbelFit> FitSharedScale(const std::vector<std::vector<double>>& groups);
  // A known distribution (tests, and callers that have one).
  GumbelFit(double mu, double lambda);

  bool IsFitted() const { return _fitted; }
  double GetMu() const { return _mu; }
  double GetLambda() const { return _lambda; }

  // P(S >= score) = 1 - exp(-exp(-lambda (score - mu))), written with
  // expm1 so that the far tail keeps its digits instead of rounding to 0.
  double GetSurvival(double score) const;
  // The inverse of P(S <= x): mu - ln(-ln u) / lambda, for u in (0, 1).
  double GetQuantile(double u) const;

 private:
  GumbelFit() = default;

  bool _fitted = false;
  double _mu = 0.0;
  double _lambda = 0.0;
};

#endif
