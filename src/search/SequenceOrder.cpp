#include "SequenceOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <utility>

#include "Profile.h"
#include "Region.h"
#include "SearchContext.h"
#include "Sequence.h"
#include "WorkerPool.h"

namespace {

// The search starts from the best-fitting two of up to kStartCandidates
// first sequences (at least kLeastStartCandidates), as many as
// kStartPairBudget window pairs allow.
constexpr std::size_t kStartCandidates = 12;
constexpr std::size_t kLeastStartCandidates = 4;
constexpr std::size_t kStartPairBudget = 200000;

}  // namespace

long RandomizeSequences(std::vector<Sequence*>& sequences, long seed) {
  // The C library's generator as srandom seeds it (its default state of 128
  // bytes), in a state of this search's own: the order is the one random()
  // gives, whatever else in the process draws numbers meanwhile.
  struct random_data generator;
  std::memset(&generator, 0, sizeof generator);
  char state[128];
  initstate_r(static_cast<unsigned>(seed < 0 ? time(nullptr) : seed), state, sizeof state,
              &generator);
  const size_t n = sequences.size();
  for (size_t i = 0; i < n; ++i) {
    std::int32_t value = 0;
    random_r(&generator, &value);
    const size_t other = static_cast<size_t>(value) % n;
    std::swap(sequences[i], sequences[other]);
  }
  return seed;
}

void ChooseStartPair(const SearchContext& context, std::vector<Sequence*>& sequences) {
  const SearchWorkers& workers = context.workers;
  const int maxLengthDifference = context.maxLengthDifference;
  // The candidates: the first sequences, those that carried an earlier
  // motif (masked) last, as many as the budget of window pairs allows.
  std::vector<Sequence*> ranked = sequences;
  std::stable_partition(ranked.begin(), ranked.end(), [&context](Sequence* sequence) {
    return !context.production.IsMasked(sequence);
  });
  std::vector<Sequence*> first;
  std::vector<std::vector<Sequence::StretchCandidates>> produced;
  std::size_t pairs = 0;
  for (std::size_t next = 0; next < ranked.size() && first.size() < kStartCandidates;) {
    // A few at a time: their windows are produced together by the workers.
    std::vector<Sequence*> batch(ranked.begin() + static_cast<std::ptrdiff_t>(next),
                                 ranked.begin() + static_cast<std::ptrdiff_t>(
                                     std::min(ranked.size(), next + 4)));
    next += batch.size();
    produced = context.production.ProduceCandidates(batch);
    bool full = false;
    for (std::size_t s = 0; s < batch.size(); ++s) {
      batch[s]->AdoptCandidates(produced[s]);
      if (full) continue;
      std::size_t added = 0;
      for (const Sequence* other : first)
        added += static_cast<std::size_t>(other->CountRegions()) *
                 static_cast<std::size_t>(batch[s]->CountRegions());
      if (first.size() >= kLeastStartCandidates && pairs + added > kStartPairBudget) {
        full = true;
        continue;
      }
      pairs += added;
      first.push_back(batch[s]);
    }
    if (full) break;
  }
  const std::size_t seeds = first.size();
  if (seeds < 2) return;
  // The best pair score of every two of them, one worker per two.
  std::vector<std::pair<std::size_t, std::size_t>> couples;
  for (std::size_t a = 0; a < seeds; ++a)
    for (std::size_t b = a + 1; b < seeds; ++b) couples.push_back({a, b});
  const float none = -std::numeric_limits<float>::infinity();
  std::vector<float> pairScores(couples.size(), none);
  workers.Prepare();
  workers.pool.Run(couples.size(), [&](std::size_t k, int) {
    const Sequence& a = *first[couples[k].first];
    const Sequence& b = *first[couples[k].second];
    float top = none;
    for (int i = 0; i < a.CountRegions(); ++i)
      for (int j = 0; j < b.CountRegions(); ++j) {
        Region* x = a.GetRegionAtIndex(i);
        Region* y = b.GetRegionAtIndex(j);
        if (std::abs(x->GetSize() - y->GetSize()) >= maxLengthDifference) continue;
        const float score = Profile(x, y, workers.alphabet).GetScore(false);
        if (!std::isnan(score) && score > top) top = score;
      }
    pairScores[k] = top;
  });
  std::vector<std::vector<float>> matrix(seeds, std::vector<float>(seeds, none));
  for (std::size_t k = 0; k < couples.size(); ++k)
    matrix[couples[k].first][couples[k].second] = matrix[couples[k].second][couples[k].first] =
        pairScores[k];
  // Two sequences that fit each other well and that a third fits as well: a
  // lucky pair of windows alone does not make the start.
  float bestValue = none;
  std::size_t bestA = 0, bestB = 1;
  for (const auto& [a, b] : couples) {
    if (matrix[a][b] == none) continue;
    float third = 0.0f;
    for (std::size_t c = 0; c < seeds; ++c)
      if (c != a && c != b && matrix[a][c] != none && matrix[b][c] != none)
        third = std::max(third, std::min(matrix[a][c], matrix[b][c]));
    const float value = matrix[a][b] + third;
    if (value > bestValue) {
      bestValue = value;
      bestA = a;
      bestB = b;
    }
  }
  // The two move to the front; the others keep their order, those that
  // carried an earlier motif (masked) last.
  Sequence* chosenA = first[bestA];
  Sequence* chosenB = first[bestB];
  sequences = ranked;
  sequences.erase(std::remove_if(sequences.begin(), sequences.end(),
                                  [&](Sequence* s) { return s == chosenA || s == chosenB; }),
                   sequences.end());
  sequences.insert(sequences.begin(), {chosenA, chosenB});
}
