// The member test: leave-one-out fits of every sequence's windows and of its
// null forms' windows, scored on the workers, then q-values and re-alignment.
#include "MemberTest.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <utility>

#include "Alphabet.h"
#include "ConsensusModel.h"
#include "ModelAligner.h"
#include "MotifBuilder.h"
#include "Profile.h"
#include "Region.h"
#include "Sequence.h"
#include "WorkerPool.h"

namespace {

// Rounds of testing and re-aligning: the members usually settle in two or
// three; a set that keeps changing stops here with its last round.
constexpr int kMaxRounds = 8;
// The members the test starts from: the two of the motif's regions that
// fit each other best with a third fitting both, and those that fit both of
// them best, a third of the motif's regions and at least this many; the
// others join as they fit the motif of the core.
constexpr std::size_t kCoreSize = 4;

struct BestWindow {
  bool any = false;
  double score = 0.0;
  const Region* window = nullptr;
};

// The best fit of `sequence`'s windows to `motif`: the score the motif would
// have with the window added (the search's own measure).
BestWindow BestFit(const Profile& motif, const Sequence& sequence, int tolerance) {
  std::vector<Region*> windows;
  for (int r = 0; r < sequence.CountRegions(); ++r) {
    Region* region = sequence.GetRegionAtIndex(r);
    if (motif.CanAlign(*region, tolerance)) windows.push_back(region);
  }
  BestWindow fit;
  if (windows.empty() || motif.GetLength() == 0) return fit;
  std::vector<float> scores(windows.size());
  Profile::ScoreOfExtensions(motif, windows.data(), windows.size(), scores.data());
  for (std::size_t k = 0; k < windows.size(); ++k) {
    if (std::isnan(scores[k])) continue;
    if (!fit.any || scores[k] > fit.score) {
      fit.any = true;
      fit.score = scores[k];
      fit.window = windows[k];
    }
  }
  return fit;
}

// The motif as log-odds scores for aligning one window to all its columns:
// each letter in its paired or unpaired state against its background share
// (the run's letter counts, either state alike), with a pseudocount, plus
// what the members say about a column being taken or skipped. A copy of the
// element scores high in nearly every column; a random stem-loop only in the
// paired state, which is what the extension score mostly rewards. A share of
// each column's letters counts for the same letter in the other state too: a
// carrier's window folds by itself, and an end of a stem frays or a bulge
// moves in one window and not in another while its letters are the family's.
class LogOdds {
 public:
  explicit LogOdds(const Profile& motif) : _columns(motif.GetLength()) {
    const Alphabet& alphabet = motif.GetAlphabet();
    const unsigned gapRow = motif.GetHeight() - 1;
    _letters = gapRow;
    const double regions = static_cast<double>(motif.CountRegions());
    std::vector<double> background(_letters, 0.0);
    // Without letter counts (no input read) the letters weigh alike.
    const bool counted = alphabet.GetTotalOccurences(false) > 0;
    // Each letter's index in the other state: itself where the alphabet has none.
    std::vector<unsigned> otherState(_letters);
    for (unsigned k = 0; k < _letters; ++k) {
      const unsigned char letter = static_cast<unsigned char>(alphabet.GetLetterAtIndex(k));
      const int lower = alphabet.GetLetterIndex(static_cast<char>(std::tolower(letter)));
      const double share =
          counted && lower >= 0 ? alphabet.GetLetterFrequencyAtIndex(lower) : 2.0 / _letters;
      background[k] = std::max(share, 1e-3) / 2.0;
      const int other = alphabet.GetLetterIndex(
          static_cast<char>(std::isupper(letter) ? std::tolower(letter) : std::toupper(letter)));
      otherState[k] =
          other >= 0 && static_cast<unsigned>(other) < _letters ? static_cast<unsigned>(other) : k;
    }
    _match.assign(static_cast<std::size_t>(_columns) * _letters, 0.0);
    _skip.assign(_columns, 0.0);
    for (unsigned c = 0; c < _columns; ++c) {
      const double taken = (1.0 - motif.GetFrequency(gapRow, c)) * regions;
      const double takenShare =
          (taken + kTransitionPseudocount) / (regions + 2 * kTransitionPseudocount);
      _skip[c] = std::log(1.0 - takenShare);
      for (unsigned k = 0; k < _letters; ++k) {
        const double share = (1.0 - kOtherState) * motif.GetFrequency(k, c) +
                             kOtherState * motif.GetFrequency(otherState[k], c);
        const double emitted = (share * regions + kPseudocount * background[k]) /
                               (taken + kPseudocount);
        _match[static_cast<std::size_t>(c) * _letters + k] =
            std::log(emitted / background[k]) + std::log(takenShare);
      }
    }
    _alphabet = &alphabet;
  }

  // The best score of `window` aligned to every column (each taken or
  // skipped); its letters before the first and after the last column cost
  // nothing, between columns each costs kInsertion.
  double Score(const Region& window) const {
    const int n = window.GetSize();
    std::vector<double> above(_columns + 1), row(_columns + 1);
    above[0] = 0.0;
    for (unsigned j = 1; j <= _columns; ++j) above[j] = above[j - 1] + _skip[j - 1];
    double best = above[_columns];
    for (int i = 1; i <= n; ++i) {
      const int index = _alphabet->GetLetterIndex(window[i - 1]);
      row[0] = 0.0;
      for (unsigned j = 1; j <= _columns; ++j) {
        const double match =
            index >= 0 && static_cast<unsigned>(index) < _letters
                ? _match[static_cast<std::size_t>(j - 1) * _letters + index]
                : kInsertion;
        const double inserted = above[j] + (j == _columns ? 0.0 : kInsertion);
        row[j] = std::max({above[j - 1] + match, row[j - 1] + _skip[j - 1], inserted});
      }
      best = row[_columns];
      std::swap(above, row);
    }
    return best;
  }

 private:
  static constexpr double kPseudocount = 1.0;
  // The share of a column's letters that counts for the other state.
  static constexpr double kOtherState = 0.15;
  static constexpr double kTransitionPseudocount = 0.5;
  static constexpr double kInsertion = -3.0;
  unsigned _columns;
  unsigned _letters = 0;
  std::vector<double> _match;
  std::vector<double> _skip;
  const Alphabet* _alphabet = nullptr;
};

BestWindow BestAlignedFit(const Profile& motif, const Sequence& sequence, int tolerance) {
  BestWindow fit;
  if (motif.GetLength() == 0) return fit;
  const LogOdds odds(motif);
  for (int r = 0; r < sequence.CountRegions(); ++r) {
    Region* region = sequence.GetRegionAtIndex(r);
    if (!motif.CanAlign(*region, tolerance)) continue;
    const double score = odds.Score(*region);
    if (!fit.any || score > fit.score) {
      fit.any = true;
      fit.score = score;
      fit.window = region;
    }
  }
  return fit;
}

// The motif as a consensus model: its rows, and the pairs that more than
// half of them hold in their own folds. Its pairs score against a
// background that pairs as the model's prior does: a sequence's shuffles
// rarely form a stem, so against uniform letters any stem-loop of the
// motif's shape, of whatever family, would beat them by some bits a pair;
// a member must show the motif's letters, the pairs only adding what their
// letters tell beyond pairing.
constexpr double kStemShare = 1.0;

ConsensusModel ModelOf(const Profile& motif) {
  const std::vector<const Region*> held = motif.GetRegions();
  const std::vector<std::string> aligned = motif.GetAlignedStrings();
  std::vector<std::string> structures;
  for (std::size_t r = 0; r < held.size(); ++r)
    structures.push_back(MotifBuilder::AlignStructure(aligned[r], held[r]->GetStructure()));
  return ConsensusModel::Build(aligned,
                               MotifBuilder::ConsensusStructure(structures, motif.GetLength()),
                               kStemShare);
}

// Letters scanned at once: the programme's cells grow with the text, so a
// long sequence is scanned in pieces that overlap by the element's reach.
constexpr int kScanPiece = 1200;

// The model's best place in `letters` outside the `masked` stretches
// (0-based, end exclusive): each free stretch scanned in overlapping pieces.
ModelAlignment BestPlace(const ConsensusModel& model, const std::string& letters,
                         const std::vector<std::pair<int, int>>& masked) {
  ModelAlignment best;
  const int n = static_cast<int>(letters.size());
  const int reach = 2 * model.Span(0, model.Length() - 1) + ModelAligner::kSlack;
  const int piece = std::max(kScanPiece, 3 * reach);
  std::vector<std::pair<int, int>> stops = masked;
  std::sort(stops.begin(), stops.end());
  int from = 0;
  const auto scan = [&](int start, int end) {
    for (int at = start; at < end; at += piece - reach) {
      const int to = std::min(end, at + piece);
      ModelAlignment here = ModelAligner::Align(model, letters.substr(at, to - at));
      if (here.aligned && (!best.aligned || here.score > best.score)) {
        here.start += at;
        here.end += at;
        for (int& position : here.position) position += position >= 0 ? at : 0;
        best = std::move(here);
      }
      if (to == end) break;
    }
  };
  for (const auto& [first, last] : stops) {
    if (first > from) scan(from, std::min(first, n));
    from = std::max(from, last);
  }
  if (from < n) scan(from, n);
  return best;
}

// The model's best place in the sequence, with the window that covers most
// of it; a place no window overlaps has no window (for a null form, whose
// windows are never reported, the place alone counts).
BestWindow BestModelFit(const Profile& motif, const ConsensusModel& model, const Sequence& sequence,
                        const std::vector<std::pair<int, int>>& masked, int tolerance,
                        bool needsWindow) {
  BestWindow fit;
  if (model.Length() == 0) return fit;
  const ModelAlignment place = BestPlace(model, sequence.GetLetters(), masked);
  if (!place.aligned) return fit;
  int bestOverlap = 0;
  for (int r = 0; r < sequence.CountRegions(); ++r) {
    Region* region = sequence.GetRegionAtIndex(r);
    if (!motif.CanAlign(*region, tolerance)) continue;
    const int overlap = std::min(place.end, region->GetStart() + region->GetSize()) -
                        std::max(place.start, region->GetStart());
    if (overlap > bestOverlap) {
      bestOverlap = overlap;
      fit.window = region;
    }
  }
  if (fit.window == nullptr && needsWindow) return fit;
  fit.any = true;
  fit.score = place.score;
  return fit;
}

}  // namespace

unsigned MemberTest::Result::CountMembers() const {
  unsigned count = 0;
  for (const Row& row : rows) count += row.member ? 1u : 0u;
  return count;
}

MemberTest::MemberTest(WorkerPool& pool, int tolerance, double memberQ, PValues pValues, Fit fit)
    : _pool(pool), _tolerance(tolerance), _memberQ(memberQ), _pValues(std::move(pValues)), _fit(fit) {}

double MemberTest::AlignedFit(const Profile& motif, const Region& window) {
  return LogOdds(motif).Score(window);
}

std::vector<double> MemberTest::AdjustBenjaminiHochberg(const std::vector<double>& p) {
  const std::size_t n = p.size();
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&p](std::size_t a, std::size_t b) { return p[a] < p[b]; });
  std::vector<double> q(n, 1.0);
  double running = 1.0;
  for (std::size_t k = n; k-- > 0;) {
    const double adjusted = p[order[k]] * static_cast<double>(n) / static_cast<double>(k + 1);
    running = std::min(running, adjusted);
    q[order[k]] = std::min(1.0, running);
  }
  return q;
}

std::unique_ptr<Profile> MemberTest::BuildProfile(const std::vector<const Region*>& regions) {
  if (regions.empty()) return nullptr;
  // Scored with the alphabet the regions were read with: the run's.
  auto profile = std::make_unique<Profile>(regions[0], regions.size() > 1 ? regions[1] : regions[0],
                                           regions[0]->GetParent()->GetAlphabet());
  for (std::size_t k = 2; k < regions.size(); ++k)
    profile = std::make_unique<Profile>(*profile, const_cast<Region*>(regions[k]));
  profile->GetScore(false);
  return profile;
}

std::vector<const Region*> MemberTest::ChooseCore(const std::vector<const Region*>& members) const {
  std::vector<std::size_t> held;
  for (std::size_t s = 0; s < members.size(); ++s)
    if (members[s] != nullptr) held.push_back(s);
  if (held.size() <= kCoreSize) return members;
  // How well every two of the motif's regions fit each other alone.
  const std::size_t n = held.size();
  std::vector<std::pair<std::size_t, std::size_t>> couples;
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = a + 1; b < n; ++b) couples.push_back({a, b});
  const float none = -std::numeric_limits<float>::infinity();
  std::vector<float> scores(couples.size(), none);
  _pool.Run(couples.size(), [&](std::size_t k, int) {
    Region* x = const_cast<Region*>(members[held[couples[k].first]]);
    Region* y = const_cast<Region*>(members[held[couples[k].second]]);
    const float score = Profile(x, y, x->GetParent()->GetAlphabet()).GetScore(false);
    if (!std::isnan(score)) scores[k] = score;
  });
  std::vector<std::vector<float>> fit(n, std::vector<float>(n, none));
  for (std::size_t k = 0; k < couples.size(); ++k)
    fit[couples[k].first][couples[k].second] = fit[couples[k].second][couples[k].first] = scores[k];
  // The two that fit each other best with a third fitting both, then those
  // that fit both of them best: a core of one family, even where the
  // search's profile took in several.
  const auto support = [&fit, none](std::size_t a, std::size_t b, std::size_t c) {
    return c == a || c == b ? none : std::min(fit[a][c], fit[b][c]);
  };
  float bestValue = none;
  std::size_t bestA = 0, bestB = 1;
  for (const auto& [a, b] : couples) {
    float third = none;
    for (std::size_t c = 0; c < n; ++c) third = std::max(third, support(a, b, c));
    const float value = fit[a][b] + third;
    if (value > bestValue) {
      bestValue = value;
      bestA = a;
      bestB = b;
    }
  }
  std::vector<std::size_t> order;
  for (std::size_t c = 0; c < n; ++c)
    if (c != bestA && c != bestB) order.push_back(c);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    return support(bestA, bestB, x) > support(bestA, bestB, y);
  });
  // A third of the motif's regions, at least the core's size: a few regions
  // alone make a motif too vague for the test to tell members among many
  // sequences, and half of them would take in a second family wherever two
  // share the input.
  order.resize(std::max(kCoreSize, (n + 2) / 3) - 2);
  order.push_back(bestA);
  order.push_back(bestB);
  std::vector<const Region*> core(members.size(), nullptr);
  for (std::size_t c : order) core[held[c]] = members[held[c]];
  return core;
}

MemberTest::Result MemberTest::Run(const Profile& found,
                                   const std::vector<Subject>& subjects) const {
  // The windows of the found motif's first `count` regions, one per subject
  // (null where it has none).
  const auto windowsOf = [&found, &subjects](unsigned count) {
    std::vector<const Region*> windows(subjects.size(), nullptr);
    for (unsigned i = 0; i < count; ++i) {
      const Region* region = found.GetRegionAtIndex(static_cast<int>(i));
      for (std::size_t s = 0; s < subjects.size(); ++s)
        if (subjects[s].sequence == region->GetParent()) windows[s] = region;
    }
    return windows;
  };
  const std::vector<const Region*> members = windowsOf(found.CountKnownRegions());
  // Filled before the workers start, so that they only read it.
  found.GetAlphabet().GetTotalOccurences(false);
  // From the core; where that keeps fewer than two members, from the whole
  // motif as found. Then from the two windows the search began with (its
  // first two regions): a search that took in every sequence may still
  // have started from two carriers, whose motif alone tells their family's
  // other carriers where the blurred whole does not. The start that keeps
  // the most members is taken, the core's on a tie.
  Result result = Rounds(ChooseCore(members), subjects);
  if (result.CountMembers() < 2) result = Rounds(members, subjects);
  if (found.CountKnownRegions() > 2) {
    Result fromStart = Rounds(windowsOf(2), subjects);
    if (fromStart.CountMembers() > result.CountMembers()) result = std::move(fromStart);
  }
  std::vector<const Region*> final;
  for (const Row& row : result.rows)
    if (row.member) final.push_back(row.window);
  if (final.size() >= 2) result.profile = BuildProfile(final);
  return result;
}

MemberTest::Result MemberTest::Rounds(std::vector<const Region*> members,
                                      const std::vector<Subject>& subjects) const {
  const std::size_t n = subjects.size();
  Result result;
  std::vector<std::vector<const Region*>> seen;
  for (int round = 1; round <= kMaxRounds; ++round) {
    result.rounds = round;
    std::vector<const Region*> all;
    for (const Region* region : members)
      if (region != nullptr) all.push_back(region);
    const std::unique_ptr<Profile> whole = BuildProfile(all);
    if (whole) whole->GetColumnCosts();
    // Each subject: against the members without it (its own profile, built
    // by its worker), or against all members when it is not one.
    std::vector<BestWindow> observed(n);
    std::vector<std::vector<double>> null(n);
    _pool.Run(n, [&](std::size_t s, int) {
      std::unique_ptr<Profile> own;
      const Profile* motif = whole.get();
      if (members[s] != nullptr) {
        std::vector<const Region*> others;
        for (const Region* region : all)
          if (region != members[s]) others.push_back(region);
        own = BuildProfile(others);
        motif = own.get();
      }
      if (motif == nullptr) return;
      if (_fit == Fit::kModel) {
        // One model per subject, for the sequence and its null forms alike;
        // the forms are never masked, which only makes them harder to beat.
        const ConsensusModel model = ModelOf(*motif);
        observed[s] = BestModelFit(*motif, model, *subjects[s].sequence, subjects[s].masked,
                                   _tolerance, true);
        for (Sequence* form : subjects[s].nullForms) {
          const BestWindow fit = BestModelFit(*motif, model, *form, {}, _tolerance, false);
          if (fit.any) null[s].push_back(fit.score);
        }
        return;
      }
      const auto best = _fit == Fit::kAlignment ? BestAlignedFit : BestFit;
      observed[s] = best(*motif, *subjects[s].sequence, _tolerance);
      for (Sequence* form : subjects[s].nullForms) {
        const BestWindow fit = best(*motif, *form, _tolerance);
        if (fit.any) null[s].push_back(fit.score);
      }
    });
    std::vector<Row> rows;
    std::vector<double> fits;
    std::vector<std::vector<double>> rowNull;
    std::vector<int> rowForms;
    for (std::size_t s = 0; s < n; ++s) {
      if (!observed[s].any) continue;
      Row row;
      row.subject = s;
      row.window = observed[s].window;
      row.fit = observed[s].score;
      rows.push_back(row);
      fits.push_back(row.fit);
      rowNull.push_back(null[s]);
      rowForms.push_back(static_cast<int>(subjects[s].nullForms.size()));
    }
    const std::vector<double> p = _pValues(fits, rowNull, rowForms);
    for (std::size_t k = 0; k < rows.size(); ++k) rows[k].p = p[k];
    const std::vector<double> q = AdjustBenjaminiHochberg(p);
    std::vector<const Region*> next(n, nullptr);
    for (std::size_t k = 0; k < rows.size(); ++k) {
      rows[k].q = q[k];
      rows[k].member = q[k] <= _memberQ;
      if (rows[k].member) next[rows[k].subject] = rows[k].window;
    }
    result.rows = rows;
    // Settled, or back to a set already tried: the test ends.
    // Fewer than two members make no motif to test against: this round's
    // figures stand.
    const std::size_t kept =
        static_cast<std::size_t>(std::count_if(next.begin(), next.end(), [](const Region* r) { return r != nullptr; }));
    const bool settled = kept < 2 || next == members ||
                         std::find(seen.begin(), seen.end(), next) != seen.end();
    seen.push_back(members);
    members = next;
    if (settled) break;
  }
  return result;
}
