// Regions are matched to input sequences by name and length: the findings
// hold no index of the sequence a region came from.
#include "MapDrawing.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "PageText.h"
#include "SvgWriter.h"

namespace {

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

}  // namespace

std::string MapDrawing::Svg(const RunFindings& findings, const Motif& motif,
                            const std::string& label) {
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
             PageText::Integer(position));
  }
  for (std::size_t s = 0; s < findings.sequences.size(); ++s) {
    const auto& sequence = findings.sequences[s];
    const double middle = top + rowHeight * (static_cast<double>(s) + 0.5);
    svg.Open("g", {{"class", "sequence"}});
    svg.Text("title", {}, sequence.first + " (" + PageText::Integer(sequence.second) + " nt)");
    svg.Text("text", {{"class", "name"}, {"x", "4"}, {"y", SvgWriter::Number(middle)}},
             PageText::Shorten(sequence.first, 28));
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
      coordinates += (coordinates.empty() ? "" : ", ") + PageText::Integer(row.start) + "-" +
                     PageText::Integer(row.end);
    }
    if (!coordinates.empty()) {
      svg.Text("text", {{"class", "coordinates"},
                        {"x", SvgWriter::Number(nameWidth + trackWidth + 8)},
                        {"y", SvgWriter::Number(middle)}},
               PageText::Shorten(coordinates, 22));
    }
    svg.Close();
  }
  return svg.Finish();
}
