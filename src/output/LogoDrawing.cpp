// The logo's letters are outlines, not text: each is stretched to its height
// exactly, whatever fonts the reader has.
#include "LogoDrawing.h"

#include <algorithm>
#include <cstddef>

#include "MotifWriter.h"
#include "PageText.h"
#include "StructureLayout.h"
#include "SvgWriter.h"

namespace {

// The letters as outlines in a unit box (y down); U for motifs written in U.
const char* GlyphPath(int nucleotide, bool rna) {
  // Only index 3 depends on `rna`: otherwise it falls through to the default, the T. Each outline
  // fills a box of 1 by 1 because Svg scales it to the column's width and the letter's height.
  if (nucleotide == 3 && rna) return "M0,0H0.2V0.62A0.3,0.3 0 0 0 0.8,0.62V0H1V0.62A0.5,0.38 0 0 1 0,0.62Z";
  switch (nucleotide) {
    case 0:
      return "M0,1L0.38,0H0.62L1,1H0.78L0.68,0.72H0.32L0.22,1ZM0.38,0.56H0.62L0.5,0.2Z";
    case 1:
      return "M0.91,0.21A0.5,0.5 0 1 0 0.91,0.79L0.75,0.68A0.3,0.32 0 1 1 0.75,0.32Z";
    case 2:
      return "M0.91,0.21A0.5,0.5 0 1 0 1,0.5H0.55V0.64H0.77A0.3,0.32 0 1 1 0.75,0.32Z";
    default:
      return "M0,0H1V0.18H0.6V1H0.4V0.18H0Z";
  }
}

// The index must be 0 to 3, in the order of MotifColumn's shares. T and U share index 3 and so one
// colour.
const char* GlyphColour(int nucleotide) {
  static const char* colours[] = {"#1b9e3a", "#1f5fbf", "#e08a00", "#d0202a"};
  return colours[nucleotide];
}

}  // namespace

// `columns` must have no more entries than the motif has columns, since the same index also reads
// the consensus, the partners and the covariation flags, which are sized by the motif. Each row is
// drawn on its own, from the ground up to the arcs.
std::string LogoDrawing::Svg(const Motif& motif, const std::vector<MotifColumn>& columns,
                             const std::string& label) {
  const std::string consensus = MotifColumn::ConsensusOf(motif);
  const bool rna = MotifWriter::IsRna(motif);
  const std::vector<int> partners = StructureLayout::PairTable(consensus);
  const std::vector<bool> covarying = MotifColumn::CovaryingOf(motif, partners);
  const int count = static_cast<int>(columns.size());
  // Rows of at most kColumnsPerRow columns, as even as they divide: a
  // 51-column motif in two rows of 26 and 25, not one of 50 and a column
  // alone.
  const int most = kColumnsPerRow;
  // Both divisions round up. For 120 columns, (120 + 49) / 50 gives 3 rows and (120 + 2) / 3 gives
  // 40 columns in each. With no columns both would be 0, and the max keeps one row and a divisor
  // of at least 1.
  const int rows = std::max(1, (count + most - 1) / most);
  const int perRow = std::max(1, (count + rows - 1) / rows);
  const double columnWidth = kColumnWidth;
  const double bit = kBitHeight;
  const double axis = 36.0;
  const double arcBand = 64.0;
  // Four nucleotides carry at most 2 bits, so a full stack is 100 units high and ends just below
  // the arc band.
  const double logoHeight = 2.0 * bit;
  const double below = 30.0;
  const double rowHeight = arcBand + logoHeight + below + 8.0;
  const double width = axis + columnWidth * std::min(count, perRow) + 8.0;
  const double height = rows * rowHeight;

  SvgWriter svg(width, height, "logo", label);
  for (int row = 0; row < rows; ++row) {
    const int first = row * perRow;
    const int last = std::min(count, first + perRow);  // exclusive
    // Arc heights in proportion to their spans, the widest filling the band:
    // nested arcs then never cross.
    int widestSpan = 1;
    for (int c = first; c < last; ++c) {
      const int partner = partners[static_cast<std::size_t>(c)];
      // Each pair is measured once, from its left column, and only if both ends lie in this row.
      // Pairs that cross rows get no arc and must not flatten the others. The start value of 1
      // keeps the later division from being by zero.
      if (partner > c && partner < last) widestSpan = std::max(widestSpan, partner - c);
    }
    const double top = row * rowHeight;
    const double base = top + arcBand + logoHeight;  // the logo's zero line
    auto Left = [&](int c) { return axis + (c - first) * columnWidth; };
    // Paired columns on a tinted ground.
    for (int c = first; c < last; ++c) {
      // A column paired with one in another row is tinted too. The ground is drawn before the
      // letters because SVG paints later elements on top.
      if (partners[static_cast<std::size_t>(c)] < 0) continue;
      svg.Empty("rect", {{"class", "paired-ground"}, {"x", SvgWriter::Number(Left(c))},
                         {"y", SvgWriter::Number(top + arcBand)},
                         {"width", SvgWriter::Number(columnWidth)},
                         {"height", SvgWriter::Number(logoHeight)}});
    }
    // Scale in bits.
    svg.Empty("line", {{"class", "axis"}, {"x1", SvgWriter::Number(axis - 2)},
                       {"y1", SvgWriter::Number(base)}, {"x2", SvgWriter::Number(axis - 2)},
                       {"y2", SvgWriter::Number(base - logoHeight)}});
    for (int b = 0; b <= 2; ++b) {
      svg.Text("text", {{"class", "tick"}, {"x", SvgWriter::Number(axis - 6)},
                        {"y", SvgWriter::Number(base - b * bit)}},
               PageText::Integer(b));
    }
    svg.Text("text", {{"class", "tick"}, {"x", SvgWriter::Number(axis - 6)},
                      {"y", SvgWriter::Number(base - logoHeight - 10)}},
             "bits");
    for (int c = first; c < last; ++c) {
      const MotifColumn& column = columns[static_cast<std::size_t>(c)];
      const double bits = column.Information();
      const double letters = column.Letters();
      // Each nucleotide's share, at unpaired and paired positions apart,
      // stacked smallest at the bottom.
      struct Piece {
        double height;
        int nucleotide;
        bool paired;
      };
      std::vector<Piece> pieces;
      // The test on `letters` keeps a column of gaps alone from dividing by zero; it gets no
      // pieces.
      for (int b = 0; b < 4 && letters > 0.0; ++b) {
        // The heights in a column add up to its information. With A at 0.25 unpaired and 0.75
        // paired, the column has 2 bits and its two pieces are 25 and 75 units high, 100 together.
        pieces.push_back({column.unpaired[b] / letters * bits * bit, b, false});
        pieces.push_back({column.paired[b] / letters * bits * bit, b, true});
      }
      // Stable, so that pieces of equal height keep the order they were pushed in, A to T and
      // unpaired before paired, and the same motif gives the same drawing.
      std::stable_sort(pieces.begin(), pieces.end(),
                       [](const Piece& a, const Piece& b) { return a.height < b.height; });
      double y = base;
      for (const Piece& piece : pieces) {
        // Below half a pixel a letter is not readable and only adds bytes.
        if (piece.height < 0.5) continue;
        // y grows downwards and an outline hangs from its top edge, so the height is taken off
        // before drawing. In the first row a 25-unit piece on the base at 164 starts at 139, and a
        // 75-unit one on it at 64.
        y -= piece.height;
        // SVG applies the scale first and the shift after it, so the shift is in drawing units.
        // The letter is 16 wide in a column of 18, with 1 free on each side.
        const std::string transform = "translate(" + SvgWriter::Number(Left(c) + 1.0) + "," +
                                      SvgWriter::Number(y) + ") scale(" +
                                      SvgWriter::Number(columnWidth - 2.0) + "," +
                                      SvgWriter::Number(piece.height) + ")";
        svg.Empty("path", {{"class", piece.paired ? "glyph" : "glyph unpaired"},
                           {"d", GlyphPath(piece.nucleotide, rna)},
                           {"fill", GlyphColour(piece.nucleotide)},
                           {"stroke", GlyphColour(piece.nucleotide)},
                           {"transform", transform}});
      }
      const double centre = Left(c) + columnWidth / 2.0;
      svg.Text("text", {{"class", "structure-mark"}, {"x", SvgWriter::Number(centre)},
                        {"y", SvgWriter::Number(base + 11)}},
               std::string(1, consensus[static_cast<std::size_t>(c)]));
      // Numbers the row's first column and every tenth of the motif, not of the row: a row that
      // starts at column 27 shows 27, 30, 40 and so on.
      if (c == first || (c + 1) % 10 == 0) {
        svg.Text("text", {{"class", "column-number"}, {"x", SvgWriter::Number(centre)},
                          {"y", SvgWriter::Number(base + 24)}},
                 PageText::Integer(c + 1));
      }
      // The consensus pairs: arcs over the row when both columns are in it,
      // otherwise the partner's column number.
      const int partner = partners[static_cast<std::size_t>(c)];
      // Ends the work on an unpaired column, so anything to be drawn for every column has to come
      // before this line.
      if (partner < 0) continue;
      const std::string arcClass = covarying[static_cast<std::size_t>(std::min(c, partner))]
                                       ? "arc covary"
                                       : "arc";
      if (partner >= first && partner < last) {
        // Both columns of a pair come by in this loop; the arc is drawn from the left one only.
        if (partner < c) continue;
        const double end = Left(partner) + columnWidth / 2.0;
        const double radiusX = (end - centre) / 2.0;
        // The widest pair of the row rises 56 units, and one of half its span 28. Half the
        // distance between the ends as the other radius makes the arc exactly half an ellipse.
        const double radiusY = (arcBand - 8.0) * (partner - c) / widestSpan;
        const double foot = top + arcBand - 2.0;
        svg.Empty("path", {{"class", arcClass},
                           {"d", "M" + SvgWriter::Number(centre) + "," + SvgWriter::Number(foot) +
                                     "A" + SvgWriter::Number(radiusX) + "," +
                                     SvgWriter::Number(radiusY) + " 0 0 1 " +
                                     SvgWriter::Number(end) + "," + SvgWriter::Number(foot)}});
      } else {
        const double foot = top + arcBand - 4.0;
        // Unlike an arc, this is written at both ends of the pair, each in its own row with the
        // other's number. Turned about its own anchor, the number runs upwards and a long one
        // stays within the column's width.
        svg.Text("text", {{"class", arcClass == "arc" ? "partner" : "partner covary"},
                          {"x", SvgWriter::Number(centre)},
                          {"y", SvgWriter::Number(foot)},
                          {"transform", "rotate(-90 " + SvgWriter::Number(centre) + " " +
                                            SvgWriter::Number(foot) + ")"}},
                 PageText::Integer(partner + 1));
      }
    }
  }
  return svg.Finish();
}
