// The tables of a motif's regions: each aligned region with its position,
// energy, fitness, letters and structure, and with --members who carries
// the motif.
#ifndef HELIXSIEVE_REGIONTABLES_H
#define HELIXSIEVE_REGIONTABLES_H

#include <string>

#include "Motif.h"

class RegionTables {
 public:
  static std::string Regions(const Motif& motif);
  // Members first, then every other sequence's best window greyed.
  static std::string Members(const Motif& motif);
};

#endif
