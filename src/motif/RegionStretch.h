// A region's stretch: its sequence, the region's letters where the motif
// says they are (0-based, end exclusive) and the letters beside it, which
// the refinement aligns and folds to find the whole element.
#ifndef HELIXSIEVE_REGIONSTRETCH_H
#define HELIXSIEVE_REGIONSTRETCH_H

#include <string>

#include "Motif.h"

struct RegionStretch {
  bool usable = false;
  std::string sequence;
  int regionStart = 0;
  int regionEnd = 0;
  int start = 0;  // the stretch, 0-based, end exclusive
  int end = 0;
  // The stretch's letters marked with their state in the stretch's own fold
  // (StructuralAligner::Annotated).
  std::string annotated;
  // The stretch's own fold (dot-bracket) when it is marked, else empty.
  std::string ownFold;

  static bool IsNucleotide(char letter);
  // Upper case, T for U.
  static std::string Normalized(std::string letters);

  // The stretch of `sequence` around the letters from `regionStart` to
  // `regionEnd` (0-based, end exclusive): as far on either side as an
  // element of `longestWindow` letters holding them could reach, within the
  // sequence and before any letter that is no nucleotide; unmarked.
  static RegionStretch Around(const std::string& sequence, int regionStart, int regionEnd,
                              int longestWindow);
  // The stretch of a motif row's region; not usable where the row's place
  // in its sequence is not known or its letters are not there. With
  // `marked` the stretch's letters are also marked with their own fold.
  static RegionStretch Of(const MotifRow& row, int longestWindow, bool marked);
};

#endif
