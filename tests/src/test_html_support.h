// Helpers for the page tests: hand-made findings (motifs with their
// frequency tables as a run fills them) and measurements of the drawings the
// page holds, read back from its SVG.
#ifndef HELIXSIEVE_TEST_HTML_SUPPORT_H
#define HELIXSIEVE_TEST_HTML_SUPPORT_H

#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "Motif.h"

namespace html_test {

// A region of a hand-made motif: aligned letters ('-' for gaps) and its own
// aligned structure.
struct AlignedRow {
  std::string name;
  std::string aligned;
  std::string structure;
  int start;
};

inline int SymbolIndex(char letter, char structure) {
  static const std::string letters = "ACGT";
  const std::size_t base = letters.find(letter);
  if (base == std::string::npos) return 8;
  return static_cast<int>(base) + ((structure == '(' || structure == ')') ? 4 : 0);
}

// A motif over `rows` with the consensus `consensus`; its table holds each
// column's symbol fractions, rows a c g t A C G T -.
inline Motif MakeMotif(const std::string& consensus, const std::vector<AlignedRow>& rows) {
  Motif motif;
  motif.scoreText = "3.1416";
  motif.consensus = consensus;
  motif.frequencies.assign(9, std::vector<float>(consensus.size(), 0.0f));
  for (const AlignedRow& row : rows) {
    MotifRow motifRow;
    motifRow.sequenceName = row.name;
    motifRow.aligned = row.aligned;
    motifRow.alignedStructure = row.structure;
    for (std::size_t k = 0; k < row.aligned.size(); ++k) {
      if (row.aligned[k] == '-') continue;
      motifRow.letters += row.aligned[k];
      motifRow.structure += row.structure[k];
    }
    motifRow.start = row.start;
    motifRow.end = row.start > 0 ? row.start + static_cast<int>(motifRow.letters.size()) - 1 : 0;
    motifRow.energy = -7.25f;
    motifRow.hasFitness = true;
    motifRow.fitness = 0.5f;
    for (std::size_t k = 0; k < consensus.size(); ++k) {
      motif.frequencies[static_cast<std::size_t>(SymbolIndex(row.aligned[k], row.structure[k]))][k] +=
          1.0f / static_cast<float>(rows.size());
    }
    motif.rows.push_back(motifRow);
  }
  return motif;
}

// Letters along `structure`: a different nucleotide at neighbouring columns,
// complementary across pairs, so that every column is fully conserved.
inline std::string LettersFor(const std::string& structure) {
  std::string letters(structure.size(), 'A');
  std::vector<std::size_t> open;
  for (std::size_t k = 0; k < structure.size(); ++k) {
    letters[k] = "ACGT"[k % 4];
    if (structure[k] == '(') open.push_back(k);
    if (structure[k] == ')' && !open.empty()) {
      const char partner = letters[open.back()];
      letters[k] = partner == 'A' ? 'T' : partner == 'C' ? 'G' : partner == 'G' ? 'C' : 'A';
      open.pop_back();
    }
  }
  return letters;
}

// Findings of one motif over sequences of the given names, each 300 long.
inline RunFindings MakeFindings(const std::vector<Motif>& motifs,
                                const std::vector<std::string>& names) {
  RunFindings findings;
  findings.version = "test";
  findings.inputName = "input.fa";
  findings.stem = "input";
  findings.settings = {{"minimum length", "20"}, {"maximum length", "40"}};
  for (const std::string& name : names) findings.sequences.push_back({name, 300});
  findings.motifs = motifs;
  return findings;
}

// Every drawing of the page with the given class: its viewBox size and its
// markup.
struct Drawing {
  double width = 0.0;
  double height = 0.0;
  std::string markup;
};

inline std::vector<Drawing> DrawingsOf(const std::string& page, const std::string& cssClass) {
  std::vector<Drawing> drawings;
  const std::regex start("<svg [^>]*class=\"" + cssClass + "\" viewBox=\"0 0 ([0-9.]+) ([0-9.]+)\"");
  for (std::sregex_iterator it(page.begin(), page.end(), start), end; it != end; ++it) {
    const std::size_t from = static_cast<std::size_t>(it->position());
    const std::size_t to = page.find("</svg>", from);
    drawings.push_back({std::atof((*it)[1].str().c_str()), std::atof((*it)[2].str().c_str()),
                        page.substr(from, to - from)});
  }
  return drawings;
}

// All numbers of each match of `pattern` (its groups), in order.
inline std::vector<std::vector<double>> Matches(const std::string& markup,
                                                const std::string& pattern) {
  std::vector<std::vector<double>> found;
  const std::regex expression(pattern);
  for (std::sregex_iterator it(markup.begin(), markup.end(), expression), end; it != end; ++it) {
    std::vector<double> numbers;
    for (std::size_t g = 1; g < it->size(); ++g) numbers.push_back(std::atof((*it)[g].str().c_str()));
    found.push_back(numbers);
  }
  return found;
}

}  // namespace html_test

#endif
