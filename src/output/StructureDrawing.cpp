// The stem-loop drawing and its key. Labels are placed by search around
// their position, so that none covers a disc or an earlier label.
#include "StructureDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "MotifWriter.h"
#include "PageText.h"
#include "StructureLayout.h"
#include "SvgWriter.h"

namespace {

// Conservation colour: pale yellow at 0 bits to dark red at 2 (a sequential
// ramp that stays readable in grey when printed).
std::string ConservationColour(double bits) {
  static const double stops[][3] = {
      {255, 255, 204}, {254, 217, 118}, {253, 141, 60}, {227, 26, 28}, {128, 0, 38}};
  // Scales 0 to 2 bits onto 0 to 4, the four gaps between the five stops; values outside that
  // range are clamped to the end colours.
  const double t = std::min(1.0, std::max(0.0, bits / 2.0)) * 4.0;
  // Capped at 3 because stops[low + 1] is read below. At 2 bits t is 4, so low stays 3 and f
  // becomes 1, giving the last stop, #800026; at 0.5 bits t is 1, low is 1 and f is 0, giving
  // #fed976.
  const int low = std::min(3, static_cast<int>(t));
  const double f = t - low;
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x",
                static_cast<int>(std::lround(stops[low][0] + f * (stops[low + 1][0] - stops[low][0]))),
                static_cast<int>(std::lround(stops[low][1] + f * (stops[low + 1][1] - stops[low][1]))),
                static_cast<int>(std::lround(stops[low][2] + f * (stops[low + 1][2] - stops[low][2]))));
  return text;
}

// White letters begin at t = 2.5, halfway between the orange and the red stop, where black would
// start to lose contrast.
std::string LetterColourOn(double bits) { return bits > 1.25 ? "#ffffff" : "#000000"; }

// Where a position's number goes: away from its neighbours on the backbone
// (outwards from a loop), or away from its partner in a helix.
StructureLayout::Point LabelDirection(const StructureLayout& layout, std::size_t k) {
  const auto& points = layout.GetPositions();
  const int partner = layout.GetPartners()[k];
  StructureLayout::Point away{0.0, 0.0};
  // On the fallback circle a partner lies across the ring as a chord, so its direction says little
  // about free space; the backbone neighbours are used there even for paired positions.
  if (partner >= 0 && !layout.IsCircle()) {
    away = {points[k].x - points[static_cast<std::size_t>(partner)].x,
            points[k].y - points[static_cast<std::size_t>(partner)].y};
  } else {
    // The direction runs from the mean of the existing neighbours to the point. An end has just
    // one neighbour, so its label continues the backbone line outwards.
    double sumX = 0.0, sumY = 0.0;
    int count = 0;
    if (k > 0) sumX += points[k - 1].x, sumY += points[k - 1].y, ++count;
    if (k + 1 < points.size()) sumX += points[k + 1].x, sumY += points[k + 1].y, ++count;
    if (count > 0) away = {points[k].x - sumX / count, points[k].y - sumY / count};
  }
  const double length = std::sqrt(away.x * away.x + away.y * away.y);
  // On a straight run the mean of the neighbours is the point itself, leaving no direction: (9,0)
  // between (8,0) and (10,0) gives length 0. The answer is then straight down, since y grows
  // downwards and the outermost helices grow up from that line. It also avoids a division by zero.
  if (length < 1e-9) return {0.0, 1.0};
  return {away.x / length, away.y / length};
}

}  // namespace

std::string StructureDrawing::Svg(const Motif& motif, const std::vector<MotifColumn>& columns,
                                  const std::string& label) {
  // Layout, partners, covarying flags and columns are all indexed by position in this string, so
  // `columns` must hold an entry for each of its characters.
  const std::string consensus = MotifColumn::ConsensusOf(motif);
  const bool rna = MotifWriter::IsRna(motif);
  const StructureLayout layout(consensus);
  const auto& points = layout.GetPositions();
  const auto& partners = layout.GetPartners();
  const std::vector<bool> covarying = MotifColumn::CovaryingOf(motif, partners);
  const double scale = kScale;
  // Room for numbers and the 5' and 3' marks outside the outermost discs.
  const double margin = 2.0 * scale;
  const double width = layout.GetWidth() * scale + 2.0 * margin;
  const double height = layout.GetHeight() * scale + 2.0 * margin;
  // Layout units to SVG units: a position at x = 0 lands at 44, the margin.
  auto X = [&](std::size_t k) { return SvgWriter::Number(margin + points[k].x * scale); };
  auto Y = [&](std::size_t k) { return SvgWriter::Number(margin + points[k].y * scale); };

  SvgWriter svg(width, height, "structure", label);
  // Must come before the end marks, where points.size() - 1 would wrap around for an empty
  // structure.
  if (points.empty()) return svg.Finish();
  std::string backbone;
  for (std::size_t k = 0; k < points.size(); ++k) {
    backbone += (k > 0 ? " " : "") + X(k) + "," + Y(k);
  }
  // SVG paints in document order, so backbone and rungs are written before the discs, which then
  // cover the line ends.
  svg.Empty("polyline", {{"class", "backbone"}, {"points", backbone}});
  for (std::size_t k = 0; k < points.size(); ++k) {
    const int partner = partners[k];
    // Draws a pair once, from its 5' side; unpaired positions, with partner -1, are skipped by the
    // same test.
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
    std::string title = "column " + PageText::Integer(static_cast<long>(k + 1)) + ": " + letter + ", " +
                        PageText::Format("%.2f", bits) + " bits";
    if (partners[k] >= 0) title += ", pairs with column " + PageText::Integer(partners[k] + 1);
    if (covarying[k]) title += " (covarying)";
    // Browsers show a group's title child as its tooltip, so hovering over the disc or its letter
    // gives the column's figures.
    svg.Text("title", {}, title);
    svg.Empty("circle", {{"class", "nt"}, {"cx", X(k)}, {"cy", Y(k)},
                         {"r", SvgWriter::Number(kPositionRadius)},
                         {"fill", ConservationColour(bits)}});
    svg.Text("text", {{"class", "nt"}, {"x", X(k)}, {"y", Y(k)}, {"fill", LetterColourOn(bits)}},
             std::string(1, letter));
    svg.Close();
  }
  // Numbers every tenth column; the ends marked 5' and 3'. Each label takes
  // the first place, turning away from its preferred direction and then
  // stepping further out, that keeps clear of every disc and earlier label.
  std::vector<StructureLayout::Point> placed;
  // Works in layout units, one backbone step each, and converts to SVG units only when writing the
  // text.
  auto Mark = [&](std::size_t k, const std::string& text, const char* cssClass,
                  StructureLayout::Point direction) {
    // Used as it stands when all 20 candidates are blocked: the label is still drawn, at its
    // preferred place, even if it overlaps something.
    StructureLayout::Point best{points[k].x + direction.x * 1.1, points[k].y + direction.y * 1.1};
    bool found = false;
    for (double distance : {1.1, 1.5}) {
      for (double degrees : {0.0, 30.0, -30.0, 60.0, -60.0, 90.0, -90.0, 135.0, -135.0, 180.0}) {
        // With y pointing down, a positive turn is clockwise on screen. Small turns are tried
        // first, to both sides, so the label stays near its preferred direction.
        const double turn = degrees * 3.14159265358979323846 / 180.0;
        const StructureLayout::Point candidate{
            points[k].x + distance * (direction.x * std::cos(turn) - direction.y * std::sin(turn)),
            points[k].y + distance * (direction.x * std::sin(turn) + direction.y * std::cos(turn))};
        bool clear = true;
        for (const auto& point : points) {
          // A disc's radius is 9 / 22, about 0.41 steps, which leaves about 0.44 for the label's
          // own half-width. The labelled position is tested too, and passes because candidates
          // start 1.1 away.
          clear = clear && std::hypot(point.x - candidate.x, point.y - candidate.y) >= 0.85;
        }
        // `label` here is the place of an earlier label and hides the function's parameter of that
        // name.
        for (const auto& label : placed) {
          clear = clear && std::hypot(label.x - candidate.x, label.y - candidate.y) >= 0.95;
        }
        if (clear) {
          best = candidate;
          found = true;
          break;
        }
      }
      // The break above leaves only the loop over angles; without this one, the wider distance
      // would replace a place already found.
      if (found) break;
    }
    placed.push_back(best);
    svg.Text("text", {{"class", cssClass},
                      {"x", SvgWriter::Number(margin + best.x * scale)},
                      {"y", SvgWriter::Number(margin + best.y * scale)}},
             text);
  };
  // A single position has no neighbours, so LabelDirection would send both marks downwards; fixed
  // directions put them left and right.
  if (points.size() == 1) {
    Mark(0, "5'", "end", {-1.0, 0.0});
    Mark(0, "3'", "end", {1.0, 0.0});
  } else {
    // The ends are marked before the numbers, so they get first choice of place and the numbers
    // give way to them.
    Mark(0, "5'", "end", LabelDirection(layout, 0));
    Mark(points.size() - 1, "3'", "end", LabelDirection(layout, points.size() - 1));
  }
  // Index 9 is column 10. The last position is left out because it carries the 3' mark: 20
  // positions number only column 10, 21 number 10 and 20.
  for (std::size_t k = 9; k + 1 < points.size(); k += 10) {
    Mark(k, PageText::Integer(static_cast<long>(k + 1)), "number", LabelDirection(layout, k));
  }
  return svg.Finish();
}

std::string StructureDrawing::Legend() {
  SvgWriter svg(420, 38, "legend", "colour scale of conservation");
  for (int k = 0; k < 20; ++k) {
    // Each swatch shows the colour at the middle of its tenth of a bit, from 0.05 to 1.95, and
    // together they span x = 40 to 200, between the two tick labels.
    svg.Empty("rect", {{"x", SvgWriter::Number(40 + k * 8)}, {"y", "4"}, {"width", "8"},
                       {"height", "12"}, {"fill", ConservationColour((k + 0.5) / 10.0)}});
  }
  svg.Text("text", {{"class", "tick"}, {"x", "36"}, {"y", "12"}}, "0");
  svg.Text("text", {{"class", "tick start"}, {"x", "204"}, {"y", "12"}}, "2 bits");
  // Shares the class of the covarying rungs in Svg, so one style rule covers both.
  svg.Empty("line", {{"class", "pair covary"}, {"x1", "262"}, {"y1", "10"}, {"x2", "290"},
                     {"y2", "10"}});
  svg.Text("text", {{"class", "tick start"}, {"x", "296"}, {"y", "14"}}, "covarying pair");
  svg.Text("text", {{"class", "tick start"}, {"x", "40"}, {"y", "30"}},
           "conservation of the column (information content)");
  return svg.Finish();
}
