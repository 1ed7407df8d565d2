// Helpers for the page tests: hand-made findings (motifs with their
// frequency tables as a run fills them) and measurements of the drawings the
// page holds, read back from its SVG.
#ifndef HELIXSIEVE_TEST_HTML_SUPPORT_H
#define HELIXSIEVE_TEST_HTML_SUPPORT_H

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Motif.h"
#include "test_findings_support.h"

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
    MotifRow motifRow = findings_test::RowOf(row.name, row.start, row.aligned, row.structure);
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

// A 200-column structure with a three-way junction, interior loops and
// bulges.
inline std::string Branched200() {
  std::string s(200, '.');
  for (int k = 0; k < 30; ++k) s[k] = '(', s[199 - k] = ')';
  for (int k = 40; k < 60; ++k) s[k] = '(', s[159 - (k - 40)] = ')';
  for (int k = 70; k < 80; ++k) s[k] = '(', s[100 + (79 - k)] = ')';
  for (int k = 110; k < 118; ++k) s[k] = '(', s[139 - (k - 110)] = ')';
  return s;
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

// One element of the page: its attributes by name, values as written.
using Element = std::map<std::string, std::string>;

// Every element `<tag ...>` of `markup`, with its attributes.
inline std::vector<Element> ElementsOf(const std::string& markup, const std::string& tag) {
  std::vector<Element> elements;
  const std::string opening = "<" + tag + " ";
  for (std::size_t at = markup.find(opening); at != std::string::npos;
       at = markup.find(opening, at + 1)) {
    Element element;
    std::size_t k = at + opening.size();
    while (k < markup.size() && markup[k] != '>' && markup[k] != '/') {
      const std::size_t equals = markup.find("=\"", k);
      const std::size_t close = markup.find('"', equals + 2);
      if (equals == std::string::npos || close == std::string::npos) break;
      element[markup.substr(k, equals - k)] = markup.substr(equals + 2, close - equals - 2);
      k = close + 1;
      while (k < markup.size() && markup[k] == ' ') ++k;
    }
    elements.push_back(element);
  }
  return elements;
}

// The elements `<tag ...>` whose class starts with `classPrefix`.
inline std::vector<Element> ElementsOf(const std::string& markup, const std::string& tag,
                                       const std::string& classPrefix) {
  std::vector<Element> chosen;
  for (const Element& element : ElementsOf(markup, tag)) {
    const auto found = element.find("class");
    if (found != element.end() && found->second.rfind(classPrefix, 0) == 0) chosen.push_back(element);
  }
  return chosen;
}

inline double NumberOf(const Element& element, const std::string& name) {
  const auto found = element.find(name);
  return found == element.end() ? -1e9 : std::atof(found->second.c_str());
}

// A logo letter's box: translate(x,y) scale(width,height) of a unit glyph.
struct Box {
  double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
};

inline Box BoxOf(const Element& glyph) {
  Box box;
  const auto found = glyph.find("transform");
  if (found != glyph.end()) {
    std::sscanf(found->second.c_str(), "translate(%lf,%lf) scale(%lf,%lf)", &box.x, &box.y,
                &box.width, &box.height);
  }
  return box;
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
  std::size_t from = 0;
  for (const Element& svg : ElementsOf(page, "svg")) {
    from = page.find("<svg ", from);
    const std::size_t to = page.find("</svg>", from);
    const auto found = svg.find("class");
    if (found != svg.end() && found->second == cssClass) {
      Drawing drawing;
      std::sscanf(svg.at("viewBox").c_str(), "0 0 %lf %lf", &drawing.width, &drawing.height);
      drawing.markup = page.substr(from, to - from);
      drawings.push_back(drawing);
    }
    from = to;
  }
  return drawings;
}

}  // namespace html_test

#endif
