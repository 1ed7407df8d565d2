// Table output: search, rank, score, then the region's sequence, place,
// letters, structure, energy and fitness; "NA" where a value is missing.
#include "TableWriter.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>

#include "Significance.h"

namespace {

const char* const kMissing = "NA";

// Energies and fitness values with three decimals, as the results file.
std::string Decimal(float value) {
  // NaN and infinity both become "NA", so a reader of the column meets either a plain number or
  // the missing mark.
  if (!std::isfinite(value)) return kMissing;
  std::ostringstream text;
  text.setf(std::ios::fixed, std::ios::floatfield);
  text.precision(3);
  text << value;
  return text.str();
}

}  // namespace

// The eleven names must stay in the order in which WriteFindings writes a row's first eleven
// fields.
const char* const TableWriter::kHeader =
    "search\trank\tscore\tsequence\tstart\tend\tlength\tletters\tstructure\tenergy\tfitness";

const char* const TableWriter::kRefinedHeader =
    "refined_start\trefined_end\trefined_structure\trefined_energy";

TableWriter::TableWriter(const std::string& path, bool refined)
    : MotifWriter(path), _refined(refined) {}

// Used by Text, which renders the table without a path to open.
TableWriter::TableWriter(InMemory, bool refined) : MotifWriter(InMemory{}), _refined(refined) {}

std::string TableWriter::Text(const RunFindings& findings, bool refined) {
  return TableWriter(InMemory{}, refined).Render(findings);
}

// A line break inside a field is kept within the quotes, so one record can span several lines of
// text. The value a"b is written as "a""b".
std::string TableWriter::Field(const std::string& text) {
  if (text.find_first_of("\t\r\n\"") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

const char* const TableWriter::kMembersHeader = "motif\tmember\tmember_p\tmember_q";

// Five names, matched by the five values or five "NA" marks that WriteFindings puts into each
// row's figures.
const char* const TableWriter::kSignificanceHeader =
    "range\tz\tempirical_p\tfitted_p\tadjusted_p";

void TableWriter::WriteFindings(const RunFindings& findings, std::ostream& out) {
  // The --auto columns come only with --auto: other tables stay as they are.
  const bool withSignificance =
      std::any_of(findings.motifs.begin(), findings.motifs.end(),
                  [](const Motif& motif) { return motif.significance.present; });
  // With --members: a plain line for a run whose first motif was judged
  // not significant, and the member columns.
  const bool withMembers = findings.membersMode;
  if (findings.noSignificantMotif) out << "# No significant motif\n";
  out << kHeader;
  if (_refined) out << '\t' << kRefinedHeader;
  if (withSignificance) out << '\t' << kSignificanceHeader;
  if (withMembers) out << '\t' << kMembersHeader;
  out << "\n";
  for (const Motif& motif : findings.motifs) {
    std::string figures;
    if (withSignificance) {
      const MotifSignificance& s = motif.significance;
      if (s.present)
        figures = '\t' + std::to_string(s.minLength) + "-" + std::to_string(s.maxLength) + '\t' +
                  (s.hasZ ? Significance::FormatZ(s.z) : kMissing) + '\t' +
                  Significance::FormatP(s.empiricalP) + '\t' +
                  (s.fitted ? Significance::FormatP(s.fittedP) : kMissing) + '\t' +
                  Significance::FormatP(s.adjustedP);
      else
        for (int k = 0; k < 5; ++k) figures += std::string("\t") + kMissing;
    }
    // Members first (the motif's rows), then the other sequences' best
    // regions.
    const std::size_t total = motif.rows.size() + (withMembers ? motif.nonMembers.size() : 0);
    for (std::size_t index = 0; index < total; ++index) {
      const bool nonMember = index >= motif.rows.size();
      const MotifRow& row =
          nonMember ? motif.nonMembers[index - motif.rows.size()] : motif.rows[index];
      out << motif.search << '\t' << motif.rank << '\t' << (std::isnan(motif.score) ? kMissing : Field(motif.scoreText)) << '\t'
          << Field(row.sequenceName) << '\t';
      if (row.HasPosition())
        out << row.start << '\t' << row.end << '\t';
      else
        out << kMissing << '\t' << kMissing << '\t';
      // The letters as the input wrote them, U kept, as in Stockholm and the page.
      out << row.letters.size() << '\t' << Field(MotifWriter::ShownLetters(row, row.letters))
          << '\t' << Field(row.structure) << '\t' << Decimal(row.energy) << '\t'
          << (row.hasFitness ? Decimal(row.fitness) : kMissing);
      if (_refined) {
        // The refined form's rows match the motif's one for one.
        const MotifRow* refined = nonMember || motif.refined.empty() ||
                                          index >= motif.refined[0].rows.size()
                                      ? nullptr
                                      : &motif.refined[0].rows[index];
        if (refined != nullptr && refined->HasPosition())
          out << '\t' << refined->start << '\t' << refined->end;
        else
          out << '\t' << kMissing << '\t' << kMissing;
        if (refined != nullptr)
          out << '\t' << Field(refined->structure) << '\t' << Decimal(refined->energy);
        else
          out << '\t' << kMissing << '\t' << kMissing;
      }
      out << figures;
      if (withMembers)
        out << '\t' << motif.motifNumber << '\t' << (row.hasMembership && !row.member ? "no" : "yes")
            << '\t' << (row.hasMembership ? Significance::FormatP(row.memberP) : kMissing) << '\t'
            << (row.hasMembership ? Significance::FormatP(row.memberQ) : kMissing);
      out << '\n';
    }
  }
}
