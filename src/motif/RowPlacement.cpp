// Rows placed in an alignment of stretches, each on its own: the members
// beyond those aligned to each other, and a moved member's row.
#include "RowPlacement.h"

#include <algorithm>
#include <utility>

#include "ElementRefiner.h"
#include "ModelAligner.h"
#include "MotifBuilder.h"
#include "StructuralAligner.h"

namespace {

// Turns stretches aligned one at a time into rows of an existing alignment. AddMembers cuts out
// each stretch's text, finds its place by the consensus model or by letters against the columns,
// and passes on those that got one. Both ways yield the same form, a position per column with a
// negative number for a gap, so WithRowsPlaced need not know which was used. It merges all rows in
// one call, so the alignment is widened once, by the longest run of letters at each spot.
constexpr char kGap = '-';

}  // namespace

// Splits each text into letters on model columns and runs between them, lays out all rows segment
// by segment, then drops empty columns. The values in `columns` must rise, and so must each
// place's positions, within its start and end, since letters are consumed once from left to right.
ElementAlignment RowPlacement::WithRowsPlaced(const ElementAlignment& aligned,
                                              const std::vector<Placement>& placements,
                                              const std::vector<int>& columns) {
  const int length = static_cast<int>(columns.size());
  const int width = static_cast<int>(aligned.structure.size());
  // Each placed row's letters per segment: segment g lies before model
  // column g (segment 0 holds the letters before the element, segment
  // `length` those after it); matched[k] the letter at model column k, or a
  // gap.
  std::vector<std::vector<std::string>> segments(placements.size());
  std::vector<std::vector<char>> matches(placements.size());
  // -1 marks a row that keeps its own letters; a placed row's old content is not read.
  std::vector<int> placedAs(aligned.rows.size(), -1);
  for (std::size_t p = 0; p < placements.size(); ++p) {
    const std::string& text = placements[p].text;
    const ModelAlignment& place = placements[p].place;
    std::vector<std::string>& segment = segments[p];
    std::vector<char>& matched = matches[p];
    segment.assign(length + 1, std::string());
    matched.assign(length, kGap);
    placedAs[placements[p].index] = static_cast<int>(p);
    int gap = 0;
    segment[0] = text.substr(0, place.start);
    int letter = place.start;
    for (int k = 0; k < length; ++k) {
      // A skipped column leaves `gap` as it was, so later letters stay right after the last
      // matched column. With length 3, text ACGTA, start 1, end 4 and positions 1, -1, 3: A goes
      // to segment 0, C to column 0, G to segment 1, T to column 2 and the last A to segment 3.
      if (place.position[k] < 0) continue;
      for (; letter < place.position[k]; ++letter) segment[gap] += text[letter];
      gap = k + 1;
      matched[k] = text[letter++];
    }
    for (; letter < place.end; ++letter) segment[gap] += text[letter];
    segment[length] += text.substr(place.end);
  }
  ElementAlignment result;
  result.rows.assign(aligned.rows.size(), std::string());
  for (int g = 0; g <= length; ++g) {
    const int from = g == 0 ? 0 : columns[g - 1] + 1;
    const int to = g == length ? width : columns[g];
    const int held = to - from;
    int needed = 0;
    for (const std::vector<std::string>& segment : segments)
      needed = std::max(needed, static_cast<int>(segment[g].size()));
    // With 2 columns held and placed runs of 5 and 4 letters, 3 are added: the placed rows get 0
    // and 1 gaps, the others 3 more. The unsigned pad length below thus cannot drop under zero.
    const int added = std::max(0, needed - held);
    // Before the element the letters sit flush against it, elsewhere flush
    // after the column before them.
    const bool right = g == 0;
    for (std::size_t r = 0; r < aligned.rows.size(); ++r) {
      std::string part;
      if (placedAs[r] >= 0) {
        const std::string& letters = segments[placedAs[r]][g];
        const std::string pad(held + added - letters.size(), kGap);
        part = right ? pad + letters : letters + pad;
      } else {
        part = aligned.rows[r].substr(from, held);
        if (right) part = std::string(added, kGap) + part;
        else part += std::string(added, kGap);
      }
      result.rows[r] += part;
      if (g < length)
        result.rows[r] += placedAs[r] >= 0 ? matches[placedAs[r]][g] : aligned.rows[r][columns[g]];
    }
    const std::string marks = aligned.structure.substr(from, held);
    result.structure += right ? std::string(added, '.') + marks : marks + std::string(added, '.');
    if (g < length) result.structure += aligned.structure[columns[g]];
  }
  // Columns no row fills go; a pair on one goes with it.
  std::vector<int> partner = MotifBuilder::PartnerTable(result.structure);
  std::vector<bool> keep(result.structure.size(), false);
  for (std::size_t column = 0; column < keep.size(); ++column)
    for (const std::string& row : result.rows) keep[column] = keep[column] || row[column] != kGap;
  // Partners were read before any column goes, so the indices still match; the half that stays
  // becomes unpaired, which keeps the brackets balanced.
  for (std::size_t column = 0; column < keep.size(); ++column)
    if (partner[column] >= 0 && !keep[partner[column]]) result.structure[column] = '.';
  ElementAlignment kept;
  kept.rows.assign(result.rows.size(), std::string());
  for (std::size_t column = 0; column < keep.size(); ++column) {
    if (!keep[column]) continue;
    kept.structure += result.structure[column];
    for (std::size_t r = 0; r < result.rows.size(); ++r) kept.rows[r] += result.rows[r][column];
  }
  return kept;
}

void RowPlacement::AddMembers(ElementAlignment& aligned, const std::vector<int>& rest,
                              const std::vector<RegionStretch>& stretches, bool byModel,
                              std::vector<int>& members) {
  std::vector<int> columns;
  const ConsensusModel model = aligned.Model(&columns);
  if (model.Length() == 0) return;
  std::vector<Placement> placements;
  for (int row : rest) {
    const RegionStretch& stretch = stretches[row];
    Placement placement;
    placement.text = stretch.sequence.substr(stretch.start, stretch.end - stretch.start);
    placements.push_back(std::move(placement));
  }
  if (byModel) {
    // The element holds the region: it is searched only as far beside the
    // region as the element could reach.
    const int span = model.Span(0, model.Length() - 1);
    for (std::size_t k = 0; k < rest.size(); ++k) {
      const RegionStretch& stretch = stretches[rest[k]];
      Placement& placement = placements[k];
      // With a span of 60 and a region of 40, the window goes 20 letters plus kModelReach beyond
      // either side, clipped to the text.
      const int reach = std::max(0, span - (stretch.regionEnd - stretch.regionStart)) +
                        ElementRefiner::kModelReach;
      const int from = std::max(0, stretch.regionStart - stretch.start - reach);
      const int to = std::min(static_cast<int>(placement.text.size()),
                              stretch.regionEnd - stretch.start + reach);
      placement.place = ModelAligner::Align(model, placement.text.substr(from, to - from));
      if (!placement.place.aligned) continue;
      // Offsets in the window become offsets in the whole text, which WithRowsPlaced cuts from;
      // negative positions mean gaps and must not shift.
      placement.place.start += from;
      placement.place.end += from;
      for (int& position : placement.place.position)
        if (position >= 0) position += from;
    }
  } else {
    std::vector<std::string> texts;
    for (const Placement& placement : placements) texts.push_back(placement.text);
    const std::vector<std::vector<int>> placed = StructuralAligner::PlaceAll(aligned.rows, texts, 0.0);
    // Every alignment column now counts as a model column, so segments hold no columns of their
    // own and unmatched letters open new ones.
    columns.clear();
    for (std::size_t column = 0; column < aligned.structure.size(); ++column)
      columns.push_back(static_cast<int>(column));
    for (std::size_t k = 0; k < placements.size(); ++k) {
      ModelAlignment& place = placements[k].place;
      place.aligned = true;
      place.start = 0;
      place.end = static_cast<int>(placements[k].text.size());
      place.position = placed[k];
    }
  }
  std::vector<Placement> kept;
  for (std::size_t k = 0; k < rest.size(); ++k) {
    if (!placements[k].place.aligned) continue;
    // Numbered by those kept so far, so a stretch that failed leaves no empty row and `members`
    // grows in row order.
    placements[k].index = aligned.rows.size() + kept.size();
    kept.push_back(std::move(placements[k]));
    members.push_back(rest[k]);
  }
  if (kept.empty()) return;
  ElementAlignment grown = aligned;
  grown.rows.resize(aligned.rows.size() + kept.size(), std::string(aligned.structure.size(), kGap));
  aligned = WithRowsPlaced(grown, kept, columns);
}
