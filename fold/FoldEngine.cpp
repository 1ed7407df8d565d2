// Fill and traceback of the minimum-free-energy recursions (dangles on one
// side or both of every helix end, Turner 1999), with the option that forbids
// isolated pairs. The order in which the traceback tries the alternatives
// decides which of several equally good structures comes out; it is the
// reference library's order throughout.
#include "FoldEngine.h"

#include <algorithm>
#include <array>

#include "LoopEnergy.h"
#include "Parameters.h"

namespace helixfold {
namespace {

// Sums with an impossible term land at or above this; finite energies of the
// texts the engine folds stay far below it.
constexpr int kImpossible = kInf / 2;

inline int Clamp(int value) { return value >= kImpossible ? kInf : value; }

}  // namespace

void FoldEngine::Reserve(int length, int bandWidth) {
  const std::size_t cells = static_cast<std::size_t>(length + 1) * bandWidth;
  if (_pair.size() < cells) {
    _pair.assign(cells, kInf);
    _multi.assign(cells, kInf);
    _multiByEnd.assign(cells, kInf);
  }
  for (auto& row : _pairAnyLoop)
    if (static_cast<int>(row.size()) < bandWidth) row.assign(bandWidth, kInf);
  for (auto& row : _branches)
    if (static_cast<int>(row.size()) < bandWidth) row.assign(bandWidth, kInf);
}

void FoldEngine::Release() {
  _pair = std::vector<int>();
  _multi = std::vector<int>();
  _multiByEnd = std::vector<int>();
  for (auto& row : _pairAnyLoop) row = std::vector<int>();
  for (auto& row : _branches) row = std::vector<int>();
  _pending = std::vector<Interval>();
}

void FoldEngine::Fill(const EncodedSequence& sequence, int bandWidth, bool noLonelyPairs) {
  _sequence = &sequence;
  _code = sequence.code.data();
  _index = sequence.index.data();
  _length = sequence.length;
  _bandWidth = std::max(1, std::min(bandWidth, _length));
  _noLonelyPairs = noLonelyPairs;
  Reserve(_length, _bandWidth);
  for (int i = _length; i >= 1; --i) {
    const int last = std::min(_length, i + _bandWidth - 1);
    std::fill(&_pair[Cell(i, i)], &_pair[Cell(i, last)] + 1, kInf);
    for (int j = i; j <= std::min(last, i + 3); ++j) SetMulti(i, j, kInf);
    std::fill(_pairAnyLoop[i & 1].begin(), _pairAnyLoop[i & 1].end(), kInf);
    std::fill(_branches[i % 3].begin(), _branches[i % 3].end(), kInf);
    for (int j = i + 4; j <= last; ++j) FillCell(i, j);
  }
  CollectExteriorHelices();
}

void FoldEngine::CollectExteriorHelices() {
  _exteriorHelices.clear();
  _helicesOfEnd.assign(_length + 2, 0);
  for (int end = 1; end <= _length; ++end) {
    _helicesOfEnd[end] = static_cast<int>(_exteriorHelices.size());
    for (int start = end - 4; start >= std::max(1, end - _bandWidth + 1); --start) {
      ExteriorHelix helix{start, kNoHelix, kNoHelix, kNoHelix, kNoHelix};
      int type = Type(start, end);
      if (type != 0 && PairEnergy(start, end) < kImpossible) {
        helix.pairToEnd = PairEnergy(start, end) + TerminalAU(type);
        helix.pairToEnd5 = helix.pairToEnd + Dangle5(type, _index[start - 1]);
      }
      type = Type(start, end - 1);
      if (type != 0 && PairEnergy(start, end - 1) < kImpossible) {
        helix.pairBeforeEnd = PairEnergy(start, end - 1) + Dangle3(type, _index[end]) + TerminalAU(type);
        helix.pairBeforeEnd5 = helix.pairBeforeEnd + Dangle5(type, _index[start - 1]);
      }
      if (helix.pairToEnd != kNoHelix || helix.pairBeforeEnd != kNoHelix)
        _exteriorHelices.push_back(helix);
    }
  }
  _helicesOfEnd[_length + 1] = static_cast<int>(_exteriorHelices.size());
}

void FoldEngine::FillCell(int i, int j) {
  const int type = Type(i, j);
  if (type != 0) {
    int stacked = kInf;
    const int innerType = Type(i + 1, j - 1);
    if (innerType != 0)
      stacked = _pairAnyLoop[(i + 1) & 1][j - i - 2] +
                StackEnergy(type, ReversePairType(innerType));
    // Without isolated pairs, a pair closing any loop is only ever used as
    // the inner pair of a stack: it is not needed when its outer neighbour
    // cannot pair or lies beyond the band.
    if (!_noLonelyPairs || (j - i + 2 < _bandWidth && i > 1 && j < _length &&
                            Type(i - 1, j + 1) != 0)) {
      int best = HairpinEnergy(type, i, j, *_sequence);
      best = std::min(best, TwoPairLoops(i, j, type));
      best = std::min(best, ClosingMultiloop(i, j, type));
      if (_noLonelyPairs) best = std::min(best, stacked);
      _pairAnyLoop[i & 1][j - i] = best;
    }
    // The pair must stack on its inner neighbour, which may close any loop.
    PairEnergy(i, j) = _noLonelyPairs ? stacked : _pairAnyLoop[i & 1][j - i];
  }

  // Two or more branches: split into M(i,k) and M(k+1,j), k = i+4 .. j-5.
  int branches = kInf;
  if (j - i >= 9) {
    const int* left = &_multi[Cell(i, i + 4)];
    const int* right = &_multiByEnd[ColumnCell(i + 5, j)];
    for (int split = 0; split < j - i - 8; ++split)
      branches = std::min(branches, left[split] + right[split]);
    branches = Clamp(branches);
  }
  _branches[i % 3][j - i] = branches;

  int best = std::min({Multi(i + 1, j), Multi(i, j - 1), branches});
  for (const Branch& branch : SingleBranches(i, j)) best = std::min(best, branch.energy);
  SetMulti(i, j, best);
}

// Calls visit(p, q, energy) for every stack, bulge or interior loop (up to
// kMaxLoop unpaired bases) closed by i.j whose inner pair p.q can form, with
// `energy` the loop plus what lies inside p.q; p ascending, then q
// descending, until visit returns true.
template <typename Visit>
void FoldEngine::ForEachTwoPairLoop(int i, int j, int type, Visit visit) const {
  const int outer5 = _index[i + 1];
  const int outer3 = _index[j - 1];
  const int lastP = std::min(j - 5, i + kMaxLoop + 1);
  for (int p = i + 1; p <= lastP; ++p) {
    const int n5 = p - i - 1;
    const int firstQ = std::max(p + 4, j - 1 - (kMaxLoop - n5));
    const int inner5 = _index[p - 1];
    const int* innerRow = &_pair[Cell(p, p)] - p;
    for (int q = j - 1; q >= firstQ; --q) {
      // Pairs that cannot form hold kInf: test the energy first.
      const int inner = innerRow[q];
      if (inner >= kImpossible) continue;
      const int innerType = ReversePairType(PairType(_code[p], _code[q]));
      if (visit(p, q, TwoPairLoopEnergy(n5, j - q - 1, type, innerType, outer5, outer3, inner5,
                                        _index[q + 1]) +
                          inner))
        return;
    }
  }
}

int FoldEngine::TwoPairLoops(int i, int j, int type) const {
  int best = kInf;
  ForEachTwoPairLoop(i, j, type, [&best](int, int, int energy) {
    best = std::min(best, energy);
    return false;
  });
  return best;
}

// i.j closing a multiloop; its own helix end takes the dangles i+1 and j-1
// as seen from inside.
int FoldEngine::ClosingMultiloop(int i, int j, int type) const {
  const int closing = ReversePairType(type);
  const int dangle3 = Dangle3(closing, _index[i + 1]);
  const int dangle5 = Dangle5(closing, _index[j - 1]);
  const std::vector<int>& next = _branches[(i + 1) % 3];
  const std::vector<int>& second = _branches[(i + 2) % 3];
  const int both = next[j - i - 2];
  const int skip5 = second[j - i - 3];
  const int skip3 = next[j - i - 3];
  const int skipBoth = second[j - i - 4];
  int best = kInf;
  if (both < kImpossible) best = both;
  if (skip5 < kImpossible) best = std::min(best, skip5 + dangle3);
  if (skip3 < kImpossible) best = std::min(best, skip3 + dangle5);
  if (skipBoth < kImpossible) best = std::min(best, skipBoth + dangle3 + dangle5);
  if (best == kInf) return kInf;
  return kMultiloopClosing + MultiloopBranch(type) + best;
}

// A multiloop segment i..j holding exactly one branch, at its ends or one
// base in with that base dangling on it, in the order the traceback prefers
// them: (i+1).j, i.(j-1), (i+1).(j-1), i.j. kInf where the pair cannot form.
std::array<FoldEngine::Branch, 4> FoldEngine::SingleBranches(int i, int j) const {
  const auto branch = [this](int p, int q, int dangle5, int dangle3) {
    const int type = Type(p, q);
    if (type == 0 || PairEnergy(p, q) >= kImpossible) return Branch{p, q, kInf};
    const int energy = PairEnergy(p, q) + MultiloopBranch(type) +
                       (dangle5 ? Dangle5(type, _index[p - 1]) : 0) +
                       (dangle3 ? Dangle3(type, _index[q + 1]) : 0);
    return Branch{p, q, energy};
  };
  return {branch(i + 1, j, true, false), branch(i, j - 1, false, true),
          branch(i + 1, j - 1, true, true), branch(i, j, false, false)};
}

void FoldEngine::ExteriorLoop(int start, int length, int* exterior) const {
  for (int x = 0; x <= std::min(length, 4); ++x) exterior[x] = 0;
  for (int x = 5; x <= length; ++x) {
    const int end = start + x - 1;
    int best = exterior[x - 1];
    const ExteriorHelix* helix = _exteriorHelices.data() + _helicesOfEnd[end];
    const ExteriorHelix* last = _exteriorHelices.data() + _helicesOfEnd[end + 1];
    for (; helix != last && helix->start > start; ++helix) {
      const int before = exterior[helix->start - start];  // letters start .. helix start - 1
      const int beforeDangle = exterior[helix->start - start - 1];
      best = std::min({best, before + helix->pairToEnd, beforeDangle + helix->pairToEnd5,
                       before + helix->pairBeforeEnd, beforeDangle + helix->pairBeforeEnd5});
    }
    // A helix at the window's first letter has nothing before it to dangle.
    if (helix != last && helix->start == start)
      best = std::min({best, helix->pairToEnd, helix->pairBeforeEnd});
    exterior[x] = best;
  }
}

void FoldEngine::Record(int i, int j) {
  _structure[i - _structureStart] = '(';
  _structure[j - _structureStart] = ')';
}

void FoldEngine::ShareSubstructures(bool on) {
  _shareSubstructures = on;
  _substructureAt.clear();
  _substructures.clear();
  if (on) _substructureAt.assign(_pair.size(), -1);
}

// The exterior loop of the window start..start+length-1, from its 3' end:
// leave the last base unpaired when that is optimal, otherwise find the
// closest 5' partner k of the last base or of the one before it.
void FoldEngine::Traceback(int start, int length, const int* exterior, char* structure) {
  std::fill(structure, structure + length, '.');
  _structure = structure;
  _structureStart = start;
  int end = start + length - 1;
  while (end - start + 1 >= 5) {
    const int x = end - start + 1;
    const int target = exterior[x];
    if (target == exterior[x - 1]) {
      --end;
      continue;
    }
    int k = 0;
    int partner = 0;
    int rest = 0;
    const ExteriorHelix* helix = _exteriorHelices.data() + _helicesOfEnd[end];
    const ExteriorHelix* last = _exteriorHelices.data() + _helicesOfEnd[end + 1];
    for (; helix != last && helix->start >= start && partner == 0; ++helix) {
      k = helix->start;
      const int before = exterior[k - start];
      const bool canDangle = k > start;
      const int beforeDangle = canDangle ? exterior[k - start - 1] : 0;
      rest = k - 1;
      // For one k a later match overrides an earlier one: k.end beats
      // k.(end-1) and the 5' dangle beats no dangle. A plain k.end after a
      // dangling k.(end-1) keeps the shorter rest, as the reference does.
      if (target == before + helix->pairBeforeEnd) partner = end - 1;
      if (canDangle && target == beforeDangle + helix->pairBeforeEnd5) {
        partner = end - 1;
        rest = k - 2;
      }
      if (target == before + helix->pairToEnd) partner = end;
      if (canDangle && target == beforeDangle + helix->pairToEnd5) {
        partner = end;
        rest = k - 2;
      }
    }
    if (partner == 0) return;  // unreachable: the fill always leaves a match
    TracebackHelix(k, partner);
    end = rest;
  }
}

// The pair i.j entered with its stacked value and everything inside it. Its
// structure does not depend on the window around it, so windows sharing the
// pair can copy it.
void FoldEngine::TracebackHelix(int i, int j) {
  const std::size_t cell = Cell(i, j);
  char* span = _structure + (i - _structureStart);
  if (_shareSubstructures && _substructureAt[cell] >= 0) {
    std::copy_n(_substructures.data() + _substructureAt[cell], j - i + 1, span);
    return;
  }
  Record(i, j);
  TracebackPair(i, j, PairEnergy(i, j));
  while (!_pending.empty()) {
    const Interval interval = _pending.back();
    _pending.pop_back();
    TracebackMulti(interval.i, interval.j);
  }
  if (_shareSubstructures) {
    _substructureAt[cell] = static_cast<int>(_substructures.size());
    _substructures.insert(_substructures.end(), span, span + (j - i + 1));
  }
}

void FoldEngine::TracebackMulti(int i, int j) {
  if (j < i + 4) return;
  const int target = Multi(i, j);
  if (target == Multi(i, j - 1)) {
    _pending.push_back({i, j - 1});
    return;
  }
  if (target == Multi(i + 1, j)) {
    _pending.push_back({i + 1, j});
    return;
  }
  for (const Branch& branch : SingleBranches(i, j)) {
    if (branch.energy == target) {
      Record(branch.i, branch.j);
      TracebackPair(branch.i, branch.j, PairEnergy(branch.i, branch.j));
      return;
    }
  }
  for (int k = i + 4; k <= j - 5; ++k) {
    if (target == Multi(i, k) + Multi(k + 1, j)) {
      _pending.push_back({i, k});
      _pending.push_back({k + 1, j});
      return;
    }
  }
}

// The loop closed by the recorded pair i.j, whose part of the energy is
// `target`, and the pairs inside it down to the next hairpin or multiloop.
void FoldEngine::TracebackPair(int i, int j, int target) {
  for (;;) {
    const int type = Type(i, j);
    // Extending the helix wins every tie; with isolated pairs forbidden, a
    // pair holding its stacked value must have its inner neighbour.
    if (_noLonelyPairs && target == PairEnergy(i, j)) {
      const int innerType = Type(i + 1, j - 1);
      Record(i + 1, j - 1);
      target -= StackEnergy(type, ReversePairType(innerType));
      ++i;
      --j;
      continue;
    }
    if (target == HairpinEnergy(type, i, j, *_sequence)) return;

    bool found = false;
    ForEachTwoPairLoop(i, j, type, [&](int p, int q, int energy) {
      if (energy != target) return false;
      Record(p, q);
      i = p;
      j = q;
      target = PairEnergy(p, q);
      found = true;
      return true;
    });
    if (found) continue;

    const int closing = ReversePairType(type);
    const int base = kMultiloopClosing + MultiloopBranch(closing);
    const int dangle3 = Dangle3(closing, _index[i + 1]);
    const int dangle5 = Dangle5(closing, _index[j - 1]);
    for (int k = i + 5; k <= j - 6; ++k) {
      const int left = Multi(i + 1, k);
      const int leftSkip = Multi(i + 2, k);
      const int right = Multi(k + 1, j - 1);
      const int rightSkip = Multi(k + 1, j - 2);
      int left5 = 0;
      int right3 = 0;
      if (target == left + right + base) {
        left5 = i + 1;
        right3 = j - 1;
      } else if (target == leftSkip + right + base + dangle3) {
        left5 = i + 2;
        right3 = j - 1;
      } else if (target == left + rightSkip + base + dangle5) {
        left5 = i + 1;
        right3 = j - 2;
      } else if (target == leftSkip + rightSkip + base + dangle3 + dangle5) {
        left5 = i + 2;
        right3 = j - 2;
      }
      if (left5 != 0) {
        _pending.push_back({left5, k});
        _pending.push_back({k + 1, right3});
        return;
      }
    }
    return;
  }
}

}  // namespace helixfold
