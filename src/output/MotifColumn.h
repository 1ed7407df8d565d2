// What the page's drawings show of one column of a motif: the share of each
// nucleotide at unpaired and at paired positions, and of gaps (all shares
// of the column's regions), and the conservation measured from them.
#ifndef HELIXSIEVE_MOTIFCOLUMN_H
#define HELIXSIEVE_MOTIFCOLUMN_H

#include <array>
#include <string>
#include <vector>

#include "Motif.h"

struct MotifColumn {
  std::array<double, 4> unpaired{};
  std::array<double, 4> paired{};
  double gap = 0.0;

  double Letters() const;
  // Information content in bits (0 to 2), as a sequence logo measures it:
  // two bits less the entropy of the nucleotides, scaled by the share of the
  // column that holds letters so that gappy columns stand low. No small-sample
  // correction: the page shows the regions as they are.
  double Information() const;
  // The most frequent nucleotide (the first in A C G T order on ties), or '-'
  // for a column of gaps only.
  char Consensus() const;

  // The motif's columns: from its frequency table (rows a c g t A C G T -,
  // one entry per column) when it has one of the right shape, otherwise
  // counted from its aligned rows.
  static std::vector<MotifColumn> ColumnsOf(const Motif& motif);
  // The consensus structure over exactly the motif's columns.
  static std::string ConsensusOf(const Motif& motif);
  // Pairs (by their 5' column) that the refined form marks as covarying.
  static std::vector<bool> CovaryingOf(const Motif& motif, const std::vector<int>& partners);
};

#endif
