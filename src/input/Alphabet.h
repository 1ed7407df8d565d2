// The run's scoring alphabet: the four nucleotides unpaired (lower case) and
// paired (upper case) plus the gap, their substitution costs, the background
// letter counts of the input sequences and the scoring parameters file.
#ifndef HELIXSIEVE_ALPHABET_H
#define HELIXSIEVE_ALPHABET_H

#include <iosfwd>
#include <string>

class Alphabet {
 public:
  // A process-wide instance, for callers that hold no run of their own; a
  // run owns its alphabet and never reads this one.
  static Alphabet* CreateAlphabet(const std::string& letters, char gap);
  // Creates the fallback alphabet "acgt" with gap '_' when none exists yet.
  static Alphabet* GetSharedInstance();
  static void DestroyInstance();

  Alphabet(const std::string& letters, char gap);
  virtual ~Alphabet();
  Alphabet(const Alphabet&) = delete;
  Alphabet& operator=(const Alphabet&) = delete;

  // Letters: index k < number of letters is the k-th letter, the last index
  // (GetSize() - 1) is the gap.
  unsigned GetSize() const;
  char GetGap() const;
  int GetLetterIndex(char c) const {
    const unsigned char code = static_cast<unsigned char>(c);
    return code >= 128 ? -1 : _letterIndex[code];
  }
  char GetLetterAtIndex(unsigned index) const;
  bool HasLetter(char c) const;
  bool SequenceIsCorrect(const std::string& text) const;
  bool SequenceIsCorrect(const char* text) const;

  // Background counts: letters are counted case-insensitively into the
  // lower-case (unpaired) indices.
  void CountLettersOccurences(const std::string& text);
  int GetLetterOccurencesAtIndex(int index) const;
  int GetLetterOccurences(char c) const;
  // The total is cached on the first call that finds a non-zero sum.
  int GetTotalOccurences(bool recount) const;
  float GetLetterFrequencyAtIndex(int index) const;

  // Costs (scores: larger is better).
  float CalcAlignmentCost(char a, char b) const;
  // Structure characters are '(' ')' '.' of the regions, or 0 for a gap or a
  // profile column.
  float GetAlignmentCost(char a, char b, char structureA, char structureB) const {
    return GetAlignmentCostAtIndex(GetLetterIndex(a), GetLetterIndex(b), structureA, structureB);
  }
  // The same for two alphabet indices: the alignment tables look their
  // letters up once, not once per cell. Inline: it runs for every cell.
  float GetAlignmentCostAtIndex(int first, int second, char structureFirst,
                                char structureSecond) const {
    if ((structureFirst == '(' && structureSecond == ')') ||
        (structureFirst == ')' && structureSecond == '('))
      return -500.0f;
    if ((structureFirst == '(' || structureFirst == ')') && structureFirst == structureSecond)
      return 1.0f;
    return _costs[first][second];
  }
  // The cost table entry of two alphabet indices: the cost of their symbols
  // where no pairing rule applies (a profile column's side).
  float GetCostAtIndex(unsigned first, unsigned second) const { return _costs[first][second]; }
  // Writes the table costs of (gap, b), (a, gap) and (a, b) into the pointers
  // that are not null.
  void GetAlignmentCost(char a, char b, float* gapAgainstB, float* aAgainstGap,
                        float* aAgainstB) const;

  // Scoring parameters: one free title line, then nine numbers. A file that
  // cannot be read is reported on `messages` (by default standard output).
  void ParseScoringFile(const std::string& fileName, std::ostream& messages);
  void ParseScoringFile(const std::string& fileName);
  void SetScoringParameters(float p1, float p2, float p3, float p4, float p5, float p6,
                            float p7, float p8, float gapGamma);
  float GetGapGamma() const;
  // The first eight parameters, index 0-7 (for inspection).
  float GetScoringParameter(int index) const;

 private:
  void SetLetters(const std::string& letters);
  void SetGap(char gap);

  static Alphabet* _instance;

  std::string _letters;
  char _gap;
  int _letterIndex[128];
  float** _costs;
  int* _letterOccurences;
  mutable int _totalOccurences;
  float _scoringParameters[8];
  float _gapGamma;
};

#endif
