// The element of an alignment of stretches: how it folds, its consensus
// model, and the column arithmetic the stages share.
#include "ElementAlignment.h"

#include <algorithm>

#include "MotifBuilder.h"
#include "PairSupport.h"
#include "helixfold/alifold.h"

namespace {

// Cuts an alignment down to the span of its shared pairs and either scores the fold of that span
// or builds a consensus model from it. Energy and Model both get the pairs from
// PairSupport::SharedPairs and slice the rows with ColumnsOf. Positions inside the slice count
// from its first column, so Model shifts its result back to alignment columns.
constexpr char kGap = '-';

}  // namespace

bool ElementAlignment::Energy(float* energy) const {
  const std::string shared = PairSupport::SharedPairs(rows, structure);
  const std::size_t first = shared.find('(');
  if (first == std::string::npos) return false;
  const std::size_t last = shared.rfind(')');
  float freeEnergy = 0.0f, covariance = 0.0f;
  // On failure *energy is left as it was, so callers must test the result before reading it.
  if (!helixfold::TryAliEnergyOfStructure(ColumnsOf(rows, first, last),
                                          shared.substr(first, last - first + 1), &freeEnergy,
                                          &covariance))
    return false;
  *energy = freeEnergy + covariance;
  return true;
}

ConsensusModel ElementAlignment::Model(std::vector<int>* columns, std::string* shared) const {
  const std::string pairs = PairSupport::SharedPairs(rows, structure);
  if (shared != nullptr) *shared = pairs;
  // Cleared ahead of the early return, so no columns of an earlier call survive when there is no
  // shared pair.
  columns->clear();
  const std::size_t first = pairs.find('(');
  if (first == std::string::npos) return ConsensusModel();
  const std::size_t last = pairs.rfind(')');
  ConsensusModel model =
      ConsensusModel::Build(ColumnsOf(rows, first, last), PairsWithin(pairs, first, last));
  // With a span starting at column 5, model column 2 of the slice becomes alignment column 7.
  for (int column : model.Columns()) columns->push_back(static_cast<int>(first) + column);
  return model;
}

std::vector<std::string> ElementAlignment::ColumnsOf(const std::vector<std::string>& rows,
                                                      std::size_t first, std::size_t last) {
  std::vector<std::string> part;
  for (const std::string& row : rows) part.push_back(row.substr(first, last - first + 1));
  return part;
}

int ElementAlignment::LettersBefore(const std::string& row, std::size_t column) {
  // `column` must not exceed the row's length.
  return static_cast<int>(std::count_if(row.begin(), row.begin() + column,
                                        [](char letter) { return letter != kGap; }));
}

std::string ElementAlignment::PairsWithin(const std::string& structure, std::size_t first,
                                          std::size_t last) {
  const std::vector<int> partner = MotifBuilder::PartnerTable(structure);
  std::string within(last - first + 1, '.');
  for (std::size_t column = first; column <= last; ++column) {
    const int mate = partner[column];
    // An unpaired column has mate -1, below any `first`, and drops out here too. A pair cut by the
    // span loses both brackets: columns 1 to 4 of "((..))" give "(..)".
    if (mate < static_cast<int>(first) || mate > static_cast<int>(last)) continue;
    within[column - first] = mate > static_cast<int>(column) ? '(' : ')';
  }
  return within;
}
