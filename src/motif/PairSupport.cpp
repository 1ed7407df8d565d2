// Which pairs an alignment's rows support: the own folds' majority, each
// row's structure cut to the pairs most rows share, and the consensus pairs
// most rows form.
#include "PairSupport.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "ConsensusPairs.h"
#include "MotifBuilder.h"

namespace {

// Turns votes among an alignment's rows into dot-bracket strings over the shared columns.
// SharedRowPairs and OwnFoldMajority count pairs that the rows' structures already hold, while
// SharedPairs goes by the letters and asks whether they could form a given pair. Each of them
// reads brackets through MotifBuilder::PartnerTable and writes its result in alignment columns,
// and nothing is kept between calls.
constexpr char kGap = '-';

}  // namespace

// Works in two passes: first every structure's pairs are listed by opening column, then each row's
// pairs are voted on and gathered into helices. Votes are taken on the uncut lists, so the order
// of the rows does not change what is kept. Each structure needs a row of letters of the same
// length at the same index.
std::vector<std::string> PairSupport::SharedRowPairs(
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
      // A row backs its own pairs too, and counts once however many of its pairs lie near. With a
      // shift of 3, the pair (5, 40) is backed by (8, 37) but not by (9, 40).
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
        // Pairs come ordered by opening column, so a next pair that closes further right lies
        // beside this one, not inside it, and starts a new helix.
        if (innerMate > j) break;
        // Unpaired letters between them (gaps do not count).
        int between = 0;
        bool open = true;
        for (int column = i + 1; column < inner && open; ++column) {
          open = structure[column] == '.';
          between += letters[column] != kGap;
        }
        // The count runs on from the left side: one unpaired letter on each side gives 2 and still
        // joins, a third ends the helix. A paired column here belongs to a branch and ends it too.
        for (int column = innerMate + 1; column < j && open; ++column) {
          open = structure[column] == '.';
          between += letters[column] != kGap;
        }
        if (!open || between > kHelixBulge) break;
        ++last;
      }
      const long backed = std::count(supported.begin() + first, supported.begin() + last + 1, true);
      // A helix of 5 pairs with 3 backed keeps all five (6 > 5); one of 4 pairs with 2 backed
      // loses all four, since 4 > 4 fails.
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

std::string PairSupport::OwnFoldMajority(const std::vector<std::string>& aligned,
                                         const std::vector<std::string>& ownFolds) {
  const std::size_t columns = aligned.empty() ? 0 : aligned.front().size();
  std::map<std::pair<std::size_t, std::size_t>, int> support;
  for (std::size_t row = 0; row < aligned.size() && row < ownFolds.size(); ++row) {
    if (aligned[row].size() != columns) continue;
    // Maps a letter's index to its column, because the folds leave gaps out: for the row G-CA it
    // holds 0, 2, 3.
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
    // Rows skipped above still count in the total. Two pairs that each pass must have at least one
    // row in common, which is why they cannot clash.
    if (2 * rows <= static_cast<int>(aligned.size())) continue;
    majority[pair.first] = '(';
    majority[pair.second] = ')';
  }
  return majority;
}

std::string PairSupport::SharedPairs(const std::vector<std::string>& aligned,
                                     const std::string& structure) {
  std::string shared(structure.size(), '.');
  const std::vector<int> partner = MotifBuilder::PartnerTable(structure);
  for (int column = 0; column < static_cast<int>(structure.size()); ++column) {
    const int mate = partner[column];
    if (mate <= column) continue;
    int pairing = 0;
    for (const std::string& row : aligned) pairing += ConsensusPairs::CanPair(row[column], row[mate]);
    // A tie keeps the pair here: 2 of 4 rows are enough, where the votes on structures need 3.
    if (2 * pairing < static_cast<int>(aligned.size())) continue;
    shared[column] = '(';
    shared[mate] = ')';
  }
  return shared;
}
