/*
 * Each save overwrites the path, so the one line told names the last file; failures stick.
 */
#include "ResultsNotice.h"

std::string ResultsNotice::Line(const std::string& path) {
  return "Results have been saved to file '" + path + "'.\n";
}

void ResultsNotice::Saved(const std::string& path) {
  _path = path;
  _saved = true;
}

void ResultsNotice::Tell(std::ostream& messages) const {
  if (_saved && !_failed) messages << Line(_path);
}
