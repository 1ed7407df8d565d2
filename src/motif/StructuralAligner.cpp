// Alignment of element stretches, letters and pairs together: a profile
// alignment with affine gaps whose column scores carry the consensus pairs.
#include "StructuralAligner.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "ConsensusPairs.h"
#include "MotifBuilder.h"

namespace {

constexpr char kGap = '-';
// A letter is its base (A C G T, or any other) and, when its row carries
// the letter's own fold, its state there: unpaired, 5' or 3' side of a pair.
constexpr int kBases = 5;
constexpr int kStates = 4;  // none, unpaired, 5' side, 3' side
constexpr int kSymbols = kBases * kStates;
constexpr double kNone = -std::numeric_limits<double>::infinity();

int BaseOf(char letter) {
  switch (StructuralAligner::Letter(letter)) {
    case 'A': return 0;
    case 'C': return 1;
    case 'G': return 2;
    case 'T': return 3;
    default: return 4;
  }
}

int StateOf(char letter) {
  if (letter >= 'a' && letter <= 'z') return 1;
  if (letter >= '1' && letter <= '4') return 2;
  if (letter >= '5' && letter <= '8') return 3;
  return 0;
}

int Symbol(char letter) { return BaseOf(letter) + kBases * StateOf(letter); }

double BaseScore(int first, int second) {
  if (first == 4 || second == 4) return StructuralAligner::kTransversion;
  if (first == second) return StructuralAligner::kMatch;
  // A and G, C and T: the transitions.
  return (first ^ second) == 2 ? StructuralAligner::kTransition
                               : StructuralAligner::kTransversion;
}

double LetterScore(int first, int second, double stateWeight) {
  double score = BaseScore(first % kBases, second % kBases);
  const int firstState = first / kBases, secondState = second / kBases;
  if (firstState != 0 && secondState != 0)
    score += firstState == secondState ? stateWeight : -stateWeight;
  return score;
}

// Per column of the other rows: what each symbol scores there, and the
// share of the rows holding a letter (a gap costs in proportion to it).
struct ColumnScores {
  std::array<double, kSymbols> score{};
  double occupied = 0.0;
};

std::vector<ColumnScores> ScoreColumns(const std::vector<std::string>& others,
                                       double stateWeight) {
  const int columns = others.empty() ? 0 : static_cast<int>(others.front().size());
  std::vector<ColumnScores> scores(columns);
  const double rows = static_cast<double>(others.size());
  for (int column = 0; column < columns; ++column) {
    std::array<int, kSymbols> counts{};
    int letters = 0;
    for (const std::string& row : others) {
      if (row[column] == kGap) continue;
      ++counts[Symbol(row[column])];
      ++letters;
    }
    ColumnScores& entry = scores[column];
    entry.occupied = letters / rows;
    for (int symbol = 0; symbol < kSymbols; ++symbol) {
      double sum = 0.0;
      for (int other = 0; other < kSymbols; ++other)
        sum += counts[other] * LetterScore(symbol, other, stateWeight);
      entry.score[symbol] = sum / rows;
    }
  }
  return scores;
}

enum Move : unsigned char { kMatched = 0, kDeleted = 1, kInserted = 2 };

// The moves that align `letters` to the columns: kMatched puts the next
// letter in the next column, kDeleted leaves the next column a gap in this
// row, kInserted gives the next letter a column of its own.
std::vector<Move> AlignToColumns(const std::string& letters,
                                 const std::vector<ColumnScores>& columns) {
  const int length = static_cast<int>(letters.size());
  const int width = static_cast<int>(columns.size());
  const int stride = width + 1;
  const std::size_t cells = static_cast<std::size_t>(length + 1) * stride;
  // Best score ending in each move, and the move before it.
  std::array<std::vector<double>, 3> best;
  std::array<std::vector<Move>, 3> from;
  for (int move = 0; move < 3; ++move) {
    best[move].assign(cells, kNone);
    from[move].assign(cells, kMatched);
  }
  auto at = [stride](int i, int j) { return static_cast<std::size_t>(i) * stride + j; };
  // Ties go to the earlier move: the same input always gives the same path.
  auto pick = [&](std::size_t cell, const std::array<double, 3>& costs, Move& chosen) {
    double top = kNone;
    for (int move = 0; move < 3; ++move) {
      const double value = best[move][cell] - costs[move];
      if (value > top) {
        top = value;
        chosen = static_cast<Move>(move);
      }
    }
    return top;
  };
  best[kMatched][at(0, 0)] = 0.0;
  for (int i = 0; i <= length; ++i) {
    for (int j = 0; j <= width; ++j) {
      if (i == 0 && j == 0) continue;
      const std::size_t cell = at(i, j);
      if (i > 0 && j > 0) {
        Move chosen = kMatched;
        const double top = pick(at(i - 1, j - 1), {0.0, 0.0, 0.0}, chosen);
        if (top > kNone) {
          best[kMatched][cell] = top + columns[j - 1].score[Symbol(letters[i - 1])];
          from[kMatched][cell] = chosen;
        }
      }
      if (j > 0) {
        const bool end = i == 0 || i == length;
        const double share = columns[j - 1].occupied;
        const double extend = (end ? StructuralAligner::kEndGap : StructuralAligner::kGapExtend) * share;
        const double open = end ? extend : StructuralAligner::kGapOpen * share + extend;
        Move chosen = kMatched;
        const double top = pick(at(i, j - 1), {open, extend, open}, chosen);
        best[kDeleted][cell] = top;
        from[kDeleted][cell] = chosen;
      }
      if (i > 0) {
        const bool end = j == 0 || j == width;
        const double extend = end ? StructuralAligner::kEndGap : StructuralAligner::kGapExtend;
        const double open = end ? extend : StructuralAligner::kGapOpen + extend;
        Move chosen = kMatched;
        const double top = pick(at(i - 1, j), {open, open, extend}, chosen);
        best[kInserted][cell] = top;
        from[kInserted][cell] = chosen;
      }
    }
  }
  std::vector<Move> moves;
  Move state = kMatched;
  pick(at(length, width), {0.0, 0.0, 0.0}, state);
  for (int i = length, j = width; i > 0 || j > 0;) {
    const Move before = from[state][at(i, j)];
    moves.push_back(state);
    if (state != kDeleted) --i;
    if (state != kInserted) --j;
    state = before;
  }
  std::reverse(moves.begin(), moves.end());
  return moves;
}

// An alignment and, per column, the column of the alignment it came from
// (-1 for a column new to it).
struct Joined {
  std::vector<std::string> rows;
  std::vector<int> origin;
};

// `letters` joined to `others` (whose columns are `kept` of the alignment
// they came from) by the moves; the new row last.
Joined Join(const std::vector<std::string>& others, const std::vector<int>& kept,
            const std::string& letters, const std::vector<Move>& moves) {
  Joined joined;
  joined.rows.assign(others.size() + 1, std::string());
  int next = 0, column = 0;
  for (Move move : moves) {
    const bool opens = move == kInserted;
    for (std::size_t row = 0; row < others.size(); ++row)
      joined.rows[row] += opens ? kGap : others[row][column];
    joined.rows.back() += move == kDeleted ? kGap : letters[next];
    joined.origin.push_back(opens ? -1 : kept[column]);
    if (move != kDeleted) ++next;
    if (!opens) ++column;
  }
  return joined;
}

// Row `row` of `alignment` aligned again against the others, a letter at a
// consensus pair (partner: -1 unpaired, else the partner column) gaining
// when it pairs with the row's own letter at the partner column. Only one
// side of each pair gains (the 5' side with `fivePrime`, else the 3'): the
// letter at the partner column is where the row holds it now, and if both
// sides moved toward each other's old place they would pass each other.
Joined RealignMapped(const std::vector<std::string>& alignment, std::size_t row,
                     const std::vector<int>& partner, bool fivePrime, double stateWeight) {
  const int columns = static_cast<int>(alignment.front().size());
  std::vector<std::string> others;
  for (std::size_t index = 0; index < alignment.size(); ++index)
    if (index != row) others.push_back(alignment[index]);
  // The columns the others fill: the profile the row is aligned to.
  std::vector<int> kept;
  for (int column = 0; column < columns; ++column) {
    bool filled = false;
    for (const std::string& other : others) filled = filled || other[column] != kGap;
    if (filled) kept.push_back(column);
  }
  std::vector<std::string> profile(others.size());
  for (std::size_t index = 0; index < others.size(); ++index)
    for (int column : kept) profile[index] += others[index][column];
  std::vector<ColumnScores> scores = ScoreColumns(profile, stateWeight);
  const std::string& own = alignment[row];
  if (static_cast<int>(partner.size()) == columns) {
    for (std::size_t index = 0; index < kept.size(); ++index) {
      const int column = kept[index];
      const int mate = partner[column];
      if (mate < 0 || (mate > column) != fivePrime || own[mate] == kGap) continue;
      int pairing = 0;
      for (const std::string& other : others)
        pairing += ConsensusPairs::CanPair(StructuralAligner::Letter(other[column]),
                                         StructuralAligner::Letter(other[mate]));
      const double gain =
          StructuralAligner::kPairBonus * pairing / static_cast<double>(others.size());
      for (int symbol = 0; symbol < kSymbols; ++symbol)
        if (symbol % kBases < 4 &&
            ConsensusPairs::CanPair("ACGT"[symbol % kBases], StructuralAligner::Letter(own[mate])))
          scores[index].score[symbol] += gain;
    }
  }
  std::string letters;
  for (char letter : own)
    if (letter != kGap) letters += letter;
  Joined joined = Join(profile, kept, letters, AlignToColumns(letters, scores));
  // The row back in its place.
  std::rotate(joined.rows.begin() + row, joined.rows.end() - 1, joined.rows.end());
  return joined;
}

std::vector<int> PartnerTable(const std::string& structure, int columns) {
  if (static_cast<int>(structure.size()) != columns) return {};
  return MotifBuilder::PartnerTable(structure);
}

}  // namespace

char StructuralAligner::Letter(char symbol) {
  if (symbol >= 'a' && symbol <= 'z') return static_cast<char>(symbol - 'a' + 'A');
  if (symbol >= '1' && symbol <= '8') return "ACGTACGT"[symbol - '1'];
  return symbol;
}

std::string StructuralAligner::Annotated(const std::string& letters, const std::string& fold) {
  if (fold.size() != letters.size()) return letters;
  std::string text = letters;
  for (std::size_t index = 0; index < text.size(); ++index) {
    const int base = BaseOf(letters[index]);
    if (base == 4) continue;
    if (fold[index] == '(') text[index] = "1234"[base];
    else if (fold[index] == ')') text[index] = "5678"[base];
    else text[index] = "acgt"[base];
  }
  return text;
}

std::vector<std::string> StructuralAligner::AlignProgressively(
    const std::vector<std::string>& rows, double stateWeight) {
  std::vector<std::string> alignment;
  for (const std::string& letters : rows) {
    if (alignment.empty()) {
      alignment.push_back(letters);
      continue;
    }
    std::vector<int> kept(alignment.front().size());
    for (std::size_t column = 0; column < kept.size(); ++column) kept[column] = static_cast<int>(column);
    alignment = Join(alignment, kept, letters,
                     AlignToColumns(letters, ScoreColumns(alignment, stateWeight)))
                    .rows;
  }
  return alignment;
}

std::vector<std::string> StructuralAligner::RealignRow(const std::vector<std::string>& alignment,
                                                       std::size_t row,
                                                       const std::string& consensus,
                                                       bool fivePrime, double stateWeight) {
  if (alignment.size() < 2 || row >= alignment.size()) return WithoutEmptyColumns(alignment);
  const int columns = static_cast<int>(alignment.front().size());
  return RealignMapped(alignment, row, PartnerTable(consensus, columns), fivePrime, stateWeight).rows;
}

std::vector<std::string> StructuralAligner::RealignAll(std::vector<std::string> alignment,
                                                       const std::string& consensus,
                                                       bool fivePrime, double stateWeight) {
  if (alignment.size() < 2) return WithoutEmptyColumns(alignment);
  std::vector<int> partner =
      PartnerTable(consensus, static_cast<int>(alignment.front().size()));
  for (std::size_t row = 0; row < alignment.size(); ++row) {
    Joined joined = RealignMapped(alignment, row, partner, fivePrime, stateWeight);
    // The consensus pairs follow their columns; a pair loses a column that
    // went.
    if (!partner.empty()) {
      std::vector<int> moved(joined.origin.size(), -1);
      std::vector<int> where(partner.size(), -1);
      for (std::size_t column = 0; column < joined.origin.size(); ++column)
        if (joined.origin[column] >= 0) where[joined.origin[column]] = static_cast<int>(column);
      for (std::size_t column = 0; column < joined.origin.size(); ++column) {
        const int origin = joined.origin[column];
        if (origin >= 0 && partner[origin] >= 0) moved[column] = where[partner[origin]];
      }
      partner = std::move(moved);
    }
    alignment = std::move(joined.rows);
  }
  return alignment;
}

std::vector<std::vector<int>> StructuralAligner::PlaceAll(const std::vector<std::string>& alignment,
                                                          const std::vector<std::string>& rows,
                                                          double stateWeight) {
  std::vector<std::vector<int>> placed;
  if (alignment.empty()) return std::vector<std::vector<int>>(rows.size());
  const std::vector<ColumnScores> scores = ScoreColumns(alignment, stateWeight);
  for (const std::string& letters : rows) {
    std::vector<int> position;
    int next = 0;
    for (Move move : AlignToColumns(letters, scores)) {
      if (move == kInserted) {
        ++next;
        continue;
      }
      position.push_back(move == kMatched ? next++ : -1);
    }
    placed.push_back(std::move(position));
  }
  return placed;
}

std::vector<std::string> StructuralAligner::WithoutEmptyColumns(
    const std::vector<std::string>& rows) {
  if (rows.empty()) return rows;
  std::vector<std::string> result(rows.size());
  for (std::size_t column = 0; column < rows.front().size(); ++column) {
    bool filled = false;
    for (const std::string& row : rows) filled = filled || row[column] != kGap;
    if (!filled) continue;
    for (std::size_t index = 0; index < rows.size(); ++index) result[index] += rows[index][column];
  }
  return result;
}
