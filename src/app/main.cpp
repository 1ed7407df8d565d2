// helixsieve command line: reads the options, prints the help text, loads the
// input and runs one job (profile search, region listing or region export).
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AlignmentManager.h"
#include "AutoRun.h"
#include "Background.h"
#include "CommandLine.h"
#include "HtmlWriter.h"
#include "MotifBuilder.h"
#include "MotifRefiner.h"
#include "MotifWriter.h"
#include "MotifsRun.h"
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
      // With --members a file without what it is for is not announced as
      // saved; without it the message is as it always was.
      if (findings.membersMode && !writer->HoldsContent())
        std::cout << "No motif to save: file '" << writer->GetPath()
                  << "' written without one.\n";
      else
        std::cout << writer->GetDescription() << " saved to file '" << writer->GetPath()
                  << "'.\n";
    } catch (const MotifWriter::OutputError& error) {
      std::cerr << error.what() << "\n";
      written = false;
    }
  }
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine options(argc, argv);
  if (!options.GetError().empty()) {
    std::cerr << options.GetError() << "\n";
    return 1;
  }
  if (options.IsVersionRequested()) {
    // One line for scripts and bug reports: the version and the folding
    // model every energy of the run comes from.
    std::cout << "helixsieve " << HELIXSIEVE_VERSION << " (folding: "
              << ViennaLib(SearchSettings().noLonelyPairs).DescribeModel() << ")\n";
    return 0;
  }
  if (options.IsHelpRequested() || options._inputFileName.empty()) {
    CommandLine::PrintHelp();
    return 0;
  }
  int status = 0;
  try {
    // The run: every setting, the loaded input, the engines of its workers;
    // its messages on standard output.
    const std::unique_ptr<AlignmentManager> manager =
        std::make_unique<AlignmentManager>(options.GetSettings(), std::cout);
    std::vector<std::pair<std::string, int>> sequences;
    for (int i = 0; i < manager->CountSequences(); ++i) {
      const Sequence* sequence = manager->GetSequenceAtIndex(i);
      sequences.emplace_back(sequence->GetName(), sequence->GetLength());
    }
    RunFindings findings =
        MotifBuilder::DescribeRun(manager->GetSettings(), sequences, HELIXSIEVE_VERSION);
    // With --members the motifs come from the member test instead.
    if (!options._members)
      manager->SetFinalProfilesHandler(
          [&findings](const std::vector<Profile*>& profiles, int search) {
            for (Motif& motif : MotifBuilder::BuildMotifs(profiles, search))
              findings.motifs.push_back(std::move(motif));
          });
    if (!options._exportFileName.empty()) {
      manager->SaveRegions(options._exportFileName);
    } else if (options._runMode == 0) {
      std::unique_ptr<AutoRun> autoRun;
      std::unique_ptr<Background> background;
      std::unique_ptr<MotifsRun> motifsRun;
      if (options._members) {
        if (manager->HasHandPickedInput()) {
          std::cerr << "Options --members, --member-q, --motifs and --background search candidate "
                       "regions of the sequences themselves: they cannot be used with "
                       "hand-picked regions or stored profiles in the input.\n";
          return 1;
        }
        if (!options._backgroundFileName.empty()) {
          if (options._backgroundFileName == "-" && options._inputFileName == "-") {
            std::cerr << "Standard input cannot be both the input (-f -) and the background "
                         "(--background -).\n";
            return 1;
          }
          std::vector<int> lengths;
          for (const auto& sequence : sequences) lengths.push_back(sequence.second);
          try {
            background = std::make_unique<Background>(
                Background::Load(options._backgroundFileName, lengths));
          } catch (const Background::Error& error) {
            std::cerr << error.what() << "\n";
            return 1;
          }
        }
      }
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
      if (options._members) {
        MotifsRun::Settings settings;
        settings.motifs = options._motifs;
        settings.memberQ = options._memberQ;
        settings.seed = options._shuffleSeed;
        settings.background = background.get();
        settings.backgroundName = options._backgroundFileName;
        settings.autoMode = options._auto;
        settings.controls = options._controls;
        settings.ranges = Significance::GetLengthRanges(
            options._hairpins, options._lengthsGiven || !options._auto, options._minLength,
            options._maxLength);
        motifsRun = std::make_unique<MotifsRun>(*manager, findings, settings);
        motifsRun->DescribeSettings();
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
        if (motifsRun)
          summaries += motifsRun->Run();
        else if (autoRun)
          summaries += autoRun->Run();
        else
          manager->FindBestProfiles();
      }
      // The refined forms are for the writers alone.
      if (options._refine && !writers.empty())
        for (const std::string& warning : MotifRefiner::RefineAll(findings))
          std::cerr << warning << "\n";
      if (!WriteFindings(writers, findings)) status = 1;
      // The summary ends standard output, where the user looks first.
      std::cout << summaries;
    } else if (options._runMode == 1) {
      manager->DisplayRegions();
    }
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
