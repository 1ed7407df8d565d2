// Alignment of the stretches of RNA that hold one element, as structured RNA
// is aligned: letters and base pairs together. Rows are first aligned on
// their letters, one after another against the profile of those before;
// then every row is aligned again against the others with the consensus
// structure in view, a letter scoring both by how well it matches a column
// and by whether it pairs, at a consensus pair, with the letter the same row
// holds at the partner column. Alignments are rows of equal length, letters
// upper case (T for U) and '-' at gaps.
#ifndef HELIXSIEVE_STRUCTURALALIGNER_H
#define HELIXSIEVE_STRUCTURALALIGNER_H

#include <string>
#include <vector>

class StructuralAligner {
 public:
  // Letters against letters: an identity scores 1, a transition (A/G, C/T)
  // -0.4, any other mismatch -0.6. A gap opened costs 2.5, each gap letter
  // 0.6 more. Gaps before a row's first and after its last letter cost 0.3
  // a letter and nothing to open, since the rows are stretches of sequence
  // cut at arbitrary places; they are not free, or a row that matches the
  // others weakly would slide off them altogether. A gap in a row costs in
  // proportion to the share of the other rows that hold letters there.
  static constexpr double kMatch = 1.0;
  static constexpr double kTransition = -0.4;
  static constexpr double kTransversion = -0.6;
  static constexpr double kGapOpen = 2.5;
  static constexpr double kGapExtend = 0.6;
  static constexpr double kEndGap = 0.3;
  // What a letter gains by pairing at a consensus pair, times the share of
  // the other rows that pair there: a paired column counts its pair as much
  // as its letter.
  static constexpr double kPairBonus = 1.0;
  // Rows may carry each letter's state in its own fold (Annotated): two
  // letters in the same state (unpaired, 5' side, 3' side) gain this, in
  // different states lose it, so that stems the rows fold alike line up even
  // where their letters differ.
  static constexpr double kStateMatch = 0.15;

  // `letters` (upper case, T) marked with their state in `fold` (their
  // dot-bracket, as long as they; otherwise the letters stay unmarked).
  static std::string Annotated(const std::string& letters, const std::string& fold);
  // The letter a row's character stands for (itself when unmarked).
  static char Letter(char symbol);

  // The rows (letters only, no gaps) aligned in their order: each joins the
  // alignment of the rows before it. Empty rows become rows of gaps.
  static std::vector<std::string> AlignProgressively(const std::vector<std::string>& rows,
                                                     double stateWeight = kStateMatch);

  // `alignment` with row `row` aligned again against the other rows, with
  // `consensus` (dot-bracket over the alignment's columns; empty or of
  // another length: letters only). The letters on one side of each pair
  // (the 5' side with `fivePrime`, else the 3' side) gain where they pair
  // with the row's letter on the other side as it stands. Columns that only
  // this row filled may go and new ones open where it holds letters the
  // others do not; columns of gaps alone are dropped.
  static std::vector<std::string> RealignRow(const std::vector<std::string>& alignment,
                                             std::size_t row, const std::string& consensus,
                                             bool fivePrime, double stateWeight = kStateMatch);

  // Every row of `alignment` aligned again in turn, in row order.
  static std::vector<std::string> RealignAll(std::vector<std::string> alignment,
                                             const std::string& consensus, bool fivePrime,
                                             double stateWeight = kStateMatch);
  // Each of `rows` aligned on its own to the columns of `alignment`, which
  // stays as it is: per column, the index of the row's letter placed there,
  // -1 where the row leaves a gap (the letters between have columns of
  // their own). Linear in the rows, where adding them one by one is not.
  static std::vector<std::vector<int>> PlaceAll(const std::vector<std::string>& alignment,
                                                const std::vector<std::string>& rows,
                                                double stateWeight = kStateMatch);
  // `rows` without the columns that hold a gap in every row.
  static std::vector<std::string> WithoutEmptyColumns(const std::vector<std::string>& rows);
};

#endif
