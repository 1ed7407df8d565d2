// A sequence logo of a motif's columns: letters stacked by information
// content, solid from paired and pale from unpaired positions, paired
// columns on a tinted ground, and the consensus pairs as arcs over it (or,
// across rows, the partner's column number), in rows of even length.
#ifndef HELIXSIEVE_LOGODRAWING_H
#define HELIXSIEVE_LOGODRAWING_H

#include <string>
#include <vector>

#include "Motif.h"
#include "MotifColumn.h"

class LogoDrawing {
 public:
  // In SVG user units.
  static constexpr double kColumnWidth = 18.0;
  static constexpr double kBitHeight = 50.0;
  static constexpr int kColumnsPerRow = 50;  // at most; rows are made even

  // The logo of `motif` with its `columns`; `label` names it for screen
  // readers.
  static std::string Svg(const Motif& motif, const std::vector<MotifColumn>& columns,
                         const std::string& label);
};

#endif
