// helixsieve command line: reads the options, prints the help text, loads the
// input and runs one job (profile search, region listing or region export).
#include <iostream>

#include "AlignmentManager.h"
#include "CommandLine.h"
#include "ViennaLib.h"

int main(int argc, char** argv) {
  ViennaLib::GetSharedInstance()->SetNoLonelyPairs(true);

  const CommandLine options(argc, argv);
  if (!options.GetError().empty()) {
    std::cerr << options.GetError() << "\n";
    return 1;
  }
  if (options.IsHelpRequested() || options._inputFileName.empty()) {
    CommandLine::PrintHelp();
    return 0;
  }
  try {
    AlignmentManager* manager = AlignmentManager::CreateAlignmentManager(
        options._inputFileName, options._parametersFileName, options._maxProfiles,
        options._alignAll, options._profileSize, options._maxChildren, options._minLength,
        options._maxLength, options._maxLengthDifference, options._energyThreshold,
        options._hairpins, options._maxInternalLoops, options._optimalOnly,
        options._randomOrder, options._seed, options._verbose);
    manager->SetWorkerCount(options._workers);
    if (!options._exportFileName.empty()) {
      manager->SaveRegions(options._exportFileName);
    } else if (options._runMode == 0) {
      for (int j = 1; j <= options._iterations; ++j) {
        if (options._iterations > 1) std::cout << "\nITERATION " << j << "\n";
        manager->FindBestProfiles();
      }
    } else if (options._runMode == 1) {
      manager->DisplayRegions();
    }
    AlignmentManager::DestroyInstance();
  } catch (const AlignmentManager::FileException& error) {
    std::cout << error.GetMessage() << "\n";
    return 1;
  } catch (const ViennaLib::MalformedStructureException& error) {
    // The folding engine's own message for a hand-picked region it cannot
    // evaluate; the engine would have ended the process here itself.
    std::cerr << error.GetMessage();
    return 1;
  } catch (...) {
    std::cout << "Unexpected error.\n";
    return 1;
  }
  return 0;
}
