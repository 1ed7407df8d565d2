// The pairs the rows of an alignment support: those most rows' own folds,
// or their aligned structures, place on the same columns, and the
// consensus pairs most rows form. The element is made of these.
#ifndef HELIXSIEVE_PAIRSUPPORT_H
#define HELIXSIEVE_PAIRSUPPORT_H

#include <string>
#include <vector>

class PairSupport {
 public:
  // The pairs of the rows' own folds that more than half of the rows of
  // `aligned` hold on the same two columns (ownFolds[r]: the dot-bracket of
  // row r's letters, gaps left out; a fold of another length counts for
  // nothing). No two such pairs cross or share a column, each row's fold
  // being nested.
  static std::string OwnFoldMajority(const std::vector<std::string>& aligned,
                                     const std::vector<std::string>& ownFolds);

  // Each aligned structure cut to its pairs that more than half of the
  // structures also hold: a pair (i, j) counts for a structure that pairs
  // columns at most kRowShift away from both.
  // A helix (pairs stacked, or with at most kHelixBulge unpaired letters
  // between them) is kept or dropped whole, as most of its pairs are.
  // `aligned` holds the rows' letters ('-' at gaps) over the same columns.
  static std::vector<std::string> SharedRowPairs(const std::vector<std::string>& aligned,
                                                 const std::vector<std::string>& alignedStructures);
  static constexpr int kHelixBulge = 2;
  static constexpr int kRowShift = 3;

  // The consensus pairs of `structure` over the rows of `aligned` that at
  // least half of the rows form canonically: the pairs an element holds in
  // most of its sequences.
  static std::string SharedPairs(const std::vector<std::string>& aligned,
                                 const std::string& structure);
};

#endif
