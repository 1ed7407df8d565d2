// A motif's alignment as a monospaced block, in blocks of columns: a ruler,
// the consensus structure and, for a refined form, its covariation marks,
// then each region's letters with its own structure below.
#ifndef HELIXSIEVE_ALIGNMENTBLOCK_H
#define HELIXSIEVE_ALIGNMENTBLOCK_H

#include <string>

#include "Motif.h"

class AlignmentBlock {
 public:
  static constexpr int kColumnsPerBlock = 60;

  // The block's markup (a pre element).
  static std::string Markup(const Motif& motif);
};

#endif
