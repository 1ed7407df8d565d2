// Stockholm output: one alignment per written motif. Profiles that cannot
// make an alignment (no known region, no column) are named in comment lines
// of the file's first alignment, so the file itself stays valid.
#include "StockholmWriter.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <sstream>

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsControl(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7f;
}

// Free text of a markup line: control bytes (a stray carriage return, a
// tab) become spaces, so that every line stays one line of fields.
std::string LineText(const std::string& text) {
  std::string clean = text;
  for (char& c : clean)
    if (IsControl(c)) c = ' ';
  return clean;
}

// One word for a name or an identifier: blanks and control bytes become
// '_'; a word that would read as markup ("#...") or as the alignment's end
// ("//...") gets a leading '_'.
std::string Word(const std::string& text) {
  std::string word = text;
  for (char& c : word)
    if (IsBlank(c) || IsControl(c)) c = '_';
  if (!word.empty() && (word[0] == '#' || word.compare(0, 2, "//") == 0)) word.insert(0, "_");
  return word;
}

std::string FirstWord(const std::string& name) {
  const auto begin = std::find_if_not(name.begin(), name.end(), IsBlank);
  const auto end = std::find_if(begin, name.end(), IsBlank);
  const std::string word(begin, end);
  return word.empty() ? "unnamed" : Word(word);
}

std::string Range(const MotifRow& row) {
  return row.HasPosition() ? "/" + std::to_string(row.start) + "-" + std::to_string(row.end) : "";
}

std::string Padded(const std::string& text, std::size_t width) {
  return text + std::string(width > text.size() ? width - text.size() : 1, ' ');
}

}  // namespace

StockholmWriter::StockholmWriter(const std::string& path, int perSearch)
    : MotifWriter(path), _perSearch(perSearch) {}

std::vector<std::string> StockholmWriter::RowNames(const std::vector<MotifRow>& rows) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const MotifRow& row : rows) {
    const std::string word = FirstWord(row.sequenceName);
    std::string name = word + Range(row);
    for (int k = 2; taken.count(name) > 0; ++k) name = word + "_" + std::to_string(k) + Range(row);
    taken.insert(name);
    names.push_back(name);
  }
  return names;
}

void StockholmWriter::WriteFindings(const RunFindings& findings, std::ostream& out) {
  std::vector<std::string> notes;
  // Each alignment in two parts: the notes go between them in the first.
  struct Alignment {
    std::string head;
    std::string body;
  };
  std::vector<Alignment> alignments;
  std::set<std::string> identifiers;
  std::map<int, int> writtenOfSearch;
  const std::string stem = Word(findings.stem);

  for (const Motif& motif : findings.motifs) {
    if (writtenOfSearch[motif.search] >= _perSearch) continue;
    ++writtenOfSearch[motif.search];
    const std::string which =
        "search " + std::to_string(motif.search) + ", profile " + std::to_string(motif.rank);
    const unsigned columns = motif.CountColumns();
    if (motif.rows.empty() || columns == 0) {
      notes.push_back("No alignment for " + which + " (score " + motif.scoreText + "): " +
                      (motif.rows.empty() ? "no region of it is known" : "it has no columns") +
                      ".");
      continue;
    }

    const std::string base =
        stem + "_s" + std::to_string(motif.search) + "_p" + std::to_string(motif.rank);
    std::string identifier = base;
    for (int k = 2; identifiers.count(identifier) > 0; ++k)
      identifier = base + "_" + std::to_string(k);
    identifiers.insert(identifier);

    const std::vector<std::string> names = RowNames(motif.rows);
    std::size_t width = std::string("#=GC SS_cons").size();
    for (const std::string& name : names) width = std::max(width, name.size() + 8);

    std::ostringstream head;
    head << "# STOCKHOLM 1.0\n";
    head << "#=GF ID " << identifier << "\n";
    head << "#=GF AU " << LineText(findings.tool + " " + findings.version) << "\n";
    head << "#=GF SC " << motif.scoreText << "\n";
    head << "#=GF CC " << LineText(findings.tool) << " " << which << " of input "
         << LineText(findings.inputName) << "\n";
    if (motif.unknownRegions > 0)
      head << "#=GF CC " << motif.unknownRegions
           << " further regions of this profile are unknown (read from a stored profile) "
               "and have no row\n";
    for (const auto& [name, value] : findings.settings)
      head << "#=GF CC " << LineText(name) << ": " << LineText(value) << "\n";
    std::ostringstream body;
    for (std::size_t i = 0; i < names.size(); ++i)
      body << "#=GS " << names[i] << " DE " << LineText(motif.rows[i].sequenceName) << "\n";
    body << "\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
      body << Padded(names[i], width) << motif.rows[i].aligned << "\n";
      body << Padded("#=GR " + names[i] + " SS", width) << motif.rows[i].alignedStructure
           << "\n";
    }
    body << Padded("#=GC SS_cons", width) << motif.consensus << "\n";
    body << "//\n";
    alignments.push_back({head.str(), body.str()});
  }

  for (std::size_t a = 0; a < alignments.size(); ++a) {
    out << alignments[a].head;
    if (a == 0)
      for (const std::string& note : notes) out << "#=GF CC " << LineText(note) << "\n";
    out << alignments[a].body;
  }
}
