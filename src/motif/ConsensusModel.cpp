// The covariance-model-like profile of an aligned element.
#include "ConsensusModel.h"

#include <algorithm>
#include <cmath>

#include "ConsensusPairs.h"
#include "MotifBuilder.h"
#include "Sequence.h"

// Counts the letters of an alignment once and turns them into log-odds tables that later queries
// only look up. Build first picks the model columns, then maps the partners onto them, fills the
// emission, match and delete scores, and last walks each row again for the inserts. Two index
// spaces run side by side: alignment columns, which index the rows, and model columns, which index
// the tables; column_ leads from model to alignment and modelOf back. The queries take model
// columns and do not check their range.
ConsensusModel ConsensusModel::Build(const std::vector<std::string>& rows,
                                     const std::string& structure, double stemShare) {
  ConsensusModel model;
  if (rows.empty() || structure.size() != rows.front().size()) return model;
  const int columns = static_cast<int>(structure.size());
  for (const std::string& row : rows)
    if (static_cast<int>(row.size()) != columns) return model;
  const double n = static_cast<double>(rows.size());
  std::vector<int> filled(columns, 0);
  for (const std::string& row : rows)
    for (int column = 0; column < columns; ++column) filled[column] += Sequence::NucleotideIndex(row[column]) >= 0;
  std::vector<int> modelOf(columns, -1);
  // At least half of the rows must hold a nucleotide here; doubling the count avoids rounding.
  // With 5 rows 3 letters are needed (6 >= 5, but 4 < 5), with 4 rows 2 are enough.
  for (int column = 0; column < columns; ++column)
    if (2 * filled[column] >= static_cast<int>(rows.size()) && filled[column] > 0) {
      modelOf[column] = static_cast<int>(model.column_.size());
      model.column_.push_back(column);
    }
  const int length = model.Length();
  const std::vector<int> partner = MotifBuilder::PartnerTable(structure);
  model.partner_.assign(length, -1);
  for (int k = 0; k < length; ++k) {
    const int mate = partner[model.column_[k]];
    if (mate >= 0 && modelOf[mate] >= 0) model.partner_[k] = modelOf[mate];
  }
  model.single_.resize(length);
  model.pair_.resize(length);
  model.match_.resize(length);
  model.delete_.resize(length);
  for (int k = 0; k < length; ++k) {
    const int column = model.column_[k];
    std::array<double, 4> counts{};
    for (const std::string& row : rows)
      if (Sequence::NucleotideIndex(row[column]) >= 0) counts[Sequence::NucleotideIndex(row[column])] += 1.0;
    const double letters = filled[column];
    // With 4 rows all holding G, G scores log2(5/8 / 0.25), about 1.32 bits, and each letter not
    // seen log2(1/8 / 0.25) = -1 bit rather than minus infinity.
    for (int b = 0; b < 4; ++b)
      model.single_[k][b] =
          std::log2((counts[b] + kLetterPrior) / (letters + 4 * kLetterPrior) / 0.25);
    model.match_[k] = std::log2((letters + kGapPrior) / (n + 2 * kGapPrior));
    model.delete_[k] = std::log2((n - letters + kGapPrior) / (n + 2 * kGapPrior));
    const int mateK = model.partner_[k];
    // A pair is scored once, from its left column; this also skips unpaired columns, whose partner
    // is -1. Their pair_ entries stay zero.
    if (mateK <= k) continue;
    const int mate = model.column_[mateK];
    std::array<double, 16> pairs{};
    double both = 0.0, prior = 0.0;
    for (const std::string& row : rows) {
      const int left = Sequence::NucleotideIndex(row[column]), right = Sequence::NucleotideIndex(row[mate]);
      if (left < 0 || right < 0) continue;
      pairs[4 * left + right] += 1.0;
      both += 1.0;
    }
    std::array<double, 16> priors{};
    for (int p = 0; p < 16; ++p) {
      priors[p] = ConsensusPairs::CanPair("ACGT"[p / 4], "ACGT"[p % 4]) ? kPairPrior : kMispairPrior;
      prior += priors[p];
    }
    for (int p = 0; p < 16; ++p) {
      // The priors sum to 7 (6 canonical pairs at 1.0, 10 others at 0.1). If 4 rows all show GC,
      // the pair's share is 5/11: against 1/16 (stemShare 0) that is about 2.86 bits, against 1/7
      // (stemShare 1) about 1.67.
      const double background = (1.0 - stemShare) / 16.0 + stemShare * priors[p] / prior;
      model.pair_[k][p] = std::log2((pairs[p] + priors[p]) / (both + prior) / background);
    }
  }
  // Inserts: the letters rows hold between model columns.
  model.insert_.assign(length + 1, kMaxInsert);
  model.open_.assign(length + 1, 0.0);
  std::vector<double> inserted(length + 1, 0.0), inserting(length + 1, 0.0);
  model.before_.assign(rows.size(), std::vector<int>(length + 1, 0));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    int gap = 0, count = 0;
    std::vector<bool> opened(length + 1, false);
    for (int column = 0; column < columns; ++column) {
      const bool letter = Sequence::NucleotideIndex(rows[r][column]) >= 0;
      if (modelOf[column] >= 0) {
        // Stored before this column's own letter is counted, so entry k holds the letters ahead of
        // model column k, inserts included.
        model.before_[r][gap] = count;
        ++gap;
      } else if (letter) {
        inserted[gap] += 1.0;
        if (!opened[gap]) inserting[gap] += 1.0;
        opened[gap] = true;
      }
      count += letter;
    }
    model.before_[r][length] = count;
  }
  for (int gap = 0; gap <= length; ++gap) {
    // If one of 4 rows inserts 3 letters here, opening costs -log2(1.5/5), about 1.74 bits, and
    // each letter -log2(2.5/4), about 0.68. Where no row inserts, the second ratio is 0.5/1, so a
    // letter costs 1 bit.
    model.open_[gap] = -std::log2((inserting[gap] + kGapPrior) / (n + 2 * kGapPrior));
    const double more =
        (inserted[gap] - inserting[gap] + kGapPrior) / (inserted[gap] + 2 * kGapPrior);
    model.insert_[gap] = std::clamp(-std::log2(more), kMinInsert, kMaxInsert);
  }
  return model;
}

std::string ConsensusModel::Structure() const {
  std::string structure(column_.size(), '.');
  for (int k = 0; k < Length(); ++k)
    if (partner_[k] >= 0) structure[k] = partner_[k] > k ? '(' : ')';
  return structure;
}

double ConsensusModel::Single(int column, char letter) const {
  const int base = Sequence::NucleotideIndex(letter);
  return base < 0 ? 0.0 : single_[column][base];
}

double ConsensusModel::Pair(int left, int right, char first, char second) const {
  const int a = Sequence::NucleotideIndex(first), b = Sequence::NucleotideIndex(second);
  if (a < 0 && b < 0) return 0.0;
  // With one side unreadable, the other still scores as a single letter of its own column; the 4 *
  // a + b index below needs both to be non-negative.
  if (b < 0) return single_[left][a];
  if (a < 0) return single_[right][b];
  return pair_[left][4 * a + b];
}

int ConsensusModel::Span(int first, int last) const {
  int most = 0;
  for (const std::vector<int>& before : before_)
    most = std::max(most, (last + 1 < Length() ? before[last + 1] : before[Length()]) - before[first]);
  return most;
}
