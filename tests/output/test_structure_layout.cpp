// Radial layout of consensus structures: ladders for helices, circles for
// loops, and never two positions on top of each other.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "StructureLayout.h"
#include "test_html_support.h"

namespace {

using html_test::Branched200;

double Distance(const StructureLayout::Point& a, const StructureLayout::Point& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

std::string Repeat(const std::string& part, int times) {
  std::string text;
  for (int k = 0; k < times; ++k) text += part;
  return text;
}

struct LayoutCase {
  const char* what;
  std::string structure;
};

// The cases without any unpaired column leave hairpin loops empty, the tightest closing there is.
// In the unbalanced one, "((...)", the ')' pairs with the inner '(' and the outer one is treated
// as unpaired.
const LayoutCase kCases[] = {
    {"one column", "."},
    {"two columns", ".."},
    {"no pairs", std::string(40, '.')},
    {"200 columns without pairs", std::string(200, '.')},
    {"stem-loop", "(((((.(((((......))))))))))"},
    {"stem-loop with tails", "....(((((...)))))......"},
    {"every column paired, one hairpin", "(((((())))))"},
    {"every column paired, adjacent hairpins", "()()()()()"},
    {"every column paired, nested", "((()))((()))(())"},
    {"hairpin of one", "(((.)))"},
    {"hairpin of two", "((..))"},
    {"interior loop and bulge", "((((..((((....))))...)).(((....))))"},
    {"200 columns branched", Branched200()},
    {"crowded multiloop", "((" + Repeat("(((....)))", 12) + "))"},
    {"junction leaning over the ends",
     Repeat(".", 10) + "(." + Repeat("((((((((((" + Repeat(".", 20) + "))))))))))", 5) + ".)" +
         Repeat(".", 10)},
    {"unbalanced brackets", "((...)"},
};

TEST(StructureLayout, PositionsNeverOverlapAndPairsAreRungs) {
  for (const LayoutCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const StructureLayout layout(c.structure);
    const auto& points = layout.GetPositions();
    ASSERT_EQ(points.size(), c.structure.size());
    EXPECT_GE(StructureLayout::SmallestDistance(points), StructureLayout::kMinimumDistance);
    // Plain stem-loops keep the radial drawing.
    if (c.structure.find(")(") == std::string::npos) {
      EXPECT_FALSE(layout.IsCircle());
    }
    for (const auto& point : points) {
      // The drawing must lie within its own width and height, starting at zero; the small slack
      // only absorbs rounding.
      EXPECT_GE(point.x, -1e-9);
      EXPECT_GE(point.y, -1e-9);
      EXPECT_LE(point.x, layout.GetWidth() + 1e-9);
      EXPECT_LE(point.y, layout.GetHeight() + 1e-9);
    }
    const auto& partners = layout.GetPartners();
    for (std::size_t k = 0; k < points.size(); ++k) {
      // A negative partner means an unpaired position. The circle drawing does not keep pairs at
      // the rung width, so they are checked in the radial one only.
      if (partners[k] < 0 || layout.IsCircle()) continue;
      EXPECT_NEAR(Distance(points[k], points[static_cast<std::size_t>(partners[k])]),
                  StructureLayout::kPairWidth, 1e-6)
          << "pair at " << k;
    }
    // Inside a helix or a loop, neighbours are one backbone step apart;
    // only the line of the ends stretches between branches.
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
      EXPECT_GE(Distance(points[k], points[k + 1]), 1.0 - 1e-6) << "step at " << k;
    }
  }
}

// Random nested structures of up to 200 columns (a fixed seed): whatever
// the branching, no two positions overlap.
std::string RandomStructure(unsigned* state, int length) {
  // The generator keeps its state with the caller, so successive calls go on in one sequence.
  // Unsigned arithmetic wraps around by definition, and the result is taken from the upper bits,
  // giving 0 to 32767.
  auto next = [state]() {
    *state = *state * 1103515245u + 12345u;
    return (*state >> 16) & 0x7FFF;
  };
  std::string structure(static_cast<std::size_t>(length), '.');
  // Helices of 2 to 9 pairs opened at random places inside free stretches.
  for (int attempt = 0; attempt < 40; ++attempt) {
    const int size = 2 + static_cast<int>(next() % 8);
    const int first = static_cast<int>(next() % static_cast<unsigned>(length));
    // The span leaves at least one column between the two arms: a helix of 2 pairs spans 5 to 34
    // columns. The arms therefore never overlap. An attempt that does not fit is dropped, not
    // retried, so the number of helices varies.
    const int span = 2 * size + 1 + static_cast<int>(next() % 30);
    if (first + span > length) continue;
    // Only where the whole stretch is free or holds complete helices.
    int depth = 0;
    // A stretch qualifies if the depth never falls below zero and ends at zero. One such as
    // "))..((" also sums to zero but cuts through two helices, and the negative depth rejects it.
    bool nested = true;
    for (int k = first; k < first + span; ++k) {
      if (structure[static_cast<std::size_t>(k)] == '(') ++depth;
      if (structure[static_cast<std::size_t>(k)] == ')') --depth;
      if (depth < 0) nested = false;
    }
    bool endsFree = true;
    for (int k = 0; k < size; ++k) {
      endsFree = endsFree && structure[static_cast<std::size_t>(first + k)] == '.' &&
                 structure[static_cast<std::size_t>(first + span - 1 - k)] == '.';
    }
    // With both arms on free columns and only complete helices between them, the new helix
    // encloses or avoids the others, so the structure stays balanced without crossing pairs.
    if (!nested || depth != 0 || !endsFree) continue;
    for (int k = 0; k < size; ++k) {
      structure[static_cast<std::size_t>(first + k)] = '(';
      structure[static_cast<std::size_t>(first + span - 1 - k)] = ')';
    }
  }
  return structure;
}

TEST(StructureLayout, RandomBranchedStructuresNeverOverlap) {
  // The state runs on through the trials, so a structure depends on all those before it; a failure
  // prints the structure itself. Lengths go from 20 to 200 and start again at 20 with trial 181.
  unsigned state = 14;
  for (int trial = 0; trial < 300; ++trial) {
    const std::string structure = RandomStructure(&state, 20 + trial % 181);
    const StructureLayout layout(structure);
    EXPECT_GE(StructureLayout::SmallestDistance(layout.GetPositions()),
              StructureLayout::kMinimumDistance)
        << structure;
  }
}

TEST(StructureLayout, SameStructureSameDrawing) {
  const StructureLayout first(Branched200());
  const StructureLayout second(Branched200());
  ASSERT_EQ(first.GetPositions().size(), second.GetPositions().size());
  for (std::size_t k = 0; k < first.GetPositions().size(); ++k) {
    // The coordinates are compared exactly, without a tolerance: the layout has to be repeatable
    // to the last bit.
    EXPECT_EQ(first.GetPositions()[k].x, second.GetPositions()[k].x);
    EXPECT_EQ(first.GetPositions()[k].y, second.GetPositions()[k].y);
  }
}

TEST(StructureLayout, HelixIsALadderAndTheLoopAClosedCircle) {
  // Three stacked pairs straight up, the loop's five positions on one
  // circle with the closing pair.
  const StructureLayout layout("(((.....)))");
  const auto& p = layout.GetPositions();
  // The pairs are 0-10, 1-9 and 2-8, so the partner of k is 10 - k. Along the left arm x stays the
  // same and y falls by one step per pair, as y grows downwards on the page; the right arm lies to
  // the right.
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(p[k].x, p[k + 1].x, 1e-9);
    EXPECT_NEAR(p[k].y - p[k + 1].y, 1.0, 1e-9);
    EXPECT_NEAR(p[10 - k].x - p[k].x, StructureLayout::kPairWidth, 1e-9);
  }
  // The circle through three of the loop's positions holds them all.
  const auto& a = p[2];
  const auto& b = p[5];
  const auto& c = p[8];
  // This is the circumcentre of positions 2, 5 and 8, that is, the closing pair and the middle of
  // the loop. The divisor d is zero only if the three lie on one line, which they cannot on a
  // round loop.
  const double d = 2.0 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
  const double cx = ((a.x * a.x + a.y * a.y) * (b.y - c.y) + (b.x * b.x + b.y * b.y) * (c.y - a.y) +
                     (c.x * c.x + c.y * c.y) * (a.y - b.y)) / d;
  const double cy = ((a.x * a.x + a.y * a.y) * (c.x - b.x) + (b.x * b.x + b.y * b.y) * (a.x - c.x) +
                     (c.x * c.x + c.y * c.y) * (b.x - a.x)) / d;
  const double radius = std::hypot(a.x - cx, a.y - cy);
  for (int k = 2; k <= 8; ++k) EXPECT_NEAR(std::hypot(p[k].x - cx, p[k].y - cy), radius, 1e-6);
  // From 2 to 8 there are six steps, including those between the closing pair and the loop's first
  // and last positions, each one backbone step long.
  for (int k = 2; k < 8; ++k) EXPECT_NEAR(Distance(p[k], p[k + 1]), 1.0, 1e-6);
  EXPECT_LT(p[5].y, p[2].y);  // the loop lies beyond the helix
}

TEST(StructureLayout, PairTableIgnoresUnmatchedBrackets) {
  // Each entry is the 0-based partner, or -1 for none. A ')' closes the nearest open '(': in
  // ")(.()" the last bracket pairs with position 3, so the '(' at 1 stays unpaired, as does the
  // leading ')' that has nothing to close.
  EXPECT_EQ(StructureLayout::PairTable("((.))"), (std::vector<int>{4, 3, -1, 1, 0}));
  EXPECT_EQ(StructureLayout::PairTable(")(.()"), (std::vector<int>{-1, -1, -1, 4, 3}));
  EXPECT_EQ(StructureLayout::PairTable("((."), (std::vector<int>{-1, -1, -1}));
}

}  // namespace
