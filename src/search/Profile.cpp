// Profiles: construction from two regions, extension by a region, stored
// entries, scoring, region fitness and the printed block of the report.
#include "Profile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>

#include "Alphabet.h"
#include "DistanceTable.h"
#include "LineReader.h"
#include "Sequence.h"

namespace {

// ln 2 in double precision: the score's conversion to bits and its offset are
// computed in double and then stored as single precision.
constexpr double kLn2 = 0.69314718055994530942;

// The score's terms and its final form, shared by CalcScore and the direct
// score of an extension, which must agree with it to the bit: a letter's
// share against its background share, the gap's share, and the column sums
// turned into the mean in bits with its offset.
float LetterTerm(float share, float background) { return share * std::log(share / background); }

float GapTerm(float gap) { return gap * std::log(gap); }

float ScoreFromSums(float letterSum, float gapSum, float columns) {
  const float mean = 2.0f * (letterSum + gapSum) / columns;
  const float bits = static_cast<float>(mean / kLn2);
  return static_cast<float>(bits + 2.0 * kLn2);
}

// A column's shares as a region's symbol changes them, shared by
// UpdateFrequency and the direct extension score. Joining a column, the old
// shares weigh `weight` (the other regions) of `count`, the symbol's row one
// more; a 0 stays exactly 0 and skips its division.
float FoldedShare(float cell, bool symbolRow, float weight, float count) {
  if (symbolRow) return (weight * cell + 1.0f) / count;
  if (cell != 0.0f) return weight * cell / count;
  return cell;
}

// Opening a column, the symbol weighs 1/n and the other regions are gaps; a
// gap symbol makes it a column of gaps only.
float OpenedGapShare(bool symbolIsGap, unsigned regions) {
  return static_cast<float>(symbolIsGap ? regions : regions - 1) / static_cast<float>(regions);
}

// Undefined results (0/0) come out of the arithmetic with either sign bit;
// write every not-a-number the same way so reports compare equal.
void WriteValue(std::ostream& out, float value) {
  if (std::isnan(value))
    out << "nan";
  else
    out << value;
}

}  // namespace

Profile::Profile(const Alphabet& alphabet) : _alphabet(&alphabet) { InitProfile(); }

Profile::Profile() : Profile(*Alphabet::GetSharedInstance()) {}

Profile::Profile(const Region* first, const Region* second)
    : Profile(first, second, *Alphabet::GetSharedInstance()) {}

Profile::Profile(const Region* first, const Region* second, const Alphabet& alphabet)
    : _alphabet(&alphabet) {
  InitProfile();
  _minRegionSize = std::min(first->GetSize(), second->GetSize());
  _maxRegionSize = std::max(first->GetSize(), second->GetSize());

  std::string firstString, secondString;
  {
    DistanceTable table(first, second, *_alphabet);
    table.GetAlignment(firstString, secondString);
  }
  // Both count while the columns fold in.
  _rows = _rows.Append(first, firstString, {}).Append(second, secondString, {});

  SizeColumns(firstString.size() + secondString.size());
  // The first letter opens column i, the second folds in with two regions.
  for (unsigned i = 0; i < firstString.size(); ++i) {
    UpdateFrequency(firstString[i], i, false);
    UpdateFrequency(secondString[i], i, false);
  }
}

Profile::Profile(const Profile& parent, Region* region) : Profile(parent, region, std::cout) {}

Profile::Profile(const Profile& parent, Region* region, std::ostream& messages)
    : _alphabet(parent._alphabet) {
  InitProfile();
  // The selection later counts this child on its parent.
  _parent = const_cast<Profile*>(&parent);
  if (parent.GetLength() == 0) {
    // Left as an empty profile (no regions, no columns) that can still be
    // scored, ordered and selected.
    messages << "The input profile is not correct (zero length)\n";
    return;
  }
  TakeParentColumns(parent, region);

  std::string regionString, columnMarks;
  AlignToColumns(parent, region, regionString, columnMarks);
  // The parent's rows stay as they are, shared: the new row records the
  // columns it opened, where they have gaps. It counts as the columns fold in.
  std::vector<std::uint32_t> opened;
  for (std::size_t i = 0; i < columnMarks.size(); ++i)
    if (ProfileDistanceTable::IsNewColumn(columnMarks[i]))
      opened.push_back(static_cast<std::uint32_t>(i));
  _rows = parent._rows.Append(region, regionString, std::move(opened));
  UpdateProfile(regionString, columnMarks);
}

float Profile::ScoreOfExtension(const Profile& parent, Region* region) {
  float score;
  ScoreOfExtensions(parent, &region, 1, &score);
  return score;
}

namespace {

// A step of an extension's alignment: the row of the region's symbol (the
// gap's for a gap, -1 outside the alphabet) and the parent column it joins,
// or the parent's length for a column the step opens.
struct ExtensionStep {
  int letterRow;
  int parentColumn;
};

// Rows of the score's column sums: four unpaired letters, the same four
// paired, then the gap.
constexpr unsigned kScoredHeight = 9;
constexpr unsigned kGapRow = kScoredHeight - 1;
// Letter rows a step can carry, -1 included.
constexpr int kStepRows = kScoredHeight + 1;

// A column's terms of the score, as CalcScore computes them: the letter
// shares' terms and the gap's, each counted only where its share is not 0.
struct ColumnTerms {
  float letter[4];
  float gap;
  unsigned char counted;  // bit k: letter term k; bit 4: the gap term
};

// Each thread's working room, kept from call to call.
struct ExtensionWork {
  // Made on first use, with the alphabet of the first parent met.
  std::unique_ptr<Profile> extension;
  ProfileDistanceTable::LaneTables tables;
  std::vector<ExtensionStep> steps;
  // Every region of a batch meets the same parent columns, with one of few
  // symbols: each (column, symbol) meeting is worked out once per batch,
  // marked by the batch's number.
  std::vector<ColumnTerms> terms;
  std::vector<std::uint32_t> termsBatch;
  std::uint32_t batch = 0;
  // The batch's alphabet, background shares and region count.
  const Alphabet* alphabet = nullptr;
  float background[4];
  unsigned regions = 0;
};

// The path for the next `remaining` regions when `widest` may be used: a
// wide vector only where it is more than half full.
ProfileDistanceTable::FillPath PathFor(ProfileDistanceTable::FillPath widest,
                                       std::size_t remaining) {
  using FillPath = ProfileDistanceTable::FillPath;
  if (widest == FillPath::kAvx2 && remaining > 4) return FillPath::kAvx2;
  if (widest != FillPath::kScalar && remaining > 1) return FillPath::kSse2;
  return FillPath::kScalar;
}

// Sets `work` up for a batch of extensions of `parent`, scored with the
// profiles' alphabet.
void StartBatch(const Profile& parent, const Alphabet& alphabet, ExtensionWork& work) {
  work.alphabet = &alphabet;
  for (unsigned k = 0; k < 4; ++k)
    work.background[k] = alphabet.GetLetterFrequencyAtIndex(static_cast<int>(k));
  work.regions = parent.CountRegions() + 1;
  const std::size_t entries = (parent.GetLength() + 1) * static_cast<std::size_t>(kStepRows);
  if (++work.batch == 0) {
    std::fill(work.termsBatch.begin(), work.termsBatch.end(), 0u);
    work.batch = 1;
  }
  if (work.terms.size() < entries) {
    work.terms.resize(entries);
    work.termsBatch.resize(entries, 0u);
  }
  work.tables.Prepare(parent);
}

// The terms of the extension's column made by `step`: the column as
// UpdateFrequency makes it, with `regions` regions, scored as CalcScore
// scores it.
ColumnTerms TermsOf(const Profile& parent, const ExtensionStep& step, const ExtensionWork& work) {
  const unsigned regions = work.regions;
  const float weight = static_cast<float>(regions - 1);
  const float share = static_cast<float>(regions);
  const int letterRow = step.letterRow;
  float column[kScoredHeight];
  if (step.parentColumn == static_cast<int>(parent.GetLength())) {
    std::fill(column, column + kScoredHeight, 0.0f);
    if (letterRow >= 0) column[letterRow] = 1.0f / share;
    column[kGapRow] = OpenedGapShare(letterRow == static_cast<int>(kGapRow), regions);
  } else {
    const unsigned c = static_cast<unsigned>(step.parentColumn);
    for (unsigned k = 0; k < kScoredHeight; ++k)
      column[k] = FoldedShare(parent.GetFrequency(k, c), static_cast<int>(k) == letterRow, weight,
                              share);
  }
  ColumnTerms terms{};
  for (unsigned k = 0; k < 4; ++k) {
    const float letterShare = column[k] + column[k + 4];
    if (letterShare != 0.0f) {
      terms.letter[k] = LetterTerm(letterShare, work.background[k]);
      terms.counted |= static_cast<unsigned char>(1u << k);
    }
  }
  const float gap = column[kGapRow];
  if (gap != 0.0f) {
    terms.gap = GapTerm(gap);
    terms.counted |= 1u << 4;
  }
  return terms;
}

// The score of extending `parent` by `region`, read from lane `lane` of the
// batch's tables: the columns summed in their order, as CalcScore sums them.
float ScoreOfLane(const Profile& parent, ExtensionWork& work, int lane, const Region& region) {
  const Alphabet& alphabet = *work.alphabet;
  const ProfileDistanceTable::LaneTables& tables = work.tables;
  const int length = static_cast<int>(parent.GetLength());
  // The traceback of GetAlignment, kept as steps.
  const int dashRow = alphabet.GetLetterIndex('-');
  std::vector<ExtensionStep>& steps = work.steps;
  steps.clear();
  const std::string& letters = region.GetSequence();
  int i = region.GetSize();
  int j = length;
  for (int direction = tables.GetDirection(lane, i, j); direction != DistanceTable::kStart;
       direction = tables.GetDirection(lane, i, j)) {
    if (direction == DistanceTable::kLeft) {
      --j;
      steps.push_back({dashRow, j});
    } else if (direction == DistanceTable::kUp) {
      --i;
      steps.push_back({alphabet.GetLetterIndex(letters[i]), length});
    } else {
      --i;
      --j;
      steps.push_back({alphabet.GetLetterIndex(letters[i]), j});
    }
  }

  float score = 0.0f;
  float gapSum = 0.0f;
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    const std::size_t entry =
        static_cast<std::size_t>(step->parentColumn) * kStepRows + (step->letterRow + 1);
    if (work.termsBatch[entry] != work.batch) {
      work.terms[entry] = TermsOf(parent, *step, work);
      work.termsBatch[entry] = work.batch;
    }
    const ColumnTerms& terms = work.terms[entry];
    for (unsigned k = 0; k < 4; ++k)
      if (terms.counted & (1u << k)) score += terms.letter[k];
    if (terms.counted & (1u << 4)) gapSum += terms.gap;
  }
  return ScoreFromSums(score, gapSum, static_cast<float>(steps.size()));
}

}  // namespace

void Profile::ScoreOfExtensions(const Profile& parent, Region* const* regions, std::size_t count,
                                float* scores) {
  ScoreOfExtensions(parent, regions, count, scores, ProfileDistanceTable::WidestPath());
}

void Profile::ScoreOfExtensions(const Profile& parent, Region* const* regions, std::size_t count,
                                float* scores, ProfileDistanceTable::FillPath widest) {
  thread_local ExtensionWork work;
  using LaneTables = ProfileDistanceTable::LaneTables;
  // The direct score follows the scored alphabet's layout; any other goes
  // the reference way.
  const Alphabet& alphabet = *parent._alphabet;
  const bool direct = parent._length > 0 && alphabet.GetSize() == kScoredHeight &&
                      alphabet.GetLetterIndex(alphabet.GetGap()) == static_cast<int>(kGapRow);
  if (direct && count > 0) StartBatch(parent, alphabet, work);
  std::size_t next = 0;
  while (next < count) {
    if (!direct || !LaneTables::CanFill(*regions[next], alphabet)) {
      if (!work.extension) work.extension = std::make_unique<Profile>(alphabet);
      scores[next] = ScoreWith(*work.extension, parent, regions[next]);
      ++next;
      continue;
    }
    const ProfileDistanceTable::FillPath path = PathFor(widest, count - next);
    const int lanes = ProfileDistanceTable::LaneCount(path);
    int filled = 1;
    while (filled < lanes && next + filled < count &&
           LaneTables::CanFill(*regions[next + filled], alphabet))
      ++filled;
    work.tables.Fill(path, regions + next, filled, false);
    for (int lane = 0; lane < filled; ++lane)
      scores[next + lane] = ScoreOfLane(parent, work, lane, *regions[next + lane]);
    next += filled;
  }
}

float Profile::ScoreWith(Profile& extension, const Profile& parent, Region* region) {
  // The thread's working profile serves the parents of every run.
  extension._alphabet = parent._alphabet;
  extension.InitProfile();
  extension.TakeParentColumns(parent, region);
  std::string regionString, columnMarks;
  AlignToColumns(parent, region, regionString, columnMarks);
  // A row that only counts the region while the columns fold in; the
  // working profile keeps no share of the parent's rows after the call.
  extension._rows = parent._rows.Append(region, std::string(), {});
  extension.UpdateProfile(regionString, columnMarks);
  extension._rows = ProfileRows();
  return extension.GetScore(false);
}

void Profile::TakeParentColumns(const Profile& parent, Region* region) {
  _lostRegions = parent._lostRegions;
  _length = parent._length;
  _minRegionSize = std::min(parent._minRegionSize, region->GetSize());
  _maxRegionSize = std::max(parent._maxRegionSize, region->GetSize());

  // Every letter of the region adds at most one column: size the rows once.
  SizeColumns(parent._length + static_cast<std::size_t>(region->GetSize()));
  for (unsigned row = 0; row < GetHeight(); ++row)
    std::copy_n(parent._frequencies.data() + row * parent._stride, _length, RowCells(row));
}

void Profile::SizeColumns(std::size_t columns) {
  _stride = static_cast<std::uint32_t>(columns);
  _frequencies.assign(static_cast<std::size_t>(GetHeight()) * columns, 0.0f);
}

void Profile::AlignToColumns(const Profile& columns, const Region* region,
                             std::string& regionString, std::string& columnMarks) {
  // The new profile still holds exactly the parent's columns: aligning
  // against the parent gives the same table and reuses its column costs.
  ProfileDistanceTable table(&columns, region);
  table.GetAlignment(regionString, columnMarks);
}

const float* Profile::GetColumnCosts() const {
  if (_columnCosts.empty() && _length > 0) {
    const unsigned height = GetHeight();
    _columnCosts.resize(static_cast<std::size_t>(height) * _length);
    std::vector<float> fractions(height);
    std::vector<unsigned> symbols(height);
    for (unsigned c = 0; c < _length; ++c) {
      // The column's non-zero fractions in index order: the only terms.
      unsigned terms = 0;
      for (unsigned k = 0; k < height; ++k) {
        const float fraction = GetFrequency(k, c);
        if (fraction != 0.0f) {
          fractions[terms] = fraction;
          symbols[terms++] = k;
        }
      }
      for (unsigned a = 0; a < height; ++a) {
        float sum = 0.0f;
        for (unsigned t = 0; t < terms; ++t)
          sum += fractions[t] * _alphabet->GetCostAtIndex(a, symbols[t]);
        _columnCosts[static_cast<std::size_t>(a) * _length + c] = sum;
      }
    }
  }
  return _columnCosts.data();
}

Profile::Profile(std::istream& stream)
    : Profile(stream, *Alphabet::GetSharedInstance(), std::cout) {}

Profile::Profile(std::istream& stream, const Alphabet& alphabet, std::ostream& messages)
    : _alphabet(&alphabet) {
  InitProfile();
  float score;
  if (stream >> score) {
    _score = score;
  } else {
    messages << "Errore nella lettura del punteggio\n";
  }
  int regions;
  if (stream >> regions) {
    _lostRegions = regions;
  } else {
    messages << "Errore nella lettura del numero di regioni\n";
  }
  stream.ignore(std::numeric_limits<std::streamsize>::max(), '\n');

  // Rows as read, of any length until checked.
  std::vector<std::vector<float>> rows(GetHeight());
  std::vector<float> values;
  std::string line;
  while (IsValidInput(stream)) {
    values.clear();
    LineReader::ReadLine(stream, line);
    int row = 0;
    if (!ParseLine(line.c_str(), values, &row)) {
      messages << "Errore nella lettura del profilo dal file nella riga " << line << "\n";
      break;
    }
    if (_length == 0) {
      _length = static_cast<std::uint32_t>(values.size());
    } else if (values.size() != _length) {
      messages << "Errore nella lettura del profilo dal file nella riga " << line << "\n"
               << "La riga ha lunghezza diversa da quelle precedenti!\n";
      break;
    }
    rows[row].assign(values.begin(), values.end());
  }

  if (_length == 0) messages << "La dimensione del profilo letto e' vuota!\n";
  for (const std::vector<float>& row : rows)
    if (row.size() != _length) messages << "La dimensione del profilo letto e' sbagliata!\n";
  // A missing or short row reads as zeros, so that scoring, alignment and
  // extension, which read every row at every column, stay inside it.
  SizeColumns(_length);
  for (unsigned row = 0; row < GetHeight(); ++row)
    std::copy_n(rows[row].begin(), std::min<std::size_t>(rows[row].size(), _length),
                RowCells(row));
}

Profile::~Profile() = default;

void Profile::InitProfile() {
  _score = 0.0f;
  _length = 0;
  _minRegionSize = 0;
  _maxRegionSize = 0;
  _childCount = 0;
  _lostRegions = 0;
  _parent = nullptr;
  _rows = ProfileRows();
  _fitnessKept = false;
  _keptMeanFitness = 0.0f;
  _keptFitness.clear();
  _frequencies.clear();
  _stride = 0;
  _columnCosts.clear();
}

void Profile::UpdateFrequency(char letter, unsigned column, bool newColumn) {
  _columnCosts.clear();
  _fitnessKept = false;
  const int letterRow = _alphabet->GetLetterIndex(letter);
  const int height = static_cast<int>(GetHeight());
  const int gapRow = height - 1;

  if (!newColumn && column < _length) {
    // Fold the letter into an existing column: the old fractions weigh n - 1
    // regions, the letter one.
    const unsigned regions = CountRegions();
    const float weight = static_cast<float>(regions - 1);
    const float count = static_cast<float>(regions);
    for (int k = 0; k < height; ++k) {
      float& cell = Cell(static_cast<unsigned>(k), column);
      cell = FoldedShare(cell, k == letterRow, weight, count);
    }
    return;
  }
  if (!newColumn && column != _length) return;  // no such case arises

  // Rows are sized for the longest alignment; this only guards direct use.
  const std::size_t needed = std::max<std::size_t>(_length, column) + 1;
  if (_stride < needed) {
    std::vector<float> narrower;
    narrower.swap(_frequencies);
    const std::size_t oldStride = _stride;
    SizeColumns(needed);
    for (unsigned row = 0; row < static_cast<unsigned>(height); ++row)
      std::copy_n(narrower.begin() + static_cast<std::ptrdiff_t>(row * oldStride), oldStride,
                  RowCells(row));
  }
  for (unsigned row = 0; row < static_cast<unsigned>(height); ++row) {
    float* cells = RowCells(row);
    if (newColumn && column < _length)
      std::copy_backward(cells + column, cells + _length, cells + _length + 1);
    cells[column] = 0.0f;
  }
  if (newColumn) {
    // The region's letter weighs 1/n, the other regions are gaps here. A gap
    // letter opening a column makes it a column of gaps only.
    const unsigned regions = CountRegions();
    const float count = static_cast<float>(regions);
    if (letterRow >= 0) Cell(static_cast<unsigned>(letterRow), column) = 1.0f / count;
    Cell(static_cast<unsigned>(gapRow), column) = OpenedGapShare(letterRow == gapRow, regions);
  } else if (letterRow >= 0) {
    // First letter of a two-region column; the second folds in next.
    Cell(static_cast<unsigned>(letterRow), column) = 1.0f;
  }
  ++_length;
}

void Profile::UpdateProfile(const std::string& regionString, const std::string& columnMarks) {
  for (std::size_t i = 0; i < regionString.size(); ++i)
    UpdateFrequency(regionString[i], static_cast<unsigned>(i),
                    ProfileDistanceTable::IsNewColumn(columnMarks[i]));
}

unsigned Profile::CountRegions() const {
  return static_cast<unsigned>(_rows.Count()) + static_cast<unsigned>(_lostRegions);
}

unsigned Profile::CountKnownRegions() const { return static_cast<unsigned>(_rows.Count()); }

unsigned Profile::CountLostRegions() const { return static_cast<unsigned>(_lostRegions); }

const Region* Profile::GetRegionAtIndex(int index) const {
  return _rows.GetRegion(static_cast<std::size_t>(index));
}

std::string Profile::GetAlignedStringAtIndex(int index) const {
  return std::move(_rows.Widen(static_cast<std::size_t>(index), _length, _alphabet->GetGap())[0]);
}

std::vector<const Region*> Profile::GetRegions() const { return _rows.GetRegions(); }

std::vector<std::string> Profile::GetAlignedStrings() const {
  return _rows.Widen(0, _length, _alphabet->GetGap());
}

unsigned Profile::GetHeight() const { return _alphabet->GetSize(); }

unsigned Profile::GetLength() const { return _length; }

Profile* Profile::GetParent() const { return _parent; }

int Profile::AddChild() { return ++_childCount; }

int Profile::CountChildren() const { return _childCount; }

bool Profile::UsesSequence(const Sequence& sequence) const {
  return _rows.HasSequence(sequence);
}

bool Profile::UsesRegion(const Region& region) const { return _rows.HasRegion(region); }

bool Profile::IsPermutation(const Profile& other) const {
  for (const Region* region : other.GetRegions())
    if (!UsesRegion(*region)) return false;
  return true;
}

bool Profile::CanAlign(const Region& region, int tolerance) const {
  if (_minRegionSize == 0 || _maxRegionSize == 0) return true;
  const int size = region.GetSize();
  return std::abs(size - _minRegionSize) <= tolerance &&
         std::abs(size - _maxRegionSize) <= tolerance;
}

float Profile::GetScore(bool recalculate) {
  if (_score == 0.0f || recalculate) CalcScore(recalculate);
  return _score;
}

void Profile::CalcScore(bool reset) {
  if (reset) _score = 0.0f;
  // Without columns the average is undefined; the lowest score keeps such a
  // profile orderable and ranks it below every profile that has columns.
  if (_length == 0) {
    _score = -std::numeric_limits<float>::infinity();
    return;
  }
  const unsigned gapRow = static_cast<unsigned>(_alphabet->GetLetterIndex(_alphabet->GetGap()));
  // The relative-entropy sum accumulates in _score itself; terms, sums and
  // logarithms are single precision, in column order.
  float background[4];
  for (unsigned j = 0; j < 4; ++j)
    background[j] = _alphabet->GetLetterFrequencyAtIndex(static_cast<int>(j));
  float gapSum = 0.0f;
  for (unsigned c = 0; c < _length; ++c) {
    for (unsigned j = 0; j < 4; ++j) {
      const float share = GetFrequency(j, c) + GetFrequency(j + 4, c);
      if (share != 0.0f) _score += LetterTerm(share, background[j]);
    }
    const float gap = GetFrequency(gapRow, c);
    if (gap != 0.0f) gapSum += GapTerm(gap);
  }
  _score = ScoreFromSums(_score, gapSum, static_cast<float>(_length));
}

float Profile::CalcRegionFitness(const Region& region) const {
  ProfileDistanceTable table(this, &region);
  return table.GetSimpleScore();
}

float Profile::CalcPairRegionFitness(const Region& first, const Region& second) const {
  DistanceTable table(&first, &second);
  return table.GetSimpleScore();
}

void Profile::WriteTable(std::ostream& out, float* gapDifference) const {
  out.precision(1);
  const unsigned height = GetHeight();
  for (unsigned r = 0; r < height; ++r) {
    for (unsigned c = 0; c < _length; ++c) {
      if (c == 0) out << _alphabet->GetLetterAtIndex(r) << '\t';
      const float value = GetFrequency(r, c);
      WriteValue(out, value);
      out << '\t';
      if (gapDifference != nullptr && r == height - 1)
        *gapDifference += value <= 0.5f ? value : 1.0f - value;
    }
    out << '\n';
  }
}

void Profile::PrintProfile(bool withFrequencies, bool withScore, bool withRegions,
                           bool withAlignedStrings, std::ostream* stream) {
  std::ostream& out = stream != nullptr ? *stream : std::cout;
  const float length = static_cast<float>(_length);

  if (withScore) {
    out << std::fixed;
    out.precision(4);
    out << "Score: ";
    WriteValue(out, GetScore(false));
    out << '\n';
  }

  if (withFrequencies) {
    float gapDifference = 0.0f;
    WriteTable(out, &gapDifference);
    const unsigned gapRow = GetHeight() - 1;
    float sequenceConservation = 0.0f;
    for (unsigned c = 0; c < _length; ++c) {
      const float gap = GetFrequency(gapRow, c);
      // A column of gaps only has no letter share.
      if (gap == 1.0f) continue;
      float best = 0.0f;
      for (unsigned r = 0; r < gapRow; ++r) {
        const float share = GetFrequency(r, c) / (1.0f - gap);
        if (share > best) best = share;
      }
      sequenceConservation += best;
    }
    out.precision(3);
    out << "Overall average sequence conservation ";
    WriteValue(out, sequenceConservation / length * 100.0f);
    out << "% \n";
    out << "Overall average structural conservation ";
    WriteValue(out, (1.0f - gapDifference / length) * 100.0f);
    out << "% gapdiff ";
    WriteValue(out, gapDifference);
    out << '\n';
  }

  if (withRegions) {
    out << CountRegions() << " Sequences used (Known: " << CountKnownRegions()
        << " Unknown: " << CountLostRegions() << "):\n";
    const unsigned known = CountKnownRegions();
    float mean = 0.0f;
    const std::vector<float> fitness = CalcReportedFitness(&mean);
    const std::vector<const Region*> regions = GetRegions();
    const std::vector<std::string> aligned =
        withAlignedStrings ? GetAlignedStrings() : std::vector<std::string>();
    for (unsigned i = 0; i < known; ++i) {
      const Region& region = *regions[i];
      out << '>' << region.GetParent()->GetName() << '\n';
      out << region.GetSequence() << '\n';
      out << region.GetStructure() << " (E: ";
      WriteValue(out, region.GetEnergy());
      out << " Fitness: ";
      WriteValue(out, fitness[i]);
      out << ")\n";
      if (withAlignedStrings) out << aligned[i] << '\n';
    }
    out << "Mean Fitness : ";
    WriteValue(out, mean);
    out << '\n';
  }
}

void Profile::KeepReportedFitness() {
  if (_fitnessKept) return;
  _keptFitness = CalcReportedFitness(&_keptMeanFitness);
  _fitnessKept = true;
}

std::vector<float> Profile::CalcReportedFitness(float* mean) const {
  if (_fitnessKept) {
    *mean = _keptMeanFitness;
    return _keptFitness;
  }
  const unsigned known = CountKnownRegions();
  std::vector<float> fitness(known);
  const std::vector<const Region*> regions = GetRegions();
  float sum = 0.0f;
  for (unsigned i = 0; i < known; ++i) {
    fitness[i] = CalcRegionFitness(*regions[i]);
    sum += fitness[i];
  }
  *mean = sum / static_cast<float>(known);
  float squares = 0.0f;
  for (unsigned i = 0; i < known; ++i) {
    const float difference = fitness[i] - *mean;
    squares += difference * difference;
  }
  const float variance = squares / static_cast<float>(known);
  for (float& value : fitness) {
    const float difference = value - *mean;
    value = difference * difference / variance * difference;
  }
  return fitness;
}

void Profile::PrintFrequencies() const { WriteTable(std::cout, nullptr); }

void Profile::PrintAlignment(const std::string& first, const std::string& second, bool numeric,
                             std::ostream* stream) const {
  std::ostream& out = stream != nullptr ? *stream : std::cout;
  for (char c : first) out << c << '\t';
  out << '\n';
  for (char c : second) {
    if (!numeric)
      out << c;
    else if (ProfileDistanceTable::IsNewColumn(c))
      out << _alphabet->GetGap();
    else
      out << static_cast<int>(static_cast<signed char>(c));
    out << '\t';
  }
  out << '\n';
}

bool Profile::IsValidInput(std::istream& stream) const {
  // A carriage return before the newline belongs to the line end, so a
  // Windows empty line ends the entry too.
  const int c = LineReader::ReadChar(stream);
  if (c == std::char_traits<char>::eof() || c == '\n') return false;
  stream.unget();
  return c != '>' && c != '!' && c != '#';
}

bool Profile::ParseLine(const char* line, std::vector<float>& values, int* row) const {
  std::istringstream input(line);
  char symbol;
  if (!(input >> symbol) || !_alphabet->HasLetter(symbol)) return false;
  *row = _alphabet->GetLetterIndex(symbol);
  float value;
  while (input >> value) values.push_back(value);
  return true;
}
