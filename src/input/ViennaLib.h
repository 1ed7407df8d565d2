// The single gateway from the tool to the folding engine: minimum free energy
// fold of a window, free energy of a given structure, coarse-grained structure
// string, and the set-up and release of the engine's work arrays.
#ifndef HELIXSIEVE_VIENNALIB_H
#define HELIXSIEVE_VIENNALIB_H

#include <functional>
#include <string>

class ViennaLib {
 public:
  // A hand-picked structure the engine cannot evaluate (another length than
  // its letters, or unbalanced brackets), with the engine's own message for
  // the error stream. The run ends on it with status 1, as the engine would
  // end it; it is thrown rather than ended here so that only the driver ends
  // the process.
  class MalformedStructureException {
   public:
    explicit MalformedStructureException(const std::string& message) : _message(message) {}
    const std::string& GetMessage() const { return _message; }

   private:
    std::string _message;
  };

  static ViennaLib* GetSharedInstance();
  static void DestroyInstance();

  // Writes the MFE structure of `letters` into `structure` (at least
  // strlen(letters) + 1 bytes) and returns its energy in kcal/mol.
  float Fold(const char* letters, char* structure) const;
  // Folds the windows of `letters` with a length from minLength (below 1
  // read as 1) to min(maxLength, its length) whose start lies in stretch
  // `stretch` (StretchStarts() starts each, 0 .. CountWindowStretches - 1),
  // by increasing length and then start, each as Fold folds it alone (ties
  // included), in one pass over the stretch's letters. Windows for which
  // skip(start, length) is true are not folded. `visit` gets each folded
  // window's start, length, structure (valid during the call only) and
  // energy. Needs neither InitializeFold nor FreeArrays and leaves Fold's
  // work arrays untouched; several threads may fold stretches at once.
  void FoldWindowStretch(const std::string& letters, int stretch, int minLength, int maxLength,
                         const std::function<bool(int start, int length)>& skip,
                         const std::function<void(int start, int length, const char* structure,
                                                  float energy)>& visit) const;
  int CountWindowStretches(int length, int minLength, int maxLength) const;
  static int StretchStarts();
  // Coarse-grained string of a dot-bracket structure; newly allocated with
  // new[], released by the caller with delete[].
  char* ConvertToCompact(const std::string& structure) const;
  // Free energy of `structure` on `letters`; a structure of another length or
  // with unbalanced brackets throws MalformedStructureException.
  float CalcEnergy(const std::string& letters, const std::string& structure) const;
  // The same, the engine's warnings (a pair the letters cannot form) appended
  // to `warnings` instead of written on standard error.
  float CalcEnergy(const std::string& letters, const std::string& structure,
                   std::string* warnings) const;

  // The folding model in words (parameters, temperature, dangles, the
  // isolated-pair switch), for the version line.
  std::string DescribeModel() const;

  // Engine switches and work arrays.
  void SetNoLonelyPairs(bool on) const;
  void InitializeFold(int length) const;
  void FreeArrays() const;

 private:
  ViennaLib() = default;
  static ViennaLib* _instance;
};

#endif
