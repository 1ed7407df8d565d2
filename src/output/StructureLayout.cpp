// Radial layout of a secondary structure. Every loop is a circle whose chords
// are its backbone steps and the rungs of the pairs that close it and its
// branches; its radius is found so that the chords' angles close the circle.
#include "StructureLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const double kPi = 3.14159265358979323846;
// Least distance between a branch on the line of the ends and any position
// before it. Above 1.35 no rung (1.7) or step (1) of the branch can cross a
// step before it: two crossing segments are the diagonals of a convex
// quadrilateral, longer together than two opposite sides.
const double kBranchClearance = 1.5;

using Point = StructureLayout::Point;

Point Add(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point Subtract(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point Scale(Point a, double factor) { return {a.x * factor, a.y * factor}; }
double Length(Point a) { return std::sqrt(a.x * a.x + a.y * a.y); }
Point Unit(Point a) {
  const double length = Length(a);
  return length > 0.0 ? Scale(a, 1.0 / length) : Point{0.0, -1.0};
}
// The side of a helix growing along `direction` where its 3' strand runs;
// the 5' strand is on the other side (on screen, y pointing down: the right
// of a helix that grows upwards).
Point Side(Point direction) { return {-direction.y, direction.x}; }

double ChordAngle(double chord, double radius) {
  return 2.0 * std::asin(std::min(1.0, chord / (2.0 * radius)));
}

// The radius of the circle through a closed chain of chords, and each
// chord's central angle (summing to 2 pi). When the longest chord is so long
// that the circle's centre lies outside the chain (a hairpin of one or two
// unpaired positions), that chord takes the reflex angle.
double SolveCircle(const std::vector<double>& chords, std::vector<double>* angles) {
  const std::size_t longest =
      static_cast<std::size_t>(std::max_element(chords.begin(), chords.end()) - chords.begin());
  const double minimum = chords[longest] / 2.0;
  double others = 0.0;
  for (std::size_t k = 0; k < chords.size(); ++k) {
    if (k != longest) others += ChordAngle(chords[k], minimum);
  }
  const bool centreInside = others + kPi >= 2.0 * kPi;
  // Both residuals fall as the radius grows (the second from below zero to
  // above it): bisection on a bracket that surely holds the root.
  auto residual = [&](double radius) {
    double sum = 0.0;
    for (std::size_t k = 0; k < chords.size(); ++k) {
      if (k != longest) sum += ChordAngle(chords[k], radius);
    }
    const double longestAngle = ChordAngle(chords[longest], radius);
    return centreInside ? sum + longestAngle - 2.0 * kPi : longestAngle - sum;
  };
  double low = minimum;
  double high = minimum;
  for (double chord : chords) high += chord;
  for (int step = 0; step < 200; ++step) {
    const double middle = 0.5 * (low + high);
    if (residual(middle) > 0.0) {
      low = middle;
    } else {
      high = middle;
    }
  }
  const double radius = 0.5 * (low + high);
  angles->clear();
  double sum = 0.0;
  for (std::size_t k = 0; k < chords.size(); ++k) {
    angles->push_back(k == longest ? 0.0 : ChordAngle(chords[k], radius));
    sum += angles->back();
  }
  (*angles)[longest] = 2.0 * kPi - sum;
  return radius;
}

}  // namespace

std::vector<int> StructureLayout::PairTable(const std::string& structure) {
  std::vector<int> partners(structure.size(), -1);
  std::vector<int> open;
  for (std::size_t k = 0; k < structure.size(); ++k) {
    if (structure[k] == '(') {
      open.push_back(static_cast<int>(k));
    } else if (structure[k] == ')' && !open.empty()) {
      partners[k] = open.back();
      partners[static_cast<std::size_t>(open.back())] = static_cast<int>(k);
      open.pop_back();
    }
  }
  return partners;
}

double StructureLayout::SmallestDistance(const std::vector<Point>& points) {
  double smallest = std::numeric_limits<double>::infinity();
  for (std::size_t a = 0; a < points.size(); ++a) {
    for (std::size_t b = a + 1; b < points.size(); ++b) {
      smallest = std::min(smallest, Length(Subtract(points[a], points[b])));
    }
  }
  return smallest;
}

StructureLayout::StructureLayout(const std::string& structure)
    : _partners(PairTable(structure)), _positions(structure.size()) {
  // The radial layout gives no guarantee for branched structures: branches
  // of a crowded multiloop, or a branch leaning back over the line of the
  // ends, can collide. Wider multiloops spread their branches further apart;
  // when even that fails, one circle never collides.
  for (double stretch : {1.0, 1.6, 2.5, 4.0}) {
    _multiloopStep = stretch;
    PlaceExterior();
    if (SmallestDistance(_positions) >= kMinimumDistance) break;
  }
  if (SmallestDistance(_positions) < kMinimumDistance) {
    _circle = true;
    PlaceOnCircle(1.5);
  }
  Normalise();
}

void StructureLayout::PlaceHelix(int first, int last, Point base, Point direction) {
  const Point half = Scale(Side(direction), kPairWidth / 2.0);
  int step = 0;
  for (;;) {
    const Point centre = Add(base, Scale(direction, step));
    _positions[static_cast<std::size_t>(first + step)] = Subtract(centre, half);
    _positions[static_cast<std::size_t>(last - step)] = Add(centre, half);
    const int nextFirst = first + step + 1;
    const int nextLast = last - step - 1;
    if (nextFirst >= nextLast || _partners[static_cast<std::size_t>(nextFirst)] != nextLast) break;
    ++step;
  }
  PlaceLoop(first + step, last - step, Add(base, Scale(direction, step)), direction);
}

void StructureLayout::PlaceLoop(int closingFirst, int closingLast, Point centre,
                                Point direction) {
  // The loop's vertices in 5' to 3' order from the closing pair's 5' side;
  // chord k joins vertex k to vertex k + 1, the last chord is the closing rung.
  int branches = 0;
  for (int k = closingFirst + 1; k < closingLast; ++k) {
    const int partner = _partners[static_cast<std::size_t>(k)];
    if (partner > k) ++branches, k = partner;
  }
  const double step = branches >= 2 ? _multiloopStep : 1.0;
  std::vector<int> vertices{closingFirst};
  std::vector<double> chords;
  for (int k = closingFirst + 1; k < closingLast;) {
    const int partner = _partners[static_cast<std::size_t>(k)];
    chords.push_back(step);
    vertices.push_back(k);
    if (partner > k) {
      chords.push_back(kPairWidth);
      vertices.push_back(partner);
      k = partner + 1;
    } else {
      ++k;
    }
  }
  if (vertices.size() == 1) return;  // a hairpin without unpaired positions
  chords.push_back(step);
  vertices.push_back(closingLast);
  chords.push_back(kPairWidth);

  std::vector<double> angles;
  const double radius = SolveCircle(chords, &angles);
  // The closing rung's angle tells how far ahead of it the centre lies (behind
  // it when that angle is reflex).
  const Point loopCentre =
      Add(centre, Scale(direction, radius * std::cos(angles.back() / 2.0)));
  const Point start = Subtract(_positions[static_cast<std::size_t>(closingFirst)], loopCentre);
  double angle = std::atan2(start.y, start.x);
  for (std::size_t k = 1; k + 1 < vertices.size(); ++k) {
    angle += angles[k - 1];
    _positions[static_cast<std::size_t>(vertices[k])] =
        Add(loopCentre, {radius * std::cos(angle), radius * std::sin(angle)});
  }
  for (std::size_t k = 1; k + 1 < vertices.size(); ++k) {
    const int vertex = vertices[k];
    const int partner = _partners[static_cast<std::size_t>(vertex)];
    if (partner <= vertex) continue;
    const Point branchBase = Scale(Add(_positions[static_cast<std::size_t>(vertex)],
                                       _positions[static_cast<std::size_t>(partner)]),
                                   0.5);
    PlaceHelix(vertex, partner, branchBase, Unit(Subtract(branchBase, loopCentre)));
  }
}

void StructureLayout::PlaceExterior() {
  const int count = static_cast<int>(_positions.size());
  bool anyPair = false;
  for (int partner : _partners) anyPair = anyPair || partner >= 0;
  if (!anyPair) {
    PlaceOnCircle(1.5);
    return;
  }
  // Along the line y = 0, left to right; each outermost helix grows upwards,
  // and its whole branch is moved right until it clears what lies before it.
  double cursor = 0.0;
  double rightmost = -std::numeric_limits<double>::infinity();
  for (int k = 0; k < count;) {
    const int partner = _partners[static_cast<std::size_t>(k)];
    if (partner < 0) {
      _positions[static_cast<std::size_t>(k)] = {cursor, 0.0};
      rightmost = std::max(rightmost, cursor);
      cursor += 1.0;
      ++k;
      continue;
    }
    PlaceHelix(k, partner, {0.0, 0.0}, {0.0, -1.0});
    double left = std::numeric_limits<double>::infinity();
    double right = -left;
    for (int j = k; j <= partner; ++j) {
      left = std::min(left, _positions[static_cast<std::size_t>(j)].x);
      right = std::max(right, _positions[static_cast<std::size_t>(j)].x);
    }
    // The nearest place, in steps of a quarter (or, for a wide branch, of a
    // fortieth of the way), where the branch keeps clear of everything
    // before it; beyond its whole width it surely does.
    const double nearest = cursor + kPairWidth / 2.0;
    const double surest = std::max(nearest, rightmost + kBranchClearance - left);
    const double step = std::max(0.25, (surest - nearest) / 40.0);
    double shift = nearest;
    for (; shift < surest; shift += step) {
      bool clear = true;
      for (int j = k; j <= partner && clear; ++j) {
        const Point moved{_positions[static_cast<std::size_t>(j)].x + shift,
                          _positions[static_cast<std::size_t>(j)].y};
        for (int earlier = 0; earlier < k && clear; ++earlier) {
          clear = Length(Subtract(moved, _positions[static_cast<std::size_t>(earlier)])) >=
                  kBranchClearance;
        }
      }
      if (clear) break;
    }
    shift = std::min(shift, surest);
    for (int j = k; j <= partner; ++j) _positions[static_cast<std::size_t>(j)].x += shift;
    rightmost = std::max(rightmost, right + shift);
    cursor = shift + kPairWidth / 2.0 + 1.0;
    k = partner + 1;
  }
}

void StructureLayout::PlaceOnCircle(double gap) {
  const int count = static_cast<int>(_positions.size());
  if (count == 0) return;
  if (count <= 2) {
    for (int k = 0; k < count; ++k) _positions[static_cast<std::size_t>(k)] = {1.0 * k, 0.0};
    return;
  }
  // Steps of one between neighbours and a wider gap between the ends, which
  // sits at the bottom.
  std::vector<double> chords(static_cast<std::size_t>(count - 1), 1.0);
  chords.push_back(gap);
  std::vector<double> angles;
  const double radius = SolveCircle(chords, &angles);
  double angle = kPi / 2.0 + angles.back() / 2.0;
  for (int k = 0; k < count; ++k) {
    _positions[static_cast<std::size_t>(k)] = {radius * std::cos(angle),
                                                       radius * std::sin(angle)};
    angle += angles[static_cast<std::size_t>(k)];
  }
}

void StructureLayout::Normalise() {
  if (_positions.empty()) return;
  double left = std::numeric_limits<double>::infinity();
  double top = left;
  double right = -left;
  double bottom = -left;
  for (const Point& point : _positions) {
    left = std::min(left, point.x);
    top = std::min(top, point.y);
    right = std::max(right, point.x);
    bottom = std::max(bottom, point.y);
  }
  for (Point& point : _positions) point = {point.x - left, point.y - top};
  _width = right - left;
  _height = bottom - top;
}
