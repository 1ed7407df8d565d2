// The command line of helixsieve: the options read into the library's
// settings, the program's own values (input, output files, region export,
// run mode), and the help text.
#ifndef HELIXSIEVE_COMMANDLINE_H
#define HELIXSIEVE_COMMANDLINE_H

#include <string>

#include "helixsieve/helixsieve.h"

class CommandLine {
 public:
  // Reads the arguments argv[1] .. argv[argc - 1]. Never reads argv[argc]
  // and never ends the process: a help keyword stops the reading and is
  // reported by IsHelpRequested.
  CommandLine(int argc, const char* const* argv);

  bool IsHelpRequested() const { return _helpRequested; }
  // "--version" stops the reading like a help keyword.
  bool IsVersionRequested() const { return _versionRequested; }
  // A value of a new option that cannot be used ends the run before the
  // input is loaded: the message for standard error, empty when all is well.
  const std::string& GetError() const { return _error; }

  static void PrintHelp();
  // The library's settings as the options give them, every other one at
  // its default: what the options leave unset (the lengths, the worker
  // count, the member test's values) the library resolves as it does for
  // any program.
  const helixsieve::Settings& GetSettings() const { return _settings; }
  // Strict integer: refuses a leading '-' and a text without any digits;
  // writes `value` only on success.
  static bool GetIntValue(const char* text, int* value);
  // Strict whole number for the new options: digits only (an optional
  // leading '-'), nothing after them, within [minimum, maximum].
  static bool GetBoundedValue(const char* text, long minimum, long maximum, long* value);
  // Any word that does not begin with '-'.
  static bool GetStringValue(const char* text, std::string* value);

  // The program's own values: the input (-f), the region export file (-o)
  // and the run mode (-t).
  std::string _inputFileName;
  std::string _exportFileName;
  int _runMode = 0;
  // Outputs for other tools, written from the findings after all searches:
  // Stockholm alignments (--stockholm), a tab-separated table (--tsv) and
  // the page to look at (--html), which draws the motifs the Stockholm file
  // holds. Empty: not written.
  std::string _stockholmFileName;
  std::string _tableFileName;
  std::string _htmlFileName;

 private:
  helixsieve::Settings _settings;

  // Records the first problem only: it is the one the user meets first.
  void SetError(const std::string& message);

  bool _helpRequested = false;
  bool _versionRequested = false;
  std::string _error;
};

#endif
