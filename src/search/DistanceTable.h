// Region-to-region alignment: a dynamic-programming table that aligns two
// regions end to end on letters and pairing state at once, giving the score
// of the best alignment and the two gapped strings. Every value is a score to
// maximise, whatever the names say.
#ifndef HELIXSIEVE_DISTANCETABLE_H
#define HELIXSIEVE_DISTANCETABLE_H

#include <cstddef>
#include <string>
#include <vector>

class Alphabet;
class Region;

class DistanceTable {
 public:
  // Direction codes of the cells: how the best value of a cell was reached.
  enum Direction { kStart = 0, kUp = 1, kLeft = 2, kDiagonal = 3 };
  // Structure character passed for the side that is a gap or a profile column.
  static constexpr char kNoStructure = '\0';

  // Fills the table when both regions are given; with either absent it
  // allocates nothing (a subclass sizes and fills the table itself).
  DistanceTable(const Region* first, const Region* second, const Alphabet& alphabet);
  // The same with the shared alphabet (Alphabet::GetSharedInstance).
  DistanceTable(const Region* first, const Region* second);
  DistanceTable(const DistanceTable&) = delete;
  DistanceTable& operator=(const DistanceTable&) = delete;

  // Cost of letter a against letter b with their structure characters (0 for
  // a gap or a profile column side).
  virtual float GetAlignmentCost(char a, char b, char structureA, char structureB) const;
  virtual void FillValues();
  virtual ~DistanceTable();
  // Traceback into two strings the caller passes empty: the gapped letters of
  // the first region and of the second, of equal length.
  virtual void GetAlignment(std::string& first, std::string& second);

  void InitTable(int rows, int columns);
  // Chooses the largest candidate (ties to the diagonal, then to left),
  // records its direction at the cell and returns it. Inline: it runs once
  // per cell of every table the searches build.
  float CalcDistance(int row, int column, float up, float left, float diagonal) {
    return Choose(up, left, diagonal, &_directions[Cell(row, column)]);
  }
  // The cell choice of CalcDistance, writing the direction through a pointer
  // so that filling loops can walk a row, or a lane of several tables.
  // Written without branches: the choice is unpredictable and runs for every
  // cell of every table.
  static float Choose(float up, float left, float diagonal, unsigned char* direction) {
    const bool upWins = up > left;
    const float side = upWins ? up : left;
    const unsigned char sideDirection = upWins ? kUp : kLeft;
    const bool diagonalWins = diagonal >= side;
    *direction = diagonalWins ? static_cast<unsigned char>(kDiagonal) : sideDirection;
    return diagonalWins ? diagonal : side;
  }
  std::string& InvertSequence(std::string& text) const;
  // Value of the last cell: the score of the best alignment.
  float GetSimpleScore() const;

  // Diagnostic dumps to standard output.
  void PrintTable() const;
  void PrintFlags() const;

  // Read access for inspection of single cells.
  float GetValue(int row, int column) const { return _values[Cell(row, column)]; }
  int GetDirection(int row, int column) const { return _directions[Cell(row, column)]; }

 protected:
  // Cells are stored row by row in one block each for values and directions.
  std::size_t Cell(int row, int column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(_columns) +
           static_cast<std::size_t>(column);
  }
  float& Value(int row, int column) { return _values[Cell(row, column)]; }

  const Region* _first;
  const Region* _second;
  int _rows;
  int _columns;
  char _gap;
  std::vector<float> _values;
  std::vector<unsigned char> _directions;
  const Alphabet* _alphabet;
};

#endif
