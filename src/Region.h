// A region: a stretch of a sequence's letters with its secondary structure in
// dot-bracket notation and the structure's free energy. Letters are upper case
// at paired and lower case at unpaired positions, so the case carries the
// pairing state into scoring.
#ifndef HELIXSIEVE_REGION_H
#define HELIXSIEVE_REGION_H

#include <istream>
#include <string>

class Sequence;

class Region {
 public:
  // Thrown by the hand-picked region reader for a letter outside the alphabet.
  class LettersNotInAlphabetException {};

  // Letters, structure of the same length, energy in kcal/mol, owner.
  Region(std::string letters, std::string structure, float energy, Sequence& parent);
  // Reads one hand-picked region (a letter line, then a structure line).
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

  // True when the structure is the minimum free energy fold of the letters.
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
};

#endif
