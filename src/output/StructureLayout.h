// Where each position of a secondary structure sits in a two-dimensional
// drawing, in the radial layout of RNA structure drawings: helices as
// ladders, every loop closed by a pair as a circle through its positions,
// branches pointing outwards from their loop, and the unpaired ends and the
// outermost helices along a straight line. Units: one backbone step.
#ifndef HELIXSIEVE_STRUCTURELAYOUT_H
#define HELIXSIEVE_STRUCTURELAYOUT_H

#include <string>
#include <vector>

class StructureLayout {
 public:
  struct Point {
    double x = 0.0;
    double y = 0.0;
  };

  // Distance between the two positions of a pair: wider than a backbone step
  // so that the rungs of a ladder show between the letters.
  static constexpr double kPairWidth = 1.7;
  // Two positions closer than this would overlap in the drawing (the page
  // draws each position as a disc of a little under half a step).
  static constexpr double kMinimumDistance = 0.9;

  // `structure` in dot-bracket notation; brackets without a partner and any
  // character other than '(' and ')' count as unpaired.
  explicit StructureLayout(const std::string& structure);

  // One point per position, the smallest x and y at 0.
  const std::vector<Point>& GetPositions() const { return _positions; }
  // The partner of each position, -1 when unpaired.
  const std::vector<int>& GetPartners() const { return _partners; }
  double GetWidth() const { return _width; }
  double GetHeight() const { return _height; }
  // True when the radial layout would have made branches collide and the
  // positions were put on one circle instead (pairs then drawn as chords).
  bool IsCircle() const { return _circle; }

  // The partner table of a dot-bracket string, as GetPartners.
  static std::vector<int> PairTable(const std::string& structure);
  // The smallest distance between two of `points` (infinite for fewer than
  // two).
  static double SmallestDistance(const std::vector<Point>& points);

 private:
  void PlaceHelix(int first, int last, Point base, Point direction);
  void PlaceLoop(int closingFirst, int closingLast, Point center, Point direction);
  void PlaceExterior();
  void PlaceOnCircle(double gap);
  void Normalise();

  std::vector<int> _partners;
  std::vector<Point> _positions;
  double _width = 0.0;
  double _height = 0.0;
  bool _circle = false;
  // Backbone step inside loops of two or more branches, widened when the
  // branches would otherwise collide.
  double _multiloopStep = 1.0;
};

#endif
