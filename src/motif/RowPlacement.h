// Rows placed in an alignment of stretches one by one, each aligned on its
// own (to the element's consensus model, or to the alignment's columns by
// letters), the alignment's other rows and consensus staying as they are:
// linear in the rows, where aligning them to each other is not.
#ifndef HELIXSIEVE_ROWPLACEMENT_H
#define HELIXSIEVE_ROWPLACEMENT_H

#include <cstddef>
#include <string>
#include <vector>

#include "ElementAlignment.h"
#include "ModelAligner.h"
#include "RegionStretch.h"

class RowPlacement {
 public:
  // A row to place in an alignment: its letters (a whole stretch) and how
  // they align to the model.
  struct Placement {
    std::size_t index = 0;  // the row of the alignment it becomes
    std::string text;
    ModelAlignment place;
  };

  // `aligned` with each placement's row made of its text as its place
  // aligns it to the model whose columns lie at `columns` of the alignment:
  // the model's letters in their columns, the letters between them (and
  // before and after the element) in the columns between, flush against
  // the element; where a placed row needs more columns than there are,
  // columns of gaps are added for every other row. Columns then left empty
  // go, with any pair on them.
  static ElementAlignment WithRowsPlaced(const ElementAlignment& aligned,
                                         const std::vector<Placement>& placements,
                                         const std::vector<int>& columns);

  // The members beyond those the alignment was made of (`rest`), each
  // stretch aligned on its own and added to the alignment; `members` gains
  // those placed, in the alignment's order. With `byModel` a stretch is
  // aligned to the element's consensus model (pairs and letters together),
  // else to the alignment's columns by letters alone, at a tenth of the
  // cost. A member that cannot be placed keeps what it has.
  static void AddMembers(ElementAlignment& aligned, const std::vector<int>& rest,
                         const std::vector<RegionStretch>& stretches, bool byModel,
                         std::vector<int>& members);
};

#endif
