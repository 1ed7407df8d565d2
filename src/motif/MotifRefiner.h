// Refinement of a found motif into the whole element: the search reports
// windows whose own folds passed the filters, often the upper part of a
// longer stem-loop. The refiner grows the motif's stem into the letters
// beside every region, helix pair by helix pair, as long as most regions can
// pair there in their own letters, rebuilds the consensus structure from that
// evidence, and gives every region the consensus pairs its letters can form,
// with the folding engine's energy of that structure.
//
// The rules, in the order they apply:
// - A region takes part when its place in its sequence is known and its
//   letters are there; any other region keeps what it has.
// - The stem is threaded outward from a core, one pair per step, every
//   region in its own letters: a stacked pair, a single-letter bulge on
//   either side or a 1x1 mismatch, a bulge or mismatch only when a stacked
//   pair follows it. A step is taken when more than half of the motif's
//   regions pair there canonically (AU, GC, GU); the step chosen is the one
//   most regions pair at, with the step after it weighed in, a covarying
//   pair (two regions differing in both letters, both pairing) counting
//   half a region more, ties to the stack. A region that does not pair at
//   the chosen step but pairs at another one followed by two stacked pairs
//   takes its own bulge there. A step that fewer than three quarters of the
//   regions pair at must be followed by another step in those same regions
//   and must lower their summed free energy (engine's energy): chance pairs
//   in random flanks rarely do both.
// - Two cores are tried: the motif's consensus pairs as aligned (grown from
//   their outermost columns), and every region's own hairpin loop (for
//   regions whose fold is one stem-loop, the whole stem rebuilt). The one
//   whose regions hold more base pairs is kept; ties keep the aligned core.
// - Each hairpin loop of the consensus may close by one more pair inside it
//   under the same majority rule, leaving at least 3 loop letters.
// - Each region then takes the consensus pairs its letters form canonically.
//   One that forms fewer than half of them, or loses more than half of its
//   own fold's pairs, lies out of step with the others and keeps what it has.
// - A region whose sequence ends, or holds a foreign letter, within the grown
//   extent keeps what it has: it is never moved to another place.
// The result depends on nothing but the motif: no randomness, no threads.
#ifndef HELIXSIEVE_MOTIFREFINER_H
#define HELIXSIEVE_MOTIFREFINER_H

#include <string>
#include <vector>

#include "Motif.h"

class MotifRefiner {
 public:
  // The most pairs the stem grows by on the outside.
  static constexpr int kMaxGrowth = 30;

  // The refined form of `motif`: rows match its rows one for one, isRefined
  // is set, and refined is empty. A motif without rows or without consensus
  // pairs comes back with its rows unchanged.
  // The folding engine's warnings (a pair the letters cannot form, which
  // refinement never asks for) go to `warnings`, each naming the sequence
  // and its letters.
  static Motif Refine(const Motif& motif, std::vector<std::string>* warnings = nullptr);
  // Gives every motif of the findings its refined form, the whole element
  // realigned and refolded (ElementRefiner) from regions' stretches reaching
  // as far as an element of `longestWindow` letters could; motifs are
  // refined by `workers` threads, each on its own, so the result is the same
  // for every count. Returns the engine's warnings, each naming the search,
  // profile, sequence and letters.
  static std::vector<std::string> RefineAll(RunFindings& findings, int longestWindow,
                                            int workers);

  // True for the canonical pairs AU, GC and GU in either order (T read as U).
  static bool CanPair(char first, char second);

  // What refined motifs are made of, for every way of refining.
  // The pairs of `consensus` (dot-bracket over the columns of `aligned`)
  // that the row's letters form canonically, without hairpins of fewer than
  // 3 letters, as dot-bracket over the row's letters.
  static std::string RowStructure(const std::string& aligned, const std::string& consensus);
  // One mark per column: the brackets of the consensus pairs that covary
  // (two rows pair them with different letters on both sides), '.' elsewhere.
  static std::string Covariation(const std::vector<std::string>& aligned,
                                 const std::string& consensus);
  // Per column, the share of each symbol a c g t A C G T - among the rows
  // (upper case where the row pairs the letter).
  static std::vector<std::vector<float>> Frequencies(const std::vector<MotifRow>& rows,
                                                     int columns);
};

#endif
