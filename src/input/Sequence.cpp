// Sequences: the sequence entry and region block readers, letter conversions
// and candidate region production.
#include "Sequence.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "Alphabet.h"
#include "ViennaLib.h"

// Turns input entries into normalised DNA letters and either reads hand-picked regions for them or
// folds windows of them into candidate regions. Construction upper-cases the letters, notes
// whether they were RNA, rewrites U as T and, except for controls, counts them into the alphabet's
// background. Candidate production splits the window starts into stretches, folds and tests each
// stretch into a private result, then merges the results into _regions in one fixed order. The
// sequence owns what _regions points to, while a stretch's result belongs to whoever holds it
// until it is adopted or discarded.
Sequence::Sequence(std::istream& stream, Alphabet& alphabet)
    : _alphabet(&alphabet), _background(&alphabet), _rejectedRegions(0) {
  std::string line;
  if (LineReader::ReadLine(stream, line)) _name = line;
  std::string letters;
  while (IsValidInput(stream)) {
    if (!LineReader::ReadLine(stream, line)) break;
    letters += line;
  }
  // The lines are joined in a plain string first, because SharedText makes a whole new text on
  // each change.
  _letters = std::move(letters);
  Initialize();
}

Sequence::Sequence(const std::string& name, const std::string& letters, Alphabet& alphabet)
    : _alphabet(&alphabet), _background(&alphabet), _name(name), _letters(letters),
      _rejectedRegions(0) {
  Initialize();
}

Sequence::Sequence(const std::string& name, const std::string& letters,
                   const Alphabet& alphabet, ControlTag)
    : _alphabet(&alphabet), _background(nullptr), _name(name), _letters(letters),
      _rejectedRegions(0) {
  // Initialize is bypassed, so a control's letters are converted without being counted.
  UpperCase();
  ConvertToDNA();
}

Sequence* Sequence::CreateControl(const std::string& name, const std::string& letters,
                                  const Alphabet& alphabet) {
  return new Sequence(name, letters, alphabet, ControlTag{});
}

Sequence::Sequence(std::istream& stream) : Sequence(stream, *Alphabet::GetSharedInstance()) {}

Sequence::Sequence(const std::string& name, const std::string& letters)
    : Sequence(name, letters, *Alphabet::GetSharedInstance()) {}

Sequence* Sequence::CreateControl(const std::string& name, const std::string& letters) {
  return CreateControl(name, letters, *Alphabet::GetSharedInstance());
}

Sequence::~Sequence() { RemoveRegions(); }

// Runs once per set of letters: another call would count them again and find no U left to set _rna
// by.
void Sequence::Initialize() {
  _rejectedRegions = 0;
  UpperCase();
  // Has to stand between the two conversions: after upper-casing so that u is seen, before
  // ConvertToDNA because that removes every U. "acgu" gives true; "ACGUT" and "ACG" give false.
  _rna = _letters.find('U') != std::string::npos && _letters.find('T') == std::string::npos;
  ConvertToDNA();
  if (_background != nullptr) _background->CountLettersOccurences(_letters);
}

const std::string& Sequence::GetName() const { return _name; }

const std::string& Sequence::GetLetters() const { return _letters; }

int Sequence::GetLength() const { return static_cast<int>(_letters.size()); }

// No range check: index must lie in 0 to GetLength() - 1.
char Sequence::operator[](int index) const { return _letters[index]; }

char Sequence::GetCharAt(int index) const { return _letters[index]; }

const SharedText& Sequence::GetSharedLetters() const { return _letters; }

// The letters are shared with the rows of findings: a conversion makes new
// ones and leaves theirs as they were.
void Sequence::UpperCase() { Rewrite(UpperCaseLetters); }

void Sequence::LowerCase() { Rewrite(LowerCaseLetters); }

void Sequence::ConvertToDNA() { Rewrite(ConvertLettersToDNA); }

void Sequence::Rewrite(void (*conversion)(std::string&)) {
  std::string letters = _letters;
  conversion(letters);
  _letters = std::move(letters);
}

void Sequence::UpperCaseLetters(std::string& letters) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold for bytes above 127.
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

int Sequence::NucleotideIndex(char letter) {
  switch (letter) {
    case 'A': case 'a': return 0;
    case 'C': case 'c': return 1;
    case 'G': case 'g': return 2;
    case 'T': case 't': case 'U': case 'u': return 3;
    default: return -1;
  }
}

int Sequence::CountRegions() const { return static_cast<int>(_regions.size()); }

// No range check. The sequence keeps ownership, so the pointer dies with RemoveRegions or the
// sequence itself.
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

void Sequence::KeepOnlyRegions(std::vector<const Region*> kept) {
  std::vector<Region*> dropped;
  KeepOnlyRegions(std::move(kept), dropped);
  for (Region* region : dropped) delete region;
}

void Sequence::KeepOnlyRegions(std::vector<const Region*> kept, std::vector<Region*>& dropped) {
  // Sorted by address only to allow the binary search below; the order of the regions comes from
  // _regions.
  std::sort(kept.begin(), kept.end());
  // Room first: no region is ever both held here and handed on.
  dropped.reserve(dropped.size() + _regions.size());
  // Kept regions are moved forward in place, which works because held never passes the position
  // being read. With regions a, b, c, d and kept {c, a}, _regions ends as a, c, and b, d are
  // appended to dropped.
  std::size_t held = 0;
  for (Region* region : _regions) {
    if (std::binary_search(kept.begin(), kept.end(), region))
      _regions[held++] = region;
    else
      dropped.push_back(region);
  }
  _regions.resize(held);
}

bool Sequence::IsValidInput(std::istream& stream) const {
  return LineReader::NextLineContinuesItem(stream);
}

void Sequence::AddRegions(std::istream& stream, float energyThreshold, bool optimalOnly) {
  AddRegions(stream, energyThreshold, optimalOnly, *ViennaLib::GetSharedInstance());
}

// The energy must be strictly below the threshold, so a region at -5.0 with threshold -5.0 is
// deleted, whereas ExamineWindow keeps a window at equality. The optimal structure is checked only
// when asked for and only after the energy passes. Regions refused here do not add to the rejected
// count.
void Sequence::AddRegions(std::istream& stream, float energyThreshold, bool optimalOnly,
                          const ViennaLib& engine) {
  while (IsValidInput(stream)) {
    Region* region;
    try {
      region = new Region(stream, *this);
    } catch (const Region::LettersNotInAlphabetException&) {
      // The constructor threw, so there is no region to delete. Other exceptions leave the method,
      // with the regions added so far still held.
      continue;
    }
    // The threshold is used as given: 1.0 keeps its plain meaning here.
    if (region->GetEnergy() < energyThreshold &&
        (!optimalOnly || region->HasOptimalStructure(engine)))
      _regions.push_back(region);
    else
      delete region;
  }
}

void Sequence::ProduceRegionsInRange(int minLength, int maxLength, float energy, int hairpins,
                                     int maxInternalLoops) {
  // Hand-picked regions and the regions of an earlier call are never replaced.
  if (!_regions.empty()) return;
  const WindowTests tests(minLength, maxLength, energy, hairpins, maxInternalLoops);
  std::vector<StretchCandidates> stretches;
  for (int stretch = 0; stretch < CountStretches(tests); ++stretch)
    stretches.push_back(ProduceStretchCandidates(stretch, tests));
  AdoptCandidates(stretches);
}

// Three hairpins with energy 1.0 give -1 - (27 - 9) = -19. Inside the initialisers, hairpins means
// the parameter, so it does not matter that the member of that name is set after threshold.
Sequence::WindowTests::WindowTests(int minLength, int maxLength, float energy, int hairpins,
                                   int maxInternalLoops)
    : minLength(minLength),
      maxLength(maxLength),
      // 1.0 is the "derive it" marker: -1 kcal/mol for one hairpin, 9 more per
      // further hairpin, counted in double so that any hairpin count fits.
      threshold(energy == 1.0f ? static_cast<float>(-1.0 - (9.0 * hairpins - 9.0)) : energy),
      hairpins(hairpins),
      maxInternalLoops(maxInternalLoops) {}

// The lower bound of 1 must match `shortest` in ProduceStretchCandidates, or the stretches counted
// would not be those folded.
int Sequence::CountStretches(const WindowTests& tests) const {
  // A window holds at least one letter.
  return ViennaLib::CountWindowStretches(
      GetLength(), std::max(tests.minLength, 1), tests.maxLength);
}

Sequence::StretchCandidates Sequence::ProduceStretchCandidates(int stretch,
                                                               const WindowTests& tests) {
  return ProduceStretchCandidates(stretch, tests, *ViennaLib::GetSharedInstance());
}

Sequence::StretchCandidates Sequence::ProduceStretchCandidates(int stretch,
                                                               const WindowTests& tests,
                                                               const ViennaLib& engine) {
  StretchCandidates candidates;
  const int n = GetLength();
  const int shortest = std::max(tests.minLength, 1);
  const int longest = std::min(tests.maxLength, n);
  // No window fits, for example with 15 letters and a minimum of 20; the result is empty with
  // nothing rejected.
  if (shortest > longest) return candidates;
  // foreignBefore[k]: characters outside the alphabet among the letters
  // before first + k, counted over the stretch's letters only; windows
  // holding one are skipped without being counted.
  const int first = stretch * ViennaLib::StretchStarts();
  // One past the last letter any window of this stretch can reach. With 100 starts per stretch,
  // stretch 1 and longest 30, first is 100, the last start is 199 and last is 229, unless the
  // sequence ends sooner. The stretch number must be below CountStretches, or last could fall
  // before first.
  const int last = std::min(n, first + ViennaLib::StretchStarts() - 1 + longest);
  const Alphabet* alphabet = _alphabet;
  // One entry more than there are letters, so that entry 0 stands for "nothing before". If N is
  // foreign, "ACNGT" gives 0 0 0 1 1 1.
  std::vector<int> foreignBefore(last - first + 1, 0);
  for (int k = first; k < last; ++k)
    foreignBefore[k - first + 1] =
        foreignBefore[k - first] + (alphabet->HasLetter(_letters[k]) ? 0 : 1);

  // One pass over the stretch: overlapping windows share their inner loops,
  // and each window still gets the fold it would get alone.
  engine.FoldWindowStretch(
      _letters, stretch, shortest, longest,
      [&foreignBefore, first](int start, int length) {
        // The counts at a window's two ends differ exactly when it holds a foreign letter. In
        // "ACNGT", start 1 length 2 compares 1 with 0 and is skipped; start 3 length 2 compares 1
        // with 1 and is folded.
        return foreignBefore[start - first + length] != foreignBefore[start - first];
      },
      [this, &tests, &candidates](int start, int length, const char* structure,
                                  float windowEnergy) {
        // Results go into the local candidates, not into _regions or _rejectedRegions, which is
        // what lets stretches run side by side.
        ExamineWindow(start, length, structure, windowEnergy, tests, candidates);
      });
  return candidates;
}

void Sequence::AdoptCandidates(std::vector<StretchCandidates>& stretches) {
  // Each stretch holds its windows by length, then start, and the stretches
  // follow each other along the sequence: taking every stretch's run of one
  // length after the other gives the order of the whole sequence.
  std::vector<std::size_t> next(stretches.size(), 0);
  std::size_t remaining = 0;
  for (const StretchCandidates& stretch : stretches) remaining += stretch.regions.size();
  _regions.reserve(_regions.size() + remaining);
  // Each round finds the shortest length still waiting and takes its run from every stretch, so at
  // least one region moves and the loop ends. Lengths 20, 20, 22 in stretch 0 and 20, 21 in
  // stretch 1 are taken as 20, 20, 20, then 21 from stretch 1, then 22 from stretch 0.
  while (remaining > 0) {
    int length = -1;
    for (std::size_t s = 0; s < stretches.size(); ++s)
      if (next[s] < stretches[s].regions.size()) {
        const int size = stretches[s].regions[next[s]]->GetSize();
        if (length < 0 || size < length) length = size;
      }
    for (std::size_t s = 0; s < stretches.size(); ++s) {
      const std::vector<Region*>& regions = stretches[s].regions;
      for (; next[s] < regions.size() && regions[next[s]]->GetSize() == length; ++next[s]) {
        _regions.push_back(regions[next[s]]);
        --remaining;
      }
    }
  }
  for (const StretchCandidates& stretch : stretches) _rejectedRegions += stretch.rejected;
  // The regions now belong to _regions; dropping the other pointers keeps a later
  // DiscardCandidates from deleting them.
  stretches.clear();
}

void Sequence::DiscardCandidates(std::vector<StretchCandidates>& stretches) {
  for (StretchCandidates& stretch : stretches)
    for (Region* region : stretch.regions) delete region;
  stretches.clear();
}

void Sequence::ExamineWindow(int start, int length, const char* structure, float energy,
                             const WindowTests& tests, StretchCandidates& into) {
  // Cheapest test first: the coarse-grained string is built only for folds
  // that passed the threshold and the end test.
  bool kept = energy <= tests.threshold && IsPadded(structure, tests.hairpins, tests.minLength);
  if (kept) {
    // The returned array is this method's to free, with delete[], once the loops are counted.
    char* coarse = ViennaLib::ConvertToCompact(structure);
    kept = HasRequiredFold(coarse, tests.hairpins, tests.maxInternalLoops);
    delete[] coarse;
  }
  // The start is passed along because the same letters may also occur earlier in the sequence,
  // where a search would find them first.
  if (kept)
    into.regions.push_back(
        new Region(_letters.substr(start, length), structure, energy, *this, start));
  else
    ++into.rejected;
}

// Requires enough pairs and brackets close to both ends, with the same offset on each side. The
// two end brackets need not pair with each other, so hairpins side by side can pass.
// "..(((((...)))))..", with five pairs, passes for minLength 15 but fails for 20, where seven are
// needed.
bool Sequence::IsPadded(const char* structure, int hairpins, int minLength) const {
  const int n = static_cast<int>(std::strlen(structure));
  int pairs = 0;
  for (int k = 0; k < n; ++k)
    if (structure[k] == '(') ++pairs;
  if (pairs <= 6 && minLength >= 20) return false;
  // This also guards the indexing below: five pairs mean at least ten characters in a balanced
  // structure, so s[3] and s[n - 4] exist. An empty structure has already been refused.
  if (pairs <= 4) return false;
  const char* s = structure;
  if (s[0] == '(' && s[n - 1] == ')') return true;
  if (s[0] == '.' && s[n - 1] == '.' && s[1] == '(' && s[n - 2] == ')') return true;
  if (s[1] == '.' && s[n - 2] == '.') {
    if (s[2] == '(' && s[n - 3] == ')') return true;
    // An offset of three is accepted only when the hairpin count asked for is not one.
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
