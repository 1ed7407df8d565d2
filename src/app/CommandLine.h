// The command line of helixsieve: the options read into the run's settings
// and the driver's own values (region export file, run mode, iteration
// count), and the help text.
#ifndef HELIXSIEVE_COMMANDLINE_H
#define HELIXSIEVE_COMMANDLINE_H

#include <string>

#include "SearchSettings.h"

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
  // The run's settings as the options give them: the lengths derived from
  // the hairpin count when neither -l nor -L is given, and the worker
  // count ("--cpu") one per processor this process may run on by default.
  const SearchSettings& GetSettings() const { return _settings; }
  // Strict integer: refuses a leading '-' and a text without any digits;
  // writes `value` only on success.
  static bool GetIntValue(const char* text, int* value);
  // Strict whole number for the new options: digits only (an optional
  // leading '-'), nothing after them, within [minimum, maximum].
  static bool GetBoundedValue(const char* text, long minimum, long maximum, long* value);
  // Any word that does not begin with '-'.
  static bool GetStringValue(const char* text, std::string* value);

  // The driver's own values.
  std::string _exportFileName;
  int _runMode = 0;
  int _iterations = 1;
  // Outputs for other tools, written from the findings after all searches:
  // Stockholm alignments (--stockholm, the best --stockholm-top profiles of
  // each search) and a tab-separated table (--tsv). Empty: not written.
  std::string _stockholmFileName;
  int _stockholmTop = 1;
  std::string _tableFileName;
  // Every reported motif also in its refined form, grown to the whole
  // element (--refine), in the Stockholm and table outputs.
  bool _refine = false;

  // --auto: the search over a ladder of window-length ranges, each judged
  // against --controls shuffled control sets drawn from --seed.
  bool _auto = false;
  int _controls = 20;
  long _shuffleSeed = 1;
  // Whether -l or -L was given: then --auto searches that one range.
  bool _lengthsGiven = false;

  // The page to look at (--html): the motifs that the Stockholm file holds,
  // drawn. Empty: not written.
  std::string _htmlFileName;

  // Motifs carried by some of the sequences: --members (implied by the
  // three after it) tests which sequences carry each motif, members being
  // those whose q-value is at most --member-q; --motifs N searches again
  // without the members' regions until N motifs are found; --background
  // FILE draws the controls from the user's sequences instead of shuffles;
  // --member-fit extension judges a window by the motif's score with it
  // added, --member-fit model by the motif's consensus model aligned to the
  // whole sequence, instead of its aligned log-odds score against the motif.
  bool _members = false;
  double _memberQ = 0.05;
  std::string _memberFit;  // "alignment", "extension" or "model"; empty: alignment
  int _motifs = 1;
  std::string _backgroundFileName;

 private:
  SearchSettings _settings;

  // Records the first problem only: it is the one the user meets first.
  void SetError(const std::string& message);

  bool _helpRequested = false;
  bool _versionRequested = false;
  std::string _error;
};

#endif
