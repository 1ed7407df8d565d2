// The page of a run: motifs drawn as SVG, tables and aligned text, in one
// HTML file. Every text from the input goes through SvgWriter's escaping.
#include "HtmlWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "GumbelFit.h"
#include "MotifBuilder.h"
#include "Sequence.h"
#include "Significance.h"
#include "StructureLayout.h"
#include "SvgWriter.h"

namespace {

using Attributes = SvgWriter::Attributes;

const char kNucleotides[] = "ACGT";

// What one column holds: the share of each nucleotide at unpaired and at
// paired positions, and of gaps (all shares of the column's regions).
struct Column {
  std::array<double, 4> unpaired{};
  std::array<double, 4> paired{};
  double gap = 0.0;

  double Letters() const {
    double sum = 0.0;
    for (int b = 0; b < 4; ++b) sum += unpaired[b] + paired[b];
    return sum;
  }
  // Information content in bits (0 to 2), as a sequence logo measures it:
  // two bits less the entropy of the nucleotides, scaled by the share of the
  // column that holds letters so that gappy columns stand low. No small-sample
  // correction: the page shows the regions as they are.
  double Information() const {
    const double letters = Letters();
    if (letters <= 0.0) return 0.0;
    double entropy = 0.0;
    for (int b = 0; b < 4; ++b) {
      const double share = (unpaired[b] + paired[b]) / letters;
      if (share > 0.0) entropy -= share * std::log2(share);
    }
    return std::max(0.0, 2.0 - entropy) * std::min(1.0, letters);
  }
  // The most frequent nucleotide (the first in A C G T order on ties), or '-'
  // for a column of gaps only.
  char Consensus() const {
    int best = -1;
    double bestShare = 0.0;
    for (int b = 0; b < 4; ++b) {
      if (unpaired[b] + paired[b] > bestShare) best = b, bestShare = unpaired[b] + paired[b];
    }
    return best < 0 ? '-' : kNucleotides[best];
  }
};

// The motif's columns: from its frequency table (rows a c g t A C G T -,
// one entry per column) when it has one of the right shape, otherwise counted
// from its aligned rows.
std::vector<Column> ColumnsOf(const Motif& motif) {
  const unsigned count = motif.CountColumns();
  std::vector<Column> columns(count);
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
    for (unsigned c = 0; c < count && c < row.aligned.size(); ++c) {
      const int b = Sequence::NucleotideIndex(row.aligned[c]);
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

// The consensus structure over exactly the motif's columns.
std::string ConsensusOf(const Motif& motif) {
  std::string consensus = motif.consensus;
  consensus.resize(motif.CountColumns(), '.');
  return consensus;
}

// Pairs (by their 5' column) that the refined form marks as covarying.
std::vector<bool> CovaryingOf(const Motif& motif, const std::vector<int>& partners) {
  std::vector<bool> covarying(partners.size(), false);
  if (motif.covariation.size() != partners.size()) return covarying;
  for (std::size_t k = 0; k < partners.size(); ++k) {
    const int partner = partners[k];
    covarying[k] = partner >= 0 && motif.covariation[k] != '.' &&
                   motif.covariation[static_cast<std::size_t>(partner)] != '.';
  }
  return covarying;
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Integer(long value) { return std::to_string(value); }

// Conservation colour: pale yellow at 0 bits to dark red at 2 (a sequential
// ramp that stays readable in grey when printed).
std::string ConservationColour(double bits) {
  static const double stops[][3] = {
      {255, 255, 204}, {254, 217, 118}, {253, 141, 60}, {227, 26, 28}, {128, 0, 38}};
  const double t = std::min(1.0, std::max(0.0, bits / 2.0)) * 4.0;
  const int low = std::min(3, static_cast<int>(t));
  const double f = t - low;
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x",
                static_cast<int>(std::lround(stops[low][0] + f * (stops[low + 1][0] - stops[low][0]))),
                static_cast<int>(std::lround(stops[low][1] + f * (stops[low + 1][1] - stops[low][1]))),
                static_cast<int>(std::lround(stops[low][2] + f * (stops[low + 1][2] - stops[low][2]))));
  return text;
}

std::string LetterColourOn(double bits) { return bits > 1.25 ? "#ffffff" : "#000000"; }

// Width of `text` on the page in monospace cells, as Escape shows it: one
// per ASCII character, two per other character (wide scripts), four per
// byte shown as \xNN.
std::size_t CellsOf(const std::string& text) {
  const std::string shown = SvgWriter::Escape(text);
  std::size_t cells = 0;
  for (std::size_t k = 0; k < shown.size(); ++k) {
    if (shown[k] == '&') {
      const std::size_t end = shown.find(';', k);
      cells += shown.compare(k, 3, "&#x") == 0 ? 2 : 1;
      k = end;
    } else {
      ++cells;
    }
  }
  return cells;
}

// The longest start of `text` (cut between characters, never inside one)
// that fits in `cells`, with "..." when cut.
std::string Shorten(const std::string& text, std::size_t cells) {
  if (CellsOf(text) <= cells) return text;
  std::string kept;
  for (std::size_t k = 0; k < text.size();) {
    std::size_t next = k + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80 &&
           (static_cast<unsigned char>(text[k]) & 0x80) != 0 && next - k < 4) {
      ++next;
    }
    const std::string longer = text.substr(0, next);
    if (CellsOf(longer) + 3 > cells) break;
    kept = longer;
    k = next;
  }
  return kept + "...";
}

std::string PadCells(const std::string& text, std::size_t cells) {
  const std::size_t used = CellsOf(text);
  return SvgWriter::Escape(text) + std::string(used < cells ? cells - used : 0, ' ');
}

// --- the structure drawing -------------------------------------------------

// Where a position's number goes: away from its neighbours on the backbone
// (outwards from a loop), or away from its partner in a helix.
StructureLayout::Point LabelDirection(const StructureLayout& layout, std::size_t k) {
  const auto& points = layout.GetPositions();
  const int partner = layout.GetPartners()[k];
  StructureLayout::Point away{0.0, 0.0};
  if (partner >= 0 && !layout.IsCircle()) {
    away = {points[k].x - points[static_cast<std::size_t>(partner)].x,
            points[k].y - points[static_cast<std::size_t>(partner)].y};
  } else {
    double sumX = 0.0, sumY = 0.0;
    int count = 0;
    if (k > 0) sumX += points[k - 1].x, sumY += points[k - 1].y, ++count;
    if (k + 1 < points.size()) sumX += points[k + 1].x, sumY += points[k + 1].y, ++count;
    if (count > 0) away = {points[k].x - sumX / count, points[k].y - sumY / count};
  }
  const double length = std::sqrt(away.x * away.x + away.y * away.y);
  if (length < 1e-9) return {0.0, 1.0};
  return {away.x / length, away.y / length};
}

std::string StructureDrawing(const Motif& motif, const std::vector<Column>& columns,
                             const std::string& label) {
  const std::string consensus = ConsensusOf(motif);
  const bool rna = MotifWriter::IsRna(motif);
  const StructureLayout layout(consensus);
  const auto& points = layout.GetPositions();
  const auto& partners = layout.GetPartners();
  const std::vector<bool> covarying = CovaryingOf(motif, partners);
  const double scale = HtmlWriter::kStructureScale;
  // Room for numbers and the 5' and 3' marks outside the outermost discs.
  const double margin = 2.0 * scale;
  const double width = layout.GetWidth() * scale + 2.0 * margin;
  const double height = layout.GetHeight() * scale + 2.0 * margin;
  auto X = [&](std::size_t k) { return SvgWriter::Number(margin + points[k].x * scale); };
  auto Y = [&](std::size_t k) { return SvgWriter::Number(margin + points[k].y * scale); };

  SvgWriter svg(width, height, "structure", label);
  if (points.empty()) return svg.Finish();
  std::string backbone;
  for (std::size_t k = 0; k < points.size(); ++k) {
    backbone += (k > 0 ? " " : "") + X(k) + "," + Y(k);
  }
  svg.Empty("polyline", {{"class", "backbone"}, {"points", backbone}});
  for (std::size_t k = 0; k < points.size(); ++k) {
    const int partner = partners[k];
    if (partner <= static_cast<int>(k)) continue;
    const std::size_t p = static_cast<std::size_t>(partner);
    svg.Empty("line", {{"class", covarying[k] ? "pair covary" : "pair"},
                       {"x1", X(k)}, {"y1", Y(k)}, {"x2", X(p)}, {"y2", Y(p)}});
  }
  for (std::size_t k = 0; k < points.size(); ++k) {
    const double bits = columns[k].Information();
    char letter = columns[k].Consensus();
    if (letter == 'T' && rna) letter = 'U';
    svg.Open("g", {{"class", partners[k] >= 0 ? "position paired" : "position"}});
    std::string title = "column " + Integer(static_cast<long>(k + 1)) + ": " + letter + ", " +
                        Format("%.2f", bits) + " bits";
    if (partners[k] >= 0) title += ", pairs with column " + Integer(partners[k] + 1);
    if (covarying[k]) title += " (covarying)";
    svg.Text("title", {}, title);
    svg.Empty("circle", {{"class", "nt"}, {"cx", X(k)}, {"cy", Y(k)},
                         {"r", SvgWriter::Number(HtmlWriter::kPositionRadius)},
                         {"fill", ConservationColour(bits)}});
    svg.Text("text", {{"class", "nt"}, {"x", X(k)}, {"y", Y(k)}, {"fill", LetterColourOn(bits)}},
             std::string(1, letter));
    svg.Close();
  }
  // Numbers every tenth column; the ends marked 5' and 3'. Each label takes
  // the first place, turning away from its preferred direction and then
  // stepping further out, that keeps clear of every disc and earlier label.
  std::vector<StructureLayout::Point> placed;
  auto Mark = [&](std::size_t k, const std::string& text, const char* cssClass,
                  StructureLayout::Point direction) {
    StructureLayout::Point best{points[k].x + direction.x * 1.1, points[k].y + direction.y * 1.1};
    bool found = false;
    for (double distance : {1.1, 1.5}) {
      for (double degrees : {0.0, 30.0, -30.0, 60.0, -60.0, 90.0, -90.0, 135.0, -135.0, 180.0}) {
        const double turn = degrees * 3.14159265358979323846 / 180.0;
        const StructureLayout::Point candidate{
            points[k].x + distance * (direction.x * std::cos(turn) - direction.y * std::sin(turn)),
            points[k].y + distance * (direction.x * std::sin(turn) + direction.y * std::cos(turn))};
        bool clear = true;
        for (const auto& point : points) {
          clear = clear && std::hypot(point.x - candidate.x, point.y - candidate.y) >= 0.85;
        }
        for (const auto& label : placed) {
          clear = clear && std::hypot(label.x - candidate.x, label.y - candidate.y) >= 0.95;
        }
        if (clear) {
          best = candidate;
          found = true;
          break;
        }
      }
      if (found) break;
    }
    placed.push_back(best);
    svg.Text("text", {{"class", cssClass},
                      {"x", SvgWriter::Number(margin + best.x * scale)},
                      {"y", SvgWriter::Number(margin + best.y * scale)}},
             text);
  };
  if (points.size() == 1) {
    Mark(0, "5'", "end", {-1.0, 0.0});
    Mark(0, "3'", "end", {1.0, 0.0});
  } else {
    Mark(0, "5'", "end", LabelDirection(layout, 0));
    Mark(points.size() - 1, "3'", "end", LabelDirection(layout, points.size() - 1));
  }
  for (std::size_t k = 9; k + 1 < points.size(); k += 10) {
    Mark(k, Integer(static_cast<long>(k + 1)), "number", LabelDirection(layout, k));
  }
  return svg.Finish();
}

// --- the sequence logo -----------------------------------------------------

// Letter outlines in a unit box (y down), so that a logo's letters are
// stretched to their height exactly whatever fonts the reader has.
// The letters of the logo as unit glyphs; U for motifs written in U.
const char* GlyphPath(int nucleotide, bool rna) {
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

const char* GlyphColour(int nucleotide) {
  static const char* colours[] = {"#1b9e3a", "#1f5fbf", "#e08a00", "#d0202a"};
  return colours[nucleotide];
}

std::string LogoDrawing(const Motif& motif, const std::vector<Column>& columns,
                        const std::string& label) {
  const std::string consensus = ConsensusOf(motif);
  const bool rna = MotifWriter::IsRna(motif);
  const std::vector<int> partners = StructureLayout::PairTable(consensus);
  const std::vector<bool> covarying = CovaryingOf(motif, partners);
  const int count = static_cast<int>(columns.size());
  // Rows of at most kLogoColumnsPerRow columns, as even as they divide: a
  // 51-column motif in two rows of 26 and 25, not one of 50 and a column
  // alone.
  const int most = HtmlWriter::kLogoColumnsPerRow;
  const int rows = std::max(1, (count + most - 1) / most);
  const int perRow = std::max(1, (count + rows - 1) / rows);
  const double columnWidth = HtmlWriter::kLogoColumnWidth;
  const double bit = HtmlWriter::kLogoBitHeight;
  const double axis = 36.0;
  const double arcBand = 64.0;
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
      if (partner > c && partner < last) widestSpan = std::max(widestSpan, partner - c);
    }
    const double top = row * rowHeight;
    const double base = top + arcBand + logoHeight;  // the logo's zero line
    auto Left = [&](int c) { return axis + (c - first) * columnWidth; };
    // Paired columns on a tinted ground.
    for (int c = first; c < last; ++c) {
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
               Integer(b));
    }
    svg.Text("text", {{"class", "tick"}, {"x", SvgWriter::Number(axis - 6)},
                      {"y", SvgWriter::Number(base - logoHeight - 10)}},
             "bits");
    for (int c = first; c < last; ++c) {
      const Column& column = columns[static_cast<std::size_t>(c)];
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
      for (int b = 0; b < 4 && letters > 0.0; ++b) {
        pieces.push_back({column.unpaired[b] / letters * bits * bit, b, false});
        pieces.push_back({column.paired[b] / letters * bits * bit, b, true});
      }
      std::stable_sort(pieces.begin(), pieces.end(),
                       [](const Piece& a, const Piece& b) { return a.height < b.height; });
      double y = base;
      for (const Piece& piece : pieces) {
        // Below half a pixel a letter is not readable and only adds bytes.
        if (piece.height < 0.5) continue;
        y -= piece.height;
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
      if (c == first || (c + 1) % 10 == 0) {
        svg.Text("text", {{"class", "column-number"}, {"x", SvgWriter::Number(centre)},
                          {"y", SvgWriter::Number(base + 24)}},
                 Integer(c + 1));
      }
      // The consensus pairs: arcs over the row when both columns are in it,
      // otherwise the partner's column number.
      const int partner = partners[static_cast<std::size_t>(c)];
      if (partner < 0) continue;
      const std::string arcClass = covarying[static_cast<std::size_t>(std::min(c, partner))]
                                       ? "arc covary"
                                       : "arc";
      if (partner >= first && partner < last) {
        if (partner < c) continue;
        const double end = Left(partner) + columnWidth / 2.0;
        const double radiusX = (end - centre) / 2.0;
        const double radiusY = (arcBand - 8.0) * (partner - c) / widestSpan;
        const double foot = top + arcBand - 2.0;
        svg.Empty("path", {{"class", arcClass},
                           {"d", "M" + SvgWriter::Number(centre) + "," + SvgWriter::Number(foot) +
                                     "A" + SvgWriter::Number(radiusX) + "," +
                                     SvgWriter::Number(radiusY) + " 0 0 1 " +
                                     SvgWriter::Number(end) + "," + SvgWriter::Number(foot)}});
      } else {
        const double foot = top + arcBand - 4.0;
        svg.Text("text", {{"class", arcClass == "arc" ? "partner" : "partner covary"},
                          {"x", SvgWriter::Number(centre)},
                          {"y", SvgWriter::Number(foot)},
                          {"transform", "rotate(-90 " + SvgWriter::Number(centre) + " " +
                                            SvgWriter::Number(foot) + ")"}},
                 Integer(partner + 1));
      }
    }
  }
  return svg.Finish();
}

// --- the map of the input --------------------------------------------------

// The input sequence of each row: the first sequence of that name and a
// fitting length that no earlier row of the motif took (a motif has at most
// one region per sequence, so equal names still land one per sequence).
std::vector<int> SequenceOfRows(const RunFindings& findings, const Motif& motif) {
  std::vector<bool> taken(findings.sequences.size(), false);
  std::vector<int> sequenceOf;
  for (const MotifRow& row : motif.rows) {
    int found = -1;
    for (std::size_t s = 0; s < findings.sequences.size() && found < 0; ++s) {
      const auto& sequence = findings.sequences[s];
      if (!taken[s] && sequence.first == row.sequenceName && sequence.second >= row.end) {
        found = static_cast<int>(s);
      }
    }
    if (found >= 0) taken[static_cast<std::size_t>(found)] = true;
    sequenceOf.push_back(found);
  }
  return sequenceOf;
}

// A step of 1, 2 or 5 times a power of ten giving at most about eight ticks.
long TickStep(long length) {
  long step = 1;
  for (;;) {
    for (long factor : {1L, 2L, 5L}) {
      if (length / (step * factor) <= 8) return step * factor;
    }
    step *= 10;
  }
}

std::string MapDrawing(const RunFindings& findings, const Motif& motif, const std::string& label) {
  const double nameWidth = 200.0;
  const double trackWidth = 540.0;
  const double labelWidth = 150.0;
  const double rowHeight = 18.0;
  const double top = 30.0;
  long longest = 1;
  for (const auto& sequence : findings.sequences) longest = std::max<long>(longest, sequence.second);
  const double scale = trackWidth / static_cast<double>(longest);
  const double width = nameWidth + trackWidth + labelWidth;
  const double height = top + rowHeight * static_cast<double>(findings.sequences.size()) + 6.0;
  auto At = [&](double position) { return nameWidth + position * scale; };

  // Rows per sequence (the region's row number, 1-based, and the row).
  std::vector<std::vector<std::size_t>> rowsOfSequence(findings.sequences.size());
  const std::vector<int> sequenceOf = SequenceOfRows(findings, motif);
  for (std::size_t r = 0; r < sequenceOf.size(); ++r) {
    if (sequenceOf[r] >= 0) rowsOfSequence[static_cast<std::size_t>(sequenceOf[r])].push_back(r);
  }

  SvgWriter svg(width, height, "map", label);
  // Scale along the top, in nt (1-based: position p covers p-1 to p).
  const long step = TickStep(longest);
  svg.Empty("line", {{"class", "axis"}, {"x1", SvgWriter::Number(At(0))},
                     {"y1", SvgWriter::Number(top - 8)}, {"x2", SvgWriter::Number(At(longest))},
                     {"y2", SvgWriter::Number(top - 8)}});
  for (long tick = 0; tick <= longest; tick += step) {
    const long position = std::max(1L, tick);
    const double x = At(position - 0.5);
    svg.Empty("line", {{"class", "axis"}, {"x1", SvgWriter::Number(x)},
                       {"y1", SvgWriter::Number(top - 12)}, {"x2", SvgWriter::Number(x)},
                       {"y2", SvgWriter::Number(top - 8)}});
    svg.Text("text", {{"class", "tick"}, {"x", SvgWriter::Number(x)},
                      {"y", SvgWriter::Number(top - 15)}},
             Integer(position));
  }
  for (std::size_t s = 0; s < findings.sequences.size(); ++s) {
    const auto& sequence = findings.sequences[s];
    const double middle = top + rowHeight * (static_cast<double>(s) + 0.5);
    svg.Open("g", {{"class", "sequence"}});
    svg.Text("title", {}, sequence.first + " (" + Integer(sequence.second) + " nt)");
    svg.Text("text", {{"class", "name"}, {"x", "4"}, {"y", SvgWriter::Number(middle)}},
             Shorten(sequence.first, 28));
    svg.Empty("rect", {{"class", "track"}, {"x", SvgWriter::Number(At(0))},
                       {"y", SvgWriter::Number(middle - 1.5)},
                       {"width", SvgWriter::Number(std::max(1.0, sequence.second * scale))},
                       {"height", "3"}});
    std::string coordinates;
    for (std::size_t r : rowsOfSequence[s]) {
      const MotifRow& row = motif.rows[r];
      if (!row.HasPosition()) {
        coordinates += (coordinates.empty() ? "" : ", ") + std::string("position unknown");
        continue;
      }
      svg.Empty("rect", {{"class", "region"}, {"x", SvgWriter::Number(At(row.start - 1))},
                         {"y", SvgWriter::Number(middle - 6)},
                         {"width", SvgWriter::Number(std::max(2.0, (row.end - row.start + 1) * scale))},
                         {"height", "12"}});
      coordinates += (coordinates.empty() ? "" : ", ") + Integer(row.start) + "-" + Integer(row.end);
    }
    if (!coordinates.empty()) {
      svg.Text("text", {{"class", "coordinates"},
                        {"x", SvgWriter::Number(nameWidth + trackWidth + 8)},
                        {"y", SvgWriter::Number(middle)}},
               Shorten(coordinates, 22));
    }
    svg.Close();
  }
  return svg.Finish();
}

// --- the aligned regions ---------------------------------------------------

std::string RowLabel(std::size_t index, const MotifRow& row) {
  return "#" + Integer(static_cast<long>(index + 1)) + " " + Shorten(row.sequenceName, 28);
}

// The alignment in blocks of columns (a ruler, the consensus and, for a
// refined form, its covariation marks, then each region's letters with its
// own structure below), as a monospaced block.
std::string AlignmentBlock(const Motif& motif) {
  const std::size_t labelCells = 34;
  const int count = static_cast<int>(motif.CountColumns());
  const int perBlock = HtmlWriter::kAlignmentColumnsPerBlock;
  const std::string consensus = ConsensusOf(motif);
  SvgWriter html;
  html.Open("pre", {{"class", "alignment"}});
  for (int first = 0; first < std::max(count, 1); first += perBlock) {
    const int length = std::min(perBlock, count - first);
    if (first > 0) html.Markup("\n");
    // The block's first column number starts at it; every tenth ends at it.
    std::string ruler = Integer(first + 1);
    for (int c = first + 9 - first % 10; c < first + length; c += 10) {
      const std::string number = Integer(c + 1);
      const std::size_t end = static_cast<std::size_t>(c - first + 1);
      if (end < ruler.size() + 1 + number.size()) continue;
      ruler += std::string(end - number.size() - ruler.size(), ' ') + number;
    }
    html.Markup(PadCells("", labelCells) + SvgWriter::Escape(ruler) + "\n");
    auto Slice = [&](const std::string& text) {
      return first < static_cast<int>(text.size())
                 ? text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(length))
                 : std::string();
    };
    html.Markup(PadCells("consensus", labelCells));
    html.Text("span", {{"class", "consensus"}}, Slice(consensus));
    html.Markup("\n");
    if (motif.covariation.size() == consensus.size()) {
      html.Markup(PadCells("covarying pairs", labelCells));
      html.Text("span", {{"class", "covary"}}, Slice(motif.covariation));
      html.Markup("\n");
    }
    for (std::size_t r = 0; r < motif.rows.size(); ++r) {
      const MotifRow& row = motif.rows[r];
      html.Markup(PadCells(RowLabel(r, row), labelCells));
      html.Characters(Slice(MotifWriter::ShownLetters(row, row.aligned)));
      html.Markup("\n");
      html.Markup(PadCells("", labelCells));
      html.Text("span", {{"class", "own-structure"}}, Slice(row.alignedStructure));
      html.Markup("\n");
    }
  }
  html.Close();
  return html.Finish();
}

std::string RegionTable(const Motif& motif) {
  SvgWriter html;
  html.Open("div", {{"class", "scroll"}});
  html.Open("table", {{"class", "regions"}});
  html.Open("thead");
  html.Open("tr");
  for (const char* heading : {"#", "sequence", "start", "end", "length", "energy (kcal/mol)",
                              "fitness", "letters", "structure"}) {
    html.Text("th", {}, heading);
  }
  html.Close();
  html.Close();
  html.Open("tbody");
  for (std::size_t r = 0; r < motif.rows.size(); ++r) {
    const MotifRow& row = motif.rows[r];
    html.Open("tr");
    html.Text("td", {}, Integer(static_cast<long>(r + 1)));
    html.Text("td", {{"class", "name"}}, row.sequenceName);
    html.Text("td", {{"class", "number"}}, row.HasPosition() ? Integer(row.start) : "unknown");
    html.Text("td", {{"class", "number"}}, row.HasPosition() ? Integer(row.end) : "unknown");
    html.Text("td", {{"class", "number"}}, Integer(static_cast<long>(row.letters.size())));
    html.Text("td", {{"class", "number"}}, Format("%.2f", row.energy));
    html.Text("td", {{"class", "number"}}, row.hasFitness ? Format("%.4f", row.fitness) : "NA");
    html.Text("td", {{"class", "mono"}}, MotifWriter::ShownLetters(row, row.letters));
    html.Text("td", {{"class", "mono"}}, row.structure);
    html.Close();
  }
  html.Close();
  html.Close();
  return html.Finish();
}

// With --members: who carries the motif, members first, then every other
// sequence's best window greyed.
std::string MembersTable(const Motif& motif) {
  SvgWriter html;
  html.Open("div", {{"class", "scroll"}});
  html.Open("table", {{"class", "members"}});
  html.Open("thead");
  html.Open("tr");
  for (const char* heading : {"sequence", "member", "start", "end", "member p", "member q",
                              "letters"}) {
    html.Text("th", {}, heading);
  }
  html.Close();
  html.Close();
  html.Open("tbody");
  const auto write = [&html](const MotifRow& row, bool member) {
    if (member)
      html.Open("tr", {{"class", "member"}});
    else
      html.Open("tr", {{"class", "non-member"}, {"style", "color: #999; background: #f4f4f4"}});
    html.Text("td", {{"class", "name"}}, row.sequenceName);
    html.Text("td", {}, member ? "yes" : "no");
    html.Text("td", {{"class", "number"}}, row.HasPosition() ? Integer(row.start) : "unknown");
    html.Text("td", {{"class", "number"}}, row.HasPosition() ? Integer(row.end) : "unknown");
    html.Text("td", {{"class", "number"}},
              row.hasMembership ? Significance::FormatP(row.memberP) : "NA");
    html.Text("td", {{"class", "number"}},
              row.hasMembership ? Significance::FormatP(row.memberQ) : "NA");
    html.Text("td", {{"class", "mono"}}, MotifWriter::ShownLetters(row, row.letters));
    html.Close();
  };
  for (const MotifRow& row : motif.rows) write(row, true);
  for (const MotifRow& row : motif.nonMembers) write(row, false);
  html.Close();
  html.Close();
  html.Close();
  return html.Finish();
}

// --- the page --------------------------------------------------------------

std::string MotifTitle(const Motif& motif) {
  return "search " + Integer(motif.search) + ", rank " + Integer(motif.rank);
}

std::string FormFacts(const Motif& motif) {
  const std::string score =
      motif.scoreText.empty() ? MotifBuilder::FormatScore(motif.score) : motif.scoreText;
  std::string facts = "score " + score + ", " + Integer(static_cast<long>(motif.rows.size())) +
                      " regions, " + Integer(static_cast<long>(motif.CountColumns())) + " columns";
  if (motif.unknownRegions > 0) {
    facts += ", " + Integer(motif.unknownRegions) + " further regions of the stored profile without letters";
  }
  return facts;
}

void WriteSignificance(SvgWriter& html, const MotifSignificance& significance) {
  if (!significance.present) return;
  std::string text = "Length range " + Integer(significance.minLength) + "-" +
                     Integer(significance.maxLength) + " nt" +
                     (significance.chosen ? " (the range chosen, reported first)" : "") + ": ";
  text += significance.hasZ ? "z = " + Significance::FormatZ(significance.z)
                            : std::string("no z (the control scores do not differ)");
  text += ", empirical p = " + Significance::FormatP(significance.empiricalP);
  if (significance.controls > 0) {
    text += " (" + Integer(significance.controls) + " control sets)";
  }
  // Without a fit the adjusted p-value adjusts the empirical one.
  if (significance.fitted) {
    text += ", fitted p = " + Significance::FormatP(significance.fittedP);
  } else {
    text += ", no fitted p (fewer than " + Integer(GumbelFit::kMinDistinctScores) +
            " distinct control scores)";
  }
  text += ", adjusted p = " + Significance::FormatP(significance.adjustedP);
  if (significance.ranges > 0) {
    text += " (" + Integer(significance.ranges) + " ranges searched)";
  }
  html.Text("p", {{"class", "significance"}}, text);
}

void WriteConservationLegend(SvgWriter& html) {
  SvgWriter svg(420, 38, "legend", "colour scale of conservation");
  for (int k = 0; k < 20; ++k) {
    svg.Empty("rect", {{"x", SvgWriter::Number(40 + k * 8)}, {"y", "4"}, {"width", "8"},
                       {"height", "12"}, {"fill", ConservationColour((k + 0.5) / 10.0)}});
  }
  svg.Text("text", {{"class", "tick"}, {"x", "36"}, {"y", "12"}}, "0");
  svg.Text("text", {{"class", "tick start"}, {"x", "204"}, {"y", "12"}}, "2 bits");
  svg.Empty("line", {{"class", "pair covary"}, {"x1", "262"}, {"y1", "10"}, {"x2", "290"},
                     {"y2", "10"}});
  svg.Text("text", {{"class", "tick start"}, {"x", "296"}, {"y", "14"}}, "covarying pair");
  svg.Text("text", {{"class", "tick start"}, {"x", "40"}, {"y", "30"}},
           "conservation of the column (information content)");
  html.Markup(svg.Finish());
}

const char kStyle[] = R"(
body { font-family: sans-serif; margin: 1.5em auto; max-width: 1100px; padding: 0 1em; color: #111; }
h1 { font-size: 1.5em; margin-bottom: 0.2em; }
h2 { font-size: 1.25em; border-top: 2px solid #999; padding-top: 0.6em; margin-top: 1.6em; }
h3 { font-size: 1.05em; margin: 1em 0 0.3em; }
.run, .facts, .significance, .note { margin: 0.3em 0; }
.significance { font-weight: bold; }
svg { max-width: 100%; height: auto; display: block; }
figure { margin: 0.5em 0 1em; break-inside: avoid; page-break-inside: avoid; }
figcaption { font-size: 0.85em; color: #333; margin-top: 0.2em; overflow-wrap: anywhere; }
.forms { display: flex; flex-wrap: wrap; gap: 1.5em; align-items: flex-start; }
.forms > figure { flex: 1 1 300px; min-width: 0; }
pre.alignment { font-family: monospace; font-size: 12px; line-height: 1.25; background: #f6f6f6;
  padding: 0.6em; overflow-x: auto; break-inside: avoid; }
pre .consensus { color: #0b3d91; font-weight: bold; }
pre .covary { color: #1a7f37; font-weight: bold; }
pre .own-structure { color: #555; }
table { border-collapse: collapse; font-size: 0.85em; margin: 0.5em 0 1em; }
th, td { border: 1px solid #bbb; padding: 0.15em 0.5em; text-align: left; vertical-align: top; }
td.number { text-align: right; font-variant-numeric: tabular-nums; }
td.mono { font-family: monospace; white-space: nowrap; }
.scroll { overflow-x: auto; }
td.name { overflow-wrap: anywhere; min-width: 8em; max-width: 22em; }
.structure .backbone { fill: none; stroke: #888; stroke-width: 1.5; }
.structure .pair { stroke: #555; stroke-width: 2; }
.pair.covary { stroke: #1a7f37; stroke-width: 4.5; }
.structure circle.nt { stroke: #444; stroke-width: 0.8; }
.structure .paired circle.nt { stroke: #000; stroke-width: 1.4; }
.structure text.nt { font-family: monospace; font-size: 12px; font-weight: bold;
  text-anchor: middle; dominant-baseline: central; }
.structure text.number { font-size: 9px; fill: #333; text-anchor: middle; dominant-baseline: central; }
.structure text.end { font-size: 10px; font-weight: bold; fill: #000; text-anchor: middle;
  dominant-baseline: central; }
.logo .paired-ground { fill: #e4ecf7; }
.logo .glyph.unpaired { fill-opacity: 0.3; stroke-width: 0.8; vector-effect: non-scaling-stroke; }
.logo .glyph { stroke-width: 0; }
.logo .axis, .map .axis { stroke: #333; stroke-width: 1; }
.logo .arc { fill: none; stroke: #666; stroke-width: 1.2; }
.logo .arc.covary { stroke: #1a7f37; stroke-width: 2.5; }
.logo .partner { font-size: 8px; fill: #555; dominant-baseline: central; }
.logo .partner.covary { fill: #1a7f37; font-weight: bold; }
.logo .structure-mark { font-family: monospace; font-size: 12px; text-anchor: middle; }
.logo .column-number { font-size: 8px; fill: #333; text-anchor: middle; }
.tick { font-size: 10px; fill: #333; text-anchor: end; dominant-baseline: central; }
.map .tick { text-anchor: middle; }
.tick.start { text-anchor: start; }
.map .name, .map .coordinates { font-family: monospace; font-size: 11px; dominant-baseline: central; }
.map .track { fill: #9a9a9a; }
.map .region { fill: #c2185b; stroke: #5a0a2a; stroke-width: 0.8; }
dl.settings { display: grid; grid-template-columns: max-content auto; gap: 0.1em 1em; font-size: 0.9em; }
dl.settings dt { font-weight: bold; }
dl.settings dd { margin: 0; font-family: monospace; overflow-wrap: anywhere; }
@media print {
  body { max-width: none; margin: 0; font-size: 10pt; }
  section.motif { break-before: page; page-break-before: always; }
  section.motif:first-of-type { break-before: auto; page-break-before: auto; }
  pre.alignment { font-size: 7.5pt; overflow: visible; white-space: pre; }
  .scroll { overflow: visible; }
  td.mono { white-space: normal; word-break: break-all; }
  a { color: inherit; text-decoration: none; }
}
)";

void WriteForms(SvgWriter& html, const RunFindings& findings, const Motif& motif,
                const std::string& name) {
  std::vector<const Motif*> forms{&motif};
  for (const Motif& refined : motif.refined) forms.push_back(&refined);
  auto FormName = [&](std::size_t k) {
    return forms.size() == 1 ? std::string() : k == 0 ? std::string("unrefined")
                                                      : std::string("refined");
  };
  // A text led by the form's name when there are two forms.
  auto Labelled = [&](std::size_t k, const std::string& text) {
    return (forms.size() > 1 ? FormName(k) + ": " : std::string()) + text;
  };
  std::vector<std::vector<Column>> columns;
  for (const Motif* form : forms) columns.push_back(ColumnsOf(*form));

  for (std::size_t k = 0; k < forms.size(); ++k) {
    if (forms.size() > 1) html.Text("p", {{"class", "facts"}}, Labelled(k, FormFacts(*forms[k])));
  }
  html.Text("h3", {}, "Consensus structure");
  html.Open("div", {{"class", "forms"}});
  for (std::size_t k = 0; k < forms.size(); ++k) {
    html.Open("figure");
    html.Markup(StructureDrawing(*forms[k], columns[k],
                                 "consensus structure of " + name + " " + FormName(k)));
    html.Text("figcaption", {}, Labelled(k, ConsensusOf(*forms[k])));
    html.Close();
  }
  html.Close();
  WriteConservationLegend(html);

  html.Text("h3", {}, "Sequence logo");
  for (std::size_t k = 0; k < forms.size(); ++k) {
    html.Open("figure");
    html.Markup(LogoDrawing(*forms[k], columns[k], "sequence logo of " + name + " " + FormName(k)));
    html.Text("figcaption", {},
              Labelled(k, "letter heights by information content; solid letters from paired, "
                         "pale letters from unpaired positions; paired columns on a blue ground, "
                         "with the consensus pairs as arcs (or, across rows, the partner's "
                         "column number)"));
    html.Close();
  }

  html.Text("h3", {}, "Where the motif lies in the input");
  for (std::size_t k = 0; k < forms.size(); ++k) {
    html.Open("figure");
    html.Markup(MapDrawing(findings, *forms[k], "map of " + name + " " + FormName(k)));
    html.Text("figcaption", {},
              Labelled(k, "every input sequence to scale, with the region of the motif and its "
                         "1-based inclusive coordinates"));
    html.Close();
  }

  html.Text("h3", {}, "Aligned regions");
  for (std::size_t k = 0; k < forms.size(); ++k) {
    if (forms.size() > 1) html.Text("p", {{"class", "note"}}, FormName(k) + ":");
    html.Markup(AlignmentBlock(*forms[k]));
    html.Markup(RegionTable(*forms[k]));
  }
}

}  // namespace

HtmlWriter::HtmlWriter(const std::string& path, int perSearch)
    : MotifWriter(path), _perSearch(perSearch) {}

HtmlWriter::HtmlWriter(InMemory, int perSearch)
    : MotifWriter(InMemory{}), _perSearch(perSearch) {}

std::string HtmlWriter::Text(const RunFindings& findings, int perSearch) {
  return HtmlWriter(InMemory{}, perSearch).Render(findings);
}

void HtmlWriter::WriteFindings(const RunFindings& findings, std::ostream& out) {
  // The first motifs of each search, in the findings' order.
  std::vector<const Motif*> shown;
  std::map<int, int> shownOfSearch;
  for (const Motif& motif : findings.motifs) {
    if (shownOfSearch[motif.search]++ < _perSearch) shown.push_back(&motif);
  }
  const std::string title = findings.tool + " motifs of " +
                            (findings.stem.empty() ? findings.inputName : findings.stem);
  SvgWriter html;
  html.Markup("<!DOCTYPE html>\n");
  html.Open("html", {{"lang", "en"}});
  html.Open("head");
  html.Empty("meta", {{"charset", "utf-8"}});
  // Nothing may be loaded from anywhere and no script may run: the page is
  // complete in itself, and input text that slipped through could not act.
  html.Empty("meta", {{"http-equiv", "Content-Security-Policy"},
                      {"content", "default-src 'none'; style-src 'unsafe-inline'; "
                                  "base-uri 'none'; form-action 'none'"}});
  html.Empty("meta", {{"name", "viewport"}, {"content", "width=device-width, initial-scale=1"}});
  html.Text("title", {}, title);
  html.Open("style");
  html.Markup(kStyle);
  html.Close();
  html.Close();
  html.Markup("\n");
  html.Open("body");
  html.Text("h1", {}, title);
  html.Text("p", {{"class", "run"}},
            findings.tool + (findings.version.empty() ? "" : " " + findings.version) +
                " on " + findings.inputName + ": " +
                Integer(static_cast<long>(findings.sequences.size())) + " sequences, " +
                Integer(static_cast<long>(shown.size())) +
                (shown.size() == 1 ? " motif shown" : " motifs shown"));
  if (shown.empty() && findings.noSignificantMotif) {
    html.Text("p", {{"class", "note"}},
              "No significant motif: no motif found stands out from the control sets.");
  } else if (shown.empty()) {
    html.Text("p", {{"class", "note"}}, "No motif was found in this run.");
  } else {
    html.Open("nav");
    html.Open("ol");
    for (std::size_t m = 0; m < shown.size(); ++m) {
      html.Open("li");
      html.Text("a", {{"href", "#motif-" + Integer(static_cast<long>(m + 1))}},
                MotifTitle(*shown[m]) + " (" + FormFacts(*shown[m]) +
                    (shown[m]->significance.chosen ? "; the range chosen" : "") + ")");
      html.Close();
    }
    html.Close();
    html.Close();
  }
  for (std::size_t m = 0; m < shown.size(); ++m) {
    const Motif& motif = *shown[m];
    const std::string name = "motif " + Integer(static_cast<long>(m + 1));
    html.Markup("\n");
    html.Open("section", {{"class", "motif"}, {"id", "motif-" + Integer(static_cast<long>(m + 1))}});
    html.Text("h2", {}, "Motif " + Integer(static_cast<long>(m + 1)) + ": " + MotifTitle(motif));
    html.Text("p", {{"class", "facts"}}, FormFacts(motif));
    if (findings.membersMode) {
      const std::size_t carriers = motif.rows.size();
      html.Text("p", {{"class", "members"}},
                "Motif " + Integer(motif.motifNumber) + ": carried by " +
                    Integer(static_cast<long>(carriers)) + " of " +
                    Integer(static_cast<long>(carriers + motif.nonMembers.size())) +
                    " sequences (the others are shown greyed below).");
    }
    WriteSignificance(html, motif.significance);
    // As in the Stockholm file: a stored profile that was never extended
    // has no known regions, and one without columns has nothing to draw.
    if (motif.rows.empty() || motif.CountColumns() == 0) {
      html.Text("p", {{"class", "note"}},
                motif.rows.empty() ? "Nothing to draw: no region of this profile is known."
                                   : "Nothing to draw: this profile has no columns.");
    } else {
      WriteForms(html, findings, motif, name);
    }
    if (findings.membersMode) {
      html.Text("h3", {}, "Which sequences carry it");
      html.Markup(MembersTable(motif));
    }
    html.Close();
  }
  html.Markup("\n");
  html.Open("section", {{"class", "settings"}});
  html.Text("h2", {}, "Settings of the run");
  html.Open("dl", {{"class", "settings"}});
  for (const auto& setting : findings.settings) {
    html.Text("dt", {}, setting.first);
    html.Text("dd", {}, setting.second);
  }
  html.Close();
  html.Close();
  html.Close();
  html.Close();
  out << html.Finish() << "\n";
}
