// Where a run of many searches (--auto, --motifs, -i) put its reports: the
// line that each report's search would say, held back and said once, after
// the last search, instead of a dozen times.
#ifndef HELIXSIEVE_RESULTSNOTICE_H
#define HELIXSIEVE_RESULTSNOTICE_H

#include <ostream>
#include <string>

class ResultsNotice {
 public:
  // "Results have been saved to file '<path>'.\n", what a report's search
  // says when no notice holds it.
  static std::string Line(const std::string& path);

  // A report appended in full to `path`, or one that was not (its search
  // printed it on the screen in its place).
  void Saved(const std::string& path);
  void NotSaved() { _failed = true; }

  // Line() when every report held was saved; nothing when one was not (the
  // file holds only part of the run) or none was written.
  void Tell(std::ostream& messages) const;

 private:
  std::string _path;
  bool _saved = false;
  bool _failed = false;
};

#endif
