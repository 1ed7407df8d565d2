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

void MotifWriter::Write(const RunFindings& findings) {
  // Formatted in memory first: a failed write then leaves nothing half-said
  // about what was saved.
  _file << Render(findings);
  _file.close();
  if (!_file) throw OutputError("Could not write output file '" + _path + "'.");
}
