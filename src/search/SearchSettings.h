// The settings of a run's searches, as the command line gives them: window
// lengths, selection sizes, candidate tests and the search's kind, and where
// the run works (worker threads, results file). A plain struct whose
// defaults are the command line's: a run takes a copy of it.
#ifndef HELIXSIEVE_SEARCHSETTINGS_H
#define HELIXSIEVE_SEARCHSETTINGS_H

#include <algorithm>
#include <climits>
#include <string>

struct SearchSettings {
  // The largest worker count, as --cpu bounds it: a slip must not start a
  // million threads.
  static constexpr int kMaxWorkers = 1024;


  std::string inputFileName;
  std::string parametersFileName;  // empty: none
  int maxProfiles = 100;           // -P
  bool alignAll = false;           // -A
  int profileSize = -1;            // -A <int>; -1: all sequences
  int maxChildren = 10;            // -p
  int minLength = 20;              // -l
  int maxLength = 40;              // -L
  int maxLengthDifference = 10;    // -s
  float energyThreshold = 1.0f;    // -e; 1.0: derived from the hairpins
  int hairpins = 1;                // -H
  int maxInternalLoops = -1;       // -I; -1: no limit
  bool optimalOnly = false;        // -O
  bool randomOrder = false;        // -r
  long seed = -1;                  // -r <int>; -1: the clock
  bool verbose = false;            // -v
  // Worker threads of the searches and of candidate production (--cpu);
  // every output is the same for every count.
  int workers = 1;
  // The results file every report is appended to; empty: results_<pid>.hxs
  // in the working directory, the command line's.
  std::string resultsFileName;
  // False: no report is written and none is announced, nor the summaries of
  // --auto and --members (a library caller that takes the findings).
  bool writeResults = true;
  // Folds without isolated base pairs, as the tool always folds.
  bool noLonelyPairs = true;

  // The command line's message for a value the run cannot use, empty when
  // every value is usable; a run refuses such settings with it.
  std::string Check() const;
  // The message for a worker count given as `text` that is not a whole
  // number from 1 to kMaxWorkers (null: no count given).
  static std::string WorkersProblem(const char* text);

  // The lengths when neither -l nor -L is given: factor x hairpins +
  // factor (10 for the shortest, 20 for the longest), held in int: a
  // hairpin count too large for the product gives the largest length (no
  // window qualifies) rather than an overflow.
  static int DerivedLength(int factor, int hairpins) {
    const long long length = static_cast<long long>(factor) * hairpins + factor;
    return static_cast<int>(std::clamp<long long>(length, INT_MIN, INT_MAX));
  }
};

#endif
