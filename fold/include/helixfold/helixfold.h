// helixfold: minimum-free-energy folding of RNA windows, the free energy of a
// given structure and the coarse-grained structure string, with the Turner
// 1999 parameters at 37 C, dangles 1, GU pairs allowed and special tetraloops
// on. Results match the classic 1.x folding library exactly, ties included.
//
// Energies come back in kcal/mol as float, (float)(E / 100.0) of the integer
// energy E in dcal/mol. The engine keeps its work arrays between calls, like
// the library it reproduces; it is not thread-safe.
#ifndef HELIXFOLD_HELIXFOLD_H
#define HELIXFOLD_HELIXFOLD_H

#include <functional>
#include <string>

namespace helixfold {

// Forbids isolated base pairs in folds (no effect on evaluation).
void SetNoLonelyPairs(bool on);
bool GetNoLonelyPairs();

// Sizes the work arrays for texts of up to `length` letters (length >= 1).
void InitializeFold(int length);
// Releases the work arrays; the next Fold grows them again. Safe to repeat.
void FreeArrays();
// Current capacity of the work arrays (0 when released or never set up).
int Capacity();

// MFE fold of `sequence` (zero-terminated, any case, T read as U, other
// characters unable to pair). Writes n characters and a terminating zero to
// `structure` (n + 1 bytes). Grows the work arrays when needed.
float Fold(const char* sequence, char* structure);

// Free energy of `structure` on `sequence`, or the reason it cannot be
// evaluated. Writes the non-canonical pair warnings to `warnings` when given.
enum class EvalStatus { Ok, UnequalLength, UnbalancedBrackets };
EvalStatus TryEnergyOfStructure(const std::string& sequence, const std::string& structure,
                                int* energyDcal, std::string* warnings);

// Free energy of `structure` on `sequence` in kcal/mol. Warnings go to stderr;
// on a length mismatch or unbalanced brackets it writes the library's message
// on stderr and ends the process with status 1, as the reference library does.
float EnergyOfStructure(const char* sequence, const char* structure);

// Coarse-grained structure string of a dot-bracket structure, for example
// "((H)(H)M)R)" style strings such as "(((H)(H)M)R)". Returns false for a
// character other than '.', '(' and ')'.
bool TryCoarseGrained(const std::string& structure, std::string* coarse);
// As above; a foreign character writes the library's message and exits(1).
std::string CoarseGrained(const std::string& structure);

// One window of a multi-window fold.
struct Window {
  int start;              // 0-based position in the text
  int length;             // number of letters
  const char* structure;  // `length` characters plus a terminating zero
  float energy;           // kcal/mol
};

// Folds every window of `text` with length from minLength to
// min(maxLength, n), by increasing length and then start, exactly as folding
// each window alone. Windows for which `skip(start, length)` returns true are
// not reported (and need not be folded).
void FoldWindows(const std::string& text, int minLength, int maxLength,
                 const std::function<bool(int start, int length)>& skip,
                 const std::function<void(const Window&)>& visit);

}  // namespace helixfold

#endif
