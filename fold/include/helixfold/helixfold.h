// helixfold: minimum-free-energy folding of RNA windows, the free energy of a
// given structure and the coarse-grained structure string, with the Turner
// 1999 parameters at 37 C, dangles on one side of a helix end (or both when
// two or more unpaired bases allow it), GU pairs allowed and special
// tetraloops on. Results are those of the classic 1.8 folding library, ties
// included.
//
// Energies come back in kcal/mol as float, (float)(E / 100.0) of the integer
// energy E in dcal/mol. Letters may be in either case and T is read as U; the
// gap, N and every other foreign character cannot pair. The tetraloop bonus is
// matched on the letters exactly as given, so lower case or T in a tetraloop
// means no bonus, as in the reference.
//
// A FoldContext holds everything a fold needs besides the letters: the
// isolated-pair switch and the work arrays. Contexts never share anything,
// so each thread folding with a context of its own is independent of every
// other. The free functions below work on one process-wide context, kept
// for callers that fold in one place: Fold, the set-up calls and the switch
// are for one thread; their multi-window fold keeps its work arrays per
// thread and only reads the switch, so stretches of windows can be folded
// in several threads at once.
// The consensus fold of alignments is declared in helixfold/alifold.h.
#ifndef HELIXFOLD_HELIXFOLD_H
#define HELIXFOLD_HELIXFOLD_H

#include <functional>
#include <memory>
#include <string>

namespace helixfold {

// The returned float of an integer energy in dcal/mol.
inline float EnergyToKcal(int energyDcal) { return static_cast<float>(energyDcal / 100.0); }

// Forbids isolated base pairs in folds: every helix then has two or more
// pairs. Off by default, as in the reference library; the tool turns it on
// before anything else. Evaluation does not depend on it.
void SetNoLonelyPairs(bool on);
bool GetNoLonelyPairs();

// The folding model in words, for a program's version line: "Turner 1999
// parameters, 37 C, dangles 1, GU pairs, special tetraloops", then ", no
// isolated base pairs" while SetNoLonelyPairs is on.
std::string DescribeModel();

// Sizes the work arrays of Fold for texts of up to `length` letters. A length
// below 1 is the reference's fatal error: its message on stderr, exit status
// 1. TryInitializeFold returns false instead.
void InitializeFold(int length);
bool TryInitializeFold(int length);
// Releases the work arrays; the next Fold sizes them again. Safe to repeat.
void FreeArrays();
// Current capacity of the work arrays (0 when released or never set up).
int Capacity();

// MFE fold of `sequence` (zero-terminated). Writes n characters of '(', ')'
// and '.' and a terminating zero to `structure`, which must hold n + 1.
// Grows the work arrays when the text is longer than their capacity. Texts
// shorter than 5 letters, or without any possible helix, give all dots and 0.
// The empty text gives "" and 0, except before any set-up, where it is the
// InitializeFold error, as in the reference.
float Fold(const char* sequence, char* structure);

// Free energy of `structure` on `sequence` in dcal/mol, or the reason it
// cannot be evaluated: the lengths differ (checked first), or a ')' has no
// '(' before it or a '(' stays open. Only '(' and ')' pair; every other
// character is an unpaired position. A pair whose bases cannot pair is scored
// as a non-standard pair with one line "WARNING: bases i and j (xy) can't
// pair!" (1-based, letters as given), appended to `warnings`, or written on
// stderr when `warnings` is null. A hairpin of fewer than 3 unpaired bases
// adds 1,000,000 dcal/mol, as in the reference.
enum class EvalStatus { Ok, UnequalLength, UnbalancedBrackets };
EvalStatus TryEnergyOfStructure(const std::string& sequence, const std::string& structure,
                                int* energyDcal, std::string* warnings);

// The reference's message for a structure refused with `status` (for
// brackets preceded by the structure), framed by its line ends as it is
// written on stderr; empty for Ok.
std::string EvalFailureMessage(EvalStatus status, const std::string& structure);

// As above in kcal/mol, warnings on stderr. A length mismatch or unbalanced
// brackets write EvalFailureMessage on stderr and end the process with
// status 1.
float EnergyOfStructure(const char* sequence, const char* structure);

// Coarse-grained structure string of a dot-bracket structure: the exterior
// loop "(...R)" holding one group per helix, "(" + the helices nested in its
// loop + a letter for that loop + ")": H hairpin, B bulge, I interior loop,
// M multiloop; for example "((((H)I)(H)R)". "(R)" for no pair. Returns false
// for a character other than '.', '(' and ')'. A bracket without partner is
// read as unpaired (the reference leaves such structures undefined).
bool TryCoarseGrained(const std::string& structure, std::string* coarse);
// As above; a foreign character writes the reference's message on stderr and
// ends the process with status 1.
std::string CoarseGrained(const std::string& structure);

// One window of a multi-window fold.
struct Window {
  int start;              // 0-based position in the text
  int length;             // number of letters
  const char* structure;  // `length` characters plus a terminating zero,
                          // valid during the visit only
  float energy;           // kcal/mol
};

// Window starts taken together by one fold: a stretch of starts folds only
// the letters its windows cover (the stretch and the longest window beyond
// it), so the memory of a multi-window fold follows the window length and
// not the text. 4096 starts of 40-letter windows take about 4 MB.
constexpr int kStretchStarts = 4096;

// Folds every window of `text` with length from minLength (at least 1) to
// min(maxLength, n), each exactly as Fold would fold it alone, ties
// included. The window starts are taken in stretches of `stretchStarts`
// (see kStretchStarts), stretch by stretch in text order; within a stretch
// the windows come by increasing length and then start (a text of at most
// `stretchStarts` letters is one stretch: by length, then start). Windows for
// which `skip(start, length)` returns true are neither folded nor visited;
// `skip` may be empty. The loop tables of a stretch are computed once for
// all its windows, so time grows linearly with n and memory not at all.
// Does not touch the work arrays of Fold.
void FoldWindows(const std::string& text, int minLength, int maxLength,
                 const std::function<bool(int start, int length)>& skip,
                 const std::function<void(const Window&)>& visit,
                 int stretchStarts = kStretchStarts);

// The stretches of FoldWindows on a text of `textLength` letters.
int CountWindowStretches(int textLength, int minLength, int maxLength,
                         int stretchStarts = kStretchStarts);
// The windows of stretch `stretch` alone (0 .. CountWindowStretches - 1),
// as FoldWindows visits them. Each thread keeps work arrays of its own, reused
// from call to call: several threads may fold stretches of the same text at
// once, provided SetNoLonelyPairs is not called meanwhile.
void FoldWindowStretch(const std::string& text, int stretch, int minLength, int maxLength,
                       const std::function<bool(int start, int length)>& skip,
                       const std::function<void(const Window&)>& visit,
                       int stretchStarts = kStretchStarts);

// The engine's state for one thread at a time: the calls of the free
// functions above, with the same results, on a switch and work arrays of
// its own. A context may move between threads, but two calls on the same
// context must not overlap.
class FoldContext {
 public:
  explicit FoldContext(bool noLonelyPairs = false);
  ~FoldContext();
  FoldContext(const FoldContext&) = delete;
  FoldContext& operator=(const FoldContext&) = delete;

  void SetNoLonelyPairs(bool on);
  bool GetNoLonelyPairs() const;
  std::string DescribeModel() const;
  bool TryInitializeFold(int length);
  void InitializeFold(int length);
  void FreeArrays();
  int Capacity() const;
  float Fold(const char* sequence, char* structure);
  void FoldWindows(const std::string& text, int minLength, int maxLength,
                   const std::function<bool(int start, int length)>& skip,
                   const std::function<void(const Window&)>& visit,
                   int stretchStarts = kStretchStarts);
  void FoldWindowStretch(const std::string& text, int stretch, int minLength, int maxLength,
                         const std::function<bool(int start, int length)>& skip,
                         const std::function<void(const Window&)>& visit,
                         int stretchStarts = kStretchStarts);

  struct State;

 private:
  std::unique_ptr<State> _state;
};

}  // namespace helixfold

#endif
