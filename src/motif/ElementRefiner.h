// The whole element of a found motif, by realigning and refolding: every
// region is taken with the letters beside it in its sequence (as far as the
// longest window the search folded reaches past it), these stretches are
// aligned to each other as structured RNA is aligned, the consensus
// structure is folded from the alignment (the engine's alignment fold: the
// rows' folding energy averaged, a reward for pairs that covary, a penalty
// for rows that cannot pair), and the two steps alternate until the
// alignment no longer changes. Once a consensus forms no pair, the pairs
// that most rows' own folds place on the same two columns guide the aligner
// too, in the columns the consensus leaves free. The thorough refinement
// then realigns the stretches to a covariance-model-like profile of the
// element (ConsensusModel, ModelAligner: pairs and letters scored together)
// and keeps that alignment where its element folds clearly lower; it then
// searches every member's whole sequence with the element's model and moves
// a member whose element lies clearly better elsewhere (the search kept a
// hairpin of another kind there). Each
// region then takes the consensus pairs its letters form, and the element's
// ends are its outermost consensus pairs.
//
// A region whose place in its sequence is not known, or whose letters are
// not there, or that forms no consensus pair, keeps what it has. The result
// depends on nothing but the motif: no randomness, no threads.
#ifndef HELIXSIEVE_ELEMENTREFINER_H
#define HELIXSIEVE_ELEMENTREFINER_H

#include <string>
#include <vector>

#include "Motif.h"
#include "PairSupport.h"

class WorkerPool;

class ElementRefiner {
 public:
  // Alignment and fold alternate at most this often: they settle in two or
  // three rounds when the element is there.
  static constexpr int kMaxRounds = 4;
  // Weights of the letters' own-fold states tried in the alignment
  // (StructuralAligner::kStateMatch is one of them): from none to as much
  // as a matching letter.
  static constexpr double kStateWeights[] = {0.0, 0.15, 0.25, 0.5, 1.0};
  // Stacked pairs by which every consensus helix is grown at either end
  // for the aligner (the fold then decides whether they form).
  static constexpr int kHelixGrowth[] = {0, 2};
  // Rounds of realigning the stretches to the consensus model of their
  // element and refolding; the columns beside the element the model also
  // takes, per way tried; how far past a row's element (beyond half the
  // model's columns) its letters are searched; how many letters beside the
  // element are folded with it; by how much (a share of its energy) a
  // realigned element must fold lower than the one it replaces.
  static constexpr int kModelRounds = 2;
  static constexpr int kModelBeside[] = {0, 15};
  static constexpr double kModelGain = 0.08;
  static constexpr int kModelReach = 10;
  static constexpr int kModelMargin = 10;
  // By how many bits another place in a member's sequence must fit the
  // element's model better than its stretch does for the member to move
  // there, and which share of the members' median fit the place must reach.
  static constexpr double kMoveGain = 3.0;
  static constexpr double kMoveFit = 0.4;
  // The most regions aligned to each other; the others are aligned to the
  // element they make.
  static constexpr std::size_t kMaxAligned = 40;

  // The refined form of `motif`: rows match its rows one for one, isRefined
  // is set, and refined is empty. Each region's stretch reaches as far on
  // either side as an element of `longestWindow` letters holding the region
  // could, within its sequence, and stops before a letter that is not a
  // nucleotide.
  // The engine's warnings, if any, go to `warnings`. A region of a sequence
  // found not to carry the motif (--members) keeps what it has.
  // With `thorough` the stretches are aligned in every way (kStateWeights
  // times kHelixGrowth) and the lowest-folding alignment kept; without, in
  // the first way only (letters alone, helices as folded), at a tenth of
  // the cost. With `pool` the ways are aligned on its workers (never from
  // one of them), with the same result.
  static Motif Refine(const Motif& motif, int longestWindow,
                      std::vector<std::string>* warnings = nullptr, bool thorough = true,
                      WorkerPool* pool = nullptr);
  // Gives every motif of the findings its refined form from regions'
  // stretches reaching as far as an element of `longestWindow` letters
  // could; motifs are refined by `workers` threads, each on its own, so the
  // result is the same for every count. Returns the engine's warnings, each
  // naming the search, profile, sequence and letters.
  static std::vector<std::string> RefineAll(RunFindings& findings, int longestWindow,
                                            int workers);

  // PairSupport's, for the callers of the refinement.
  static std::string OwnFoldMajority(const std::vector<std::string>& aligned,
                                     const std::vector<std::string>& ownFolds);
  static std::vector<std::string> SharedRowPairs(const std::vector<std::string>& aligned,
                                                 const std::vector<std::string>& alignedStructures);
  static constexpr int kHelixBulge = PairSupport::kHelixBulge;
  static constexpr int kRowShift = PairSupport::kRowShift;
  static std::string SharedPairs(const std::vector<std::string>& aligned,
                                 const std::string& structure);
};

#endif
