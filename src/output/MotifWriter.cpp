// Output files of the findings: opened early, written in full, checked.
#include "MotifWriter.h"

#include <sstream>

MotifWriter::MotifWriter(const std::string& path)
    : _path(path), _file(path, std::ios::out | std::ios::trunc | std::ios::binary) {
  if (!_file.is_open()) throw OutputError("Could not open output file '" + path + "'.");
}

MotifWriter::MotifWriter(InMemory) {}

MotifWriter::~MotifWriter() = default;

std::string MotifWriter::Render(const RunFindings& findings) {
  std::ostringstream text;
  WriteFindings(findings, text);
  return text.str();
}

std::string MotifWriter::ShownLetters(const MotifRow& row, const std::string& letters) {
  if (!row.rna) return letters;
  std::string shown = letters;
  for (char& c : shown) {
    if (c == 'T') c = 'U';
    else if (c == 't') c = 'u';
  }
  return shown;
}

bool MotifWriter::IsRna(const Motif& motif) {
  if (motif.rows.empty()) return false;
  for (const MotifRow& row : motif.rows)
    if (!row.rna) return false;
  return true;
}

void MotifWriter::Write(const RunFindings& findings) {
  // Written as it is formatted, not held in memory first: the table of ten
  // thousand sequences' profiles is a hundred megabytes. Formatting that
  // fails leaves the file empty, so that nothing half-said stays behind.
  try {
    WriteFindings(findings, _file);
  } catch (...) {
    _file.close();
    std::ofstream(_path, std::ios::out | std::ios::trunc | std::ios::binary);
    throw;
  }
  _file.close();
  if (!_file) throw OutputError("Could not write output file '" + _path + "'.");
}
