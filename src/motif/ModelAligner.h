// A stretch of RNA aligned to a ConsensusModel, letters and pairs together:
// a CYK dynamic programme over the guide tree of the model's consensus
// structure (a node per pair, per unpaired column on the left or the right,
// and a split where two helices sit side by side), each node emitting its
// letters or skipping its columns, with letters inserted between columns.
// The alignment is local in the stretch: the element may start and end
// anywhere, the letters outside it stay unaligned. A node's letters are
// kept to a band around the length its columns span in the model's rows,
// which keeps the programme near linear in the stretch's length.
#ifndef HELIXSIEVE_MODELALIGNER_H
#define HELIXSIEVE_MODELALIGNER_H

#include <cstddef>
#include <string>
#include <vector>

#include "ConsensusModel.h"

struct ModelAlignment {
  // False when the model has no columns, or model and stretch are too
  // large to align.
  bool aligned = false;
  // The letters of the stretch the element takes (0-based, end exclusive).
  int start = 0;
  int end = 0;
  // Per model column, the stretch letter it holds, -1 where skipped. The
  // element's other letters are inserts.
  std::vector<int> position;
  double score = 0.0;  // bits
};

class ModelAligner {
 public:
  // Letters a node may take beyond the 1.5 times its columns, or the 1.25
  // times the most its columns held in a row of the model.
  static constexpr int kSlack = 6;
  // The most cells (4 bytes each) the programme may hold: an element and
  // stretch beyond it are not aligned (about 50 MB).
  static constexpr std::size_t kMaxCells = std::size_t{12} << 20;

  // The best local alignment of `text` (any letters; those that are no
  // nucleotide emit nothing) to `model`. Ties go the same way every time.
  static ModelAlignment Align(const ConsensusModel& model, const std::string& text);
};

#endif
