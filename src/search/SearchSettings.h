// The settings of a run's searches, as the command line gives them: window
// lengths, selection sizes, candidate tests and the search's kind.
#ifndef HELIXSIEVE_SEARCHSETTINGS_H
#define HELIXSIEVE_SEARCHSETTINGS_H

#include <algorithm>
#include <climits>
#include <string>

struct SearchSettings {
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
