// helixsieve command line: reads the options, prints the help text, loads the
// input and runs one job (profile search, region listing or region export).
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>

#include "AlignmentManager.h"
#include "ViennaLib.h"

namespace {

void PrintHelp() {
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

// Strict integer: refuses a leading '-' and a text without any digits.
bool GetIntValue(const char* text, int* value) {
  if (text[0] == '-') return false;
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text) return false;
  *value = static_cast<int>(parsed);
  return true;
}

bool GetStringValue(const char* text, std::string* value) {
  if (text[0] == '-') return false;
  *value = text;
  return true;
}

bool IsHelpKeyword(const char* argument) {
  for (const char* keyword : {"-h", "h", "--help", "help", "?"})
    if (std::strcmp(argument, keyword) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  ViennaLib::GetSharedInstance()->SetNoLonelyPairs(true);

  std::string inputFileName, parametersFileName, exportFileName;
  int maxProfiles = 100, profileSize = -1, maxChildren = 10;
  int minLength = 20, maxLength = 40, maxLengthDifference = 10;
  float energyThreshold = 1.0f;  // "derive from the hairpin count"
  int hairpins = 1, maxInternalLoops = -1;
  bool alignAll = false, optimalOnly = false, randomOrder = false, verbose = false;
  long seed = -1;
  int runMode = 0, iterations = 1;
  bool lengthSet = false;

  // Options are tested in a fixed order within one pass, each against the
  // argument at the current position: a value read by one option moves the
  // position, so a value that names a later option is taken as that option
  // too. An option whose value would lie past the last argument is ignored.
  int i = 1;
  auto is = [&](const char* option) { return i < argc && std::strcmp(argv[i], option) == 0; };
  auto hasValue = [&]() { return i + 1 < argc; };
  auto takeValue = [&]() { return argv[++i]; };
  for (; i < argc; ++i) {
    if (IsHelpKeyword(argv[i])) {
      PrintHelp();
      return 0;
    }
    if (is("-f") && hasValue()) inputFileName = takeValue();
    if (is("-params") && hasValue()) parametersFileName = takeValue();
    if (is("-A")) {
      alignAll = true;
      if (hasValue() && GetIntValue(argv[i + 1], &profileSize)) ++i;
    }
    if (is("-o") && hasValue()) exportFileName = takeValue();
    if (is("-P") && hasValue()) maxProfiles = std::atoi(takeValue());
    if (is("-l") && hasValue()) {
      minLength = std::atoi(takeValue());
      lengthSet = true;
    }
    if (is("-L") && hasValue()) {
      maxLength = std::atoi(takeValue());
      lengthSet = true;
    }
    if (is("-t") && hasValue()) runMode = std::atoi(takeValue());
    if (is("-s") && hasValue()) maxLengthDifference = std::atoi(takeValue());
    if (is("-p") && hasValue()) maxChildren = std::atoi(takeValue());
    if (is("-e") && hasValue()) energyThreshold = static_cast<float>(std::atof(takeValue()));
    if (is("-H") && hasValue() && GetIntValue(argv[i + 1], &hairpins)) ++i;
    if (is("-I") && hasValue() && GetIntValue(argv[i + 1], &maxInternalLoops)) ++i;
    if (is("-O")) optimalOnly = true;
    if (is("-r") && hasValue()) {
      int seedValue;
      std::string word;
      if (GetIntValue(argv[i + 1], &seedValue)) {
        seed = seedValue;
        randomOrder = true;
        ++i;
      } else if (GetStringValue(argv[i + 1], &word)) {
        randomOrder = word == "yes";
        seed = static_cast<long>(std::time(nullptr));
        ++i;
      }
    }
    if (is("-i") && hasValue()) iterations = std::atoi(takeValue());
    if (is("-v")) verbose = true;
  }
  if (!lengthSet) {
    minLength = 10 * hairpins + 10;
    maxLength = 20 * hairpins + 20;
  }

  if (inputFileName.empty()) {
    PrintHelp();
    return 0;
  }
  try {
    AlignmentManager* manager = AlignmentManager::CreateAlignmentManager(
        inputFileName, parametersFileName, maxProfiles, alignAll, profileSize, maxChildren,
        minLength, maxLength, maxLengthDifference, energyThreshold, hairpins, maxInternalLoops,
        optimalOnly, randomOrder, seed, verbose);
    if (!exportFileName.empty()) {
      manager->SaveRegions(exportFileName);
    } else if (runMode == 0) {
      for (int j = 1; j <= iterations; ++j) {
        if (iterations > 1) std::cout << "\nITERATION " << j << "\n";
        manager->FindBestProfiles();
      }
    } else if (runMode == 1) {
      manager->DisplayRegions();
    }
    AlignmentManager::DestroyInstance();
  } catch (const AlignmentManager::FileException& error) {
    std::cout << error.GetMessage() << "\n";
    return 1;
  } catch (...) {
    std::cout << "Unexpected error.\n";
    return 1;
  }
  return 0;
}
