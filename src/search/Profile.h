// A profile: a gapped multiple alignment of regions from different sequences,
// kept as the regions with their gapped strings and a matrix of per-column
// symbol fractions (rows in alphabet order, gap last). The regions' rows are
// shared with the parent a profile grew from: an extension adds its one row
// and the columns it opened, so that it costs what the new region costs. It is what helixsieve
// reports: its score measures how far the columns stand from the background
// nucleotide composition. Profiles are built from two regions, by extending a
// profile with one region, or read from a stored entry of the input file.
#ifndef HELIXSIEVE_PROFILE_H
#define HELIXSIEVE_PROFILE_H

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "ProfileDistanceTable.h"
#include "ProfileRows.h"

class Alphabet;
class Region;
class Sequence;

class Profile {
 public:
  Profile();
  Profile(const Region* first, const Region* second);
  // The parent is not modified; it is recorded so that the selection can
  // count the children it passes on.
  Profile(const Profile& parent, Region* region);
  // Reads one stored profile entry, positioned right after its '#'; reports
  // problems on standard output and keeps what it read.
  explicit Profile(std::istream& stream);
  virtual ~Profile();
  // A copy shares the regions, their rows and the parent (none is changed
  // again) and holds its own matrix, score and child count.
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

  // The run's alphabet, set where the run creates it, so that profiles that
  // workers build at once find it in place and only read it.
  static void UseAlphabet(Alphabet* alphabet) { _alphabet = alphabet; }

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
  float& Cell(unsigned row, unsigned column) {
    return _frequencies.data()[static_cast<std::size_t>(row) * _stride + column];
  }
  // Writes the frequency table; adds each column's gap difference to
  // `gapDifference` when it is not null.
  void WriteTable(std::ostream& out, float* gapDifference) const;

  static Alphabet* _alphabet;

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
