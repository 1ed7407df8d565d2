// Free-energy parameters of the engine: the Turner 1999 set at 37 C as the
// classic 1.8 folding library carries it built in. Every energy is an integer
// in dcal/mol. The tables are laid out in Parameters.cpp only; the rest of the
// engine reads them through the accessors below.
//
// Index conventions shared by every accessor:
//   pair types  0 none, 1 CG, 2 GC, 3 GU, 4 UG, 5 AU, 6 UA, 7 NS (a given pair
//               whose bases cannot pair; only structure evaluation uses it);
//   base index  0 unknown (N, gap, ...), 1 A, 2 C, 3 G, 4 U.
#ifndef HELIXFOLD_PARAMETERS_H
#define HELIXFOLD_PARAMETERS_H

#include <cstdint>

namespace helixfold {

// Energy of impossible structures; sums of a few stay far inside int range.
constexpr int kInf = 1000000;
// Largest hairpin, bulge or interior loop with a tabulated size term, and the
// largest two-pair loop that folding considers.
constexpr int kMaxLoop = 30;
constexpr int kPairTypeNonStandard = 7;

namespace tables {
extern const int kStack[8][8];
extern const int kHairpin[kMaxLoop + 1];
extern const int kBulge[kMaxLoop + 1];
extern const int kInterior[kMaxLoop + 1];
extern const int kMismatchHairpin[8][5][5];
extern const int kMismatchInterior[8][5][5];
extern const int kDangle5[8][5];
extern const int kDangle3[8][5];
extern const int16_t kInterior11[7][7][5][5];
extern const int16_t kInterior21[7][7][5][5][5];
extern const int16_t kInterior22[6][6][4][4][4][4];
}  // namespace tables

// Stacking of the outer pair (type `outer`) on the inner pair, whose type is
// read from its 3' base (`innerReversed`).
inline int StackEnergy(int outer, int innerReversed) { return tables::kStack[outer][innerReversed]; }

// Size terms for loops of up to kMaxLoop unpaired bases; larger loops add
// LoopExtrapolation to the size-30 term.
inline int HairpinSize(int unpaired) { return tables::kHairpin[unpaired]; }
inline int BulgeSize(int unpaired) { return tables::kBulge[unpaired]; }
inline int InteriorSize(int unpaired) { return tables::kInterior[unpaired]; }
// trunc(1.07856 kcal/mol * ln(unpaired / 30)), for unpaired > 30.
int LoopExtrapolation(int unpaired);

// Terminal mismatch of the pair of type `type` with `inner5` the base after
// its first base and `inner3` the base before its second, inside the loop.
inline int MismatchHairpin(int type, int inner5, int inner3) {
  return tables::kMismatchHairpin[type][inner5][inner3];
}
inline int MismatchInterior(int type, int inner5, int inner3) {
  return tables::kMismatchInterior[type][inner5][inner3];
}

// Dangling base before the first base (5') or after the second base (3') of a
// pair of type `type`, read in the direction of the loop it dangles into.
// Type 0 (no pair) and base 0 (unknown) give 0.
inline int Dangle5(int type, int base) { return tables::kDangle5[type][base]; }
inline int Dangle3(int type, int base) { return tables::kDangle3[type][base]; }

// Small interior loops, read from the side of the pair `outer` (1..7), with
// the other pair's type `inner` read from its 3' base. 1x1: the unpaired base
// on the 5' side, then the one on the 3' side. 1x2: the single base, then the
// two bases of the other side, 5'->3'. 2x2: the 5' side bases, then the 3'
// side bases, each 5'->3'.
inline int Interior11(int outer, int inner, int x, int y) {
  return tables::kInterior11[outer - 1][inner - 1][x][y];
}
inline int Interior21(int outer, int inner, int x, int y, int z) {
  return tables::kInterior21[outer - 1][inner - 1][x][y][z];
}
// The Turner set has no 2x2 entries for non-standard pairs or unknown bases;
// the 1.8 library charges 340 for all of them.
inline int Interior22(int outer, int inner, int w, int x, int y, int z) {
  if (outer == kPairTypeNonStandard || inner == kPairTypeNonStandard || w == 0 || x == 0 ||
      y == 0 || z == 0)
    return 340;
  return tables::kInterior22[outer - 1][inner - 1][w - 1][x - 1][y - 1][z - 1];
}

// Asymmetry penalty of an interior loop with `difference` = |n1 - n2|.
inline int Ninio(int difference) {
  const int penalty = 50 * difference;
  return penalty < 300 ? penalty : 300;
}

// Penalty for a helix ending in an AU, GU or non-standard pair where no
// mismatch or loop table already accounts for it.
inline int TerminalAU(int type) { return type > 2 ? 50 : 0; }

// Multiloop: closing term, and the term for each helix of the loop (closing
// pair included), which holds the terminal AU penalty. Unpaired bases cost 0.
constexpr int kMultiloopClosing = 340;
inline int MultiloopBranch(int type) { return type > 2 ? 90 : 40; }

// Bonus of a special tetraloop hairpin, looked up on the six characters of
// the closing pair and loop exactly as the caller wrote them: only upper-case
// RNA letters can match. 0 when the loop is not in the list.
int TetraloopBonus(const char* sixCharacters);

}  // namespace helixfold

#endif
