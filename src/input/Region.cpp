// Regions: construction from values, the hand-picked region reader, letter
// conversions and the optimal-structure test.
#include "Region.h"

#include <cctype>
#include <vector>

#include "Alphabet.h"
#include "LineReader.h"
#include "ViennaLib.h"

// Builds regions, each a piece of a parent sequence with its structure, energy and start position,
// and brings the letters into the form where unpaired ones are lower case. Values can be passed
// in, or two lines are read from a stream and then normalised, checked against the alphabet, given
// an energy and located in the parent. The parent is only pointed to, so it must outlive the
// region.
Region::Region(std::string letters, std::string structure, float energy, Sequence& parent)
    : _letters(std::move(letters)),
      _structure(std::move(structure)),
      _energy(energy),
      _parent(&parent),
      _start(LocateLetters(parent.GetLetters(), _letters)) {
  LowercaseUnpairedLetters();
}

// For callers that know the position: a search would give the first match, so "ACGT" taken at 4
// from "ACGTACGT" would be placed at 0.
Region::Region(std::string letters, std::string structure, float energy, Sequence& parent,
               int start)
    : _letters(std::move(letters)),
      _structure(std::move(structure)),
      _energy(energy),
      _parent(&parent),
      _start(start) {
  LowercaseUnpairedLetters();
}

Region::Region(std::istream& stream, Sequence& parent)
    : _energy(0.0f), _parent(&parent), _start(kUnknownStart) {
  // A region takes two lines: its letters, then its structure.
  std::string line;
  // A line starting with '>', '!' or '#' or the end of input stops the loop early, which leaves
  // the structure empty.
  while (_structure.empty() && parent.IsValidInput(stream)) {
    if (!LineReader::ReadLine(stream, line)) break;
    if (_letters.empty())
      _letters = line;
    else
      _structure = line;
  }
  UpperCase();
  ConvertToDNA();
  // Both lines are consumed before the check, so the next region of the
  // block is read normally.
  if (!parent.GetAlphabet().SequenceIsCorrect(_letters)) throw LettersNotInAlphabetException();
  _energy = ViennaLib::CalcEnergy(_letters, _structure);
  _start = LocateLetters(parent.GetLetters(), _letters);
  LowercaseUnpairedLetters();
}

Region::~Region() = default;

const std::string& Region::GetSequence() const { return _letters; }

Sequence* Region::GetParent() const { return _parent; }

int Region::GetSize() const { return static_cast<int>(_letters.size()); }

char Region::operator[](int index) const { return _letters[index]; }

const std::string& Region::GetStructure() const { return _structure; }

float Region::GetEnergy() const { return _energy; }

int Region::GetStart() const { return _start; }

int Region::LocateLetters(const std::string& sequenceLetters, const std::string& letters) {
  // Without this an empty text would be found at position 0.
  if (letters.empty()) return kUnknownStart;
  std::string haystack = sequenceLetters;
  std::string needle = letters;
  // Both copies are normalised, so "acgu" is found in "GGACGTC" at 2.
  for (std::string* text : {&haystack, &needle}) {
    Sequence::UpperCaseLetters(*text);
    Sequence::ConvertLettersToDNA(*text);
  }
  const std::size_t found = haystack.find(needle);
  return found == std::string::npos ? kUnknownStart : static_cast<int>(found);
}

bool Region::HasOptimalStructure() const {
  return HasOptimalStructure(*ViennaLib::GetSharedInstance());
}

bool Region::HasOptimalStructure(const ViennaLib& engine) const {
  // One extra character for the terminating zero.
  std::vector<char> folded(_letters.size() + 1);
  engine.Fold(_letters.c_str(), folded.data());
  return _structure == folded.data();
}

// Letters "GGACC" with structure "(...)" become "GgacC". Nothing is raised to upper case here, and
// letters beyond the end of the structure stay unchanged.
void Region::LowercaseUnpairedLetters() {
  for (size_t i = 0; i < _letters.size() && i < _structure.size(); ++i)
    if (_structure[i] == '.')
      _letters[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(_letters[i])));
}

void Region::UpperCase() { Sequence::UpperCaseLetters(_letters); }

void Region::LowerCase() { Sequence::LowerCaseLetters(_letters); }

void Region::ConvertToDNA() { Sequence::ConvertLettersToDNA(_letters); }
