// The single gateway from the tool to the folding engine: minimum free energy
// fold of a window, free energy of a given structure, coarse-grained structure
// string, and the set-up and release of the engine's work arrays.
#ifndef HELIXSIEVE_VIENNALIB_H
#define HELIXSIEVE_VIENNALIB_H

#include <string>

class ViennaLib {
 public:
  static ViennaLib* GetSharedInstance();
  static void DestroyInstance();

  // Writes the MFE structure of `letters` into `structure` (at least
  // strlen(letters) + 1 bytes) and returns its energy in kcal/mol.
  float Fold(const char* letters, char* structure) const;
  // Coarse-grained string of a dot-bracket structure; newly allocated with
  // new[], released by the caller with delete[].
  char* ConvertToCompact(const std::string& structure) const;
  // Free energy of `structure` on `letters`; a structure of another length or
  // with unbalanced brackets ends the process with the engine's message.
  float CalcEnergy(const std::string& letters, const std::string& structure) const;

  // Engine switches and work arrays.
  void SetNoLonelyPairs(bool on) const;
  void InitializeFold(int length) const;
  void FreeArrays() const;

 private:
  ViennaLib() = default;
  static ViennaLib* _instance;
};

#endif
