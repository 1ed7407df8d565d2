// The refined form of a motif: its rows on the element's columns, or as
// they are where there is no element.
#include "RefinedMotif.h"

#include <algorithm>

#include "ConsensusPairs.h"
#include "MotifBuilder.h"
#include "PairSupport.h"
#include "ViennaLib.h"

namespace {

// Builds the motif that refinement hands back, always from a copy of the given one. Of cuts the
// alignment to the span of its shared pairs, rewrites the regions that form some of them and lays
// all rows on one common set of columns. Where no pair is shared it falls back to SharedOnly or
// Unchanged, and SharedOnly itself starts from Unchanged. Letters, structure, positions and energy
// of a region change together, so that they keep describing the same stretch.
constexpr char kGap = '-';

}  // namespace

Motif RefinedMotif::Unchanged(const Motif& motif) {
  Motif refined = motif;
  refined.refined.clear();
  refined.isRefined = true;
  const int columns = static_cast<int>(motif.CountColumns());
  // A consensus of another length cannot be read over these columns, so it gives way to one
  // without pairs.
  if (static_cast<int>(refined.consensus.size()) != columns)
    refined.consensus = std::string(columns, '.');
  refined.covariation.assign(columns, '.');
  return refined;
}

Motif RefinedMotif::SharedOnly(const Motif& motif) {
  Motif refined = Unchanged(motif);
  const std::size_t columns = refined.CountColumns();
  std::vector<std::size_t> counted;
  std::vector<std::string> structures, letters;
  for (std::size_t row = 0; row < refined.rows.size(); ++row) {
    const MotifRow& region = refined.rows[row];
    // Regions marked as no members neither vote nor have their structure cut.
    if (region.hasMembership && !region.member) continue;
    const std::string structure = region.alignedStructure;
    if (structure.size() != columns || std::string(region.aligned).size() != columns) continue;
    // Skipped rows make the voting lists shorter than the motif's rows, so this keeps the way back
    // from a list index to its row.
    counted.push_back(row);
    structures.push_back(structure);
    letters.push_back(region.aligned);
  }
  const std::vector<std::string> kept = PairSupport::SharedRowPairs(letters, structures);
  for (std::size_t index = 0; index < counted.size(); ++index) {
    MotifRow& row = refined.rows[counted[index]];
    if (kept[index].find('(') == std::string::npos) continue;
    const std::string aligned = row.aligned;
    std::string structure;
    // Dropping the gap columns turns the column structure into one over the region's letters, the
    // form the energy call takes.
    for (std::size_t column = 0; column < columns; ++column)
      if (aligned[column] != kGap) structure += kept[index][column];
    if (structure.size() != std::string(row.letters).size()) continue;
    row.structure = structure;
    row.alignedStructure = kept[index];
    row.energy = ViennaLib::CalcEnergy(row.letters, row.structure);
  }
  return refined;
}

Motif RefinedMotif::Of(const Motif& motif, const ElementAlignment& found,
                       const std::vector<int>& members,
                       const std::vector<RegionStretch>& stretches, bool thorough,
                       std::vector<std::string>* warnings) {
  const std::vector<std::string>& alignment = found.rows;
  const std::string shared = PairSupport::SharedPairs(alignment, found.structure);
  const std::size_t first = shared.find('(');
  if (first == std::string::npos) return thorough ? SharedOnly(motif) : Unchanged(motif);
  // The outermost brackets need not pair with each other. In ..((..))..((..)). the element runs
  // from column 2 to 15 and holds both helices, 14 columns wide.
  const std::size_t last = shared.rfind(')');

  // The element: the columns from its outermost pairs in.
  const std::string consensus = shared.substr(first, last - first + 1);
  const int span = static_cast<int>(consensus.size());
  std::vector<std::string> element;
  for (const std::string& row : alignment) element.push_back(row.substr(first, span));

  Motif refined = motif;
  refined.refined.clear();
  refined.isRefined = true;
  refined.rows.clear();
  // Every region's letters on the element's columns, or nothing where it
  // keeps what it has.
  std::vector<std::string> rowText(motif.rows.size());
  std::vector<bool> takesPart(motif.rows.size(), false);
  // Starts from all the motif's rows, so regions that are not members, or form no pair, carry
  // their old values through.
  std::vector<MotifRow> rows = motif.rows;
  for (std::size_t index = 0; index < members.size(); ++index) {
    const int row = members[index];
    // The alignment is indexed by place in members, but rows and stretches by the motif's row;
    // mixing the two would give a region another one's letters.
    const std::string& text = element[index];
    const std::string structure = ConsensusPairs::RowStructure(text, consensus);
    if (structure.find('(') == std::string::npos) continue;
    // The stretch's letters before the element's first column.
    const std::string& full = alignment[index];
    const int lettersBefore = ElementAlignment::LettersBefore(full, first);
    MotifRow& region = rows[row];
    // Stretch starts are 0-based and region starts 1-based. A stretch starting at 40 with 3
    // letters before the element puts the region at 44, and 20 letters then end it at 63.
    region.start = stretches[row].start + lettersBefore + 1;
    std::string letters;
    for (char letter : text)
      if (letter != kGap) letters += letter;
    region.letters = std::move(letters);
    region.end = region.start + static_cast<int>(region.letters.size()) - 1;
    region.structure = structure;
    // Only pairs the letters form are asked for: the engine has nothing to
    // warn of, and would it, the warning names the region.
    std::string engineWarnings;
    region.energy = ViennaLib::CalcEnergy(region.letters, region.structure, &engineWarnings);
    if (!engineWarnings.empty() && warnings != nullptr)
      warnings->push_back("Refinement (--refine), sequence '" + region.sequenceName +
                          "', letters " + std::to_string(region.start) + "-" +
                          std::to_string(region.end) + ": " + engineWarnings);
    // Its fitness was against the found profile, not this element.
    region.hasFitness = false;
    region.fitness = 0.0f;
    rowText[row] = text;
    takesPart[row] = true;
  }
  // A region that keeps what it has gets columns of its own after the
  // element's, its letters in them.
  int kept = 0;
  // The widest of these regions sets the number of extra columns, which they all share; it stays 0
  // when every region takes part.
  for (std::size_t row = 0; row < rows.size(); ++row)
    if (!takesPart[row]) kept = std::max(kept, static_cast<int>(rows[row].letters.size()));
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (takesPart[row]) {
      rowText[row] += std::string(kept, kGap);
    } else {
      const std::string letters = RegionStretch::Normalized(rows[row].letters);
      // With a span of 12 and 9 extra columns, a region of 7 letters becomes 12 gaps, its letters
      // and 2 gaps, 21 columns like every other row.
      rowText[row] = std::string(span, kGap) + letters +
                     std::string(kept - static_cast<int>(letters.size()), kGap);
    }
    rows[row].aligned = rowText[row];
    rows[row].alignedStructure = MotifBuilder::AlignStructure(rows[row].aligned, rows[row].structure);
  }
  // The extra columns hold no consensus pairs, as the letters in them are not aligned to each
  // other.
  refined.consensus = consensus + std::string(kept, '.');
  refined.rows = std::move(rows);
  std::vector<std::string> aligned;
  for (const MotifRow& row : refined.rows) aligned.push_back(row.aligned);
  // Covariation and frequencies are taken last, since they need the final aligned rows and the
  // padded consensus.
  refined.covariation = ConsensusPairs::Covariation(aligned, refined.consensus);
  refined.frequencies = ConsensusPairs::Frequencies(refined.rows, span + kept);
  return refined;
}
