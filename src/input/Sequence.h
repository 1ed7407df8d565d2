// A named input sequence and the regions that belong to it: hand-picked ones
// from the input file, or the candidate regions cut from it by folding every
// window between a minimum and a maximum length.
//
// A sequence owns its regions and a region points back at its sequence: the
// two classes depend on each other, so both are declared here, Region first
// (Region.h is this header), and neither file needs the other's header.
//
// The line rule shared by all readers of the input file lives in
// LineReader.h (included here): lines of any length, CR before LF part of the
// line end.
#ifndef HELIXSIEVE_SEQUENCE_H
#define HELIXSIEVE_SEQUENCE_H

#include <istream>
#include <string>
#include <vector>

#include "LineReader.h"
#include "SharedText.h"

class Alphabet;
class Sequence;
class ViennaLib;

// A region: a stretch of a sequence's letters with its secondary structure in
// dot-bracket notation and the structure's free energy. Letters are upper case
// at paired and lower case at unpaired positions, so the case carries the
// pairing state into scoring. It points at the sequence it lies in.
class Region {
 public:
  // Thrown by the hand-picked region reader for a letter outside the alphabet.
  class LettersNotInAlphabetException {};

  // Marks a region whose letters occur nowhere in its sequence.
  static constexpr int kUnknownStart = -1;

  // Letters, structure of the same length, energy in kcal/mol, owner; the
  // region lies where its letters first occur in the owner.
  Region(std::string letters, std::string structure, float energy, Sequence& parent);
  // A candidate window: the same, lying at `start` (0-based) of the owner.
  Region(std::string letters, std::string structure, float energy, Sequence& parent, int start);
  // Reads one hand-picked region (a letter line, then a structure line); it
  // lies where its letters first occur in the owner.
  Region(std::istream& stream, Sequence& parent);
  ~Region();
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;

  // The region's letters (not the owning sequence).
  const std::string& GetSequence() const;
  Sequence* GetParent() const;
  int GetSize() const;
  char operator[](int index) const;
  const std::string& GetStructure() const;
  float GetEnergy() const;
  // Where the region lies in its sequence: 0-based offset of its first
  // letter, or kUnknownStart.
  int GetStart() const;
  bool HasPosition() const { return _start != kUnknownStart; }

  // 0-based offset of the first occurrence of `letters` in `sequenceLetters`,
  // case ignored and U read as T on both sides; kUnknownStart when there is
  // none (an empty `letters` included).
  static int LocateLetters(const std::string& sequenceLetters, const std::string& letters);

  // True when the structure is the minimum free energy fold of the letters
  // by `engine` (by default the shared engine).
  bool HasOptimalStructure(const ViennaLib& engine) const;
  bool HasOptimalStructure() const;

  void LowercaseUnpairedLetters();
  void UpperCase();
  void LowerCase();
  void ConvertToDNA();

 private:
  std::string _letters;
  std::string _structure;
  float _energy;
  Sequence* _parent;
  int _start;
};


class Sequence {
 public:
  // Reads one sequence entry, positioned right after its '>', its letters
  // counted into the background of the run's `alphabet`.
  Sequence(std::istream& stream, Alphabet& alphabet);
  Sequence(const std::string& name, const std::string& letters, Alphabet& alphabet);
  // A control sequence (shuffled input letters, for --auto): read as an
  // input sequence, but not counted into the alphabet's background, which
  // stays the input's.
  static Sequence* CreateControl(const std::string& name, const std::string& letters,
                                 const Alphabet& alphabet);
  // The same with the shared alphabet (Alphabet::GetSharedInstance), for
  // callers that hold no run.
  explicit Sequence(std::istream& stream);
  Sequence(const std::string& name, const std::string& letters);
  static Sequence* CreateControl(const std::string& name, const std::string& letters);
  virtual ~Sequence();
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;

  // Upper case, U to T, letters counted into the alphabet's background.
  void Initialize();

  // The alphabet the sequence's letters and regions are read with.
  const Alphabet& GetAlphabet() const { return *_alphabet; }
  const std::string& GetName() const;
  const std::string& GetLetters() const;
  // The same letters as one shared object: what the findings' rows hold.
  const SharedText& GetSharedLetters() const;
  // True when the input wrote the sequence in U (RNA, no T): the outputs of
  // the findings show its letters in U, as given.
  bool IsRna() const { return _rna; }
  int GetLength() const;
  char operator[](int index) const;
  char GetCharAt(int index) const;

  void UpperCase();
  void LowerCase();
  void ConvertToDNA();
  // The same conversions on any text of letters (regions use them too):
  // plain ASCII case rules, U and u to T and t, other characters unchanged.
  static void UpperCaseLetters(std::string& letters);
  static void LowerCaseLetters(std::string& letters);
  static void ConvertLettersToDNA(std::string& letters);
  // A letter's nucleotide, either case, U as T: 0 A, 1 C, 2 G, 3 T; -1 for
  // anything else (gaps, N, foreign letters).
  static int NucleotideIndex(char letter);

  int CountRegions() const;
  Region* GetRegionAtIndex(int index) const;
  int CountRejectedRegions() const;
  // Deletes every region; the rejected count stays.
  void RemoveRegions();
  // Deletes every region and zeroes the rejected count, so that candidates
  // of other lengths can be produced afresh (--auto).
  void RemoveCandidates();
  // Deletes every region but those of `kept` (in any order), which keep
  // their order: a search that is done with a sequence's candidates keeps
  // only those its profiles hold. The rejected count stays.
  void KeepOnlyRegions(std::vector<const Region*> kept);
  // The same, the other regions appended to `dropped` instead of deleted
  // (for the caller to delete).
  void KeepOnlyRegions(std::vector<const Region*> kept, std::vector<Region*>& dropped);

  // True when the next non-empty line continues the current item (it does
  // not begin with '>', '!' or '#'); empty lines are consumed.
  bool IsValidInput(std::istream& stream) const;
  // Reads the regions of one region block, keeping those with an energy
  // below `energyThreshold` (and, when `optimalOnly`, whose structure is the
  // fold of their letters by `engine`; by default the shared engine).
  void AddRegions(std::istream& stream, float energyThreshold, bool optimalOnly,
                  const ViennaLib& engine);
  void AddRegions(std::istream& stream, float energyThreshold, bool optimalOnly);

  // Candidate production: folds every window of length minLength..maxLength
  // and keeps those that pass the energy, end and loop-count tests. Does
  // nothing when the sequence already has regions.
  void ProduceRegionsInRange(int minLength, int maxLength, float energy, int hairpins,
                             int maxInternalLoops);

  // The same production in pieces, for the workers: the window starts come
  // in stretches (see ViennaLib::FoldWindowStretch), each stretch's candidates
  // are produced on their own, and the sequence then adopts all of them.
  // What a folded window must pass to become a candidate region.
  struct WindowTests {
    WindowTests(int minLength, int maxLength, float energy, int hairpins, int maxInternalLoops);
    int minLength;
    int maxLength;
    float threshold;
    int hairpins;
    int maxInternalLoops;
  };
  // The candidates of one stretch, not yet the sequence's.
  struct StretchCandidates {
    std::vector<Region*> regions;  // by length, then start
    int rejected = 0;
  };
  int CountStretches(const WindowTests& tests) const;
  // Reads the letters only: several threads may produce different stretches
  // of the same sequence at once, each folding with an engine of its own
  // (or all with the shared one). The regions belong to the caller until
  // adopted.
  StretchCandidates ProduceStretchCandidates(int stretch, const WindowTests& tests,
                                             const ViennaLib& engine);
  StretchCandidates ProduceStretchCandidates(int stretch, const WindowTests& tests);
  // Takes the candidates of every stretch (in stretch order) as its regions,
  // in the order of one production of the whole sequence: by length, then
  // start. Leaves `stretches` empty.
  void AdoptCandidates(std::vector<StretchCandidates>& stretches);
  // Deletes the regions of candidates that will not be adopted.
  static void DiscardCandidates(std::vector<StretchCandidates>& stretches);

  // End test on a dot-bracket structure.
  bool IsPadded(const char* structure, int hairpins, int minLength) const;
  // Loop-count test on a coarse-grained structure string.
  bool HasRequiredFold(const char* coarse, int hairpins, int maxInternalLoops) const;

 private:
  // Keeps the folded window [start, start + length) as a candidate of
  // `into` or counts its rejection there.
  void ExamineWindow(int start, int length, const char* structure, float energy,
                     const WindowTests& tests, StretchCandidates& into);

  // Applies a letter conversion to the letters.
  void Rewrite(void (*conversion)(std::string&));

  struct ControlTag {};
  Sequence(const std::string& name, const std::string& letters, const Alphabet& alphabet,
           ControlTag);

  const Alphabet* _alphabet;
  // Where Initialize counts the letters; null for a control sequence.
  Alphabet* _background;
  std::string _name;
  SharedText _letters;
  std::vector<Region*> _regions;
  int _rejectedRegions;
  bool _rna = false;
};

#endif
