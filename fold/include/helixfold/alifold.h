// helixfold consensus folding: the minimum-free-energy structure shared by
// the rows of an alignment, as the classic 1.8 library's alignment fold gives
// it (ties included), and the energy of a given consensus structure on the
// rows. Turner 1999 parameters at 37 C, both neighbours dangling on every
// helix end of the exterior loop and of multiloops, no isolated pairs.
//
// A column pair is scored per row with the row's own loop sizes (gaps
// removed) and neighbours (the nearest bases, gaps skipped; none beyond a
// row's ends). Rows that cannot pair the two columns count as non-standard
// pairs, and the covariation score of the column pair (AliPairScore) is
// subtracted from the summed row energies. Energies are per row: the total
// over the rows divided by their number.
//
// Every call works on storage of its own: several threads may fold at once.
#ifndef HELIXFOLD_ALIFOLD_H
#define HELIXFOLD_ALIFOLD_H

#include <string>
#include <vector>

namespace helixfold {

struct AliFoldResult {
  std::string structure;  // dot-bracket, one character per column
  float energy;           // (float)(E / (100.0 N)): E the total in dcal/mol over
                          // the N rows, covariation scores included
  float freeEnergy;       // mean row free energy of the structure (kcal/mol)
  float covariance;       // (float)((double)energy - (double)freeEnergy)
};

// The covariation term as the reference prints it: the difference of the two
// floats in double, not rounded back to float. Rounding to float can move a
// printed last digit (a difference of 0.125 + 2^-27 prints as 0.13, its
// float 0.125 as 0.12), so print this, not `covariance`.
inline double PrintedCovariance(const AliFoldResult& result) {
  return static_cast<double>(result.energy) - static_cast<double>(result.freeEnergy);
}

// Consensus MFE structure of aligned rows, all of one length. Letters A C G
// U T in either case (T read as U), the gap '-'; other characters are read as
// in the single fold (most of them cannot pair). Alignments of fewer than 5
// columns give all dots and zeros. Returns false, leaving `result` alone,
// when there is no row or the rows differ in length.
bool TryAliFold(const std::vector<std::string>& rows, AliFoldResult* result);
// As TryAliFold; no row or rows of different lengths give an empty structure
// and zeros.
AliFoldResult AliFold(const std::vector<std::string>& rows);

// Energy of the consensus structure `structure` on the rows: the mean row
// free energy and the covariation term, -(sum of AliPairScore over the
// structure's pairs) / (100 N), both in kcal/mol, so that their sum is what
// AliFold reports for its own structure. Only '(' and ')' pair. A hairpin
// with fewer than 3 bases in a row costs 6 kcal/mol in that row. Returns
// false when there is no row, the lengths differ or the brackets do not
// balance.
bool TryAliEnergyOfStructure(const std::vector<std::string>& rows, const std::string& structure,
                             float* freeEnergy, float* covariance);

// Covariation score of the columns i < j (1-based) in dcal/mol: positive for
// pairs whose rows pair in different ways, minus 100 for each row that cannot
// pair them and minus 25 for each row with gaps in both. Pairs the fold never
// forms (fewer than 3 columns between, or too many rows without a pair) get
// their score too; AliFold itself only uses pairs scoring -200 or more.
int AliPairScore(const std::vector<std::string>& rows, int i, int j);

}  // namespace helixfold

#endif
