// A motif's consensus structure drawn as a stem-loop (StructureLayout's
// positions): each position a disc coloured by its column's conservation and
// lettered with its consensus nucleotide, pairs as rungs, covarying pairs
// marked, every tenth column numbered and the ends marked 5' and 3'.
#ifndef HELIXSIEVE_STRUCTUREDRAWING_H
#define HELIXSIEVE_STRUCTUREDRAWING_H

#include <string>
#include <vector>

#include "Motif.h"
#include "MotifColumn.h"

class StructureDrawing {
 public:
  // In SVG user units.
  static constexpr double kScale = 22.0;  // per backbone step
  static constexpr double kPositionRadius = 9.0;

  // The drawing of `motif` with its `columns`; `label` names it for screen
  // readers.
  static std::string Svg(const Motif& motif, const std::vector<MotifColumn>& columns,
                         const std::string& label);
  // The key to the drawing's colours and covarying pairs.
  static std::string Legend();
};

#endif
