// Helpers for the alignment table and profile tests: the run's alphabet with
// an even background (every nucleotide share 0.25), regions built from
// letters and structure without folding, stored profile entries written from
// columns, and capture of standard output.
#ifndef HELIXSIEVE_TEST_PROFILE_SUPPORT_H
#define HELIXSIEVE_TEST_PROFILE_SUPPORT_H

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Alphabet.h"
#include "Profile.h"
#include "Region.h"
#include "Sequence.h"

namespace profile_test {

// The run's alphabet, created once per test program and kept: profiles keep
// a pointer to the first alphabet they see.
inline Alphabet& RunAlphabet() {
  static Alphabet* const alphabet = Alphabet::CreateAlphabet("acgtACGT", '-');
  return *alphabet;
}

// Created before any test runs, so that no profile ever sees the fallback
// alphabet, whichever test runs first or alone.
inline const bool kRunAlphabetCreated = (RunAlphabet(), true);

// Named sequences that own nothing the tests make; regions only point at them.
inline Sequence& NamedSequence(const std::string& name) {
  static std::map<std::string, std::unique_ptr<Sequence>> sequences;
  RunAlphabet();
  std::unique_ptr<Sequence>& sequence = sequences[name];
  if (!sequence) {
    sequence = std::make_unique<Sequence>(name, "ACGT");
    RunAlphabet().GetTotalOccurences(true);
  }
  return *sequence;
}

// Recounts the background so that each nucleotide weighs what was counted;
// every sequence made here has one letter of each, so the shares stay 0.25.
inline void RecountBackground() {
  NamedSequence("seq1");
  RunAlphabet().GetTotalOccurences(true);
}

// Regions made by a test and released at its end.
class Regions {
 public:
  // Letters in upper case are kept at bracket positions and lowered at dots.
  Region* Make(const std::string& letters, const std::string& structure,
               const std::string& sequence = "seq1", float energy = 0.0f) {
    _regions.push_back(
        std::make_unique<Region>(letters, structure, energy, NamedSequence(sequence)));
    return _regions.back().get();
  }
  // Unpaired letters only.
  Region* Unpaired(const std::string& letters, const std::string& sequence = "seq1") {
    return Make(letters, std::string(letters.size(), '.'), sequence);
  }

 private:
  std::vector<std::unique_ptr<Region>> _regions;
};

// One profile column: symbol -> fraction; symbols not named hold 0.
using Column = std::map<char, float>;

// The body of a stored entry (what follows its '#') holding `columns`.
inline std::string EntryText(const std::vector<Column>& columns, float score = 0.0f,
                             int regions = 1) {
  std::ostringstream text;
  text.precision(9);  // every float reads back as itself
  text << score << ' ' << regions << '\n';
  for (char symbol : std::string("acgtACGT-")) {
    text << symbol;
    for (const Column& column : columns) {
      auto found = column.find(symbol);
      text << '\t' << (found == column.end() ? 0.0f : found->second);
    }
    text << '\n';
  }
  text << '\n';
  return text.str();
}

// A stored profile holding `columns`, read from its entry text.
inline std::unique_ptr<Profile> StoredProfile(const std::vector<Column>& columns,
                                              float score = 0.0f, int regions = 1) {
  RunAlphabet();
  std::istringstream entry(EntryText(columns, score, regions));
  return std::make_unique<Profile>(entry);
}

// Standard output written while `action` runs.
template <typename Action>
std::string CapturedOutput(Action action) {
  ::testing::internal::CaptureStdout();
  action();
  return ::testing::internal::GetCapturedStdout();
}

}  // namespace profile_test

#endif
