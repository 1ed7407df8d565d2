// Table output: search, rank, score, then the region's sequence, place,
// letters, structure, energy and fitness; "NA" where a value is missing.
#include "TableWriter.h"

#include <cmath>
#include <ostream>
#include <sstream>

namespace {

const char* const kMissing = "NA";

// Energies and fitness values with three decimals, as the results file.
std::string Decimal(float value) {
  if (!std::isfinite(value)) return kMissing;
  std::ostringstream text;
  text.setf(std::ios::fixed, std::ios::floatfield);
  text.precision(3);
  text << value;
  return text.str();
}

}  // namespace

const char* const TableWriter::kHeader =
    "search\trank\tscore\tsequence\tstart\tend\tlength\tletters\tstructure\tenergy\tfitness";

TableWriter::TableWriter(const std::string& path) : MotifWriter(path) {}

std::string TableWriter::Field(const std::string& text) {
  if (text.find_first_of("\t\r\n\"") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

void TableWriter::WriteFindings(const RunFindings& findings, std::ostream& out) {
  out << kHeader << "\n";
  for (const Motif& motif : findings.motifs) {
    for (const MotifRow& row : motif.rows) {
      out << motif.search << '\t' << motif.rank << '\t' << (std::isnan(motif.score) ? kMissing : Field(motif.scoreText)) << '\t'
          << Field(row.sequenceName) << '\t';
      if (row.HasPosition())
        out << row.start << '\t' << row.end << '\t';
      else
        out << kMissing << '\t' << kMissing << '\t';
      out << row.letters.size() << '\t' << Field(row.letters) << '\t' << Field(row.structure)
          << '\t' << Decimal(row.energy) << '\t'
          << (row.hasFitness ? Decimal(row.fitness) : kMissing) << '\n';
    }
  }
}
