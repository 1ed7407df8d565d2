// Hand-made findings for the writer tests: a region of a motif built from its
// aligned letters and aligned structure, as a run would report it.
#ifndef HELIXSIEVE_TEST_FINDINGS_SUPPORT_H
#define HELIXSIEVE_TEST_FINDINGS_SUPPORT_H

#include <string>

#include "Motif.h"

namespace findings_test {

// A region of sequence `name` aligned as `aligned` ('-' for gaps) with
// `alignedStructure`; its letters and structure are those without the gaps.
// A `start` of 0 leaves the place unknown; otherwise the region runs from
// `start` (1-based) over its letters.
inline MotifRow RowOf(const std::string& name, int start, const std::string& aligned,
                      const std::string& alignedStructure) {
  MotifRow row;
  row.sequenceName = name;
  row.aligned = aligned;
  row.alignedStructure = alignedStructure;
  for (std::size_t c = 0; c < aligned.size(); ++c) {
    if (aligned[c] == '-') continue;
    row.letters += aligned[c];
    row.structure += alignedStructure[c];
  }
  if (start > 0) {
    row.start = start;
    row.end = start + static_cast<int>(row.letters.size()) - 1;
  }
  return row;
}

}  // namespace findings_test

#endif
