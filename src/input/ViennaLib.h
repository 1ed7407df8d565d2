// The single gateway from the tool to the folding engine: minimum free energy
// fold of a window, free energy of a given structure, coarse-grained structure
// string, and the set-up and release of the engine's work arrays.
//
// An engine object folds in one thread at a time: a run keeps one per worker
// thread, each with the run's isolated-pair rule and work arrays of its own.
// The shared instance is the engine's process-wide state, for callers that
// fold in one place.
#ifndef HELIXSIEVE_VIENNALIB_H
#define HELIXSIEVE_VIENNALIB_H

#include <functional>
#include <memory>
#include <string>

namespace helixfold {
class FoldContext;
}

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

  // An engine of its own: isolated pairs forbidden or not, no work arrays
  // until a fold needs them.
  explicit ViennaLib(bool noLonelyPairs);
  ~ViennaLib();
  ViennaLib(const ViennaLib&) = delete;
  ViennaLib& operator=(const ViennaLib&) = delete;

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
  // work arrays untouched. The shared instance lets several threads fold
  // stretches at once; any other engine folds in one thread at a time.
  void FoldWindowStretch(const std::string& letters, int stretch, int minLength, int maxLength,
                         const std::function<bool(int start, int length)>& skip,
                         const std::function<void(int start, int length, const char* structure,
                                                  float energy)>& visit) const;
  // The computations that need neither the switch nor work arrays.
  static int CountWindowStretches(int length, int minLength, int maxLength);
  static int StretchStarts();
  // Coarse-grained string of a dot-bracket structure; newly allocated with
  // new[], released by the caller with delete[].
  static char* ConvertToCompact(const std::string& structure);
  // Free energy of `structure` on `letters`; a structure of another length or
  // with unbalanced brackets throws MalformedStructureException.
  static float CalcEnergy(const std::string& letters, const std::string& structure);
  // The same, the engine's warnings (a pair the letters cannot form) appended
  // to `warnings` instead of written on standard error.
  static float CalcEnergy(const std::string& letters, const std::string& structure,
                          std::string* warnings);

  // The folding model in words (parameters, temperature, dangles, the
  // isolated-pair switch), for the version line.
  std::string DescribeModel() const;

  // Engine switches and work arrays.
  void SetNoLonelyPairs(bool on) const;
  bool GetNoLonelyPairs() const;
  void InitializeFold(int length) const;
  void FreeArrays() const;

 private:
  ViennaLib();
  static ViennaLib* _instance;
  // Null for the shared instance, which folds with the engine's own state.
  std::unique_ptr<helixfold::FoldContext> _context;
};

#endif
