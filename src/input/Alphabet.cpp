// Scoring alphabet: letter indices, substitution costs, background counts and
// the scoring parameters file.
#include "Alphabet.h"

#include <cctype>
#include <fstream>
#include <iostream>

#include "LineReader.h"

// Maps the alphabet's symbols to indices and answers, from tables filled once in the constructor,
// what aligning two symbols costs. The gap takes the last index, and the cost table and the
// background counts are addressed by these same indices. CountLettersOccurences adds to the
// counts, and frequencies divide them by a cached total, so letters counted after that total was
// stored enter it only through GetTotalOccurences(true). The scoring parameters are kept apart
// from the costs: reading or setting them does not rebuild the cost table.
Alphabet* Alphabet::_instance = nullptr;

Alphabet* Alphabet::CreateAlphabet(const std::string& letters, char gap) {
  _instance = new Alphabet(letters, gap);
  return _instance;
}

Alphabet* Alphabet::GetSharedInstance() {
  if (_instance == nullptr) CreateAlphabet("acgt", '_');
  return _instance;
}

// Sequences built on the shared instance keep a pointer to it and must not use it after this call.
// The reset to null lets GetSharedInstance create a new one, whose counts start at zero.
void Alphabet::DestroyInstance() {
  if (_instance == nullptr) return;
  delete _instance;
  _instance = nullptr;
}

Alphabet::Alphabet(const std::string& letters, char gap) {
  SetLetters(letters);
  SetGap(gap);
  // GetSize counts the letters plus the gap, so the letters must be set first: "acgtACGT" gives 9.
  const unsigned size = GetSize();
  _totalOccurences = 0;
  // The construction values equal the fixed costs of the table below.
  const float initial[8] = {2.0f, -500.0f, 0.5f, -1.0f, -500.0f, -0.5f, -15.0f, -15.0f};
  for (int k = 0; k < 8; ++k) _scoringParameters[k] = initial[k];
  // No parameter file has been read yet; 0 rather than an indeterminate value.
  _gapGamma = 0.0f;

  _letterOccurences = new int[size]();
  _costs = new float*[size];
  for (unsigned i = 0; i < size; ++i) {
    _costs[i] = new float[size];
    for (unsigned j = 0; j < size; ++j)
      _costs[i][j] = CalcAlignmentCost(GetLetterAtIndex(i), GetLetterAtIndex(j));
  }

  // With letters "acgtACGT" and gap '_', 'a' maps to 0, 'T' to 7 and '_' to 8; codes without a
  // symbol stay at -1.
  for (int code = 0; code < 128; ++code) _letterIndex[code] = -1;
  // A repeated letter keeps its later position; the gap overrides a letter.
  for (unsigned k = 0; k + 1 < size; ++k) {
    const unsigned char c = static_cast<unsigned char>(_letters[k]);
    if (c < 128) _letterIndex[c] = static_cast<int>(k);
  }
  const unsigned char gapCode = static_cast<unsigned char>(_gap);
  if (gapCode < 128) _letterIndex[gapCode] = static_cast<int>(size - 1);
}

Alphabet::~Alphabet() {
  // The row count is derived from the letters again, so their number must not change after
  // construction.
  const unsigned size = GetSize();
  for (unsigned i = 0; i < size; ++i) delete[] _costs[i];
  delete[] _costs;
  delete[] _letterOccurences;
}

void Alphabet::SetLetters(const std::string& letters) { _letters = letters; }

void Alphabet::SetGap(char gap) { _gap = gap; }

unsigned Alphabet::GetSize() const { return static_cast<unsigned>(_letters.size()) + 1; }

char Alphabet::GetGap() const { return _gap; }


char Alphabet::GetLetterAtIndex(unsigned index) const {
  if (index < _letters.size()) return _letters[index];
  return _gap;
}

// The gap is compared directly because the index table covers only codes below 128.
bool Alphabet::HasLetter(char c) const { return c == _gap || GetLetterIndex(c) >= 0; }

bool Alphabet::SequenceIsCorrect(const std::string& text) const {
  for (char c : text)
    if (!HasLetter(c)) return false;
  return true;
}

bool Alphabet::SequenceIsCorrect(const char* text) const {
  for (; *text != '\0'; ++text)
    if (!HasLetter(*text)) return false;
  return true;
}

void Alphabet::CountLettersOccurences(const std::string& text) {
  for (char c : text) {
    const int index =
        GetLetterIndex(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    // Characters without an index are skipped, so they do not enter the total either.
    if (index >= 0) ++_letterOccurences[index];
  }
}

int Alphabet::GetLetterOccurencesAtIndex(int index) const { return _letterOccurences[index]; }

int Alphabet::GetLetterOccurences(char c) const {
  const int index = GetLetterIndex(c);
  return index < 0 ? 0 : _letterOccurences[index];
}

int Alphabet::GetTotalOccurences(bool recount) const {
  // A cached 0 stands for "not summed yet", so the sum is repeated until some letter has been
  // counted.
  if (_totalOccurences != 0 && !recount) return _totalOccurences;
  int total = 0;
  for (unsigned k = 0; k < GetSize(); ++k) total += _letterOccurences[k];
  // Stored only when it changed: the workers score profiles at once, and
  // while the counts stay as they are they only read the cache.
  if (_totalOccurences != total) _totalOccurences = total;
  return total;
}

// At least one letter must have been counted before, since the total is the divisor.
float Alphabet::GetLetterFrequencyAtIndex(int index) const {
  return static_cast<float>(_letterOccurences[index]) /
         static_cast<float>(GetTotalOccurences(false));
}

// With gap '_', 'a' against 'a' gives 2, 'A' against 'A' 0.5, 'a' against 'c' -1, 'A' against 'C'
// -0.5 and 'a' against 'C' -500.
float Alphabet::CalcAlignmentCost(char a, char b) const {
  // The gap is never lower case; only ASCII letters are, in the C locale.
  auto isLower = [this](char c) { return c != _gap && c >= 'a' && c <= 'z'; };
  if (a == b) {
    if (a == _gap) return 0.0f;
    return isLower(a) ? 2.0f : 0.5f;
  }
  // This must come before the case tests: isLower is false for the gap, so 'a' against '_' would
  // otherwise end at -500 as a mixed pair.
  if (a == _gap || b == _gap) return -15.0f;
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  if (lower(a) == lower(b)) return -500.0f;
  const bool lowerA = isLower(a), lowerB = isLower(b);
  if (lowerA && lowerB) return -1.0f;
  if (lowerA != lowerB) return -500.0f;
  return -0.5f;
}


void Alphabet::GetAlignmentCost(char a, char b, float* gapAgainstB, float* aAgainstGap,
                                float* aAgainstB) const {
  // Both characters must belong to the alphabet, because their indices go into the table
  // unchecked.
  const int gapIndex = static_cast<int>(GetSize()) - 1;
  const int indexA = GetLetterIndex(a), indexB = GetLetterIndex(b);
  if (gapAgainstB != nullptr) *gapAgainstB = _costs[gapIndex][indexB];
  if (aAgainstGap != nullptr) *aAgainstGap = _costs[indexA][gapIndex];
  if (aAgainstB != nullptr) *aAgainstB = _costs[indexA][indexB];
}

void Alphabet::ParseScoringFile(const std::string& fileName) {
  ParseScoringFile(fileName, std::cout);
}

void Alphabet::ParseScoringFile(const std::string& fileName, std::ostream& messages) {
  std::ifstream file(fileName);
  std::string title;
  // An empty file is reported like one that cannot be opened; in both cases the parameters stay as
  // they were.
  if (!file.is_open() || !LineReader::ReadLine(file, title)) {
    messages << "Errror while reading parameters file '" << fileName << "'\n";
    return;
  }
  // A number that cannot be read leaves its parameter, and all later ones,
  // at their previous values.
  float values[9];
  for (int k = 0; k < 8; ++k) values[k] = _scoringParameters[k];
  values[8] = _gapGamma;
  for (int k = 0; k < 9; ++k) {
    float value;
    // A failed extraction may overwrite its target, hence the local variable. After the title,
    // "1.5 2 x" changes the first two parameters and keeps the other seven.
    if (!(file >> value)) break;
    values[k] = value;
  }
  SetScoringParameters(values[0], values[1], values[2], values[3], values[4], values[5],
                       values[6], values[7], values[8]);
}

void Alphabet::SetScoringParameters(float p1, float p2, float p3, float p4, float p5,
                                    float p6, float p7, float p8, float gapGamma) {
  const float values[8] = {p1, p2, p3, p4, p5, p6, p7, p8};
  for (int k = 0; k < 8; ++k) _scoringParameters[k] = values[k];
  _gapGamma = gapGamma;
}

float Alphabet::GetGapGamma() const { return _gapGamma; }

float Alphabet::GetScoringParameter(int index) const { return _scoringParameters[index]; }
