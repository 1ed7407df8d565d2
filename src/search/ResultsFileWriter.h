// The results file: after every report of a search, the header of the run's
// settings and every best profile's block appended to results_<pid>.hxs in
// the working directory (or the run's own file), or printed on the run's
// message stream when that file cannot be opened or written.
#ifndef HELIXSIEVE_RESULTSFILEWRITER_H
#define HELIXSIEVE_RESULTSFILEWRITER_H

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

class Profile;
class ResultsNotice;
class WorkerPool;

class ResultsFileWriter {
 public:
  // The settings the header restates.
  struct Settings {
    std::string inputFileName;
    bool alignAll = false;
    int profileSize = -1;
    int maxProfiles = 100;
    int maxChildren = 10;
    int minLength = 20;
    int maxLength = 40;
    float energyThreshold = 1.0f;
    int maxLengthDifference = 10;
    bool randomOrder = false;
    bool verbose = false;  // adds each region's aligned string
    std::string fileName;  // empty: GetFileName()
  };

  explicit ResultsFileWriter(const Settings& settings);

  // Appends the report of `profiles` (best first, with the shuffle seed to
  // show) to the results file and says on `messages` where it went (by
  // default standard output); with `held`, the saying is left to it.
  // With `pool`, the workers format the profiles' blocks (see WriteReport).
  void DisplayResults(std::vector<Profile*>& profiles, long seed, std::ostream& messages,
                      WorkerPool* pool = nullptr, ResultsNotice* held = nullptr) const;
  void DisplayResults(std::vector<Profile*>& profiles, long seed) const;
  // The report itself.
  void WriteReport(std::vector<Profile*>& profiles, long seed, std::ostream& out) const;
  // The same text, the profiles' blocks formatted by the workers of `pool`
  // in batches of about `regionsPerBatch` regions (at least a profile) and
  // written in order; `out` must be in the state a fresh stream has. The
  // profiles' reported fitness must be kept already
  // (Profile::KeepReportedFitness).
  static constexpr std::size_t kRegionsPerBatch = std::size_t{1} << 15;
  void WriteReport(std::vector<Profile*>& profiles, long seed, std::ostream& out,
                   WorkerPool& pool, std::size_t regionsPerBatch = kRegionsPerBatch) const;
  // results_<process id>.hxs
  static std::string GetFileName();
  // The file this writer appends to.
  std::string GetPath() const;
  // Appends `text` to the file `fileName` (by default GetFileName()); false
  // when it could not be written in full.
  static bool AppendText(const std::string& text, const std::string& fileName);
  static bool AppendText(const std::string& text);

 private:
  void WriteHeader(const std::vector<Profile*>& profiles, long seed, std::ostream& out) const;
  // "Profile <rank>. " and the profile's printout.
  void WriteProfile(unsigned rank, Profile& profile, std::ostream& out) const;

  Settings _settings;
};

#endif
