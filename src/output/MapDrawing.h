// The map of where a motif lies in the input: every input sequence as a
// track to scale under a ruler in nt, its name on the left, the motif's
// regions on it and their 1-based inclusive coordinates on the right.
#ifndef HELIXSIEVE_MAPDRAWING_H
#define HELIXSIEVE_MAPDRAWING_H

#include <string>

#include "Motif.h"

class MapDrawing {
 public:
  // The map of `motif` over the sequences of `findings`; `label` names it
  // for screen readers.
  static std::string Svg(const RunFindings& findings, const Motif& motif,
                         const std::string& label);
};

#endif
