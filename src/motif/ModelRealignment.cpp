// The thorough stage of the refinement: the stretches realigned to a
// consensus model of their element, and members moved where their element
// lies better, each kept only where the element then folds clearly lower.
#include "ModelRealignment.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ElementRefiner.h"
#include "MemberMove.h"
#include "ModelAligner.h"
#include "PairSupport.h"
#include "StructuralAligner.h"
#include "helixfold/alifold.h"

namespace {

constexpr char kGap = '-';

}  // namespace

void ModelRealignment::Refine(ElementAlignment& alignment, const std::vector<int>& members,
                              int longestWindow, std::vector<RegionStretch>& stretches) {
  std::vector<std::string> letters;
  for (int row : members) {
    const RegionStretch& stretch = stretches[row];
    letters.push_back(stretch.sequence.substr(stretch.start, stretch.end - stretch.start));
  }
  ElementAlignment best = alignment;
  float bestEnergy = 0.0f;
  if (!best.Energy(&bestEnergy)) return;
  const ElementAlignment found = best;
  const double gain = ElementRefiner::kModelGain;
  for (int beside : ElementRefiner::kModelBeside) {
    ElementAlignment realigned;
    float energy = 0.0f;
    if (!Realigned(found, letters, beside, &realigned) || !realigned.Energy(&energy) ||
        energy >= bestEnergy - gain * std::fabs(bestEnergy))
      continue;
    best = std::move(realigned);
    bestEnergy = energy;
  }
  // Members whose element lies elsewhere in their sequence move there, and
  // the alignment is folded again with them; that fold replaces the one
  // before only where it is clearly lower, as a realigned element's.
  if (MemberMove::MoveMembers(best, members, longestWindow, stretches) &&
      best.Energy(&bestEnergy)) {
    ElementAlignment refolded{best.rows, helixfold::AliFold(best.rows).structure};
    float energy = 0.0f;
    if (refolded.Energy(&energy) && energy < bestEnergy - gain * std::fabs(bestEnergy))
      best = std::move(refolded);
  }
  alignment = std::move(best);
}

bool ModelRealignment::Realigned(const ElementAlignment& start,
                                 const std::vector<std::string>& letters, int beside,
                                 ElementAlignment* result) {
  ElementAlignment current = start;
  std::vector<std::string> lastElement;
  bool found = false;
  const int rounds = ElementRefiner::kModelRounds;
  for (int round = 0; round < rounds; ++round) {
    const std::string shared = PairSupport::SharedPairs(current.rows, current.structure);
    const std::size_t sharedFirst = shared.find('(');
    // A round that loses the element ends the rounds; the one before stands.
    if (sharedFirst == std::string::npos) break;
    if (round > 0) {
      *result = current;
      found = true;
    }
    const std::size_t sharedLast = shared.rfind(')');
    const std::size_t ext = static_cast<std::size_t>(beside);
    const std::size_t first = sharedFirst > ext ? sharedFirst - ext : 0;
    const std::size_t last = std::min(current.rows.front().size() - 1, sharedLast + ext);
    const std::vector<std::string> element =
        ElementAlignment::ColumnsOf(current.rows, first, last);
    if (element == lastElement) break;
    lastElement = element;
    const ConsensusModel model = ConsensusModel::Build(
        element, ElementAlignment::PairsWithin(shared, first, last));
    const int length = model.Length();
    if (length == 0) break;
    // Per row: its letters at the model's columns, its inserts per gap, and
    // the letters before and after the element.
    const std::size_t rows = letters.size();
    std::vector<std::vector<char>> matched(rows, std::vector<char>(length, kGap));
    std::vector<std::vector<std::string>> inserts(rows, std::vector<std::string>(length + 1));
    std::vector<std::string> before(rows), after(rows);
    for (std::size_t r = 0; r < rows; ++r) {
      const std::string& text = letters[r];
      const int textLength = static_cast<int>(text.size());
      const int lead = ElementAlignment::LettersBefore(current.rows[r], first);
      const int held = ElementAlignment::LettersBefore(current.rows[r], last + 1) - lead;
      const int reach = length / 2 + ElementRefiner::kModelReach;
      const int from = std::max(0, lead - reach);
      const int to = std::min(textLength, lead + held + reach);
      const ModelAlignment aligned = ModelAligner::Align(model, text.substr(from, to - from));
      // Too large to align: the rounds end here.
      if (!aligned.aligned) return found;
      const int begin = from + aligned.start, end = from + aligned.end;
      before[r] = text.substr(0, begin);
      after[r] = text.substr(end);
      int gap = 0, letter = begin;
      for (int k = 0; k < length; ++k) {
        if (aligned.position[k] < 0) continue;
        const int at = from + aligned.position[k];
        for (; letter < at; ++letter) inserts[r][gap] += text[letter];
        // The letters after this column are inserted behind it.
        gap = k + 1;
        matched[r][k] = text[letter++];
      }
      for (; letter < end; ++letter) inserts[r][gap] += text[letter];
    }
    std::size_t widthBefore = 0, widthAfter = 0;
    std::vector<std::size_t> gapWidth(length + 1, 0);
    for (std::size_t r = 0; r < rows; ++r) {
      widthBefore = std::max(widthBefore, before[r].size());
      widthAfter = std::max(widthAfter, after[r].size());
      for (int gap = 0; gap <= length; ++gap) gapWidth[gap] = std::max(gapWidth[gap], inserts[r][gap].size());
    }
    ElementAlignment next;
    for (std::size_t r = 0; r < rows; ++r) {
      std::string row = std::string(widthBefore - before[r].size(), kGap) + before[r];
      for (int gap = 0; gap <= length; ++gap) {
        row += inserts[r][gap] + std::string(gapWidth[gap] - inserts[r][gap].size(), kGap);
        if (gap < length) row += matched[r][gap];
      }
      row += after[r] + std::string(widthAfter - after[r].size(), kGap);
      next.rows.push_back(std::move(row));
    }
    // Only the element and the letters flush beside it are folded; columns
    // no row fills (a model column all rows skip) go.
    const std::size_t width = next.rows.front().size();
    const std::size_t elementEnd = width - widthAfter;
    const std::size_t margin = ElementRefiner::kModelMargin;
    const std::size_t foldStart = widthBefore > margin ? widthBefore - margin : 0;
    const std::size_t foldEnd = std::min(width, elementEnd + margin);
    std::size_t keptStart = 0, keptEnd = 0;
    for (std::size_t column = 0; column < width; ++column) {
      bool filled = false;
      for (const std::string& row : next.rows) filled = filled || row[column] != kGap;
      if (!filled) continue;
      keptStart += column < foldStart;
      keptEnd += column < foldEnd;
    }
    next.rows = StructuralAligner::WithoutEmptyColumns(next.rows);
    helixfold::AliFoldResult fold{};
    if (keptEnd <= keptStart ||
        !helixfold::TryAliFold(
            ElementAlignment::ColumnsOf(next.rows, keptStart, keptEnd - 1), &fold))
      break;
    next.structure = std::string(next.rows.front().size(), '.');
    next.structure.replace(keptStart, fold.structure.size(), fold.structure);
    current = std::move(next);
    if (round + 1 == rounds &&
        PairSupport::SharedPairs(current.rows, current.structure).find('(') != std::string::npos) {
      *result = std::move(current);
      return true;
    }
  }
  return found;
}
