// Stockholm output: one alignment per written motif. Profiles that cannot
// make an alignment (no known region, no column) are named in comment lines
// of the file's first alignment, so the file itself stays valid.
#include "StockholmWriter.h"

#include <algorithm>
#include <ostream>
#include <sstream>

#include "Significance.h"

namespace {

// A fixed set of ASCII blanks, so the result does not depend on the locale as isspace does.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Where char is signed, the bytes of a UTF-8 character are negative and would pass as below 0x20;
// the cast keeps them from being replaced.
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

// The first run of non-blank characters: "  chr1 sample A" gives "chr1". An empty or blank name
// gives "unnamed", so that a row never starts without a name.
std::string FirstWord(const std::string& name) {
  const auto begin = std::find_if_not(name.begin(), name.end(), IsBlank);
  const auto end = std::find_if(begin, name.end(), IsBlank);
  const std::string word(begin, end);
  return word.empty() ? "unnamed" : Word(word);
}

// The "/start-end" ending that Stockholm names use, such as "/5-42", or nothing when the position
// is unknown.
std::string Range(const MotifRow& row) {
  return row.HasPosition() ? "/" + std::to_string(row.start) + "-" + std::to_string(row.end) : "";
}

// At least one space follows even when the text fills the width or exceeds it, as the name and the
// letters would otherwise run together into one word.
std::string Padded(const std::string& text, std::size_t width) {
  return text + std::string(width > text.size() ? width - text.size() : 1, ' ');
}

// The --auto figures of a motif's length range, as comment lines.
std::vector<std::string> SignificanceNotes(const MotifSignificance& figures) {
  // Builds two lines: which length range this is, then how it scored against the controls.
  // FormatAlignment puts each on a "#=GF CC" line of its own.
  const std::string ranges = std::to_string(figures.ranges);
  std::string range = "length range (--auto): " + std::to_string(figures.minLength) + "-" +
                      std::to_string(figures.maxLength) + ", ";
  range += figures.chosen ? "the range reported first (smallest fitted p-value of " + ranges +
                                " ranges)"
                          : "one of " + ranges + " ranges";
  std::string against = "significance against " + std::to_string(figures.controls) + " " +
                        figures.controlsKind + " control sets: z " +
                        (figures.hasZ ? Significance::FormatZ(figures.z) : "NA") +
                        ", empirical p " + Significance::FormatP(figures.empiricalP);
  // The adjusted p-value is given in both cases, and the words after it tell which p-value it was
  // adjusted from.
  if (figures.fitted)
    against += ", fitted p " + Significance::FormatP(figures.fittedP) + " (Gumbel mu " +
               Significance::FormatP(figures.gumbelMu) + ", lambda " +
               Significance::FormatP(figures.gumbelLambda) + "), adjusted_p " +
               Significance::FormatP(figures.adjustedP) + " (Bonferroni over " + ranges +
               " ranges)";
  else
    against += ", fitted p NA (fewer than 3 distinct control scores: no fit), adjusted_p " +
               Significance::FormatP(figures.adjustedP) + " (the empirical p, Bonferroni over " +
               ranges + " ranges)";
  return {range, against};
}

}  // namespace

std::string StockholmWriter::Text(const RunFindings& findings, int perSearch) {
  // A temporary writer without a file does the formatting, so the text comes from the same
  // WriteFindings as the file does.
  return StockholmWriter(InMemory{}, perSearch).Render(findings);
}

// The names come in the order of the rows, one for each, and FormatAlignment relies on this when
// it uses one index for both. Names are unique only within one call.
std::vector<std::string> StockholmWriter::RowNames(const std::vector<MotifRow>& rows) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const MotifRow& row : rows) {
    const std::string word = FirstWord(row.sequenceName);
    std::string name = word + Range(row);
    // The counter goes before the range, so the coordinates stay at the end. Two rows that both
    // give "chr1/5-42" become "chr1/5-42" and "chr1_2/5-42". Two regions of one sequence at
    // different positions already differ and get no counter.
    for (int k = 2; taken.count(name) > 0; ++k) name = word + "_" + std::to_string(k) + Range(row);
    taken.insert(name);
    names.push_back(name);
  }
  return names;
}

namespace {

// One alignment in two parts: the file's notes go between them in the first.
struct Alignment {
  std::string head;
  std::string body;
};

// Expects a motif with rows and columns, which WriteFindings checks before each call. The head
// collects the "#=GF" lines about the whole alignment; the body holds the sequence lines, the rows
// and the end mark.
Alignment FormatAlignment(const RunFindings& findings, const Motif& motif,
                          const std::string& identifier, const std::string& which) {
  const std::vector<std::string> names = StockholmWriter::RowNames(motif.rows);
  std::size_t width = std::string("#=GC SS_cons").size();
  // The 8 is for what surrounds a name on its structure line: "#=GR " takes 5 characters and " SS"
  // takes 3.
  for (const std::string& name : names) width = std::max(width, name.size() + 8);

  std::ostringstream head;
  // This line has to open each alignment, as readers recognise the format and the start of the
  // next alignment by it.
  head << "# STOCKHOLM 1.0\n";
  head << "#=GF ID " << identifier << "\n";
  head << "#=GF AU " << LineText(findings.tool + " " + findings.version) << "\n";
  head << "#=GF SC " << motif.scoreText << "\n";
  head << "#=GF CC " << LineText(findings.tool) << " " << which << " of input "
       << LineText(findings.inputName) << "\n";
  if (motif.isRefined)
    head << "#=GF CC Refined (--refine): the regions with their flanks realigned and the "
            "alignment refolded until it settles, trimmed to its outermost consensus pairs, "
            "each region with the consensus pairs it can form; "
            "#=GC cov marks the consensus pairs that covary\n";
  if (motif.unknownRegions > 0)
    head << "#=GF CC " << motif.unknownRegions
         << " further regions of this profile are unknown (read from a stored profile) "
             "and have no row\n";
  // Settings go through LineText because a line break in a value would start a new line that
  // readers take for a sequence row.
  for (const auto& [name, value] : findings.settings)
    head << "#=GF CC " << LineText(name) << ": " << LineText(value) << "\n";
  if (motif.significance.present)
    for (const std::string& note : SignificanceNotes(motif.significance))
      head << "#=GF CC " << note << "\n";
  if (motif.motifNumber > 0) {
    // Each tested sequence is in one of the two lists, so 7 rows and 3 non-members give "7 of 10".
    const std::size_t tested = motif.rows.size() + motif.nonMembers.size();
    head << "#=GF CC motif " << motif.motifNumber << ": carried by " << motif.rows.size() << " of "
         << tested << " sequences (the rows); the others are not members";
    // The colon comes only with names to follow. These names are made by a separate call, so their
    // counters start afresh and take no account of the names of the rows.
    if (!motif.nonMembers.empty()) {
      head << ":";
      for (const std::string& name : StockholmWriter::RowNames(motif.nonMembers))
        head << " " << name;
    }
    head << "\n";
  }
  std::ostringstream body;
  // A row's name keeps only the first word of the sequence name, so the full name is recorded here
  // under it.
  for (std::size_t i = 0; i < names.size(); ++i)
    body << "#=GS " << names[i] << " DE " << LineText(motif.rows[i].sequenceName) << "\n";
  body << "\n";
  for (std::size_t i = 0; i < names.size(); ++i) {
    body << Padded(names[i], width)
         << MotifWriter::ShownLetters(motif.rows[i], motif.rows[i].aligned) << "\n";
    // The structure line repeats the name exactly as the row has it, since that name is what ties
    // the two together.
    body << Padded("#=GR " + names[i] + " SS", width) << motif.rows[i].alignedStructure << "\n";
  }
  body << Padded("#=GC SS_cons", width) << motif.consensus << "\n";
  // Only a refined form has this line, which its "#=GF CC" comment in the head explains.
  if (motif.isRefined) body << Padded("#=GC cov", width) << motif.covariation << "\n";
  body << "//\n";
  return {head.str(), body.str()};
}

// `base`, or with "_2", "_3", ... the first one not yet in `identifiers`.
std::string UniqueIdentifier(const std::string& base, std::set<std::string>& identifiers) {
  // The first use keeps the plain base. If "x_s1_p1" is taken, "x_s1_p1_2" is tried next, then
  // "_3" and so on. The result is added to the set, so the same set must be passed for the whole
  // file.
  std::string identifier = base;
  for (int k = 2; identifiers.count(identifier) > 0; ++k) identifier = base + "_" + std::to_string(k);
  identifiers.insert(identifier);
  return identifier;
}

}  // namespace

// Formats everything before writing anything. A profile that cannot be drawn may come after the
// first alignment, yet its note belongs in that alignment's head, so the notes must be complete by
// the time output starts.
void StockholmWriter::WriteFindings(const RunFindings& findings, std::ostream& out) {
  std::vector<std::string> notes;
  std::vector<Alignment> alignments;
  std::set<std::string> identifiers;
  const std::string stem = Word(findings.stem);

  for (const Motif* shown : Shown(findings)) {
    const Motif& motif = *shown;
    const std::string which =
        "search " + std::to_string(motif.search) + ", profile " + std::to_string(motif.rank);
    const unsigned columns = motif.CountColumns();
    if (motif.rows.empty() || columns == 0) {
      // The profile is left out but not silently: the note names it, its score and the reason,
      // with missing regions tested before missing columns.
      notes.push_back("No alignment for " + which + " (score " + motif.scoreText + "): " +
                      (motif.rows.empty() ? "no region of it is known" : "it has no columns") +
                      ".");
      continue;
    }

    // With the stem "reads", rank 1 of search 2 gives "reads_s2_p1". A motif that has a number
    // uses it in place of the rank, so motif 3 gives "reads_s2_m3".
    const std::string base =
        stem + "_s" + std::to_string(motif.search) +
        (motif.motifNumber > 0 ? "_m" + std::to_string(motif.motifNumber)
                               : "_p" + std::to_string(motif.rank));
    const std::string identifier = UniqueIdentifier(base, identifiers);
    alignments.push_back(FormatAlignment(findings, motif, identifier, which));
    // The refined form right after the motif as found.
    for (const Motif& refined : motif.refined) {
      // A refined form with nothing to align is passed over without a note, as the motif it came
      // from has its alignment already.
      if (refined.rows.empty() || refined.CountColumns() == 0) continue;
      // Built on the identifier the motif really got, with any counter, so the pair can be
      // matched: "reads_s2_p1" and "reads_s2_p1_refined".
      alignments.push_back(FormatAlignment(
          findings, refined, UniqueIdentifier(identifier + "_refined", identifiers),
          which + ", refined"));
    }
  }

  // Refined forms count here as alignments of their own.
  _alignments = alignments.size();
  // With --members, a run without a motif says so in a file of its own
  // kind: a header, the reason, and no alignment.
  if (alignments.empty() && findings.membersMode) {
    // This text is a complete Stockholm frame with header and end mark. Outside members mode,
    // findings without an alignment put nothing into the output, the notes included.
    out << "# STOCKHOLM 1.0\n#=GF CC " << LineText(findings.tool) << " on input "
        << LineText(findings.inputName) << ": "
        << (findings.noSignificantMotif ? "No significant motif" : "No motif found")
        << "; this file holds no alignment\n";
    for (const std::string& note : notes) out << "#=GF CC " << LineText(note) << "\n";
    out << "//\n";
  }
  for (std::size_t a = 0; a < alignments.size(); ++a) {
    out << alignments[a].head;
    // The notes are "#=GF" lines, which belong before the sequences, so they go between the first
    // alignment's head and body and are not repeated in later ones.
    if (a == 0)
      for (const std::string& note : notes) out << "#=GF CC " << LineText(note) << "\n";
    out << alignments[a].body;
  }
}
