// The found core of planted stem-loops as a motif to refine: for each
// planted sequence, the upper stem and loop of its element as one row.
#ifndef HELIXSIEVE_BENCH_PLANTEDCOREMOTIF_H
#define HELIXSIEVE_BENCH_PLANTEDCOREMOTIF_H

#include "Motif.h"
#include "PlantedInput.h"

namespace planted {

// The planted element is lower stem (5), C, upper stem (5), loop (6), upper
// stem, lower stem: the found core is letters 6 to 21 of it.
inline Motif CoreMotif(unsigned seed, int rows, int length) {
  Motif motif;
  for (const Entry& entry : Generate(seed, rows, length, true)) {
    MotifRow row;
    row.sequenceName = entry.name;
    row.sequenceLetters = entry.letters;
    row.start = entry.start + 7;
    row.letters = entry.letters.substr(entry.start + 6, 16);
    row.end = row.start + 15;
    row.structure = "(((((......)))))";
    row.aligned = row.letters;
    row.alignedStructure = row.structure;
    motif.rows.push_back(row);
  }
  motif.consensus = "(((((......)))))";
  return motif;
}

}  // namespace planted

#endif
