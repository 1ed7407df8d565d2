// A profile of an aligned element and its consensus structure, in the
// manner of a covariance model: the columns most rows fill are the model's
// columns; each consensus pair emits its two letters together (16 pair
// letters, a pair the rows cannot form scoring low unless the rows show it),
// each other column one letter; a column may be skipped (deleted) and
// letters may come between columns (inserted), at log-odds costs learnt
// from how often the rows do so. Scores are in bits against a uniform
// background; pseudocounts keep a handful of rows from ruling out what they
// happen not to show.
#ifndef HELIXSIEVE_CONSENSUSMODEL_H
#define HELIXSIEVE_CONSENSUSMODEL_H

#include <array>
#include <string>
#include <vector>

class ConsensusModel {
 public:
  // Pseudocounts: per letter of a column; per pair letter that pairs
  // canonically (AU, GC, GU either way), per one that does not.
  static constexpr double kLetterPrior = 1.0;
  static constexpr double kPairPrior = 1.0;
  static constexpr double kMispairPrior = 0.1;
  // Pseudocount of a skipped column or an inserted letter, against rows
  // that hold it / stop inserting.
  static constexpr double kGapPrior = 0.5;
  // Bounds on the cost of an inserted letter after the first: never free
  // (the rows' letters should fill the columns first) and never so dear that
  // a loop longer than the rows' is forced onto the stem's columns.
  static constexpr double kMinInsert = 0.5;
  static constexpr double kMaxInsert = 2.0;

  // The model of `rows` (equal lengths; A C G T/U letters, '-' gaps, any
  // other letter counted as a gap) with `structure` (dot-bracket over the
  // columns; a pair one of whose columns is not a model column is left out).
  // No rows, or a structure of another length: a model of no columns.
  // stemShare (0 to 1): how much of the pairs' background pairs as the
  // prior does; at 0 a pair scores against uniform letters, so that any
  // stem beats unpaired letters, at 1 a pair scores only what its letters
  // tell beyond being a pair.
  static ConsensusModel Build(const std::vector<std::string>& rows, const std::string& structure,
                              double stemShare = 0.0);

  int Length() const { return static_cast<int>(column_.size()); }
  // The alignment column of each model column.
  const std::vector<int>& Columns() const { return column_; }
  // The model column each pairs with, -1 where unpaired.
  const std::vector<int>& Partner() const { return partner_; }
  // The consensus structure over the model columns.
  std::string Structure() const;

  // Emission of `letter` at `column` (0 for a letter that is no nucleotide).
  double Single(int column, char letter) const;
  // Emission of a pair letter at a consensus pair (left < right).
  double Pair(int left, int right, char first, char second) const;
  // A row filling, or skipping, `column`.
  double Match(int column) const { return match_[column]; }
  double Delete(int column) const { return delete_[column]; }
  // Letters inserted at `gap` (0..Length(): gap g lies before column g)
  // cost Open(gap) once and Insert(gap) per letter: rows that insert rarely
  // insert one letter alone.
  double Open(int gap) const { return open_[gap]; }
  double Insert(int gap) const { return insert_[gap]; }
  // The most letters a row of the model held from `first` to `last` (model
  // columns, inclusive), inserts between them counted.
  int Span(int first, int last) const;

 private:
  std::vector<int> column_;
  std::vector<int> partner_;
  std::vector<std::array<double, 4>> single_;
  std::vector<std::array<double, 16>> pair_;  // at the left column of a pair
  std::vector<double> match_, delete_, open_, insert_;
  // Per row, the letters it holds up to each model column (prefix counts,
  // inserts included): Span's evidence.
  std::vector<std::vector<int>> before_;
};

#endif
