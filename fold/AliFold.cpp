// Consensus folding of an alignment: one structure for all rows, each column
// pair scored as the sum of the rows' own loop energies minus a covariation
// score, with the recursions and the traceback order of the classic 1.8
// library's alignment fold (dangles on both sides of every helix end, no
// isolated pairs). Also the energy of a given consensus structure.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Encoding.h"
#include "LoopEnergy.h"
#include "Parameters.h"
#include "helixfold/alifold.h"

namespace helixfold {
namespace {

constexpr int kTurn = 3;
// Score of a column pair that may never form, and the lowest score a pair
// may have to be formed at all.
constexpr int kForbiddenPair = -10000;
constexpr int kMinPairScore = -200;

// Number of positions in which two pair types differ (CG GC GU UG AU UA):
// 1 for a consistent change (one base), 2 for a compensatory one.
constexpr int kPairDistance[7][7] = {
    {0, 0, 0, 0, 0, 0, 0}, {0, 0, 2, 2, 1, 2, 2}, {0, 2, 0, 1, 2, 2, 2},
    {0, 2, 1, 0, 2, 1, 2}, {0, 1, 2, 2, 0, 2, 1}, {0, 2, 2, 1, 2, 0, 2},
    {0, 2, 2, 2, 1, 2, 0},
};

bool IsGap(char c) { return c == '-' || c == '_' || c == '~' || c == '.'; }

// The rows in codes, with what each row's loops need: the nearest base before
// and after every column (gaps skipped, none across the row's ends), the
// number of bases up to each column, and the row without its gaps.
class Alignment {
 public:
  explicit Alignment(const std::vector<std::string>& rows)
      : _columns(static_cast<int>(rows.front().size())), _rows(static_cast<int>(rows.size())) {
    const std::size_t stride = static_cast<std::size_t>(_columns) + 2;
    _code.assign(stride * _rows, 0);
    _before.assign(stride * _rows, 0);
    _after.assign(stride * _rows, 0);
    _basesThrough.assign(stride * _rows, 0);
    _ungapped.resize(_rows);
    for (int s = 0; s < _rows; ++s) {
      const std::string& row = rows[s];
      int bases = 0;
      int last = 0;  // table index of the last base so far
      for (int x = 1; x <= _columns; ++x) {
        const char letter = row[x - 1];
        const int code = BaseCode(letter);
        _code[At(s, x)] = static_cast<uint8_t>(code);
        _before[At(s, x)] = static_cast<uint8_t>(last);
        if (!IsGap(letter)) {
          ++bases;
          last = TableIndex(code);
          _ungapped[s].push_back(letter);
        }
        _basesThrough[At(s, x)] = bases;
      }
      last = 0;
      for (int x = _columns; x >= 1; --x) {
        _after[At(s, x)] = static_cast<uint8_t>(last);
        if (!IsGap(row[x - 1])) last = TableIndex(_code[At(s, x)]);
      }
      // A tetraloop lookup near the row's end reads six characters.
      _ungapped[s].append(6, '\0');
    }
  }

  int Columns() const { return _columns; }
  int Rows() const { return _rows; }
  int Code(int s, int x) const { return _code[At(s, x)]; }
  int Before(int s, int x) const { return _before[At(s, x)]; }
  int After(int s, int x) const { return _after[At(s, x)]; }
  // Bases of row s strictly between the columns i < j.
  int BasesBetween(int s, int i, int j) const {
    return _basesThrough[At(s, j - 1)] - _basesThrough[At(s, i)];
  }
  // The row's letters from its first base at column x or after.
  const char* LettersFrom(int s, int x) const {
    return _ungapped[s].c_str() + _basesThrough[At(s, x - 1)];
  }
  // Pair type of the columns x, y in row s read from x; a row whose bases
  // cannot pair (gaps included) counts as a non-standard pair.
  int RowType(int s, int x, int y) const {
    const int type = PairType(Code(s, x), Code(s, y));
    return type != 0 ? type : kPairTypeNonStandard;
  }

 private:
  std::size_t At(int s, int x) const {
    return static_cast<std::size_t>(s) * (static_cast<std::size_t>(_columns) + 2) +
           static_cast<std::size_t>(x);
  }

  int _columns;
  int _rows;
  std::vector<uint8_t> _code;
  std::vector<uint8_t> _before;
  std::vector<uint8_t> _after;
  std::vector<int> _basesThrough;
  std::vector<std::string> _ungapped;
};

// Covariation score of the columns i < j, and whether too many rows lack a
// pair there for the fold to form it.
int PairScore(const Alignment& alignment, int i, int j, bool* tooFewPairs) {
  int count[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  const int rows = alignment.Rows();
  for (int s = 0; s < rows; ++s) {
    const int x = alignment.Code(s, i);
    const int y = alignment.Code(s, j);
    // Type 7 here stands for a row with gaps (unknown bases) in both columns.
    ++count[x == 0 && y == 0 ? 7 : PairType(x, y)];
  }
  *tooFewPairs = count[0] * 2 + count[7] > rows;
  double score = 0;
  for (int k = 1; k <= 6; ++k)
    for (int l = k + 1; l <= 6; ++l) score += count[k] * count[l] * kPairDistance[k][l];
  return static_cast<int>((100 * score) / rows - 100 * (count[0] + count[7] * 0.25));
}

// The rows' loop energies, shared by the fill, the traceback and evaluation.
class RowLoops {
 public:
  explicit RowLoops(const Alignment& alignment) : _a(alignment) {}

  // Sum over the rows of the hairpin closed by the columns i.j.
  int Hairpin(int i, int j) const {
    int energy = 0;
    for (int s = 0; s < _a.Rows(); ++s) {
      const int unpaired = _a.BasesBetween(s, i, j);
      if (unpaired < 3) {
        energy += 600;
        continue;
      }
      energy += HairpinLoopEnergy(_a.RowType(s, i, j), unpaired, _a.After(s, i), _a.Before(s, j),
                                  _a.LettersFrom(s, i));
    }
    return energy;
  }

  // Sum over the rows of the two-pair loop i.j / p.q.
  int TwoPair(int i, int j, int p, int q) const {
    int energy = 0;
    for (int s = 0; s < _a.Rows(); ++s) {
      energy += TwoPairLoopEnergy(_a.BasesBetween(s, i, p), _a.BasesBetween(s, q, j),
                                  _a.RowType(s, i, j), _a.RowType(s, q, p), _a.After(s, i),
                                  _a.Before(s, j), _a.Before(s, p), _a.After(s, q));
    }
    return energy;
  }

  // A branch i.j of a multiloop with both neighbours dangling.
  int MultiBranch(int i, int j) const {
    int energy = 0;
    for (int s = 0; s < _a.Rows(); ++s) {
      const int type = _a.RowType(s, i, j);
      energy += MultiloopBranch(type) + Dangle5(type, _a.Before(s, i)) + Dangle3(type, _a.After(s, j));
    }
    return energy;
  }

  // The closing pair i.j of a multiloop, seen from inside, with its closing
  // term and both dangles.
  int MultiClosing(int i, int j) const {
    int energy = 0;
    for (int s = 0; s < _a.Rows(); ++s) {
      const int type = ReversePairType(_a.RowType(s, i, j));
      energy += kMultiloopClosing + MultiloopBranch(type) + Dangle3(type, _a.After(s, i)) +
                Dangle5(type, _a.Before(s, j));
    }
    return energy;
  }

  // A helix i.j of the exterior loop: terminal AU penalty and both dangles.
  int Exterior(int i, int j) const {
    int energy = 0;
    for (int s = 0; s < _a.Rows(); ++s) {
      const int type = _a.RowType(s, i, j);
      energy += TerminalAU(type) + Dangle5(type, _a.Before(s, i)) + Dangle3(type, _a.After(s, j));
    }
    return energy;
  }

 private:
  const Alignment& _a;
};

class ConsensusFolder {
 public:
  explicit ConsensusFolder(const Alignment& alignment)
      : _a(alignment), _loops(alignment), _n(alignment.Columns()) {
    const std::size_t cells = static_cast<std::size_t>(_n) * (_n + 1) / 2 + _n + 2;
    _score.assign(cells, kForbiddenPair);
    _pair.assign(cells, kInf);
    _multi.assign(cells, kInf);
    _exterior.assign(_n + 2, 0);
  }

  void Fill() {
    ScorePairs();
    std::vector<int> anyLoop(_n + 2, kInf), anyLoopInner(_n + 2, kInf);
    std::vector<int> split(_n + 2, kInf), splitInner(_n + 2, kInf);
    for (int i = _n - kTurn - 1; i >= 1; --i) {
      for (int j = i + kTurn + 1; j <= _n; ++j) {
        const int score = Score(i, j);
        if (score >= kMinPairScore) {
          int best = _loops.Hairpin(i, j);
          int stack = kInf;
          for (int p = i + 1; p <= std::min(j - 2 - kTurn, i + kMaxLoop + 1); ++p) {
            const int minQ = std::max(j - i + p - kMaxLoop - 2, p + 1 + kTurn);
            for (int q = minQ; q < j; ++q) {
              if (Score(p, q) < kMinPairScore) continue;
              const int energy = _loops.TwoPair(i, j, p, q);
              best = std::min(best, energy + Pair(p, q));
              if (p == i + 1 && q == j - 1) stack = energy;
            }
          }
          best = std::min(best, splitInner[j - 1] + _loops.MultiClosing(i, j));
          // Without isolated pairs a pair either closes any loop with the
          // inner pairs stacked on it, or is stacked itself on the inner pair.
          best = std::min(best, anyLoopInner[j - 1] + stack);
          anyLoop[j] = best - score;
          _pair[Cell(i, j)] = anyLoopInner[j - 1] + stack - score;
        } else {
          anyLoop[j] = kInf;
          _pair[Cell(i, j)] = kInf;
        }
        int multi = std::min(Multi(i + 1, j), Multi(i, j - 1));
        multi = std::min(multi, Pair(i, j) + _loops.MultiBranch(i, j));
        int bestSplit = kInf;
        for (int k = i + 1 + kTurn; k <= j - 2 - kTurn; ++k)
          bestSplit = std::min(bestSplit, Multi(i, k) + Multi(k + 1, j));
        split[j] = bestSplit;
        _multi[Cell(i, j)] = std::min(multi, bestSplit);
      }
      std::swap(anyLoop, anyLoopInner);
      std::swap(split, splitInner);
    }
    for (int j = kTurn + 2; j <= _n; ++j) {
      int best = _exterior[j - 1];
      for (int i = j - kTurn - 1; i >= 1; --i) {
        if (Pair(i, j) >= kInf) continue;
        best = std::min(best, _exterior[i - 1] + Pair(i, j) + _loops.Exterior(i, j));
      }
      _exterior[j] = best;
    }
  }

  int Energy() const { return _exterior[_n]; }

  std::string Traceback() {
    std::string structure(_n, '.');
    std::vector<Sector> pending{{1, _n, false}};
    while (!pending.empty()) {
      const Sector sector = pending.back();
      pending.pop_back();
      int i = sector.i;
      int j = sector.j;
      if (j < i + kTurn + 1) continue;
      if (!sector.multi) {
        const int target = _exterior[j];
        if (target == _exterior[j - 1]) {
          pending.push_back({1, j - 1, false});
          continue;
        }
        int k = j - kTurn - 1;
        for (; k >= 1; --k) {
          if (Pair(k, j) < kInf &&
              target == Pair(k, j) + _exterior[k - 1] + _loops.Exterior(k, j))
            break;
        }
        pending.push_back({1, k - 1, false});
        i = k;
      } else {
        const int target = Multi(i, j);
        if (target == Multi(i, j - 1)) {
          pending.push_back({i, j - 1, true});
          continue;
        }
        if (target == Multi(i + 1, j)) {
          pending.push_back({i + 1, j, true});
          continue;
        }
        if (target != Pair(i, j) + _loops.MultiBranch(i, j)) {
          int k = i + 1 + kTurn;
          while (k < j - 2 - kTurn && target != Multi(i, k) + Multi(k + 1, j)) ++k;
          pending.push_back({i, k, true});
          pending.push_back({k + 1, j, true});
          continue;
        }
      }
      TracebackPair(i, j, &structure, &pending);
    }
    return structure;
  }

 private:
  // A segment still to be traced: the exterior prefix 1..j or a multiloop
  // segment i..j.
  struct Sector {
    int i;
    int j;
    bool multi;
  };

  std::size_t Cell(int i, int j) const {
    return static_cast<std::size_t>(j) * (j - 1) / 2 + static_cast<std::size_t>(i);
  }
  int Score(int i, int j) const { return _score[Cell(i, j)]; }
  int Pair(int i, int j) const { return _pair[Cell(i, j)]; }
  int Multi(int i, int j) const { return _multi[Cell(i, j)]; }

  void ScorePairs() {
    for (int i = 1; i < _n; ++i) {
      for (int j = i + kTurn + 1; j <= _n; ++j) {
        bool tooFewPairs = false;
        const int score = PairScore(_a, i, j, &tooFewPairs);
        _score[Cell(i, j)] = tooFewPairs ? kForbiddenPair : score;
      }
    }
    // A pair whose inner and outer neighbours are both ruled out could only
    // be isolated. Each diagonal is walked outwards from its innermost pair;
    // at the alignment's ends the pair's own score stands in for the missing
    // outer one.
    for (int k = 1; k < _n - kTurn - 1; ++k) {
      for (int l = 1; l <= 2; ++l) {
        int i = k;
        int j = i + kTurn + l;
        int own = Score(i, j);
        int inner = 0;
        int outer = 0;
        while (i >= 1 && j <= _n) {
          if (i > 1 && j < _n) outer = Score(i - 1, j + 1);
          if (inner < kMinPairScore && outer < kMinPairScore) _score[Cell(i, j)] = kForbiddenPair;
          inner = own;
          own = outer;
          --i;
          ++j;
        }
      }
    }
  }

  // Records the pair i.j and the pairs and loops inside it; multiloop
  // segments still to be traced go on `pending`.
  void TracebackPair(int i, int j, std::string* structure, std::vector<Sector>* pending) {
    (*structure)[i - 1] = '(';
    (*structure)[j - 1] = ')';
    int target = Pair(i, j);
    for (;;) {
      if (target == Pair(i, j)) {
        // Extending the helix wins every tie: i.j is stacked on (i+1).(j-1),
        // which is left with the energy of any loop it may close.
        target += Score(i, j) - _loops.TwoPair(i, j, i + 1, j - 1);
        ++i;
        --j;
        (*structure)[i - 1] = '(';
        (*structure)[j - 1] = ')';
        continue;
      }
      target += Score(i, j);
      if (target == _loops.Hairpin(i, j)) return;
      bool found = false;
      for (int p = i + 1; p <= std::min(j - 2 - kTurn, i + kMaxLoop + 1) && !found; ++p) {
        const int minQ = std::max(j - i + p - kMaxLoop - 2, p + 1 + kTurn);
        for (int q = j - 1; q >= minQ; --q) {
          if (Pair(p, q) >= kInf) continue;
          if (target == _loops.TwoPair(i, j, p, q) + Pair(p, q)) {
            i = p;
            j = q;
            target = Pair(p, q);
            (*structure)[i - 1] = '(';
            (*structure)[j - 1] = ')';
            found = true;
            break;
          }
        }
      }
      if (found) continue;
      const int closing = _loops.MultiClosing(i, j);
      int k = i + 2 + kTurn;
      while (k < j - 2 - kTurn && target != Multi(i + 1, k) + Multi(k + 1, j - 1) + closing) ++k;
      pending->push_back({i + 1, k, true});
      pending->push_back({k + 1, j - 1, true});
      return;
    }
  }

  const Alignment& _a;
  RowLoops _loops;
  int _n;
  std::vector<int> _score;
  std::vector<int> _pair;   // pair i.j stacked on (i+1).(j-1), less its score
  std::vector<int> _multi;  // multiloop segment with one branch or more
  std::vector<int> _exterior;
};

bool SameLengths(const std::vector<std::string>& rows) {
  if (rows.empty()) return false;
  for (const std::string& row : rows)
    if (row.size() != rows.front().size()) return false;
  return true;
}

// Summed row free energy of a structure and the summed scores of its pairs.
void EvaluateStructure(const Alignment& alignment, const std::vector<int>& partner, int* free,
                       int* scores) {
  const RowLoops loops(alignment);
  const int n = alignment.Columns();
  int energy = 0;
  int score = 0;
  for (int x = 1; x <= n; ++x) {
    if (partner[x] > x) {
      energy += loops.Exterior(x, partner[x]);
      x = partner[x];
    }
  }
  for (int i = 1; i <= n; ++i) {
    const int j = partner[i];
    if (j <= i) continue;
    bool tooFewPairs = false;
    score += PairScore(alignment, i, j, &tooFewPairs);
    int p = i + 1;
    while (p < j && partner[p] == 0) ++p;
    int q = j - 1;
    while (q > i && partner[q] == 0) --q;
    if (p > q) {
      energy += loops.Hairpin(i, j);
    } else if (partner[p] == q) {
      energy += loops.TwoPair(i, j, p, q);
    } else {
      energy += loops.MultiClosing(i, j);
      for (int x = i + 1; x < j; ++x) {
        if (partner[x] > x) {
          energy += loops.MultiBranch(x, partner[x]);
          x = partner[x];
        }
      }
    }
  }
  *free = energy;
  *scores = score;
}

float PerRow(int energy, int rows) { return static_cast<float>(energy / (100.0 * rows)); }

}  // namespace

bool TryAliFold(const std::vector<std::string>& rows, AliFoldResult* result) {
  if (!SameLengths(rows)) return false;
  const int n = static_cast<int>(rows.front().size());
  AliFoldResult folded{std::string(n, '.'), 0.0f, 0.0f, 0.0f};
  if (n >= kTurn + 2) {
    const Alignment alignment(rows);
    ConsensusFolder folder(alignment);
    folder.Fill();
    folded.structure = folder.Traceback();
    folded.energy = PerRow(folder.Energy(), alignment.Rows());
    std::vector<int> partner;
    BuildPairTable(folded.structure, &partner);
    int free = 0;
    int scores = 0;
    EvaluateStructure(alignment, partner, &free, &scores);
    folded.freeEnergy = PerRow(free, alignment.Rows());
    folded.covariance =
        static_cast<float>(static_cast<double>(folded.energy) - static_cast<double>(folded.freeEnergy));
  }
  *result = folded;
  return true;
}

AliFoldResult AliFold(const std::vector<std::string>& rows) {
  AliFoldResult result{std::string(), 0.0f, 0.0f, 0.0f};
  TryAliFold(rows, &result);
  return result;
}

bool TryAliEnergyOfStructure(const std::vector<std::string>& rows, const std::string& structure,
                             float* freeEnergy, float* covariance) {
  if (!SameLengths(rows) || structure.size() != rows.front().size()) return false;
  std::vector<int> partner;
  if (!BuildPairTable(structure, &partner)) return false;
  int free = 0;
  int scores = 0;
  if (!structure.empty()) {
    const Alignment alignment(rows);
    EvaluateStructure(alignment, partner, &free, &scores);
  }
  const int count = static_cast<int>(rows.size());
  if (freeEnergy != nullptr) *freeEnergy = PerRow(free, count);
  if (covariance != nullptr) *covariance = PerRow(-scores, count);
  return true;
}

int AliPairScore(const std::vector<std::string>& rows, int i, int j) {
  if (!SameLengths(rows) || i < 1 || j <= i || j > static_cast<int>(rows.front().size())) return 0;
  const Alignment alignment(rows);
  bool tooFewPairs = false;
  return PairScore(alignment, i, j, &tooFewPairs);
}

}  // namespace helixfold
