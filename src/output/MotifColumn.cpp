// A motif's columns as the page draws them, read from its frequency table or
// counted from its rows.
#include "MotifColumn.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "Sequence.h"

namespace {

// In the order of the indices of `unpaired` and `paired`; Sequence::NucleotideIndex must number
// the letters the same way.
const char kNucleotides[] = "ACGT";

}  // namespace

double MotifColumn::Letters() const {
  double sum = 0.0;
  for (int b = 0; b < 4; ++b) sum += unpaired[b] + paired[b];
  return sum;
}

// Two bits less the entropy of the letters, scaled by the share of rows that hold one. Half A and
// half G give 1 bit, but 0.5 if half of the rows have gaps.
double MotifColumn::Information() const {
  const double letters = Letters();
  if (letters <= 0.0) return 0.0;
  double entropy = 0.0;
  for (int b = 0; b < 4; ++b) {
    const double share = (unpaired[b] + paired[b]) / letters;
    // A share of 0 is left out, as its logarithm is infinite and the product would not be a
    // number.
    if (share > 0.0) entropy -= share * std::log2(share);
  }
  return std::max(0.0, 2.0 - entropy) * std::min(1.0, letters);
}

// Gaps do not compete: A at 0.1 beside gaps at 0.9 gives A. On a tie the earlier of A, C, G, T
// wins.
char MotifColumn::Consensus() const {
  int best = -1;
  double bestShare = 0.0;
  for (int b = 0; b < 4; ++b) {
    if (unpaired[b] + paired[b] > bestShare) best = b, bestShare = unpaired[b] + paired[b];
  }
  return best < 0 ? '-' : kNucleotides[best];
}

std::vector<MotifColumn> MotifColumn::ColumnsOf(const Motif& motif) {
  const unsigned count = motif.CountColumns();
  std::vector<MotifColumn> columns(count);
  // The table is used only with nine rows of full length: four unpaired, four paired, one of gaps.
  // Otherwise the rows are counted.
  bool tableFits = motif.frequencies.size() == 9;
  for (const auto& row : motif.frequencies) tableFits = tableFits && row.size() == count;
  if (tableFits) {
    for (unsigned c = 0; c < count; ++c) {
      for (int b = 0; b < 4; ++b) {
        columns[c].unpaired[b] = motif.frequencies[b][c];
        columns[c].paired[b] = motif.frequencies[4 + b][c];
      }
      columns[c].gap = motif.frequencies[8][c];
    }
    return columns;
  }
  if (motif.rows.empty()) return columns;
  const double share = 1.0 / static_cast<double>(motif.rows.size());
  for (const MotifRow& row : motif.rows) {
    // A row that ends early adds nothing to the columns beyond its end, not even a gap.
    for (unsigned c = 0; c < count && c < row.aligned.size(); ++c) {
      const int b = Sequence::NucleotideIndex(row.aligned[c]);
      // Letters beyond the end of the row's structure count as unpaired.
      const bool paired = c < row.alignedStructure.size() &&
                          (row.alignedStructure[c] == '(' || row.alignedStructure[c] == ')');
      if (b < 0) {
        columns[c].gap += share;
      } else if (paired) {
        columns[c].paired[b] += share;
      } else {
        columns[c].unpaired[b] += share;
      }
    }
  }
  return columns;
}

std::string MotifColumn::ConsensusOf(const Motif& motif) {
  std::string consensus = motif.consensus;
  // Cuts a longer string as well as padding a shorter one, so callers can index it by column.
  consensus.resize(motif.CountColumns(), '.');
  return consensus;
}

std::vector<bool> MotifColumn::CovaryingOf(const Motif& motif, const std::vector<int>& partners) {
  std::vector<bool> covarying(partners.size(), false);
  if (motif.covariation.size() != partners.size()) return covarying;
  for (std::size_t k = 0; k < partners.size(); ++k) {
    const int partner = partners[k];
    // Both ends must be marked, so the two columns of a pair agree.
    covarying[k] = partner >= 0 && motif.covariation[k] != '.' &&
                   motif.covariation[static_cast<std::size_t>(partner)] != '.';
  }
  return covarying;
}
