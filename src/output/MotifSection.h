// One motif's section of the page: its title and facts, its significance,
// then for the motif and its refined form side by side the structure
// drawing, the sequence logo, the map of the input and the aligned regions,
// and with --members who carries it.
#ifndef HELIXSIEVE_MOTIFSECTION_H
#define HELIXSIEVE_MOTIFSECTION_H

#include <string>

#include "Motif.h"
#include "SvgWriter.h"

class MotifSection {
 public:
  // "search 2, rank 1".
  static std::string Title(const Motif& motif);
  // Its score, regions and columns.
  static std::string Facts(const Motif& motif);
  // Writes the section of `motif`, shown as the page's `number`th (1-based).
  static void Write(SvgWriter& html, const RunFindings& findings, const Motif& motif, int number);
};

#endif
