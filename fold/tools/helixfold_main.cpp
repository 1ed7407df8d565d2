// helixfold: the folding engine on the command line, for users who want to
// check a fold and for the tests. Reads one item per line from standard input
// and writes tab-separated results, energies in kcal/mol with two decimals.
// Isolated base pairs are forbidden, as in every fold of the tool.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "helixfold/alifold.h"
#include "helixfold/helixfold.h"

namespace {

// Runs one of five line-oriented modes over standard input. The mode and its arguments are checked
// before any line is read, then each line goes to the printer of that mode, which calls the
// library and writes the result at once. A printer that returns false has met a malformed line,
// and the run stops there with status 2, the results of earlier lines already written.
const char kUsage[] =
    "Usage: helixfold MODE < lines\n"
    "Folds RNA with the Turner 1999 parameters at 37 C (dangles 1, no isolated\n"
    "base pairs), one input line at a time. Letters may be in either case, T is\n"
    "read as U, and other characters (gap, N, ...) cannot pair.\n"
    "\n"
    "Modes:\n"
    "  --mfe            line: letters; prints letters TAB structure TAB energy\n"
    "  --eval           line: letters TAB structure; prints the structure's energy\n"
    "  --coarse         line: dot-bracket structure; prints the coarse-grained string\n"
    "  --windows L1 L2  line: letters; prints start TAB length TAB structure TAB\n"
    "                   energy for every window of length L1 to min(L2, n), by\n"
    "                   length, then start (0-based)\n"
    "  --alifold        line: the rows of an alignment joined by '&', all of one\n"
    "                   length (gap '-'); prints the consensus structure TAB\n"
    "                   energy TAB mean row free energy TAB covariation term\n"
    "                   (dangles on both sides of every helix end here)\n"
    "  --help           prints this text\n"
    "\n"
    "Energies are in kcal/mol with two decimals. An --eval structure of another\n"
    "length than its letters, or with unbalanced brackets, and a --coarse\n"
    "structure with characters other than '.', '(' and ')' end the program with\n"
    "the folding library's message and exit status 1. An --alifold line without\n"
    "letters or with rows of different lengths is a usage error (status 2).\n";

// Writes to stderr, so standard output holds results only, and returns the exit status for main to
// pass on.
int UsageError(const char* problem) {
  std::fprintf(stderr, "helixfold: %s\n\n%s", problem, kUsage);
  return 2;
}

// Leaves `value` untouched on failure. "12x" fails because `end` stops at the x, and "" because
// `end` never moves. A number too large for long is clamped by strtol and so still fails the upper
// bound, which also keeps the cast to int exact.
bool ParseLength(const char* text, int* value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || parsed < 1 || parsed > 100000) return false;
  *value = static_cast<int>(parsed);
  return true;
}

// Lines without their end, a trailing carriage return included.
bool ReadLine(std::string* line) {
  // A last line without a line end is still delivered; an empty line counts as an item.
  if (!std::getline(std::cin, *line)) return false;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

void PrintMfe(const std::string& letters) {
  std::vector<char> structure(letters.size() + 1, '\0');
  // Fold treats the empty text before any set-up as a fatal error, so an empty line skips the call
  // and prints the zero-filled buffer as "".
  const float energy = letters.empty() ? 0.0f : helixfold::Fold(letters.c_str(), structure.data());
  std::printf("%s\t%s\t%.2f\n", letters.c_str(), structure.data(), energy);
}

bool PrintEval(const std::string& line) {
  // Only the first tab separates; a later one stays in the structure, where it is an unpaired
  // position.
  const std::size_t tab = line.find('\t');
  if (tab == std::string::npos) return false;
  const std::string letters = line.substr(0, tab);
  const std::string structure = line.substr(tab + 1);
  std::printf("%.2f\n", helixfold::EnergyOfStructure(letters.c_str(), structure.c_str()));
  return true;
}

void PrintWindows(const std::string& letters, int shortest, int longest) {
  // The null `skip` leaves no window out. Printing happens inside the visit because
  // `window.structure` is not valid after it.
  helixfold::FoldWindows(letters, shortest, longest, nullptr, [](const helixfold::Window& window) {
    std::printf("%d\t%d\t%s\t%.2f\n", window.start, window.length, window.structure,
                window.energy);
  });
}

// Rows of an alignment as one line joined by '&'.
bool PrintAliFold(const std::string& line) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  // For "ACG&A-G" the first pass finds '&' at 3 and takes "ACG", the second starts at 4, finds
  // none and takes the rest. At least one row is pushed, so front() below is valid even for an
  // empty line.
  for (;;) {
    const std::size_t end = line.find('&', start);
    rows.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (rows.front().empty()) return false;
  helixfold::AliFoldResult result;
  if (!helixfold::TryAliFold(rows, &result)) return false;
  std::printf("%s\t%.2f\t%.2f\t%.2f\n", result.structure.c_str(), result.energy,
              result.freeEnergy, helixfold::PrintedCovariance(result));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return UsageError("no mode given");
  const std::string mode = argv[1];
  if (mode == "--help" || mode == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  int shortest = 0;
  int longest = 0;
  if (mode == "--windows") {
    // The count is tested first, so argv[2] and argv[3] are read only when they exist.
    if (argc != 4 || !ParseLength(argv[2], &shortest) || !ParseLength(argv[3], &longest))
      return UsageError("--windows needs two lengths L1 and L2 (1 or more)");
  } else if (mode != "--mfe" && mode != "--eval" && mode != "--coarse" && mode != "--alifold") {
    return UsageError("unknown mode");
  } else if (argc != 2) {
    return UsageError("too many arguments");
  }

  // Must come before the loop, since folds read this switch; --eval results do not depend on it.
  helixfold::SetNoLonelyPairs(true);
  std::string line;
  long lineNumber = 0;
  while (ReadLine(&line)) {
    ++lineNumber;
    if (mode == "--mfe") {
      PrintMfe(line);
    } else if (mode == "--eval") {
      if (!PrintEval(line)) {
        const std::string problem =
            "line " + std::to_string(lineNumber) + ": expected letters TAB structure";
        return UsageError(problem.c_str());
      }
    } else if (mode == "--alifold") {
      if (!PrintAliFold(line)) {
        const std::string problem = "line " + std::to_string(lineNumber) +
                                    ": expected aligned rows of one length joined by '&'";
        return UsageError(problem.c_str());
      }
    } else if (mode == "--coarse") {
      // A foreign character ends the process with status 1 inside this call, so there is no result
      // to test.
      std::printf("%s\n", helixfold::CoarseGrained(line).c_str());
    } else {
      // Only --windows gets here, as unknown modes were refused before the loop.
      PrintWindows(line, shortest, longest);
    }
  }
  return 0;
}
