// Gumbel maximum likelihood: lambda is the root of the score equation
//   1/lambda - mean(x) + sum x e^(-lambda x) / sum e^(-lambda x) = 0,
// which falls strictly with lambda (its slope is minus a weighted variance
// minus 1/lambda^2) from +infinity to min(x) - mean(x) < 0, so the root is
// unique and can be bracketed; Newton steps inside the bracket, bisection
// when a step leaves it. mu then follows in closed form.
#include "GumbelFit.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The score equation and its slope at `lambda`, on scores centred at their
// mean (the equation does not change under a shift). The weights are taken
// relative to the smallest score, so that none overflows.
struct ScoreEquation {
  const std::vector<double>& centred;
  double smallest;

  void Evaluate(double lambda, double* value, double* slope) const {
    double weightSum = 0.0, weightedSum = 0.0, weightedSquares = 0.0;
    for (double x : centred) {
      const double weight = std::exp(-lambda * (x - smallest));
      weightSum += weight;
      weightedSum += weight * x;
      weightedSquares += weight * x * x;
    }
    const double weightedMean = weightedSum / weightSum;
    *value = 1.0 / lambda + weightedMean;
    *slope = weightedMean * weightedMean - weightedSquares / weightSum - 1.0 / (lambda * lambda);
  }
};

// The root of a score equation that falls strictly with lambda, from a first
// guess: bracketed by doubling, then Newton steps inside the bracket and
// bisection when a step leaves it. `evaluate(lambda, &value, &slope)`.
template <typename Evaluate>
double RootOfFallingEquation(const Evaluate& evaluate, double lambda) {
  double low = 0.0, high = lambda, value, slope;
  evaluate(high, &value, &slope);
  while (value > 0.0) {
    low = high;
    high *= 2.0;
    evaluate(high, &value, &slope);
  }
  evaluate(lambda, &value, &slope);
  for (int step = 0; step < 200 && high - low > 1e-14 * high; ++step) {
    if (value == 0.0) break;
    (value > 0.0 ? low : high) = lambda;
    double next = lambda - value / slope;
    if (!(next > low && next < high)) next = 0.5 * (low + high);
    if (std::fabs(next - lambda) <= 1e-15 * lambda) break;
    lambda = next;
    evaluate(lambda, &value, &slope);
  }
  return lambda;
}

}  // namespace

GumbelFit::GumbelFit(double mu, double lambda) : _fitted(true), _mu(mu), _lambda(lambda) {}

GumbelFit GumbelFit::FitScores(const std::vector<double>& scores) {
  GumbelFit fit;
  std::vector<double> sorted(scores);
  std::sort(sorted.begin(), sorted.end());
  const auto distinct = std::unique(sorted.begin(), sorted.end()) - sorted.begin();
  if (distinct < kMinDistinctScores) return fit;

  const double n = static_cast<double>(scores.size());
  const double mean = std::accumulate(scores.begin(), scores.end(), 0.0) / n;
  std::vector<double> centred;
  centred.reserve(scores.size());
  double squares = 0.0;
  for (double x : scores) {
    centred.push_back(x - mean);
    squares += (x - mean) * (x - mean);
  }
  const double smallest = *std::min_element(centred.begin(), centred.end());
  const ScoreEquation equation{centred, smallest};

  // The method-of-moments value starts the search: a Gumbel's variance is
  // pi^2 / (6 lambda^2).
  const double pi = std::acos(-1.0);
  double lambda = pi / std::sqrt(6.0 * squares / n);
  lambda = RootOfFallingEquation(
      [&equation](double at, double* value, double* slope) { equation.Evaluate(at, value, slope); },
      lambda);

  // mu = -ln(mean of e^(-lambda x)) / lambda, with the shifts put back.
  double weightSum = 0.0;
  for (double x : centred) weightSum += std::exp(-lambda * (x - smallest));
  fit._fitted = true;
  fit._lambda = lambda;
  fit._mu = mean + smallest - std::log(weightSum / n) / lambda;
  return fit;
}

std::vector<GumbelFit> GumbelFit::FitSharedScale(const std::vector<std::vector<double>>& groups) {
  std::vector<GumbelFit> fits(groups.size(), GumbelFit());
  // Each group centred at its own mean (its location is free, so only the
  // spread within groups tells the scale), then the score equation of the
  // shared lambda:
  //   1/lambda + (1/N) sum_g n_g (weighted mean of group g) = 0,
  // a sum of functions that each fall strictly, so again one root.
  std::vector<std::vector<double>> centred(groups.size());
  std::vector<double> means(groups.size(), 0.0), smallest(groups.size(), 0.0);
  double total = 0.0, squares = 0.0;
  std::vector<double> spread;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (groups[g].empty()) continue;
    const double n = static_cast<double>(groups[g].size());
    means[g] = std::accumulate(groups[g].begin(), groups[g].end(), 0.0) / n;
    for (double x : groups[g]) {
      centred[g].push_back(x - means[g]);
      spread.push_back(x - means[g]);
      squares += (x - means[g]) * (x - means[g]);
    }
    smallest[g] = *std::min_element(centred[g].begin(), centred[g].end());
    total += n;
  }
  std::sort(spread.begin(), spread.end());
  if (std::unique(spread.begin(), spread.end()) - spread.begin() < kMinDistinctScores ||
      squares <= 0.0)
    return fits;
  const auto evaluate = [&](double lambda, double* value, double* slope) {
    *value = 1.0 / lambda;
    *slope = -1.0 / (lambda * lambda);
    for (std::size_t g = 0; g < groups.size(); ++g) {
      if (centred[g].empty()) continue;
      double weightSum = 0.0, weightedSum = 0.0, weightedSquares = 0.0;
      for (double x : centred[g]) {
        const double weight = std::exp(-lambda * (x - smallest[g]));
        weightSum += weight;
        weightedSum += weight * x;
        weightedSquares += weight * x * x;
      }
      const double share = static_cast<double>(centred[g].size()) / total;
      const double weightedMean = weightedSum / weightSum;
      *value += share * weightedMean;
      *slope += share * (weightedMean * weightedMean - weightedSquares / weightSum);
    }
  };
  const double pi = std::acos(-1.0);
  double lambda = pi / std::sqrt(6.0 * squares / total);
  lambda = RootOfFallingEquation(evaluate, lambda);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (centred[g].empty()) continue;
    double weightSum = 0.0;
    for (double x : centred[g]) weightSum += std::exp(-lambda * (x - smallest[g]));
    const double n = static_cast<double>(centred[g].size());
    fits[g] = GumbelFit(means[g] + smallest[g] - std::log(weightSum / n) / lambda, lambda);
  }
  return fits;
}

double GumbelFit::GetSurvival(double score) const {
  return -std::expm1(-std::exp(-_lambda * (score - _mu)));
}

double GumbelFit::GetQuantile(double u) const { return _mu - std::log(-std::log(u)) / _lambda; }
