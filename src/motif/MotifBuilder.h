// Turns a search's reported profiles into motifs: the plain aligned rows,
// positions, energies and fitness values, the frequency table and the
// consensus structure that every output writer reads.
#ifndef HELIXSIEVE_MOTIFBUILDER_H
#define HELIXSIEVE_MOTIFBUILDER_H

#include <string>
#include <vector>

#include "Motif.h"
#include "SearchSettings.h"

class Profile;

class MotifBuilder {
 public:
  // The motif of one reported profile, ranked `rank` (from 1) in search
  // `search` (from 1). Reads the profile only.
  static Motif BuildMotif(Profile& profile, int search, int rank);
  // The motifs of a search's reported profiles, best first.
  static std::vector<Motif> BuildMotifs(const std::vector<Profile*>& profiles, int search);

  // A region's structure laid on its aligned string: the structure's
  // characters in order at the letters, '.' at the gaps ('-').
  static std::string AlignStructure(const std::string& aligned, const std::string& structure);
  // The consensus over aligned structures of `columns` columns: a pair of
  // columns is paired when strictly more than half of the structures pair
  // exactly these two columns; every other column is '.'. Two such pairs
  // can neither share a column nor cross (some structure would hold both),
  // so the result is always a well-formed dot-bracket string.
  static std::string ConsensusStructure(const std::vector<std::string>& alignedStructures,
                                        unsigned columns);
  // The findings of a run before its searches: the tool's version, the
  // input, its sequences (name and length) and the settings as the outputs
  // list them.
  static RunFindings DescribeRun(const SearchSettings& settings,
                                 const std::vector<std::pair<std::string, int>>& sequences,
                                 const std::string& version);
  // The partner column of every column of a dot-bracket structure
  // (0-based), -1 where unpaired; a ')' without its '(' counts as unpaired.
  static std::vector<int> PartnerTable(const std::string& structure);
  // A score as the results file prints it (fixed, four decimals).
  static std::string FormatScore(float score);

 private:
  // The rows' equal texts, held once.
  class TextPool;
  static Motif BuildMotif(Profile& profile, int search, int rank, TextPool& texts);
};

#endif
