// The whole element by realigning the regions' stretches and refolding
// their alignment, round after round, then trimming it to its pairs.
#include "ElementRefiner.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <utility>

#include "ConsensusModel.h"
#include "ConsensusPairs.h"
#include "ModelAligner.h"
#include "MotifBuilder.h"
#include "Sequence.h"
#include "StructuralAligner.h"
#include "ViennaLib.h"
#include "WorkerPool.h"
#include "helixfold/alifold.h"

namespace {

constexpr char kGap = '-';

bool IsNucleotide(char letter) {
  return letter == 'A' || letter == 'C' || letter == 'G' || letter == 'T';
}

std::string Normalized(std::string letters) {
  Sequence::UpperCaseLetters(letters);
  Sequence::ConvertLettersToDNA(letters);
  return letters;
}

// A region's stretch: its sequence, the region's letters where the motif
// says they are (0-based, end exclusive) and the letters beside it.
struct Stretch {
  bool usable = false;
  std::string sequence;
  int regionStart = 0;
  int regionEnd = 0;
  int start = 0;  // the stretch, 0-based, end exclusive
  int end = 0;
  // The stretch's letters marked with their state in the stretch's own fold
  // (StructuralAligner::Annotated).
  std::string annotated;
  // The stretch's own fold (dot-bracket) when it is marked, else empty.
  std::string ownFold;
};

// The stretch of `sequence` around the letters from `regionStart` to
// `regionEnd` (0-based, end exclusive): as far on either side as an element
// of `longestWindow` letters holding them could reach, within the sequence
// and before any letter that is no nucleotide; unmarked.
Stretch StretchAround(const std::string& sequence, int regionStart, int regionEnd,
                      int longestWindow) {
  Stretch stretch;
  stretch.usable = true;
  stretch.sequence = sequence;
  stretch.regionStart = regionStart;
  stretch.regionEnd = regionEnd;
  const int flank = std::max(0, longestWindow - (regionEnd - regionStart));
  stretch.start = regionStart;
  while (stretch.start > 0 && regionStart - stretch.start < flank &&
         IsNucleotide(sequence[stretch.start - 1]))
    --stretch.start;
  stretch.end = regionEnd;
  while (stretch.end < static_cast<int>(sequence.size()) && stretch.end - regionEnd < flank &&
         IsNucleotide(sequence[stretch.end]))
    ++stretch.end;
  stretch.annotated = sequence.substr(stretch.start, stretch.end - stretch.start);
  return stretch;
}

// With `marked` the stretch's letters are also marked with their own fold.
Stretch MakeStretch(const MotifRow& row, int longestWindow, bool marked) {
  const std::string sequence = Normalized(row.sequenceLetters);
  const std::string letters = Normalized(row.letters);
  std::string aligned;
  for (char letter : Normalized(row.aligned))
    if (letter != kGap) aligned += letter;
  const int length = static_cast<int>(letters.size());
  if (!row.HasPosition() || length == 0 || row.end - row.start + 1 != length ||
      row.end > static_cast<int>(sequence.size()) || aligned != letters ||
      sequence.compare(row.start - 1, length, letters) != 0 ||
      !std::all_of(letters.begin(), letters.end(), IsNucleotide))
    return Stretch();
  Stretch stretch = StretchAround(sequence, row.start - 1, row.end, longestWindow);
  if (marked) {
    const std::string text = stretch.annotated;
    stretch.ownFold = helixfold::AliFold({text}).structure;
    stretch.annotated = StructuralAligner::Annotated(text, stretch.ownFold);
  }
  return stretch;
}

std::string Reversed(std::string text) {
  std::reverse(text.begin(), text.end());
  return text;
}

// The first alignment of the stretches: the regions as the motif aligns
// them, the letters before them aligned to each other from the region
// outward, and the letters after them likewise. `lead`, if given, takes the
// columns before the regions'.
std::vector<std::string> FirstAlignment(const Motif& motif, const std::vector<int>& members,
                                        const std::vector<Stretch>& stretches,
                                        double stateWeight, std::size_t* lead = nullptr) {
  std::vector<std::string> before, after;
  for (int row : members) {
    const Stretch& stretch = stretches[row];
    before.push_back(Reversed(stretch.annotated.substr(0, stretch.regionStart - stretch.start)));
    after.push_back(stretch.annotated.substr(stretch.regionEnd - stretch.start));
  }
  before = StructuralAligner::AlignProgressively(before, stateWeight);
  after = StructuralAligner::AlignProgressively(after, stateWeight);
  if (lead != nullptr) *lead = before.empty() ? 0 : before.front().size();
  std::vector<std::string> alignment;
  for (std::size_t index = 0; index < members.size(); ++index) {
    const Stretch& stretch = stretches[members[index]];
    std::string core = Normalized(motif.rows[members[index]].aligned);
    // The region's letters in the motif's columns, marked as the stretch is.
    int next = stretch.regionStart - stretch.start;
    for (char& letter : core)
      if (letter != kGap) letter = stretch.annotated[next++];
    alignment.push_back(Reversed(before[index]) + core + after[index]);
  }
  return alignment;
}

// The alignment's rows as plain letters.
std::vector<std::string> Unmarked(std::vector<std::string> rows) {
  for (std::string& row : rows)
    for (char& letter : row) letter = StructuralAligner::Letter(letter);
  return rows;
}

std::vector<std::string> WithoutEmptyColumns(const std::vector<std::string>& rows) {
  std::vector<std::string> result(rows.size());
  for (std::size_t column = 0; column < rows.front().size(); ++column) {
    bool filled = false;
    for (const std::string& row : rows) filled = filled || row[column] != kGap;
    if (!filled) continue;
    for (std::size_t index = 0; index < rows.size(); ++index) result[index] += rows[index][column];
  }
  return result;
}

// `structure` with every helix grown by up to `extra` stacked pairs at
// either end where the columns are free: the pairs the aligner should also
// try to line up, since a helix found in part usually goes on.
std::string WithHelixEnds(const std::string& structure, int extra) {
  std::string grown = structure;
  const int length = static_cast<int>(structure.size());
  for (int step = 0; step < extra; ++step) {
    const std::vector<int> partner = MotifBuilder::PartnerTable(grown);
    std::string next = grown;
    for (int i = 0; i < length; ++i) {
      const int j = partner[i];
      if (j <= i) continue;
      // Outward: (i-1, j+1), where (i, j) is the outer end of its helix.
      if (i > 0 && j + 1 < length && partner[i - 1] < 0 && partner[j + 1] < 0 &&
          next[i - 1] == '.' && next[j + 1] == '.') {
        next[i - 1] = '(';
        next[j + 1] = ')';
      }
      // Inward: (i+1, j-1), leaving a loop of at least three columns.
      if (j - i - 2 > 4 && partner[i + 1] < 0 && partner[j - 1] < 0 && next[i + 1] == '.' &&
          next[j - 1] == '.') {
        bool empty = true;
        for (int k = i + 1; k < j && empty; ++k) empty = partner[k] < 0;
        if (empty) {
          next[i + 1] = '(';
          next[j - 1] = ')';
        }
      }
    }
    grown = next;
  }
  return grown;
}

// The structure the aligner lines the rows up to: the alignment's consensus
// fold, and where it leaves columns free, the pairs most rows' own folds
// place there (`majority`). The own folds propose helices the consensus
// cannot yet see because too few rows hold them in line; the consensus fold
// of the realigned rows then decides whether they form.
std::string GuideStructure(const std::string& folded, const std::string& majority) {
  const std::vector<int> partner = MotifBuilder::PartnerTable(folded);
  const std::vector<int> proposed = MotifBuilder::PartnerTable(majority);
  std::string guide = folded;
  const int length = static_cast<int>(folded.size());
  for (int i = 0; i < length; ++i) {
    const int j = proposed[i];
    if (j <= i || partner[i] >= 0 || partner[j] >= 0) continue;
    // It must not cross a pair of the consensus.
    bool nested = true;
    for (int k = i + 1; k < j && nested; ++k)
      nested = partner[k] < 0 || (partner[k] > i && partner[k] < j);
    if (!nested) continue;
    guide[i] = '(';
    guide[j] = ')';
  }
  return guide;
}

// An alignment of the stretches (every letter of each, in order) and the
// consensus structure over its columns.
struct Aligned {
  std::vector<std::string> rows;
  std::string structure;
};

// The columns of `rows` from `first` to `last`, inclusive.
std::vector<std::string> ColumnsOf(const std::vector<std::string>& rows, std::size_t first,
                                   std::size_t last) {
  std::vector<std::string> part;
  for (const std::string& row : rows) part.push_back(row.substr(first, last - first + 1));
  return part;
}

// The letters of `row` before column `column`.
int LettersBefore(const std::string& row, std::size_t column) {
  return static_cast<int>(std::count_if(row.begin(), row.begin() + column,
                                        [](char letter) { return letter != kGap; }));
}

// The pairs of `structure` with both columns from `first` to `last`, as
// dot-bracket over those columns.
std::string PairsWithin(const std::string& structure, std::size_t first, std::size_t last) {
  const std::vector<int> partner = MotifBuilder::PartnerTable(structure);
  std::string within(last - first + 1, '.');
  for (std::size_t column = first; column <= last; ++column) {
    const int mate = partner[column];
    if (mate < static_cast<int>(first) || mate > static_cast<int>(last)) continue;
    within[column - first] = mate > static_cast<int>(column) ? '(' : ')';
  }
  return within;
}

// How well the element of `aligned` (its shared pairs' span) folds: the
// alignment fold's energy of those pairs on those columns alone,
// covariation included, so that alignments of different widths and flanks
// compare; none when it holds no shared pair.
bool ElementEnergy(const Aligned& aligned, float* energy) {
  const std::string shared = ElementRefiner::SharedPairs(aligned.rows, aligned.structure);
  const std::size_t first = shared.find('(');
  if (first == std::string::npos) return false;
  const std::size_t last = shared.rfind(')');
  float freeEnergy = 0.0f, covariance = 0.0f;
  if (!helixfold::TryAliEnergyOfStructure(ColumnsOf(aligned.rows, first, last),
                                          shared.substr(first, last - first + 1), &freeEnergy,
                                          &covariance))
    return false;
  *energy = freeEnergy + covariance;
  return true;
}

// Every stretch aligned again to the consensus model of the element of
// `start` (its shared pairs' columns and those pairs), the rows joined
// column by column (a row's inserts in columns of their own) and refolded,
// for a few rounds or until the element stays as it is. The stretches'
// letters beyond the element are kept beside it, flush against it, so that
// the fold can grow a helix outward. Fails (returns false) when no element
// is left.
bool ModelRealigned(const Aligned& start, const std::vector<std::string>& letters,
                    int beside, Aligned* result) {
  Aligned current = start;
  std::vector<std::string> lastElement;
  bool found = false;
  const int rounds = ElementRefiner::kModelRounds;
  for (int round = 0; round < rounds; ++round) {
    const std::string shared = ElementRefiner::SharedPairs(current.rows, current.structure);
    const std::size_t sharedFirst = shared.find('(');
    // A round that loses the element ends the rounds; the one before stands.
    if (sharedFirst == std::string::npos) break;
    if (round > 0) {
      *result = current;
      found = true;
    }
    const std::size_t sharedLast = shared.rfind(')');
    const std::size_t ext = static_cast<std::size_t>(beside);
    const std::size_t first = sharedFirst > ext ? sharedFirst - ext : 0;
    const std::size_t last = std::min(current.rows.front().size() - 1, sharedLast + ext);
    const std::vector<std::string> element = ColumnsOf(current.rows, first, last);
    if (element == lastElement) break;
    lastElement = element;
    const ConsensusModel model = ConsensusModel::Build(
        element, PairsWithin(shared, first, last));
    const int length = model.Length();
    if (length == 0) break;
    // Per row: its letters at the model's columns, its inserts per gap, and
    // the letters before and after the element.
    const std::size_t rows = letters.size();
    std::vector<std::vector<char>> matched(rows, std::vector<char>(length, kGap));
    std::vector<std::vector<std::string>> inserts(rows, std::vector<std::string>(length + 1));
    std::vector<std::string> before(rows), after(rows);
    for (std::size_t r = 0; r < rows; ++r) {
      const std::string& text = letters[r];
      const int textLength = static_cast<int>(text.size());
      const int lead = LettersBefore(current.rows[r], first);
      const int held = LettersBefore(current.rows[r], last + 1) - lead;
      const int reach = length / 2 + ElementRefiner::kModelReach;
      const int from = std::max(0, lead - reach);
      const int to = std::min(textLength, lead + held + reach);
      const ModelAlignment aligned = ModelAligner::Align(model, text.substr(from, to - from));
      // Too large to align: the rounds end here.
      if (!aligned.aligned) return found;
      const int begin = from + aligned.start, end = from + aligned.end;
      before[r] = text.substr(0, begin);
      after[r] = text.substr(end);
      int gap = 0, letter = begin;
      for (int k = 0; k < length; ++k) {
        if (aligned.position[k] < 0) continue;
        const int at = from + aligned.position[k];
        for (; letter < at; ++letter) inserts[r][gap] += text[letter];
        // The letters after this column are inserted behind it.
        gap = k + 1;
        matched[r][k] = text[letter++];
      }
      for (; letter < end; ++letter) inserts[r][gap] += text[letter];
    }
    std::size_t widthBefore = 0, widthAfter = 0;
    std::vector<std::size_t> gapWidth(length + 1, 0);
    for (std::size_t r = 0; r < rows; ++r) {
      widthBefore = std::max(widthBefore, before[r].size());
      widthAfter = std::max(widthAfter, after[r].size());
      for (int gap = 0; gap <= length; ++gap) gapWidth[gap] = std::max(gapWidth[gap], inserts[r][gap].size());
    }
    Aligned next;
    for (std::size_t r = 0; r < rows; ++r) {
      std::string row = std::string(widthBefore - before[r].size(), kGap) + before[r];
      for (int gap = 0; gap <= length; ++gap) {
        row += inserts[r][gap] + std::string(gapWidth[gap] - inserts[r][gap].size(), kGap);
        if (gap < length) row += matched[r][gap];
      }
      row += after[r] + std::string(widthAfter - after[r].size(), kGap);
      next.rows.push_back(std::move(row));
    }
    // Only the element and the letters flush beside it are folded; columns
    // no row fills (a model column all rows skip) go.
    const std::size_t width = next.rows.front().size();
    const std::size_t elementEnd = width - widthAfter;
    const std::size_t margin = ElementRefiner::kModelMargin;
    const std::size_t foldStart = widthBefore > margin ? widthBefore - margin : 0;
    const std::size_t foldEnd = std::min(width, elementEnd + margin);
    std::size_t keptStart = 0, keptEnd = 0;
    for (std::size_t column = 0; column < width; ++column) {
      bool filled = false;
      for (const std::string& row : next.rows) filled = filled || row[column] != kGap;
      if (!filled) continue;
      keptStart += column < foldStart;
      keptEnd += column < foldEnd;
    }
    next.rows = WithoutEmptyColumns(next.rows);
    helixfold::AliFoldResult fold{};
    if (keptEnd <= keptStart ||
        !helixfold::TryAliFold(ColumnsOf(next.rows, keptStart, keptEnd - 1), &fold))
      break;
    next.structure = std::string(next.rows.front().size(), '.');
    next.structure.replace(keptStart, fold.structure.size(), fold.structure);
    current = std::move(next);
    if (round + 1 == rounds &&
        ElementRefiner::SharedPairs(current.rows, current.structure).find('(') != std::string::npos) {
      *result = std::move(current);
      return true;
    }
  }
  return found;
}

// The best place of `model` in `sequence`: its runs of nucleotides searched
// in overlapping pieces, so that the programme stays small on a long
// sequence. `start` and `end` are in the sequence; not aligned when no
// piece could be.
ModelAlignment BestPlace(const ConsensusModel& model, const std::string& sequence) {
  const int length = static_cast<int>(sequence.size());
  const int reach = 2 * model.Span(0, model.Length() - 1) + ModelAligner::kSlack;
  const int piece = std::max(200, 2 * reach);
  ModelAlignment best;
  for (int run = 0; run < length;) {
    if (!IsNucleotide(sequence[run])) {
      ++run;
      continue;
    }
    int runEnd = run;
    while (runEnd < length && IsNucleotide(sequence[runEnd])) ++runEnd;
    for (int from = run;; from += piece - reach) {
      const int to = std::min(runEnd, from + piece);
      ModelAlignment place = ModelAligner::Align(model, sequence.substr(from, to - from));
      if (place.aligned && (!best.aligned || place.score > best.score)) {
        place.start += from;
        place.end += from;
        best = std::move(place);
      }
      if (to == runEnd) break;
    }
    run = runEnd;
  }
  return best;
}

// Pairs a row of `rows` forms canonically among the pairs of `structure`.
int RowPairCount(const std::string& row, const std::string& structure) {
  const std::string formed = ConsensusPairs::RowStructure(row, structure);
  return static_cast<int>(std::count(formed.begin(), formed.end(), '('));
}

// A row to place in an alignment: its letters (a whole stretch) and how
// they align to the model.
struct Placement {
  std::size_t index = 0;  // the row of the alignment it becomes
  std::string text;
  ModelAlignment place;
};

// `aligned` with each placement's row made of its text as its place aligns
// it to the model whose columns lie at `columns` of the alignment: the
// model's letters in their columns, the letters between them (and before
// and after the element) in the columns between, flush against the
// element; where a placed row needs more columns than there are, columns
// of gaps are added for every other row. Columns then left empty go, with
// any pair on them.
Aligned WithRowsPlaced(const Aligned& aligned, const std::vector<Placement>& placements,
                       const std::vector<int>& columns) {
  const int length = static_cast<int>(columns.size());
  const int width = static_cast<int>(aligned.structure.size());
  // Each placed row's letters per segment: segment g lies before model
  // column g (segment 0 holds the letters before the element, segment
  // `length` those after it); matched[k] the letter at model column k, or a
  // gap.
  std::vector<std::vector<std::string>> segments(placements.size());
  std::vector<std::vector<char>> matches(placements.size());
  std::vector<int> placedAs(aligned.rows.size(), -1);
  for (std::size_t p = 0; p < placements.size(); ++p) {
    const std::string& text = placements[p].text;
    const ModelAlignment& place = placements[p].place;
    std::vector<std::string>& segment = segments[p];
    std::vector<char>& matched = matches[p];
    segment.assign(length + 1, std::string());
    matched.assign(length, kGap);
    placedAs[placements[p].index] = static_cast<int>(p);
    int gap = 0;
    segment[0] = text.substr(0, place.start);
    int letter = place.start;
    for (int k = 0; k < length; ++k) {
      if (place.position[k] < 0) continue;
      for (; letter < place.position[k]; ++letter) segment[gap] += text[letter];
      gap = k + 1;
      matched[k] = text[letter++];
    }
    for (; letter < place.end; ++letter) segment[gap] += text[letter];
    segment[length] += text.substr(place.end);
  }
  Aligned result;
  result.rows.assign(aligned.rows.size(), std::string());
  for (int g = 0; g <= length; ++g) {
    const int from = g == 0 ? 0 : columns[g - 1] + 1;
    const int to = g == length ? width : columns[g];
    const int held = to - from;
    int needed = 0;
    for (const std::vector<std::string>& segment : segments)
      needed = std::max(needed, static_cast<int>(segment[g].size()));
    const int added = std::max(0, needed - held);
    // Before the element the letters sit flush against it, elsewhere flush
    // after the column before them.
    const bool right = g == 0;
    for (std::size_t r = 0; r < aligned.rows.size(); ++r) {
      std::string part;
      if (placedAs[r] >= 0) {
        const std::string& letters = segments[placedAs[r]][g];
        const std::string pad(held + added - letters.size(), kGap);
        part = right ? pad + letters : letters + pad;
      } else {
        part = aligned.rows[r].substr(from, held);
        if (right) part = std::string(added, kGap) + part;
        else part += std::string(added, kGap);
      }
      result.rows[r] += part;
      if (g < length)
        result.rows[r] += placedAs[r] >= 0 ? matches[placedAs[r]][g] : aligned.rows[r][columns[g]];
    }
    const std::string marks = aligned.structure.substr(from, held);
    result.structure += right ? std::string(added, '.') + marks : marks + std::string(added, '.');
    if (g < length) result.structure += aligned.structure[columns[g]];
  }
  // Columns no row fills go; a pair on one goes with it.
  std::vector<int> partner = MotifBuilder::PartnerTable(result.structure);
  std::vector<bool> keep(result.structure.size(), false);
  for (std::size_t column = 0; column < keep.size(); ++column)
    for (const std::string& row : result.rows) keep[column] = keep[column] || row[column] != kGap;
  for (std::size_t column = 0; column < keep.size(); ++column)
    if (partner[column] >= 0 && !keep[partner[column]]) result.structure[column] = '.';
  Aligned kept;
  kept.rows.assign(result.rows.size(), std::string());
  for (std::size_t column = 0; column < keep.size(); ++column) {
    if (!keep[column]) continue;
    kept.structure += result.structure[column];
    for (std::size_t r = 0; r < result.rows.size(); ++r) kept.rows[r] += result.rows[r][column];
  }
  return kept;
}

// The consensus model of the element of `aligned` (its shared pairs' span)
// and the alignment columns of the model's columns; a model of no columns
// when there is no shared pair.
ConsensusModel ElementModel(const Aligned& aligned, std::vector<int>* columns,
                            std::string* shared = nullptr) {
  const std::string pairs = ElementRefiner::SharedPairs(aligned.rows, aligned.structure);
  if (shared != nullptr) *shared = pairs;
  columns->clear();
  const std::size_t first = pairs.find('(');
  if (first == std::string::npos) return ConsensusModel();
  const std::size_t last = pairs.rfind(')');
  ConsensusModel model =
      ConsensusModel::Build(ColumnsOf(aligned.rows, first, last), PairsWithin(pairs, first, last));
  for (int column : model.Columns()) columns->push_back(static_cast<int>(first) + column);
  return model;
}

// Members whose stretch holds the element less well than another place in
// their sequence does: the search keeps one window of each sequence, and in
// a few it is a hairpin of some other kind. Every member's sequence is
// searched with the consensus model of the element of `aligned` (its shared
// pairs); one whose best place lies outside the letters it has there, fits
// the model by at least kMoveGain bits more than anything its stretch holds
// and forms more of the element's shared pairs there, is moved: its
// stretch is rebuilt around that place and its row aligned to the model
// there. The other rows, and the consensus, stay as they are.
bool MoveMembers(Aligned& aligned, const std::vector<int>& members, int longestWindow,
                 std::vector<Stretch>& stretches) {
  bool anyMoved = false;
  std::string shared;
  std::vector<int> columns;
  ConsensusModel model;
  bool stale = true;
  double needed = 0.0;
  for (std::size_t index = 0; index < members.size(); ++index) {
    // A moved row changes the columns, and tells the model more.
    if (stale) {
      model = ElementModel(aligned, &columns, &shared);
      if (model.Length() == 0) return anyMoved;
      stale = false;
      // The fit a place must reach: a share of what the members' stretches
      // give, the median of them, so that a sequence without the element
      // is not moved to a chance likeness of it.
      if (index == 0) {
        std::vector<double> fits;
        for (int member : members) {
          const Stretch& each = stretches[member];
          const ModelAlignment fit =
              ModelAligner::Align(model, each.sequence.substr(each.start, each.end - each.start));
          if (fit.aligned) fits.push_back(fit.score);
        }
        if (fits.empty()) return anyMoved;
        std::sort(fits.begin(), fits.end());
        const std::size_t middle = fits.size() / 2;
        const double median = fits.size() % 2 == 1 ? fits[middle]
                                                   : (fits[middle - 1] + fits[middle]) / 2.0;
        needed = ElementRefiner::kMoveFit * median;
      }
    }
    Stretch& stretch = stretches[members[index]];
    const std::string text = stretch.sequence.substr(stretch.start, stretch.end - stretch.start);
    const ModelAlignment here = ModelAligner::Align(model, text);
    if (!here.aligned) continue;
    const ModelAlignment best = BestPlace(model, stretch.sequence);
    if (!best.aligned || best.score < here.score + ElementRefiner::kMoveGain ||
        best.score < needed)
      continue;
    Stretch moved = StretchAround(stretch.sequence, best.start, best.end, longestWindow);
    const std::string movedText = moved.sequence.substr(moved.start, moved.end - moved.start);
    const ModelAlignment place = ModelAligner::Align(model, movedText);
    if (!place.aligned) continue;
    Aligned next = WithRowsPlaced(aligned, {{index, movedText, place}}, columns);
    const std::string nextShared = ElementRefiner::SharedPairs(next.rows, next.structure);
    const int pairsThere = RowPairCount(next.rows[index], nextShared);
    if (pairsThere < RowPairCount(aligned.rows[index], shared) ||
        2 * pairsThere < static_cast<int>(std::count(nextShared.begin(), nextShared.end(), '(')))
      continue;
    aligned = std::move(next);
    stretch = std::move(moved);
    stale = true;
    anyMoved = true;
  }
  return anyMoved;
}

// The members beyond those the alignment was made of (`rest`), each
// stretch aligned on its own and added to the alignment; `members` gains
// those placed, in the alignment's order. With `byModel` a stretch is
// aligned to the element's consensus model (pairs and letters together),
// else to the alignment's columns by letters alone, at a tenth of the cost.
// A member that cannot be placed keeps what it has.
void AddMembers(Aligned& aligned, const std::vector<int>& rest,
                const std::vector<Stretch>& stretches, bool byModel, std::vector<int>& members) {
  std::vector<int> columns;
  const ConsensusModel model = ElementModel(aligned, &columns);
  if (model.Length() == 0) return;
  std::vector<Placement> placements;
  for (int row : rest) {
    const Stretch& stretch = stretches[row];
    Placement placement;
    placement.text = stretch.sequence.substr(stretch.start, stretch.end - stretch.start);
    placements.push_back(std::move(placement));
  }
  if (byModel) {
    // The element holds the region: it is searched only as far beside the
    // region as the element could reach.
    const int span = model.Span(0, model.Length() - 1);
    for (std::size_t k = 0; k < rest.size(); ++k) {
      const Stretch& stretch = stretches[rest[k]];
      Placement& placement = placements[k];
      const int reach = std::max(0, span - (stretch.regionEnd - stretch.regionStart)) +
                        ElementRefiner::kModelReach;
      const int from = std::max(0, stretch.regionStart - stretch.start - reach);
      const int to = std::min(static_cast<int>(placement.text.size()),
                              stretch.regionEnd - stretch.start + reach);
      placement.place = ModelAligner::Align(model, placement.text.substr(from, to - from));
      if (!placement.place.aligned) continue;
      placement.place.start += from;
      placement.place.end += from;
      for (int& position : placement.place.position)
        if (position >= 0) position += from;
    }
  } else {
    std::vector<std::string> texts;
    for (const Placement& placement : placements) texts.push_back(placement.text);
    const std::vector<std::vector<int>> placed = StructuralAligner::PlaceAll(aligned.rows, texts, 0.0);
    columns.clear();
    for (std::size_t column = 0; column < aligned.structure.size(); ++column)
      columns.push_back(static_cast<int>(column));
    for (std::size_t k = 0; k < placements.size(); ++k) {
      ModelAlignment& place = placements[k].place;
      place.aligned = true;
      place.start = 0;
      place.end = static_cast<int>(placements[k].text.size());
      place.position = placed[k];
    }
  }
  std::vector<Placement> kept;
  for (std::size_t k = 0; k < rest.size(); ++k) {
    if (!placements[k].place.aligned) continue;
    placements[k].index = aligned.rows.size() + kept.size();
    kept.push_back(std::move(placements[k]));
    members.push_back(rest[k]);
  }
  if (kept.empty()) return;
  Aligned grown = aligned;
  grown.rows.resize(aligned.rows.size() + kept.size(), std::string(aligned.structure.size(), kGap));
  aligned = WithRowsPlaced(grown, kept, columns);
}

// The motif with its rows as they are, marked refined.
Motif Unchanged(const Motif& motif) {
  Motif refined = motif;
  refined.refined.clear();
  refined.isRefined = true;
  const int columns = static_cast<int>(motif.CountColumns());
  if (static_cast<int>(refined.consensus.size()) != columns)
    refined.consensus = std::string(columns, '.');
  refined.covariation.assign(columns, '.');
  return refined;
}

// The motif as it is, each region's structure cut to the pairs that most
// of the regions place on the same two columns (`aligned`,
// `alignedStructure`): pairs of one region alone are its flanks folding, not
// the element. A region left with no pair, or not aligned on the motif's
// columns, keeps what it has.
Motif SharedOnly(const Motif& motif) {
  Motif refined = Unchanged(motif);
  const std::size_t columns = refined.CountColumns();
  std::vector<std::size_t> counted;
  std::vector<std::string> structures, letters;
  for (std::size_t row = 0; row < refined.rows.size(); ++row) {
    const MotifRow& region = refined.rows[row];
    if (region.hasMembership && !region.member) continue;
    const std::string structure = region.alignedStructure;
    if (structure.size() != columns || std::string(region.aligned).size() != columns) continue;
    counted.push_back(row);
    structures.push_back(structure);
    letters.push_back(region.aligned);
  }
  const std::vector<std::string> kept = ElementRefiner::SharedRowPairs(letters, structures);
  for (std::size_t index = 0; index < counted.size(); ++index) {
    MotifRow& row = refined.rows[counted[index]];
    if (kept[index].find('(') == std::string::npos) continue;
    const std::string aligned = row.aligned;
    std::string structure;
    for (std::size_t column = 0; column < columns; ++column)
      if (aligned[column] != kGap) structure += kept[index][column];
    if (structure.size() != std::string(row.letters).size()) continue;
    row.structure = structure;
    row.alignedStructure = kept[index];
    row.energy = ViennaLib::CalcEnergy(row.letters, row.structure);
  }
  return refined;
}

}  // namespace

std::vector<std::string> ElementRefiner::SharedRowPairs(
    const std::vector<std::string>& aligned, const std::vector<std::string>& alignedStructures) {
  std::vector<std::vector<std::pair<int, int>>> pairs;
  for (const std::string& structure : alignedStructures) {
    const std::vector<int> partner = MotifBuilder::PartnerTable(structure);
    pairs.emplace_back();
    for (int column = 0; column < static_cast<int>(structure.size()); ++column)
      if (partner[column] > column) pairs.back().emplace_back(column, partner[column]);
  }
  const int counted = static_cast<int>(pairs.size());
  std::vector<std::string> kept;
  for (std::size_t row = 0; row < pairs.size(); ++row) {
    const std::string& structure = alignedStructures[row];
    const std::string& letters = aligned[row];
    const std::vector<std::pair<int, int>>& own = pairs[row];
    std::vector<bool> supported;
    for (const auto& [i, j] : own) {
      int rows = 0;
      for (const auto& other : pairs)
        rows += std::any_of(other.begin(), other.end(), [i = i, j = j](const std::pair<int, int>& pair) {
          return std::abs(pair.first - i) <= kRowShift && std::abs(pair.second - j) <= kRowShift;
        });
      supported.push_back(2 * rows > counted);
    }
    // A helix (pairs stacked, or across a small bulge or loop) is kept or
    // dropped whole, by the support of most of its pairs: its end pairs
    // shift from row to row more than its middle does.
    kept.emplace_back(structure.size(), '.');
    for (std::size_t first = 0; first < own.size();) {
      std::size_t last = first;
      while (last + 1 < own.size()) {
        const auto [i, j] = own[last];
        const auto [inner, innerMate] = own[last + 1];
        if (innerMate > j) break;
        // Unpaired letters between them (gaps do not count).
        int between = 0;
        bool open = true;
        for (int column = i + 1; column < inner && open; ++column) {
          open = structure[column] == '.';
          between += letters[column] != kGap;
        }
        for (int column = innerMate + 1; column < j && open; ++column) {
          open = structure[column] == '.';
          between += letters[column] != kGap;
        }
        if (!open || between > kHelixBulge) break;
        ++last;
      }
      const long backed = std::count(supported.begin() + first, supported.begin() + last + 1, true);
      if (2 * backed > static_cast<long>(last - first + 1))
        for (std::size_t pair = first; pair <= last; ++pair) {
          kept.back()[own[pair].first] = '(';
          kept.back()[own[pair].second] = ')';
        }
      first = last + 1;
    }
  }
  return kept;
}

std::string ElementRefiner::OwnFoldMajority(const std::vector<std::string>& aligned,
                                            const std::vector<std::string>& ownFolds) {
  const std::size_t columns = aligned.empty() ? 0 : aligned.front().size();
  std::map<std::pair<std::size_t, std::size_t>, int> support;
  for (std::size_t row = 0; row < aligned.size() && row < ownFolds.size(); ++row) {
    if (aligned[row].size() != columns) continue;
    std::vector<std::size_t> columnOf;
    for (std::size_t column = 0; column < columns; ++column)
      if (aligned[row][column] != kGap) columnOf.push_back(column);
    // A fold that is not of the row's letters says nothing.
    if (columnOf.size() != ownFolds[row].size()) continue;
    const std::vector<int> partner = MotifBuilder::PartnerTable(ownFolds[row]);
    for (std::size_t letter = 0; letter < partner.size(); ++letter)
      if (partner[letter] > static_cast<int>(letter))
        ++support[{columnOf[letter], columnOf[partner[letter]]}];
  }
  std::string majority(columns, '.');
  for (const auto& [pair, rows] : support) {
    if (2 * rows <= static_cast<int>(aligned.size())) continue;
    majority[pair.first] = '(';
    majority[pair.second] = ')';
  }
  return majority;
}

std::string ElementRefiner::SharedPairs(const std::vector<std::string>& aligned,
                                        const std::string& structure) {
  std::string shared(structure.size(), '.');
  const std::vector<int> partner = MotifBuilder::PartnerTable(structure);
  for (int column = 0; column < static_cast<int>(structure.size()); ++column) {
    const int mate = partner[column];
    if (mate <= column) continue;
    int pairing = 0;
    for (const std::string& row : aligned) pairing += ConsensusPairs::CanPair(row[column], row[mate]);
    if (2 * pairing < static_cast<int>(aligned.size())) continue;
    shared[column] = '(';
    shared[mate] = ')';
  }
  return shared;
}

Motif ElementRefiner::Refine(const Motif& motif, int longestWindow,
                             std::vector<std::string>* warnings, bool thorough, WorkerPool* pool) {
  const int columns = static_cast<int>(motif.CountColumns());
  if (motif.rows.empty() || columns == 0) return Unchanged(motif);
  for (const MotifRow& row : motif.rows)
    if (static_cast<int>(row.aligned.size()) != columns) return Unchanged(motif);

  std::vector<Stretch> stretches;
  std::vector<int> members;
  for (const MotifRow& row : motif.rows) {
    // Only the sequences that carry the motif shape its element.
    stretches.push_back(row.hasMembership && !row.member ? Stretch()
                                                          : MakeStretch(row, longestWindow, false));
    if (stretches.back().usable) members.push_back(static_cast<int>(stretches.size()) - 1);
  }
  if (members.empty()) return Unchanged(motif);
  // Aligning rows to each other costs the square of their number: the
  // element is found from the kMaxAligned regions that fit the found
  // profile best (in their order), and every other region's stretch is
  // then aligned to the element's model alone.
  std::vector<int> rest;
  if (members.size() > kMaxAligned) {
    std::vector<int> byFit = members;
    std::stable_sort(byFit.begin(), byFit.end(), [&motif](int a, int b) {
      const MotifRow& x = motif.rows[a];
      const MotifRow& y = motif.rows[b];
      return x.hasFitness && (!y.hasFitness || x.fitness > y.fitness);
    });
    std::vector<bool> chosen(motif.rows.size(), false);
    for (std::size_t k = 0; k < kMaxAligned; ++k) chosen[byFit[k]] = true;
    std::vector<int> sample;
    for (int row : members) (chosen[row] ? sample : rest).push_back(row);
    members = std::move(sample);
  }
  if (thorough)
    for (int row : members) stretches[row] = MakeStretch(motif.rows[row], longestWindow, true);

  // The stretches' own folds (folded when they were marked).
  std::vector<std::string> ownFolds;
  for (int row : members) ownFolds.push_back(stretches[row].ownFold);

  // The alignment is made in several ways: the letters' own-fold states
  // weighed from not at all to as much as a letter (how far the rows' own folds can be
  // trusted differs from element to element), and the consensus helices
  // given to the aligner as they are or grown at their ends (the pairs
  // beside a helix are lined up too, so a helix found in part can be
  // completed). The alignment whose consensus folds to the lowest energy
  // (covariation included) is kept.
  std::vector<std::string> alignment;
  helixfold::AliFoldResult fold{};
  bool haveBest = false;
  const std::size_t growths = thorough ? std::size(kHelixGrowth) : 1;
  const std::size_t weights = thorough ? std::size(kStateWeights) : 1;
  // Each way in a slot of its own (on the pool's workers where given),
  // then compared in their order: the same choice either way.
  struct Way {
    std::vector<std::string> alignment;
    helixfold::AliFoldResult fold{};
  };
  std::vector<Way> ways(growths * weights);
  const auto align = [&](std::size_t way) {
    const std::size_t growth = way / weights;
    const std::size_t weight = way % weights;
    const int extra = kHelixGrowth[growth];
    const double stateWeight = kStateWeights[weight];
    std::vector<std::string> attempt =
        WithoutEmptyColumns(FirstAlignment(motif, members, stretches, stateWeight));
    helixfold::AliFoldResult attemptFold = helixfold::AliFold(Unmarked(attempt));
    // A first consensus that forms no pair gives the aligner nothing to line
    // the rows up to: the rows' own folds then propose pairs too, in the
    // columns the consensus leaves free, for all of this alignment's rounds.
    // Where the consensus holds pairs from the start it alone guides, so
    // that pairs all rows could form but the element does not use are not
    // proposed. Only the thorough refinement does this: the own folds are
    // at hand there, and the rounds it adds would cost the whole lists of
    // profiles as much as the search.
    const bool fromOwnFolds = thorough && attemptFold.structure.find('(') == std::string::npos;
    for (int round = 0; round < kMaxRounds; ++round) {
      // One side of the pairs moves toward the other in a round, the other
      // side in the next.
      const std::string guide =
          fromOwnFolds ? GuideStructure(attemptFold.structure,
                                        OwnFoldMajority(Unmarked(attempt), ownFolds))
                       : attemptFold.structure;
      std::vector<std::string> next = StructuralAligner::RealignAll(
          attempt, WithHelixEnds(guide, extra), round % 2 == 0, stateWeight);
      if (next == attempt && round > 0) break;
      attempt = std::move(next);
      attemptFold = helixfold::AliFold(Unmarked(attempt));
    }
    ways[way] = {std::move(attempt), attemptFold};
  };
  if (pool != nullptr)
    pool->Run(ways.size(), [&align](std::size_t way, int) { align(way); });
  else
    for (std::size_t way = 0; way < ways.size(); ++way) align(way);
  for (Way& way : ways)
    if (!haveBest || way.fold.energy < fold.energy) {
      alignment = std::move(way.alignment);
      fold = way.fold;
      haveBest = true;
    }
  alignment = Unmarked(std::move(alignment));
  // The stretches realigned to a consensus model of the element, letters
  // and pairs together, the model taken over the element's columns alone or
  // with the columns beside it too (so that a helix the alignment above left
  // out of line can be pulled in). A realigned element replaces the one
  // above only where it folds clearly lower.
  if (thorough) {
    std::vector<std::string> letters;
    for (int row : members) {
      const Stretch& stretch = stretches[row];
      letters.push_back(stretch.sequence.substr(stretch.start, stretch.end - stretch.start));
    }
    Aligned best{alignment, fold.structure};
    float bestEnergy = 0.0f;
    if (ElementEnergy(best, &bestEnergy)) {
      const Aligned found = best;
      for (int beside : kModelBeside) {
        Aligned realigned;
        float energy = 0.0f;
        if (!ModelRealigned(found, letters, beside, &realigned) ||
            !ElementEnergy(realigned, &energy) ||
            energy >= bestEnergy - kModelGain * std::fabs(bestEnergy))
          continue;
        best = std::move(realigned);
        bestEnergy = energy;
      }
      // Members whose element lies elsewhere in their sequence move there,
      // and the alignment is folded again with them; that fold replaces the
      // one before only where it is clearly lower, as a realigned element's.
      if (MoveMembers(best, members, longestWindow, stretches) && ElementEnergy(best, &bestEnergy)) {
        Aligned refolded{best.rows, helixfold::AliFold(best.rows).structure};
        float energy = 0.0f;
        if (ElementEnergy(refolded, &energy) &&
            energy < bestEnergy - kModelGain * std::fabs(bestEnergy))
          best = std::move(refolded);
      }
      alignment = std::move(best.rows);
      fold.structure = std::move(best.structure);
    }
  }
  if (!rest.empty()) {
    Aligned whole{alignment, fold.structure};
    AddMembers(whole, rest, stretches, thorough, members);
    alignment = std::move(whole.rows);
    fold.structure = std::move(whole.structure);
  }
  const std::string shared = SharedPairs(alignment, fold.structure);
  const std::size_t first = shared.find('(');
  if (first == std::string::npos) return thorough ? SharedOnly(motif) : Unchanged(motif);
  const std::size_t last = shared.rfind(')');

  // The element: the columns from its outermost pairs in.
  const std::string consensus = shared.substr(first, last - first + 1);
  const int span = static_cast<int>(consensus.size());
  std::vector<std::string> element;
  for (const std::string& row : alignment) element.push_back(row.substr(first, span));

  Motif refined = motif;
  refined.refined.clear();
  refined.isRefined = true;
  refined.rows.clear();
  // Every region's letters on the element's columns, or nothing where it
  // keeps what it has.
  std::vector<std::string> rowText(motif.rows.size());
  std::vector<bool> takesPart(motif.rows.size(), false);
  std::vector<MotifRow> rows = motif.rows;
  for (std::size_t index = 0; index < members.size(); ++index) {
    const int row = members[index];
    const std::string& text = element[index];
    const std::string structure = ConsensusPairs::RowStructure(text, consensus);
    if (structure.find('(') == std::string::npos) continue;
    // The stretch's letters before the element's first column.
    const std::string& full = alignment[index];
    const int lettersBefore = LettersBefore(full, first);
    MotifRow& region = rows[row];
    region.start = stretches[row].start + lettersBefore + 1;
    std::string letters;
    for (char letter : text)
      if (letter != kGap) letters += letter;
    region.letters = std::move(letters);
    region.end = region.start + static_cast<int>(region.letters.size()) - 1;
    region.structure = structure;
    // Only pairs the letters form are asked for: the engine has nothing to
    // warn of, and would it, the warning names the region.
    std::string engineWarnings;
    region.energy = ViennaLib::CalcEnergy(region.letters, region.structure, &engineWarnings);
    if (!engineWarnings.empty() && warnings != nullptr)
      warnings->push_back("Refinement (--refine), sequence '" + region.sequenceName +
                          "', letters " + std::to_string(region.start) + "-" +
                          std::to_string(region.end) + ": " + engineWarnings);
    // Its fitness was against the found profile, not this element.
    region.hasFitness = false;
    region.fitness = 0.0f;
    rowText[row] = text;
    takesPart[row] = true;
  }
  // A region that keeps what it has gets columns of its own after the
  // element's, its letters in them.
  int kept = 0;
  for (std::size_t row = 0; row < rows.size(); ++row)
    if (!takesPart[row]) kept = std::max(kept, static_cast<int>(rows[row].letters.size()));
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (takesPart[row]) {
      rowText[row] += std::string(kept, kGap);
    } else {
      const std::string letters = Normalized(rows[row].letters);
      rowText[row] = std::string(span, kGap) + letters +
                     std::string(kept - static_cast<int>(letters.size()), kGap);
    }
    rows[row].aligned = rowText[row];
    rows[row].alignedStructure = MotifBuilder::AlignStructure(rows[row].aligned, rows[row].structure);
  }
  refined.consensus = consensus + std::string(kept, '.');
  refined.rows = std::move(rows);
  std::vector<std::string> aligned;
  for (const MotifRow& row : refined.rows) aligned.push_back(row.aligned);
  refined.covariation = ConsensusPairs::Covariation(aligned, refined.consensus);
  refined.frequencies = ConsensusPairs::Frequencies(refined.rows, span + kept);
  return refined;
}

std::vector<std::string> ElementRefiner::RefineAll(RunFindings& findings, int longestWindow,
                                                  int workers) {
  // Each motif's warnings in a slot of its own, joined in motif order.
  std::vector<std::vector<std::string>> own(findings.motifs.size());
  WorkerPool pool(workers);
  pool.Run(findings.motifs.size(), [&findings, &own, longestWindow](std::size_t piece, int) {
    Motif& motif = findings.motifs[piece];
    // The first profile of each search, the one reported and read, is
    // refined in every way; the others in the first way only, so that
    // refining a search's whole list of best profiles costs about what the
    // search did.
    motif.refined = {Refine(motif, longestWindow, &own[piece], motif.rank == 1)};
  });
  std::vector<std::string> warnings;
  for (std::size_t index = 0; index < own.size(); ++index)
    for (const std::string& warning : own[index])
      warnings.push_back("Search " + std::to_string(findings.motifs[index].search) +
                         ", profile " + std::to_string(findings.motifs[index].rank) + ": " +
                         warning);
  return warnings;
}
