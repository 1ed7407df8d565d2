// A region: a stretch of a sequence's letters with its secondary structure in
// dot-bracket notation and the structure's free energy. Letters are upper case
// at paired and lower case at unpaired positions, so the case carries the
// pairing state into scoring.
#ifndef HELIXSIEVE_REGION_H
#define HELIXSIEVE_REGION_H

#include <istream>
#include <string>

class Sequence;
class ViennaLib;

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

#endif
