// The results report: header, profile blocks, and the screen fallback.
#include "ResultsFileWriter.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include <unistd.h>

#include "Profile.h"
#include "ResultsNotice.h"
#include "WorkerPool.h"

ResultsFileWriter::ResultsFileWriter(const Settings& settings) : _settings(settings) {}

std::string ResultsFileWriter::GetFileName() {
  char fileName[64];
  std::snprintf(fileName, sizeof fileName, "results_%d.hxs", static_cast<int>(getpid()));
  return fileName;
}

std::string ResultsFileWriter::GetPath() const {
  return _settings.fileName.empty() ? GetFileName() : _settings.fileName;
}

bool ResultsFileWriter::AppendText(const std::string& text) {
  return AppendText(text, GetFileName());
}

bool ResultsFileWriter::AppendText(const std::string& text, const std::string& fileName) {
  std::ofstream file(fileName, std::ios::app);
  if (!file) return false;
  file << text;
  file.flush();
  return static_cast<bool>(file);
}

void ResultsFileWriter::DisplayResults(std::vector<Profile*>& profiles, long seed) const {
  DisplayResults(profiles, seed, std::cout);
}

void ResultsFileWriter::DisplayResults(std::vector<Profile*>& profiles, long seed,
                                       std::ostream& messages, WorkerPool* pool,
                                       ResultsNotice* held) const {
  const std::string fileName = GetPath();
  std::ofstream file(fileName, std::ios::app);
  if (!file) {
    if (held != nullptr) held->NotSaved();
    messages << "Results could not be saved to file. Printing on screen.\n";
    WriteReport(profiles, seed, messages);
    return;
  }
  // The report is written in full before the file is told saved: a write
  // that fails (a full disk) must not be announced as saved, and the report
  // then goes to the screen as when the file cannot be opened. It goes
  // straight into the file: a report of ten thousand regions per profile
  // held in memory would outweigh the search.
  // One worker formats as it writes, holding no block.
  if (pool != nullptr && pool->CountWorkers() > 1)
    WriteReport(profiles, seed, file, *pool);
  else
    WriteReport(profiles, seed, file);
  file.flush();
  if (file) {
    if (held != nullptr)
      held->Saved(fileName);
    else
      messages << ResultsNotice::Line(fileName);
    return;
  }
  if (held != nullptr) held->NotSaved();
  // Written again, formatted from the state a fresh stream has.
  std::ostringstream report;
  WriteReport(profiles, seed, report);
  messages << "Results could not be saved to file. Printing on screen.\n" << report.str();
  // As if printed here: the printout's format stays on the stream.
  messages.flags(report.flags());
  messages.precision(report.precision());
}

void ResultsFileWriter::WriteReport(std::vector<Profile*>& profiles, long seed,
                                    std::ostream& out) const {
  WriteHeader(profiles, seed, out);
  unsigned rank = 1;
  for (Profile* profile : profiles) WriteProfile(rank++, *profile, out);
}

void ResultsFileWriter::WriteReport(std::vector<Profile*>& profiles, long seed, std::ostream& out,
                                    WorkerPool& pool, std::size_t regionsPerBatch) const {
  WriteHeader(profiles, seed, out);
  // A batch's report lines (one per region, most of a block) are held
  // before they are written: enough for every worker to have profiles to
  // format, few enough that a search of many sequences does not hold its
  // whole report.
  // A block's printout sets the number format it uses before its first
  // number, so a block formatted on a fresh stream reads as it would in
  // the report.
  std::vector<std::string> blocks;
  for (std::size_t first = 0; first < profiles.size();) {
    std::size_t end = first;
    std::size_t regions = 0;
    do regions += profiles[end++]->CountKnownRegions();
    while (end < profiles.size() && regions < regionsPerBatch);
    blocks.assign(end - first, std::string());
    pool.Run(end - first, [&](std::size_t k, int) {
      std::ostringstream block;
      WriteProfile(static_cast<unsigned>(first + k + 1), *profiles[first + k], block);
      blocks[k] = block.str();
    });
    for (const std::string& block : blocks) out << block;
    first = end;
  }
}

void ResultsFileWriter::WriteHeader(const std::vector<Profile*>& profiles, long seed,
                                    std::ostream& out) const {
  const Settings& s = _settings;
  out << "ALIGNMENT RESULTS";
  if (s.alignAll) {
    const unsigned known = profiles.empty() ? 0u : profiles[0]->CountKnownRegions();
    out << " WITH " << known << " SEQUENCES";
    if (s.profileSize > 0) out << "\nGenerating profiles with " << s.profileSize << " sequences";
  }
  out << "\n";
  out << "Input file: " << s.inputFileName << "\n";
  out << "Number of profiles saved at each step: " << s.maxProfiles << "\n";
  out << "Max number of profiles originating from the same profile (or region): "
      << s.maxChildren << "\n";
  out << "Region minimum length: " << s.minLength << "\n";
  out << "Region maximum length: " << s.maxLength << "\n";
  if (s.energyThreshold == 1.0f) {
    out << "Energy threshold: default\n";
  } else {
    out << "Energy threshold: " << s.energyThreshold << "\n";
  }
  out << "Max difference in length between regions: " << s.maxLengthDifference << "\n";
  if (!s.alignAll) {
    out << "Random alignment: " << (s.randomOrder ? "yes" : "no");
    if (s.randomOrder) out << " (Seed used: " << seed << ")";
    out << "\n";
  }
  out << "\nBest profiles:\n";
}

void ResultsFileWriter::WriteProfile(unsigned rank, Profile& profile, std::ostream& out) const {
  out << "Profile " << rank << ". ";
  profile.PrintProfile(true, true, true, _settings.verbose, &out);
  out << "\n";
}
