// The base pairs an aligned motif's rows form under its consensus
// structure, as a refined motif reports them: which letters pair at all,
// which consensus pairs each row forms, which of them covary, and the
// letters of every column, paired or not.
#ifndef HELIXSIEVE_CONSENSUSPAIRS_H
#define HELIXSIEVE_CONSENSUSPAIRS_H

#include <string>
#include <vector>

#include "Motif.h"

class ConsensusPairs {
 public:
  // True for the canonical pairs AU, GC and GU in either order (T read as U).
  static bool CanPair(char first, char second);

  // The pairs of `consensus` (dot-bracket over the columns of `aligned`)
  // that the row's letters form canonically, without hairpins of fewer than
  // 3 letters, as dot-bracket over the row's letters.
  static std::string RowStructure(const std::string& aligned, const std::string& consensus);
  // One mark per column: the brackets of the consensus pairs that covary
  // (two rows pair them with different letters on both sides), '.' elsewhere.
  static std::string Covariation(const std::vector<std::string>& aligned,
                                 const std::string& consensus);
  // Per column, the share of each symbol a c g t A C G T - among the rows
  // (upper case where the row pairs the letter).
  static std::vector<std::vector<float>> Frequencies(const std::vector<MotifRow>& rows,
                                                     int columns);
};

#endif
