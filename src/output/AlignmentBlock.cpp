// Row labels are cut and padded in monospace cells, so that the letters of
// every row start in the same column whatever script the names are in.
#include "AlignmentBlock.h"

#include <algorithm>
#include <cstddef>

#include "MotifColumn.h"
#include "MotifWriter.h"
#include "PageText.h"
#include "SvgWriter.h"

namespace {

// A name cut to 28 cells with "#", a number of up to three digits and a space takes at most 33
// cells, so it fits the 34 of the label column with one to spare.
std::string RowLabel(std::size_t index, const MotifRow& row) {
  return "#" + PageText::Integer(static_cast<long>(index + 1)) + " " +
         PageText::Shorten(row.sequenceName, 28);
}

}  // namespace

std::string AlignmentBlock::Markup(const Motif& motif) {
  const std::size_t labelCells = 34;
  const int count = static_cast<int>(motif.CountColumns());
  const int perBlock = kColumnsPerBlock;
  const std::string consensus = MotifColumn::ConsensusOf(motif);
  SvgWriter html;
  html.Open("pre", {{"class", "alignment"}});
  // The max lets a motif without columns still give one block, with length 0 and the ruler "1".
  // Each Slice is then empty.
  for (int first = 0; first < std::max(count, 1); first += perBlock) {
    const int length = std::min(perBlock, count - first);
    if (first > 0) html.Markup("\n");
    // The block's first column number starts at it; every tenth ends at it.
    std::string ruler = PageText::Integer(first + 1);
    // Starts at the 0-based column whose number is the next multiple of ten: 9 for the first
    // block, 69 for the one that starts at 60.
    for (int c = first + 9 - first % 10; c < first + length; c += 10) {
      const std::string number = PageText::Integer(c + 1);
      const std::size_t end = static_cast<std::size_t>(c - first + 1);
      // A number needs a space before it. In the block that starts at column 10021, "10030" would
      // need 5 + 1 + 5 = 11 cells where 10 are free, so it is dropped. The test also keeps the
      // unsigned subtraction below from wrapping.
      if (end < ruler.size() + 1 + number.size()) continue;
      ruler += std::string(end - number.size() - ruler.size(), ' ') + number;
    }
    html.Markup(PageText::PadCells("", labelCells) + SvgWriter::Escape(ruler) + "\n");
    // A row may be shorter than the alignment. substr throws when its start lies past the end, so
    // such a row gives an empty string here.
    auto Slice = [&](const std::string& text) {
      return first < static_cast<int>(text.size())
                 ? text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(length))
                 : std::string();
    };
    html.Markup(PageText::PadCells("consensus", labelCells));
    html.Text("span", {{"class", "consensus"}}, Slice(consensus));
    html.Markup("\n");
    // The marks are read column by column under the consensus, so they are shown only when there
    // is one for each column.
    if (motif.covariation.size() == consensus.size()) {
      html.Markup(PageText::PadCells("covarying pairs", labelCells));
      html.Text("span", {{"class", "covary"}}, Slice(motif.covariation));
      html.Markup("\n");
    }
    for (std::size_t r = 0; r < motif.rows.size(); ++r) {
      const MotifRow& row = motif.rows[r];
      html.Markup(PageText::PadCells(RowLabel(r, row), labelCells));
      html.Characters(Slice(MotifWriter::ShownLetters(row, row.aligned)));
      html.Markup("\n");
      html.Markup(PageText::PadCells("", labelCells));
      html.Text("span", {{"class", "own-structure"}}, Slice(row.alignedStructure));
      html.Markup("\n");
    }
  }
  html.Close();
  return html.Finish();
}
