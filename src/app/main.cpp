// helixsieve command line: reads the options, prints the help text, loads the
// input and runs one job (profile search, region listing or region export).
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AlignmentManager.h"
#include "AutoRun.h"
#include "CommandLine.h"
#include "HtmlWriter.h"
#include "MotifBuilder.h"
#include "MotifRefiner.h"
#include "MotifWriter.h"
#include "Significance.h"
#include "StockholmWriter.h"
#include "TableWriter.h"
#include "Sequence.h"
#include "ViennaLib.h"

namespace {

// The output files of the findings that the options ask for, opened now so
// that a path that cannot be written ends the run before the search. A new
// format is one more line here.
std::vector<std::unique_ptr<MotifWriter>> OpenWriters(const CommandLine& options) {
  std::vector<std::unique_ptr<MotifWriter>> writers;
  if (!options._stockholmFileName.empty())
    writers.push_back(
        std::make_unique<StockholmWriter>(options._stockholmFileName, options._stockholmTop));
  if (!options._tableFileName.empty())
    writers.push_back(std::make_unique<TableWriter>(options._tableFileName, options._refine));
  if (!options._htmlFileName.empty())
    writers.push_back(std::make_unique<HtmlWriter>(options._htmlFileName, options._stockholmTop));
  return writers;
}

// Writes every file from the findings; false when any could not be written.
bool WriteFindings(std::vector<std::unique_ptr<MotifWriter>>& writers,
                   const RunFindings& findings) {
  bool written = true;
  for (std::unique_ptr<MotifWriter>& writer : writers) {
    try {
      writer->Write(findings);
      std::cout << writer->GetDescription() << " saved to file '" << writer->GetPath() << "'.\n";
    } catch (const MotifWriter::OutputError& error) {
      std::cerr << error.what() << "\n";
      written = false;
    }
  }
  return written;
}

}  // namespace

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
  int status = 0;
  try {
    AlignmentManager* manager = AlignmentManager::CreateAlignmentManager(
        options._inputFileName, options._parametersFileName, options._maxProfiles,
        options._alignAll, options._profileSize, options._maxChildren, options._minLength,
        options._maxLength, options._maxLengthDifference, options._energyThreshold,
        options._hairpins, options._maxInternalLoops, options._optimalOnly,
        options._randomOrder, options._seed, options._verbose);
    manager->SetWorkerCount(options._workers);
    std::vector<std::pair<std::string, int>> sequences;
    for (int i = 0; i < manager->CountSequences(); ++i) {
      const Sequence* sequence = manager->GetSequenceAtIndex(i);
      sequences.emplace_back(sequence->GetName(), sequence->GetLength());
    }
    RunFindings findings =
        MotifBuilder::DescribeRun(manager->GetSettings(), sequences, HELIXSIEVE_VERSION);
    // The findings feed the writers and --auto; a search for neither does
    // not keep a copy of every final profile's rows.
    const bool findingsRead = options._auto || !options._stockholmFileName.empty() ||
                              !options._tableFileName.empty() ||
                              !options._htmlFileName.empty();
    manager->SetFinalProfilesHandler(
        [&findings, findingsRead](const std::vector<Profile*>& profiles, int search) {
          if (!findingsRead) return;
          for (Motif& motif : MotifBuilder::BuildMotifs(profiles, search))
            findings.motifs.push_back(std::move(motif));
        });
    if (!options._exportFileName.empty()) {
      manager->SaveRegions(options._exportFileName);
    } else if (options._runMode == 0) {
      std::unique_ptr<AutoRun> autoRun;
      if (options._auto) {
        if (manager->HasHandPickedInput()) {
          std::cerr << "Option --auto searches candidate regions of every length range and of "
                       "shuffled sequences: it cannot be used with hand-picked regions or "
                       "stored profiles in the input.\n";
          return 1;
        }
        autoRun = std::make_unique<AutoRun>(
            *manager, findings,
            Significance::GetLengthRanges(options._hairpins, options._lengthsGiven,
                                          options._minLength, options._maxLength),
            options._controls, options._shuffleSeed);
        autoRun->DescribeSettings();
      }
      std::vector<std::unique_ptr<MotifWriter>> writers;
      try {
        writers = OpenWriters(options);
      } catch (const MotifWriter::OutputError& error) {
        std::cerr << error.what() << "\n";
        return 1;
      }
      std::string summaries;
      for (int j = 1; j <= options._iterations; ++j) {
        if (options._iterations > 1) std::cout << "\nITERATION " << j << "\n";
        if (autoRun)
          summaries += autoRun->Run();
        else
          manager->FindBestProfiles();
      }
      // The refined forms are for the writers alone.
      if (options._refine && !writers.empty()) MotifRefiner::RefineAll(findings);
      if (!WriteFindings(writers, findings)) status = 1;
      // The summary ends standard output, where the user looks first.
      std::cout << summaries;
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
  return status;
}
