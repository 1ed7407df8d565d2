// Region-to-profile alignment: the region-to-region table with the second
// region replaced by the columns of a profile. A region letter against a
// column costs the substitution cost averaged over the column's frequencies.
// Growing a profile by a region and the fitness of a region use it.
#ifndef HELIXSIEVE_PROFILEDISTANCETABLE_H
#define HELIXSIEVE_PROFILEDISTANCETABLE_H

#include <string>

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

 protected:
  const Profile* _profile;
};

#endif
