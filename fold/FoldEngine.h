// The minimum-free-energy recursions over the windows of one text. The pair
// and multiloop tables depend only on the letters a span covers, so they are
// filled once for every span up to a band width; the exterior loop depends on
// where a window starts, so it is computed per start, and the traceback per
// window. A single fold is the case of one window covering the whole text.
#ifndef HELIXFOLD_FOLD_ENGINE_H
#define HELIXFOLD_FOLD_ENGINE_H

#include <array>
#include <cstddef>
#include <vector>

#include "Encoding.h"

namespace helixfold {

class FoldEngine {
 public:
  // Prepares storage for texts of `length` letters and spans of up to
  // `bandWidth` letters, keeping what is already large enough.
  void Reserve(int length, int bandWidth);
  // Releases all storage.
  void Release();

  // Fills the tables for every span of the encoded text (which must outlive
  // the engine's use of it) of up to `bandWidth` letters.
  void Fill(const EncodedSequence& sequence, int bandWidth, bool noLonelyPairs);

  // Exterior-loop energies of the window starting at `start` (1-based):
  // exterior[x] is the MFE of its first x letters, for x = 0..length.
  void ExteriorLoop(int start, int length, int* exterior) const;

  // MFE structure of the window of `length` letters at `start`, given its
  // exterior-loop energies; writes `length` characters to `structure`.
  void Traceback(int start, int length, const int* exterior, char* structure);

  // Keeps the traceback of every helix met in the exterior loop for later
  // windows (they need not be recomputed); for many windows of one fill.
  void ShareSubstructures(bool on);

 private:
  // A multiloop segment still to be traced back.
  struct Interval {
    int i;
    int j;
  };

  // A helix that can end the exterior-loop prefix finishing at a position
  // `end`: the pair start.end, or start.(end-1) with end dangling 3'. The
  // energies hold the terminal AU penalty, and the "5" forms the dangle of
  // start-1 as well; kNoHelix where there is no such pair.
  struct ExteriorHelix {
    int start;
    int pairToEnd;
    int pairToEnd5;
    int pairBeforeEnd;
    int pairBeforeEnd5;
  };
  static constexpr int kNoHelix = 1 << 30;

  // A pair i.j as a multiloop branch and its energy there.
  struct Branch {
    int i;
    int j;
    int energy;
  };

  int Type(int i, int j) const {
    return j - i >= 4 ? PairType(_code[i], _code[j]) : 0;
  }
  std::size_t Cell(int i, int j) const {
    return static_cast<std::size_t>(i) * _bandWidth + static_cast<std::size_t>(j - i);
  }
  int& PairEnergy(int i, int j) { return _pair[Cell(i, j)]; }
  int PairEnergy(int i, int j) const { return _pair[Cell(i, j)]; }
  int Multi(int i, int j) const { return _multi[Cell(i, j)]; }
  // M by end position: the cells of column j, in ascending i, lie side by
  // side, so that splitting a segment reads two contiguous runs.
  std::size_t ColumnCell(int i, int j) const {
    return static_cast<std::size_t>(j) * _bandWidth + (_bandWidth - 1) - static_cast<std::size_t>(j - i);
  }
  void SetMulti(int i, int j, int value) {
    _multi[Cell(i, j)] = value;
    _multiByEnd[ColumnCell(i, j)] = value;
  }

  void FillCell(int i, int j);
  void CollectExteriorHelices();
  template <typename Visit>
  void ForEachTwoPairLoop(int i, int j, int type, Visit visit) const;
  int TwoPairLoops(int i, int j, int type) const;
  int ClosingMultiloop(int i, int j, int type) const;
  std::array<Branch, 4> SingleBranches(int i, int j) const;

  void TracebackHelix(int i, int j);
  void TracebackMulti(int i, int j);
  void TracebackPair(int i, int j, int target);
  void Record(int i, int j);

  const EncodedSequence* _sequence = nullptr;
  const uint8_t* _code = nullptr;
  const uint8_t* _index = nullptr;
  int _length = 0;
  int _bandWidth = 0;
  bool _noLonelyPairs = true;

  // C and M of the recursions, row i holding j = i .. i + bandWidth - 1.
  std::vector<int> _pair;
  std::vector<int> _multi;
  std::vector<int> _multiByEnd;
  // The pair energy allowing any loop inside (CC) is only read one row down,
  // the two-or-more-branch energy (D) two rows down: rolling rows suffice.
  std::vector<int> _pairAnyLoop[2];
  std::vector<int> _branches[3];

  // Exterior helices by end position, each end's list by descending start:
  // those of end J are _exteriorHelices[_helicesOfEnd[J] .. _helicesOfEnd[J+1]).
  std::vector<ExteriorHelix> _exteriorHelices;
  std::vector<int> _helicesOfEnd;

  bool _shareSubstructures = false;
  std::vector<int> _substructureAt;  // by cell; -1 when not kept
  std::vector<char> _substructures;

  std::vector<Interval> _pending;
  char* _structure = nullptr;
  int _structureStart = 0;
};

}  // namespace helixfold

#endif
