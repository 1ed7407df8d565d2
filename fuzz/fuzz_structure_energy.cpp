// Fuzz target: the folding engine's evaluation of a given structure, for
// structures of the letters' length with balanced brackets (the ones the
// engine accepts). The first half of the input gives the letters, the second
// the structure, whose unmatched brackets are made unpaired. Checked: the
// evaluation accepts it; it warns once for each pair of bases that cannot
// pair; and, for texts short enough to fold, the fold's own structure
// evaluates to the fold's energy and no structure the fold may choose
// evaluates below it.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <helixfold/helixfold.h>

#include "FuzzSupport.h"

namespace {

// Loops of more unpaired bases than this are left out of folds.
constexpr int kMaxLoop = 30;
// Longest text folded per input: folding grows with the cube of the length.
constexpr size_t kLongestFolded = 120;

char Base(char letter) {
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  return upper == 'T' ? 'U' : upper;
}

bool CanPair(char first, char second) {
  const std::string pair = {Base(first), Base(second)};
  return pair == "AU" || pair == "UA" || pair == "CG" || pair == "GC" || pair == "GU" ||
         pair == "UG";
}

// Partner of every position, -1 when unpaired; the structure is balanced.
std::vector<int> Partners(const std::string& structure) {
  std::vector<int> partner(structure.size(), -1), open;
  for (size_t x = 0; x < structure.size(); ++x) {
    if (structure[x] == '(') {
      open.push_back(static_cast<int>(x));
    } else if (structure[x] == ')') {
      partner[x] = open.back();
      partner[open.back()] = static_cast<int>(x);
      open.pop_back();
    }
  }
  return partner;
}

// Whether the fold could have chosen this structure: canonical pairs only,
// hairpins of three or more unpaired bases, and no interior loop or bulge of
// more than kMaxLoop unpaired bases.
bool IsFoldable(const std::string& letters, const std::vector<int>& partner) {
  const int n = static_cast<int>(letters.size());
  for (int i = 0; i < n; ++i) {
    const int j = partner[i];
    if (j <= i) continue;
    if (!CanPair(letters[i], letters[j])) return false;
    int p = i + 1;
    while (p < j && partner[p] < 0) ++p;
    if (p == j) {
      if (j - i - 1 < 3) return false;
      continue;
    }
    int q = j - 1;
    while (partner[q] < 0) --q;
    if (partner[p] == q && (p - i - 1) + (j - q - 1) > kMaxLoop) return false;
  }
  return true;
}

int CountLines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char kLetters[] = "ACGUTNacgut-GCAU";
  const size_t n = size / 2;
  std::string letters(n, 'A'), structure(n, '.');
  for (size_t x = 0; x < n; ++x) {
    letters[x] = kLetters[data[x] % (sizeof kLetters - 1)];
    const uint8_t code = data[n + x] % 4;
    structure[x] = code == 0 ? '(' : code == 1 ? ')' : '.';
  }
  std::vector<size_t> open;
  for (size_t x = 0; x < n; ++x) {
    if (structure[x] == '(') {
      open.push_back(x);
    } else if (structure[x] == ')') {
      if (open.empty())
        structure[x] = '.';
      else
        open.pop_back();
    }
  }
  for (size_t x : open) structure[x] = '.';

  int energy = 0;
  std::string warnings;
  FUZZ_CHECK(helixfold::TryEnergyOfStructure(letters, structure, &energy, &warnings) ==
             helixfold::EvalStatus::Ok);
  const std::vector<int> partner = Partners(structure);
  int unpairable = 0;
  for (size_t x = 0; x < n; ++x)
    if (partner[x] > static_cast<int>(x) && !CanPair(letters[x], letters[partner[x]]))
      ++unpairable;
  FUZZ_CHECK(CountLines(warnings) == unpairable);

  std::string coarse;
  FUZZ_CHECK(helixfold::TryCoarseGrained(structure, &coarse));
  FUZZ_CHECK(coarse.size() >= 3 && coarse.front() == '(' && coarse.compare(coarse.size() - 2, 2, "R)") == 0);

  if (n == 0 || n > kLongestFolded) return 0;
  std::vector<char> folded(n + 1);
  const float mfe = helixfold::Fold(letters.c_str(), folded.data());
  int foldedEnergy = 0;
  std::string foldedWarnings;
  FUZZ_CHECK(helixfold::TryEnergyOfStructure(letters, folded.data(), &foldedEnergy,
                                             &foldedWarnings) == helixfold::EvalStatus::Ok);
  FUZZ_CHECK(foldedWarnings.empty());
  FUZZ_CHECK(helixfold::EnergyToKcal(foldedEnergy) == mfe);
  if (IsFoldable(letters, partner)) FUZZ_CHECK(foldedEnergy <= energy);
  return 0;
}
