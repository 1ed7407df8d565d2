// Command-line reading: options tested in a fixed order within one pass,
// each written straight into the library's settings, and the help text.
#include "CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>

#include "SearchSettings.h"

namespace {

// The whole word is compared, case included, so '-h' asks for help while '-H' stays free for the
// hairpin count.
bool IsHelpKeyword(const char* argument) {
  for (const char* keyword : {"-h", "h", "--help", "help", "?"})
    if (std::strcmp(argument, keyword) == 0) return true;
  return false;
}

}  // namespace

CommandLine::CommandLine(int argc, const char* const* argv) {
  // Each option is tested against the argument at the current position: a
  // value read by one option moves the position, so a value that names a
  // later option is taken as that option too. An option whose value would
  // lie past the last argument is ignored.
  int i = 1;
  auto is = [&](const char* option) { return i < argc && std::strcmp(argv[i], option) == 0; };
  auto hasValue = [&]() { return i + 1 < argc; };
  auto takeValue = [&]() { return argv[++i]; };
  // A whole number in [minimum, maximum] after the option, written to
  // `value` when usable; the argument after the option is its value even
  // when it is not usable, and `problem` is then recorded.
  auto takeBoundedValue = [&](long minimum, long maximum, const char* problem, long* value) {
    const bool usable = hasValue() && GetBoundedValue(argv[i + 1], minimum, maximum, value);
    if (!usable) SetError(problem);
    if (hasValue()) ++i;
    return usable;
  };
  for (; i < argc; ++i) {
    if (IsHelpKeyword(argv[i])) {
      _helpRequested = true;
      return;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      _versionRequested = true;
      return;
    }
    if (is("-f") && hasValue()) _inputFileName = takeValue();
    if (is("-params") && hasValue()) _settings.parametersFile = takeValue();
    if (is("-A")) {
      _settings.alignAll = true;
      if (hasValue() && GetIntValue(argv[i + 1], &_settings.profileSize)) ++i;
    }
    if (is("-o") && hasValue()) _exportFileName = takeValue();
    if (is("-P") && hasValue()) _settings.maxProfiles = std::atoi(takeValue());
    // Only a length given is set: the library derives the others from the
    // hairpin count, and --auto searches its ladder when neither is given.
    if (is("-l") && hasValue()) _settings.minLength = std::atoi(takeValue());
    if (is("-L") && hasValue()) _settings.maxLength = std::atoi(takeValue());
    if (is("-t") && hasValue()) _runMode = std::atoi(takeValue());
    if (is("-s") && hasValue()) _settings.maxLengthDifference = std::atoi(takeValue());
    if (is("-p") && hasValue()) _settings.maxChildren = std::atoi(takeValue());
    if (is("-e") && hasValue())
      _settings.energyThreshold = static_cast<float>(std::atof(takeValue()));
    if (is("-H") && hasValue() && GetIntValue(argv[i + 1], &_settings.hairpins)) ++i;
    if (is("-I") && hasValue() && GetIntValue(argv[i + 1], &_settings.maxInternalLoops)) ++i;
    if (is("-O")) _settings.optimalOnly = true;
    if (is("-r") && hasValue()) {
      int seed;
      std::string word;
      if (GetIntValue(argv[i + 1], &seed)) {
        _settings.randomSeed = seed;
        _settings.randomOrder = true;
        ++i;
      } else if (GetStringValue(argv[i + 1], &word)) {
        _settings.randomOrder = word == "yes";
        _settings.randomSeed = static_cast<long>(std::time(nullptr));
        ++i;
      }
    }
    if (is("-i") && hasValue()) _settings.iterations = std::atoi(takeValue());
    if (is("-v")) _settings.verbose = true;
    // Outputs for other tools. Their values are never options themselves,
    // and a missing or unusable value ends the run before it starts.
    if (is("--stockholm")) {
      if (hasValue()) _stockholmFileName = takeValue();
      if (_stockholmFileName.empty()) SetError("Option --stockholm needs a file name.");
    }
    if (is("--stockholm-top")) {
      long top = 0;
      if (takeBoundedValue(1, 1000000,
                           "Option --stockholm-top needs a whole number from 1 to 1000000.", &top))
        _settings.stockholmTop = static_cast<int>(top);
    }
    if (is("--refine")) _settings.refine = true;
    if (is("--tsv")) {
      if (hasValue()) _tableFileName = takeValue();
      if (_tableFileName.empty()) SetError("Option --tsv needs a file name.");
    }
    if (is("--auto")) _settings.autoSearch = true;
    if (is("--controls")) {
      long controls = 0;
      if (takeBoundedValue(1, 10000, "Option --controls needs a whole number from 1 to 10000.",
                           &controls))
        _settings.controls = static_cast<int>(controls);
    }
    if (is("--seed"))
      takeBoundedValue(LONG_MIN, LONG_MAX, "Option --seed needs a whole number.",
                       &_settings.shuffleSeed);
    // --cpu N: the worker threads; unset, the library runs one per
    // processor. More than the processors is allowed; the bound keeps a
    // typing slip from starting a million threads.
    if (is("--cpu")) {
      long workers = 0;
      const char* value = hasValue() ? takeValue() : nullptr;
      if (value == nullptr || !GetBoundedValue(value, 1, SearchSettings::kMaxWorkers, &workers))
        SetError(SearchSettings::WorkersProblem(value));
      else
        _settings.workers = static_cast<int>(workers);
    }
    if (is("--html")) {
      if (hasValue()) _htmlFileName = takeValue();
      if (_htmlFileName.empty()) SetError("Option --html needs a file name.");
    }
    // The options after --members imply it.
    if (is("--members")) _settings.members = true;
    if (is("--member-q")) {
      _settings.members = true;
      const char* value = hasValue() ? takeValue() : nullptr;
      char* end = nullptr;
      const double q = value != nullptr ? std::strtod(value, &end) : 0.0;
      if (value == nullptr || end == value || *end != '\0' || !(q > 0.0 && q <= 1.0))
        SetError("Option --member-q needs a number above 0 and at most 1.");
      else
        _settings.memberQ = q;
    }
    if (is("--motifs")) {
      _settings.members = true;
      long motifs = 0;
      if (takeBoundedValue(1, 50, "Option --motifs needs a whole number from 1 to 50.", &motifs))
        _settings.motifs = static_cast<int>(motifs);
    }
    if (is("--member-fit")) {
      _settings.members = true;
      const std::string fit = hasValue() ? takeValue() : "";
      if (fit == "alignment" || fit == "extension" || fit == "model")
        _settings.memberFit = fit;
      else
        SetError("Option --member-fit needs 'alignment', 'extension' or 'model'.");
    }
    if (is("--background")) {
      _settings.members = true;
      if (hasValue()) _settings.backgroundFile = takeValue();
      if (_settings.backgroundFile.empty()) SetError("Option --background needs a file name.");
    }
  }
  // The command line's members run always names its motif count: a run of
  // searches for the library, which tells where their reports went once,
  // after the last, even for the one motif of a bare --members.
  if (_settings.members && !_settings.motifs) _settings.motifs = 1;
}

// The defaults are plain text here, so a change to an initialiser such as _maxProfiles = 100 needs
// the same change in this text.
void CommandLine::PrintHelp() {
  std::cout
      << "helixsieve -h|--help print this help and quit\n"
      << "helixsieve -f <filename> [-params|-P|-p|-l|-L|-e|-I|-O|-s|-r|-d|-o|-i|-v]\n"
      << "-f <filename>: import sequences from the file. REQUIRED\n"
      << "-params <filename>: file where scoring parameters are defined.\n"
      << "-A | -A <int>: align regions against regions taken from all the other sequences. If "
         "<int> is provided, expand profiles until they contain <int> regions (default: they "
         "are expanded until they contain exactly one region per sequence)\n"
      << "-P <int>: number of best profiles (default: 100).\n"
      << "-p <int>: max number of best profiles originating from same profile or region "
         "(default: 10).\n"
      << "-l <int>: min length of regions (default:20).\n"
      << "-L <int>: max length of regions (default: 40).\n"
      << "-e <real>: max energy of regions (default: 0.0).\n"
      << "-H <int>: number of hairpin of region (default: 1).\n"
      << "-I <int>: max number of internal loop of region (default: don't check).\n"
      << "-O: only optimal structures are accepted (default accept all regions).\n"
      << "-s <int>: max length difference between regions to align (default: 10).\n"
      << "-r yes|<int>: random alignment. If <int> is provided, it is used as random seed "
         "(default: no).\n"
      << "-o <filename>: export selected regions to files, but don't process them.\n"
      << "-i <int>: repeat alignments for <int> times (default: 1).\n"
      << "-v: verbose output.\n";
}

bool CommandLine::GetIntValue(const char* text, int* value) {
  // A leading dash is taken as the start of the next option, so negative numbers are refused. An
  // empty text gets past this test and is refused below, where strtol finds no digit.
  if (text[0] == '-') return false;
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text) return false;
  *value = static_cast<int>(parsed);
  return true;
}

bool CommandLine::GetBoundedValue(const char* text, long minimum, long maximum, long* value) {
  // strtol sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would be mistaken for a failure.
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  // The ERANGE test is needed besides the bounds: on overflow strtol returns LONG_MAX, which the
  // limits of --seed would let through. With bounds 1 and 50, '50' passes while '51' and '5x' are
  // refused.
  if (end == text || *end != '\0' || errno == ERANGE || parsed < minimum || parsed > maximum)
    return false;
  *value = parsed;
  return true;
}

void CommandLine::SetError(const std::string& message) {
  // An empty _error stands for no problem, so a message must have text. After '--controls 0
  // --motifs 99' only the --controls message is kept.
  if (_error.empty()) _error = message;
}

bool CommandLine::GetStringValue(const char* text, std::string* value) {
  if (text[0] == '-') return false;
  *value = text;
  return true;
}
