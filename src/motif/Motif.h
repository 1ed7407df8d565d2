// What a run found, as every output writer sees it: each reported profile as
// plain aligned rows, with where each region lies in its sequence, and what
// the run adds to it (significance of a length range, the refined element).
// The search fills it once, after its last report; the writers (Stockholm,
// table, page) read only this and know nothing of the search.
#ifndef HELIXSIEVE_MOTIF_H
#define HELIXSIEVE_MOTIF_H

#include <string>
#include <utility>
#include <vector>

#include "SharedText.h"

class Sequence;

// One aligned region of a motif.
struct MotifRow {
  // The region's sequence, which the run's member test tells rows apart by;
  // null in hand-made motifs. It lives only as long as the run.
  const Sequence* sequence = nullptr;
  SharedText sequenceName;        // whole name, as in the input
  // The whole sequence, upper case, U read as T, so that refinement can
  // reach the flanks: the sequence's own letters, shared by all its rows.
  SharedText sequenceLetters;
  int start = 0;                // 1-based, inclusive; 0 when unknown
  int end = 0;                  // 1-based, inclusive; 0 when unknown
  // The region's letters, upper case, and its dot-bracket structure; like
  // the aligned texts below, shared with the rows of other motifs that
  // hold the same.
  SharedText letters;
  SharedText structure;
  float energy = 0.0f;          // kcal/mol, of `structure` on `letters`
  bool hasFitness = false;
  float fitness = 0.0f;         // the region's fitness against the profile
  // One character per column: the region's letters upper case, '-' at gaps;
  // and the region's structure on the same columns, '.' at gaps.
  SharedText aligned;
  SharedText alignedStructure;
  // The region's sequence was written in U: the outputs of the findings show
  // its letters in U (the tool itself reads U as T throughout).
  bool rna = false;

  // Whether the sequence carries the motif (--members): the region's
  // p-value against the sequence's null forms and its Benjamini-Hochberg
  // q-value over the motif's sequences.
  bool hasMembership = false;
  bool member = true;
  double memberP = 1.0;
  double memberQ = 1.0;

  bool HasPosition() const { return start > 0; }
};

// Significance of the length range a motif was found in (with --auto).
struct MotifSignificance {
  bool present = false;
  int minLength = 0;
  int maxLength = 0;
  double z = 0.0;
  double empiricalP = 1.0;
  bool fitted = false;  // false: fewer than 3 distinct control scores
  double fittedP = 1.0;
  double adjustedP = 1.0;  // fittedP times the number of ranges, at most 1
  // Where there is no fit, adjustedP adjusts empiricalP instead.
  bool hasZ = false;  // false when the controls' scores do not differ
  double gumbelMu = 0.0;
  double gumbelLambda = 0.0;
  int controls = 0;  // control sets searched
  int ranges = 0;    // length ranges searched, the Bonferroni factor
  bool chosen = false;  // the range whose motif is reported first
  // What the control sets were, when not shuffles (--background).
  std::string controlsKind = "dinucleotide-shuffled";
};

// One reported profile.
struct Motif {
  int search = 1;           // the search of the run ("-i"), from 1
  int rank = 1;             // rank among that search's best profiles, from 1
  float score = 0.0f;
  std::string scoreText;    // the score as the results file prints it
  unsigned unknownRegions = 0;  // regions of a stored profile without letters
  std::vector<MotifRow> rows;   // known regions, in profile order
  // Consensus structure over the columns: dot-bracket, '.' unpaired.
  std::string consensus;
  // Per column: the fraction of each alphabet symbol, rows in the order
  // a c g t A C G T - (unpaired letters, paired letters, gap).
  std::vector<std::vector<float>> frequencies;
  MotifSignificance significance;
  // Set on the refined form of a motif: one mark per column, a bracket
  // where the consensus pair covaries (the regions differ but stay
  // complementary), '.' elsewhere.
  bool isRefined = false;
  std::string covariation;
  // The refined form (--refine): empty, or one motif whose rows match these
  // rows one for one.
  std::vector<Motif> refined;
  // With --members: the motif's number in the run (1, 2, ... for --motifs),
  // 0 otherwise; `rows` then hold its members and `nonMembers` the best
  // region of every other sequence that has one, unaligned.
  int motifNumber = 0;
  std::vector<MotifRow> nonMembers;

  unsigned CountColumns() const {
    return rows.empty() ? static_cast<unsigned>(consensus.size())
                        : static_cast<unsigned>(rows[0].aligned.size());
  }
};

// What the run's findings say of the run itself, beside its motifs: the
// outputs of one motif (the library's) take all of it with that motif alone,
// so that a field added here reaches them too.
struct RunDescription {
  std::string tool = "helixsieve";
  std::string version;
  std::string inputName;  // the -f argument ("-" for standard input)
  std::string stem;       // the input's file name without folders and suffixes
  // The run's settings, as name and value, for comment lines and the page.
  std::vector<std::pair<std::string, std::string>> settings;
  // Every input sequence, name and length: the page's map of the input.
  std::vector<std::pair<std::string, int>> sequences;
  // With --members: true once a search ran; `noSignificantMotif` when
  // --auto judged the first motif not significant (no motif is reported).
  bool membersMode = false;
  bool noSignificantMotif = false;
};

// The run's findings: what every writer is fed from one place.
struct RunFindings : RunDescription {
  // Motifs in output order: by search, then rank (with --auto: the chosen
  // motif first).
  std::vector<Motif> motifs;
};

#endif
