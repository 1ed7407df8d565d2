// helixsieve command line: reads the options, prints the help text, loads the
// input and runs one job (profile search, region listing or region export)
// through the library's public header, as any other program would.
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "CommandLine.h"
#include "helixsieve/helixsieve.h"

namespace {

using helixsieve::OutputFile;

// The library's settings as the options give them, with what the command
// line derives: messages on standard output and every report in
// results_<pid>.hxs, as the tool has always had them, and only the motifs
// its output files read.
helixsieve::Settings MakeSettings(const CommandLine& options) {
  helixsieve::Settings settings = options.GetSettings();
  settings.messages = &std::cout;
  settings.resultsFile = "results_" + std::to_string(getpid()) + ".hxs";
  const bool writesMotifs = !options._stockholmFileName.empty() ||
                            !options._tableFileName.empty() || !options._htmlFileName.empty();
  // The refined forms are for the output files alone.
  settings.refine = settings.refine && writesMotifs;
  // Only the writers read the motifs (and --auto, which keeps them anyway).
  settings.keepMotifs = writesMotifs;
  // Stockholm and the page show the first motifs of each search; the table
  // shows them all. For ten thousand sequences each motif is a megabyte.
  if (options._tableFileName.empty()) settings.motifsPerSearch = settings.stockholmTop;
  return settings;
}

// The output files of the findings that the options ask for, opened now so
// that a path that cannot be written ends the run before the search. A new
// format is one more line here.
std::vector<OutputFile> OpenOutputs(const CommandLine& options,
                                    const helixsieve::Settings& settings) {
  std::vector<OutputFile> outputs;
  if (!options._stockholmFileName.empty())
    outputs.emplace_back(OutputFile::Format::Stockholm, options._stockholmFileName, settings);
  if (!options._tableFileName.empty())
    outputs.emplace_back(OutputFile::Format::Table, options._tableFileName, settings);
  if (!options._htmlFileName.empty())
    outputs.emplace_back(OutputFile::Format::Page, options._htmlFileName, settings);
  return outputs;
}

// Writes every file from the findings; false when any could not be written.
bool WriteOutputs(std::vector<OutputFile>& outputs, const helixsieve::Findings& findings) {
  bool written = true;
  for (OutputFile& output : outputs) {
    try {
      output.Write(findings);
      // With --members a file without what it is for is not announced as
      // saved; without it the message is as it always was.
      if (findings.TestsMembers() && !output.HoldsMotifs())
        std::cout << "No motif to save: file '" << output.GetPath() << "' written without one.\n";
      else
        std::cout << output.GetDescription() << " saved to file '" << output.GetPath()
                  << "'.\n";
    } catch (const helixsieve::Error& error) {
      std::cerr << error.what() << "\n";
      written = false;
    }
  }
  return written;
}

// An error's message where the tool has always printed it.
void Report(const helixsieve::Error& error) {
  switch (error.GetKind()) {
    case helixsieve::Error::Kind::Input:
      std::cout << error.what() << "\n";
      break;
    case helixsieve::Error::Kind::Engine:
      // The folding engine's own message, ending its line itself.
      std::cerr << error.what();
      break;
    case helixsieve::Error::Kind::Settings:
    case helixsieve::Error::Kind::Output:
    case helixsieve::Error::Kind::Background:
      std::cerr << error.what() << "\n";
      break;
  }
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
    std::cout << "helixsieve " << helixsieve::Version()
              << " (folding: " << helixsieve::FoldingModel() << ")\n";
    return 0;
  }
  if (options.IsHelpRequested() || options._inputFileName.empty()) {
    CommandLine::PrintHelp();
    return 0;
  }
  int status = 0;
  try {
    const helixsieve::Settings settings = MakeSettings(options);
    helixsieve::Run run = helixsieve::Run::FromFile(options._inputFileName, settings);
    if (!options._exportFileName.empty()) {
      if (!run.ExportRegions(options._exportFileName)) status = 1;
    } else if (options._runMode == 0) {
      run.Check();
      std::vector<OutputFile> outputs = OpenOutputs(options, settings);
      const helixsieve::Findings findings = run.Search();
      for (const std::string& warning : findings.Warnings()) std::cerr << warning << "\n";
      if (!WriteOutputs(outputs, findings)) status = 1;
      // The summary ends standard output, where the user looks first.
      std::cout << findings.Summary();
    } else if (options._runMode == 1) {
      run.ListRegions();
    }
  } catch (const helixsieve::Error& error) {
    Report(error);
    return 1;
  } catch (...) {
    std::cout << "Unexpected error.\n";
    return 1;
  }
  return status;
}
