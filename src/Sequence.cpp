// Sequences: the sequence entry and region block readers, letter conversions
// and candidate region production.
#include "Sequence.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Alphabet.h"
#include "Region.h"
#include "ViennaLib.h"

Sequence::Sequence(std::istream& stream) : _rejectedRegions(0) {
  std::string line;
  if (LineReader::ReadLine(stream, line)) _name = line;
  while (IsValidInput(stream)) {
    if (!LineReader::ReadLine(stream, line)) break;
    _letters += line;
  }
  Initialize();
}

Sequence::Sequence(const std::string& name, const std::string& letters)
    : _name(name), _letters(letters), _rejectedRegions(0) {
  Initialize();
}

Sequence::Sequence(const std::string& name, const std::string& letters, ControlTag)
    : _name(name), _letters(letters), _rejectedRegions(0) {
  UpperCase();
  ConvertToDNA();
}

Sequence* Sequence::CreateControl(const std::string& name, const std::string& letters) {
  return new Sequence(name, letters, ControlTag{});
}

Sequence::~Sequence() { RemoveRegions(); }

void Sequence::Initialize() {
  _rejectedRegions = 0;
  UpperCase();
  ConvertToDNA();
  Alphabet::GetSharedInstance()->CountLettersOccurences(_letters);
}

const std::string& Sequence::GetName() const { return _name; }

const std::string& Sequence::GetLetters() const { return _letters; }

int Sequence::GetLength() const { return static_cast<int>(_letters.size()); }

char Sequence::operator[](int index) const { return _letters[index]; }

char Sequence::GetCharAt(int index) const { return _letters[index]; }

void Sequence::UpperCase() { UpperCaseLetters(_letters); }

void Sequence::LowerCase() { LowerCaseLetters(_letters); }

void Sequence::ConvertToDNA() { ConvertLettersToDNA(_letters); }

void Sequence::UpperCaseLetters(std::string& letters) {
  for (char& c : letters) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

void Sequence::LowerCaseLetters(std::string& letters) {
  for (char& c : letters) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void Sequence::ConvertLettersToDNA(std::string& letters) {
  for (char& c : letters) {
    if (c == 'u') c = 't';
    else if (c == 'U') c = 'T';
  }
}

int Sequence::CountRegions() const { return static_cast<int>(_regions.size()); }

Region* Sequence::GetRegionAtIndex(int index) const { return _regions[index]; }

int Sequence::CountRejectedRegions() const { return _rejectedRegions; }

void Sequence::RemoveRegions() {
  for (Region* region : _regions) delete region;
  _regions.clear();
}

void Sequence::RemoveCandidates() {
  RemoveRegions();
  _rejectedRegions = 0;
}

bool Sequence::IsValidInput(std::istream& stream) const {
  return LineReader::NextLineContinuesItem(stream);
}

void Sequence::AddRegions(std::istream& stream, float energyThreshold, bool optimalOnly) {
  while (IsValidInput(stream)) {
    Region* region;
    try {
      region = new Region(stream, *this);
    } catch (const Region::LettersNotInAlphabetException&) {
      continue;
    }
    // The threshold is used as given: 1.0 keeps its plain meaning here.
    if (region->GetEnergy() < energyThreshold && (!optimalOnly || region->HasOptimalStructure()))
      _regions.push_back(region);
    else
      delete region;
  }
}

void Sequence::ProduceRegionsInRange(int minLength, int maxLength, float energy, int hairpins,
                                     int maxInternalLoops) {
  // Hand-picked regions and the regions of an earlier call are never replaced.
  if (!_regions.empty()) return;
  const int n = GetLength();
  const int longest = std::min(maxLength, n);
  // A window holds at least one letter.
  const int shortest = std::max(minLength, 1);

  WindowTests tests;
  // 1.0 is the "derive it" marker: -1 kcal/mol for one hairpin, 9 more per
  // further hairpin, counted in double so that any hairpin count fits.
  tests.threshold =
      energy == 1.0f ? static_cast<float>(-1.0 - (9.0 * hairpins - 9.0)) : energy;
  tests.minLength = minLength;
  tests.hairpins = hairpins;
  tests.maxInternalLoops = maxInternalLoops;

  // foreignBefore[k]: characters outside the alphabet among the first k
  // letters; windows holding one are skipped without being counted.
  const Alphabet* alphabet = Alphabet::GetSharedInstance();
  std::vector<int> foreignBefore(n + 1, 0);
  for (int k = 0; k < n; ++k)
    foreignBefore[k + 1] = foreignBefore[k] + (alphabet->HasLetter(_letters[k]) ? 0 : 1);

  if (shortest > longest) return;
  // One pass over the whole sequence: overlapping windows share their inner
  // loops, and each window still gets the fold it would get alone, in the
  // same order (by length, then start) as one fold at a time.
  ViennaLib::GetSharedInstance()->FoldWindows(
      _letters, shortest, longest,
      [&foreignBefore](int start, int length) {
        return foreignBefore[start + length] != foreignBefore[start];
      },
      [this, &tests](int start, int length, const char* structure, float windowEnergy) {
        ExamineWindow(start, length, structure, windowEnergy, tests);
      });
}

void Sequence::ExamineWindow(int start, int length, const char* structure, float energy,
                             const WindowTests& tests) {
  // Cheapest test first: the coarse-grained string is built only for folds
  // that passed the threshold and the end test.
  bool kept = energy <= tests.threshold && IsPadded(structure, tests.hairpins, tests.minLength);
  if (kept) {
    char* coarse = ViennaLib::GetSharedInstance()->ConvertToCompact(structure);
    kept = HasRequiredFold(coarse, tests.hairpins, tests.maxInternalLoops);
    delete[] coarse;
  }
  if (kept)
    _regions.push_back(
        new Region(_letters.substr(start, length), structure, energy, *this, start));
  else
    ++_rejectedRegions;
}

bool Sequence::IsPadded(const char* structure, int hairpins, int minLength) const {
  const int n = static_cast<int>(std::strlen(structure));
  int pairs = 0;
  for (int k = 0; k < n; ++k)
    if (structure[k] == '(') ++pairs;
  if (pairs <= 6 && minLength >= 20) return false;
  if (pairs <= 4) return false;
  const char* s = structure;
  if (s[0] == '(' && s[n - 1] == ')') return true;
  if (s[0] == '.' && s[n - 1] == '.' && s[1] == '(' && s[n - 2] == ')') return true;
  if (s[1] == '.' && s[n - 2] == '.') {
    if (s[2] == '(' && s[n - 3] == ')') return true;
    if (hairpins == 1) return false;
    if (s[2] == '.' && s[n - 3] == '.' && s[3] == '(' && s[n - 4] == ')') return true;
  }
  return false;
}

bool Sequence::HasRequiredFold(const char* coarse, int hairpins, int maxInternalLoops) const {
  const int n = static_cast<int>(std::strlen(coarse));
  int hairpinLoops = 0, interiorLoops = 0;
  for (int k = 1; k < n - 1; ++k) {
    if (coarse[k] == 'H') ++hairpinLoops;
    else if (coarse[k] == 'I') ++interiorLoops;
  }
  return hairpinLoops == hairpins && (maxInternalLoops < 0 || interiorLoops <= maxInternalLoops);
}
