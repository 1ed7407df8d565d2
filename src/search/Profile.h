// A profile: a gapped multiple alignment of regions from different sequences,
// kept as the regions with their gapped strings and a matrix of per-column
// symbol fractions (rows in alphabet order, gap last). The regions' rows are
// shared with the parent a profile grew from: an extension adds its one row
// and the columns it opened, so that it costs what the new region costs. It is what helixsieve
// reports: its score measures how far the columns stand from the background
// nucleotide composition. Profiles are built from two regions, by extending a
// profile with one region, or read from a stored entry of the input file.
//
// A profile grows through its alignment table and the table reads the
// profile's columns: the two classes depend on each other, so both are
// declared here, the table first (ProfileDistanceTable.h is this header).
#ifndef HELIXSIEVE_PROFILE_H
#define HELIXSIEVE_PROFILE_H

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "DistanceTable.h"
#include "ProfileRows.h"

class Alphabet;
class Profile;
class Region;
class Sequence;

// Region-to-profile alignment: the region-to-region table with the second
// region replaced by the columns of a profile. A region letter against a
// column costs the substitution cost averaged over the column's frequencies.
// Growing a profile by a region and the fitness of a region use it.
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


class Profile {
 public:
  // A profile scores and prints with the run's alphabet, given where the run
  // makes its first profiles; an extension takes its parent's. Without one,
  // the shared alphabet (Alphabet::GetSharedInstance) at construction.
  explicit Profile(const Alphabet& alphabet);
  Profile(const Region* first, const Region* second, const Alphabet& alphabet);
  // The parent is not modified; it is recorded so that the selection can
  // count the children it passes on. A parent without columns is reported
  // on `messages` (by default standard output).
  Profile(const Profile& parent, Region* region, std::ostream& messages);
  Profile(const Profile& parent, Region* region);
  // Reads one stored profile entry, positioned right after its '#'; reports
  // problems on `messages` and keeps what it read.
  Profile(std::istream& stream, const Alphabet& alphabet, std::ostream& messages);
  Profile();
  Profile(const Region* first, const Region* second);
  explicit Profile(std::istream& stream);
  virtual ~Profile();
  // A copy shares the regions, their rows, the parent (none is changed
  // again) and the alphabet, and holds its own matrix, score and child count.
  Profile(const Profile&) = default;
  Profile& operator=(const Profile&) = delete;

  void InitProfile();

  // Building steps.
  void UpdateFrequency(char letter, unsigned column, bool newColumn);
  void UpdateProfile(const std::string& regionString, const std::string& columnMarks);

  // Queries.
  unsigned CountRegions() const;
  unsigned CountKnownRegions() const;
  unsigned CountLostRegions() const;
  // The index-th known region (a walk back over the rows: for the first
  // ones of a long profile, read GetRegions).
  const Region* GetRegionAtIndex(int index) const;
  // The gapped string of the index-th known region, one character per column.
  std::string GetAlignedStringAtIndex(int index) const;
  // Every known region in order, and every gapped string: each in one pass
  // over the rows.
  std::vector<const Region*> GetRegions() const;
  std::vector<std::string> GetAlignedStrings() const;
  // Inline: the alignment tables read every cell of the matrix per table.
  float GetFrequency(unsigned row, unsigned column) const {
    return _frequencies[static_cast<std::size_t>(row) * _stride + column];
  }
  // Cost of each alphabet symbol against each column, symbol by symbol
  // (GetLength() entries each): a letter's cost against a column, summed
  // over the column's non-zero fractions in index order. The searches align
  // every region of a sequence against the same best profiles, so it is
  // computed once per profile and kept while its columns stay as they are.
  const float* GetColumnCosts() const;
  unsigned GetHeight() const;
  unsigned GetLength() const;
  Profile* GetParent() const;
  int AddChild();
  int CountChildren() const;
  bool UsesSequence(const Sequence& sequence) const;
  bool UsesRegion(const Region& region) const;
  bool IsPermutation(const Profile& other) const;
  bool CanAlign(const Region& region, int tolerance) const;

  const Alphabet& GetAlphabet() const { return *_alphabet; }

  // Scoring.
  float GetScore(bool recalculate);
  // The score that Profile(parent, region) would have, computed without
  // building that profile: the searches score far more extensions than they
  // keep. The parent must have columns.
  static float ScoreOfExtension(const Profile& parent, Region* region);
  // scores[i] = ScoreOfExtension(parent, regions[i]) for i < count, to the
  // bit. Callable from several threads at once on the same parent, provided
  // the parent's GetColumnCosts() has been called before they start (it fills
  // a cache on first use), a score has been computed since the background
  // was counted (the alphabet caches its total), and the parent is not
  // changed meanwhile. Each thread keeps its own working tables, reused from
  // call to call. The regions' tables are filled several at once, one per
  // vector lane, and each score is computed straight from the traceback.
  static void ScoreOfExtensions(const Profile& parent, Region* const* regions, std::size_t count,
                                float* scores);
  // The same, filling the tables on no wider path than `widest` (the
  // widest the processor has, above); every path gives the same scores.
  static void ScoreOfExtensions(const Profile& parent, Region* const* regions, std::size_t count,
                                float* scores, ProfileDistanceTable::FillPath widest);
  void CalcScore(bool reset);
  float CalcRegionFitness(const Region& region) const;
  float CalcPairRegionFitness(const Region& first, const Region& second) const;
  // Each known region's fitness as the report prints it: centred on the
  // mean fitness (written to `mean`) and taken as d^3 / variance, so that
  // outliers stand out; not-a-number when all regions fit alike.
  std::vector<float> CalcReportedFitness(float* mean) const;
  // Computes CalcReportedFitness' values and keeps them until the columns
  // change: the report and the findings both read them, and the run
  // computes them for all its final profiles at once, a profile per worker.
  void KeepReportedFitness();

  // Printout; a null stream means standard output. The format state the
  // printout sets stays on the stream.
  void PrintProfile(bool withFrequencies, bool withScore, bool withRegions, bool withAlignedStrings,
                    std::ostream* out);
  void PrintFrequencies() const;
  void PrintAlignment(const std::string& first, const std::string& second, bool numeric,
                      std::ostream* out) const;

  // Stored entry reading.
  bool IsValidInput(std::istream& stream) const;
  bool ParseLine(const char* line, std::vector<float>& values, int* row) const;

 private:
  // Extension steps: this profile takes the parent's regions with `region`
  // appended, its counts and its columns (rows sized for the longest result).
  void TakeParentColumns(const Profile& parent, Region* region);
  // ScoreOfExtension computed the reference way, by building the profile in
  // `extension`, a working profile whose rows keep their room from call to
  // call: for what the lanes cannot take.
  static float ScoreWith(Profile& extension, const Profile& parent, Region* region);
  // Aligns `region` against the columns of `columns` (the parent, whose
  // columns this profile still holds).
  static void AlignToColumns(const Profile& columns, const Region* region,
                             std::string& regionString, std::string& columnMarks);
  // Room for `columns` columns in every row, all cells 0.
  void SizeColumns(std::size_t columns);
  float& Cell(unsigned row, unsigned column) { return RowCells(row)[column]; }
  // The start of a row's cells, also for a profile without columns (whose
  // matrix holds nothing: no cell may be named, a null start may).
  float* RowCells(unsigned row) {
    return _frequencies.data() + static_cast<std::size_t>(row) * _stride;
  }
  // Writes the frequency table; adds each column's gap difference to
  // `gapDifference` when it is not null.
  void WriteTable(std::ostream& out, float* gapDifference) const;

  const Alphabet* _alphabet;
  ProfileRows _rows;
  std::int32_t _lostRegions;
  // The matrix, row after row, each `_stride` cells long (room for the
  // columns an extension may open), in one block.
  std::vector<float> _frequencies;
  std::uint32_t _stride;
  std::int32_t _minRegionSize;
  std::int32_t _maxRegionSize;
  float _score;
  std::uint32_t _length;
  Profile* _parent;
  std::int32_t _childCount;
  // GetColumnCosts' values; emptied whenever the columns change.
  mutable std::vector<float> _columnCosts;
  // KeepReportedFitness' values; cleared with the column costs.
  bool _fitnessKept;
  float _keptMeanFitness;
  std::vector<float> _keptFitness;
};

#endif
