// Region-to-profile alignment: the region-to-region table with the second
// region replaced by the columns of a profile. A region letter against a
// column costs the substitution cost averaged over the column's frequencies.
// Growing a profile by a region and the fitness of a region use it.
#ifndef HELIXSIEVE_PROFILEDISTANCETABLE_H
#define HELIXSIEVE_PROFILEDISTANCETABLE_H

#include <cstddef>
#include <string>
#include <vector>

#include "DistanceTable.h"

class Profile;

class ProfileDistanceTable : public DistanceTable {
 public:
  // Column argument of GetAlignmentCost that asks for the letter against the
  // gap; no column index takes it.
  static constexpr int kGapRequest = -1;

  // columnMarks entries. An entry is one char: the byte 0xFF marks a region
  // letter that opens a new profile column; an existing column c is written as
  // c modulo 255 (0..254), so no existing column, however far along a long
  // profile, can read as the new-column mark.
  static constexpr char kNewColumnMark = static_cast<char>(0xFF);
  static char ColumnMark(unsigned column) { return static_cast<char>(column % 255u); }
  static bool IsNewColumn(char mark) { return mark == kNewColumnMark; }

  ProfileDistanceTable(const Profile* profile, const Region* region);
  ~ProfileDistanceTable() override;

  using DistanceTable::GetAlignmentCost;
  void FillValues() override;
  // Traceback into `regionString` (the region's letters with '-' where an
  // existing column has none of them) and `columnMarks` (see above), both
  // passed empty and of equal length on return.
  void GetAlignment(std::string& regionString, std::string& columnMarks) override;
  // Cost of `letter` against profile column `column`, or against the gap for
  // kGapRequest. The letter may be the gap character.
  virtual float GetAlignmentCost(char letter, int column, char structure,
                                 char otherStructure) const;

  // Ways to fill several tables at once. Each lane of a vector holds one
  // region's cell and performs exactly the float operations, in the order,
  // that FillValues performs for that cell, so every path gives the same
  // values and directions to the bit. SSE2 is part of every x86-64
  // processor; AVX2 is used only where the processor reports it.
  enum class FillPath { kScalar, kSse2, kAvx2 };
  static int LaneCount(FillPath path);
  static const char* PathName(FillPath path);
  static bool HasPath(FillPath path);
  // The widest path this processor runs.
  static FillPath WidestPath();

  // The tables of up to LaneCount(path) regions against one profile, filled
  // together; kept by each thread and refilled, so their room is reused.
  class LaneTables {
   public:
    // True when Fill can take `region`: every letter is one of the first
    // eight symbols of `alphabet` (by default the shared one), the only ones
    // the loader keeps in regions.
    static bool CanFill(const Region& region, const Alphabet& alphabet);
    static bool CanFill(const Region& region);
    // Takes the column costs of `profile`, which has columns and whose
    // GetColumnCosts() must already have been computed when several threads
    // share it, for the fills that follow.
    void Prepare(const Profile& profile);
    // Fills the tables of regions[0, count) against the prepared profile.
    // With `keepValues` every row of values stays for inspection; otherwise
    // only two rows are kept.
    void Fill(FillPath path, const Region* const* regions, int count, bool keepValues);
    int GetDirection(int lane, int row, int column) const {
      return _directions[(static_cast<std::size_t>(row) * _columns + column) * _lanes + lane];
    }
    // Only after a fill that kept the values.
    float GetValue(int lane, int row, int column) const {
      return _values[(static_cast<std::size_t>(row) * _columns + column) * _lanes + lane];
    }

   private:
    const Alphabet* _alphabet = nullptr;  // the prepared profile's
    int _lanes = 0;
    int _columns = 0;
    int _stride = 0;
    int _gapRow = 0;
    std::vector<float> _values;
    std::vector<unsigned char> _directions;
    // Per row and lane: the letter's symbol index and its cost against the
    // gap. Rows past a region's end are padding that no traceback reads.
    std::vector<int> _symbols;
    std::vector<float> _upCosts;
    // The column costs with rows padded to whole vectors, and the same
    // costs column by column (eight symbols each) for the AVX2 path.
    std::vector<float> _paddedCosts;
    std::vector<float> _interleavedCosts;
    // One row's diagonal costs, lane by lane, for the SSE2 path.
    std::vector<float> _rowCosts;
  };

 protected:
  const Profile* _profile;
};

#endif
