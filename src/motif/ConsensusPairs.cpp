// The consensus pairs each row forms, and those that covary.
#include "ConsensusPairs.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

// Reduces a consensus structure to the pairs that single rows can form, marks the pairs whose
// letters change together, and tallies symbols per column. Dot-bracket text is parsed into a
// partner table, listed as column pairs, filtered, and written back as dot-bracket. RowStructure
// changes coordinates on the way, from alignment columns to the row's own letters, while
// Covariation stays in columns. Nothing is kept between calls.
constexpr char kGap = '-';
// Fewest unpaired letters a hairpin loop holds, as the folding engine wants.
constexpr int kMinHairpin = 3;

// Partner of every position of a dot-bracket text, -1 where unpaired; empty
// when the brackets do not balance.
std::vector<int> PairTable(const std::string& structure) {
  std::vector<int> partner(structure.size(), -1);
  std::vector<int> open;
  for (int index = 0; index < static_cast<int>(structure.size()); ++index) {
    if (structure[index] == '(') {
      open.push_back(index);
    } else if (structure[index] == ')') {
      // Unbalanced brackets give an empty table, which PairsOf turns into no pairs, so the callers
      // treat such a structure as unpaired.
      if (open.empty()) return {};
      partner[open.back()] = index;
      partner[index] = open.back();
      open.pop_back();
    }
  }
  if (!open.empty()) return {};
  return partner;
}

using ColumnPair = std::pair<int, int>;

std::vector<ColumnPair> PairsOf(const std::vector<int>& partner) {
  std::vector<ColumnPair> pairs;
  // Taking only partners to the right lists each pair once, ordered by its left end, and passes
  // over the -1 entries.
  for (int index = 0; index < static_cast<int>(partner.size()); ++index)
    if (partner[index] > index) pairs.emplace_back(index, partner[index]);
  return pairs;
}

std::string DotBracket(int length, const std::vector<ColumnPair>& pairs) {
  std::string structure(length, '.');
  for (const ColumnPair& pair : pairs) {
    structure[pair.first] = '(';
    structure[pair.second] = ')';
  }
  return structure;
}

// Column pairs of `consensus` whose letters a row pairs canonically, as
// pairs of its letter indices, without hairpins the engine cannot close.
std::vector<ColumnPair> RowPairs(const std::string& aligned,
                                 const std::vector<ColumnPair>& consensus) {
  // Maps columns to letter positions: "A-CG" gives 0, -1, 1, 2.
  std::vector<int> letterIndex(aligned.size(), -1);
  int letters = 0;
  for (std::size_t column = 0; column < aligned.size(); ++column)
    if (aligned[column] != kGap) letterIndex[column] = letters++;
  std::vector<int> partner(letters, -1);
  for (const ColumnPair& pair : consensus) {
    const int left = letterIndex[pair.first];
    const int right = letterIndex[pair.second];
    if (left < 0 || right < 0 || !ConsensusPairs::CanPair(aligned[pair.first], aligned[pair.second]))
      continue;
    partner[left] = right;
    partner[right] = left;
  }
  // A pair closing fewer than kMinHairpin letters goes; the pair around it
  // may then close a hairpin in its turn.
  for (bool removed = true; removed;) {
    removed = false;
    for (int left = 0; left < letters; ++left) {
      const int right = partner[left];
      if (right <= left) continue;
      bool inner = false;
      for (int index = left + 1; index < right && !inner; ++index) inner = partner[index] >= 0;
      if (!inner && right - left - 1 < kMinHairpin) {
        partner[left] = partner[right] = -1;
        removed = true;
      }
    }
  }
  return PairsOf(partner);
}

int LetterIndex(char letter) {
  return letter == 'A' ? 0 : letter == 'C' ? 1 : letter == 'G' ? 2 : 3;
}

// True when two rows pair the columns with letters that differ on both sides.
bool Covaries(const std::vector<std::string>& aligned, int left, int right) {
  // Remembers the letter pairs met so far, so a row is compared with at most 16 combinations
  // instead of with every earlier row. GC followed by AU covaries; GC followed by GU does not,
  // since the G stays. T and U share an index, so swapping them is no change.
  bool seen[4][4] = {};
  for (const std::string& row : aligned) {
    if (!ConsensusPairs::CanPair(row[left], row[right])) continue;
    const int first = LetterIndex(row[left]), second = LetterIndex(row[right]);
    for (int other = 0; other < 4; ++other)
      for (int partner = 0; partner < 4; ++partner)
        if (seen[other][partner] && other != first && partner != second) return true;
    seen[first][second] = true;
  }
  return false;
}

}  // namespace

bool ConsensusPairs::CanPair(char first, char second) {
  auto canonical = [](char letter) {
    // toupper is undefined for negative values other than EOF, which a plain char may hold, hence
    // the cast.
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    return letter == 'U' ? 'T' : letter;
  };
  const char left = canonical(first);
  const char right = canonical(second);
  return (left == 'A' && right == 'T') || (left == 'T' && right == 'A') ||
         (left == 'G' && right == 'C') || (left == 'C' && right == 'G') ||
         (left == 'G' && right == 'T') || (left == 'T' && right == 'G');
}

std::string ConsensusPairs::RowStructure(const std::string& aligned, const std::string& consensus) {
  const int letters = static_cast<int>(
      std::count_if(aligned.begin(), aligned.end(), [](char letter) { return letter != kGap; }));
  // RowPairs indexes the row by consensus columns, so a length mismatch has to leave here, with
  // every letter unpaired.
  if (consensus.size() != aligned.size()) return std::string(letters, '.');
  return DotBracket(letters, RowPairs(aligned, PairsOf(PairTable(consensus))));
}

std::string ConsensusPairs::Covariation(const std::vector<std::string>& aligned,
                                        const std::string& consensus) {
  std::string marks(consensus.size(), '.');
  for (const ColumnPair& pair : PairsOf(PairTable(consensus))) {
    if (!Covaries(aligned, pair.first, pair.second)) continue;
    marks[pair.first] = '(';
    marks[pair.second] = ')';
  }
  return marks;
}

std::vector<std::vector<float>> ConsensusPairs::Frequencies(const std::vector<MotifRow>& rows,
                                                            int columns) {
  static const std::string kLetters = "ACGT";
  std::vector<std::vector<float>> shares(9, std::vector<float>(columns, 0.0f));
  if (rows.empty()) return shares;
  // Each row adds an equal share, so counts come out as fractions; the empty case has returned
  // before this division.
  const float weight = 1.0f / static_cast<float>(rows.size());
  for (const MotifRow& row : rows) {
    for (int column = 0; column < columns; ++column) {
      // Neither string's length is checked: a row's aligned text and its structure must both reach
      // `columns`.
      const char letter = row.aligned[column];
      if (letter == kGap) {
        shares[8][column] += weight;
        continue;
      }
      const std::size_t symbol = kLetters.find(letter);
      // A symbol outside kLetters adds nothing but its row still counts in the weight, so the
      // column's shares then sum to less than 1.
      if (symbol == std::string::npos) continue;
      const bool paired = row.alignedStructure[column] != '.';
      // Slots 0 to 3 are unpaired letters, 4 to 7 paired ones and 8 the gap; a paired G goes to 2
      // + 4 = 6.
      shares[symbol + (paired ? 4 : 0)][column] += weight;
    }
  }
  return shares;
}
