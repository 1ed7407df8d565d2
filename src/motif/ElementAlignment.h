// An alignment of the regions' stretches (every letter of each, in order,
// '-' at gaps) and the consensus structure over its columns: what the
// refinement's stages pass on to each other. Its element is the span of
// its shared pairs (PairSupport::SharedPairs).
#ifndef HELIXSIEVE_ELEMENTALIGNMENT_H
#define HELIXSIEVE_ELEMENTALIGNMENT_H

#include <cstddef>
#include <string>
#include <vector>

#include "ConsensusModel.h"

struct ElementAlignment {
  std::vector<std::string> rows;
  std::string structure;

  // How well the element folds: the alignment fold's energy of its shared
  // pairs on their span's columns alone, covariation included, so that
  // alignments of different widths and flanks compare; false when it holds
  // no shared pair.
  bool Energy(float* energy) const;
  // The consensus model of the element and the alignment columns of the
  // model's columns; a model of no columns when there is no shared pair.
  // `shared`, if given, takes the shared pairs.
  ConsensusModel Model(std::vector<int>* columns, std::string* shared = nullptr) const;

  // The columns of `rows` from `first` to `last`, inclusive.
  static std::vector<std::string> ColumnsOf(const std::vector<std::string>& rows,
                                            std::size_t first, std::size_t last);
  // The letters of `row` before column `column`.
  static int LettersBefore(const std::string& row, std::size_t column);
  // The pairs of `structure` with both columns from `first` to `last`, as
  // dot-bracket over those columns.
  static std::string PairsWithin(const std::string& structure, std::size_t first,
                                 std::size_t last);
};

#endif
