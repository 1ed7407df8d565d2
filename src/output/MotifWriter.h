// The common frame of the output files that carry a run's findings to other
// tools and to the eye (Stockholm, table, page): each is opened before the
// search starts, so that a path that cannot be written ends the run before
// any time is spent, and is written once, from the findings, after it.
#ifndef HELIXSIEVE_MOTIFWRITER_H
#define HELIXSIEVE_MOTIFWRITER_H

#include <fstream>
#include <stdexcept>
#include <string>

#include "Motif.h"

class MotifWriter {
 public:
  // An output file that could not be opened or written; the message names
  // the path and is ready to print on standard error.
  class OutputError : public std::runtime_error {
   public:
    explicit OutputError(const std::string& message) : std::runtime_error(message) {}
  };

  // Opens (truncates) `path`; throws OutputError when it cannot.
  explicit MotifWriter(const std::string& path);
  virtual ~MotifWriter();
  MotifWriter(const MotifWriter&) = delete;
  MotifWriter& operator=(const MotifWriter&) = delete;

  // Writes the whole file from the findings and closes it; throws
  // OutputError when any byte could not be written.
  void Write(const RunFindings& findings);
  // Everything the file would hold, as text (what Write writes).
  std::string Render(const RunFindings& findings);
  const std::string& GetPath() const { return _path; }
  // What the file holds, for the message that tells it saved
  // ("<description> saved to file '<path>'.").
  virtual std::string GetDescription() const { return "Findings"; }
  // False when the last Write put nothing of what the file is for into it
  // (a Stockholm file without an alignment).
  virtual bool HoldsContent() const { return true; }

  // `letters` of `row` as its input wrote them: T shown as U for a region of
  // a sequence written in U.
  static std::string ShownLetters(const MotifRow& row, const std::string& letters);
  // True when every region of `motif` comes from a sequence written in U: its
  // consensus letters are shown in U.
  static bool IsRna(const Motif& motif);

 protected:
  // Marks a writer that only renders: nothing is opened, and Write fails.
  struct InMemory {};
  explicit MotifWriter(InMemory);

  // The format itself: everything the file holds.
  virtual void WriteFindings(const RunFindings& findings, std::ostream& out) = 0;

 private:
  std::string _path;
  std::ofstream _file;
};

#endif
