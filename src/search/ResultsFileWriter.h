// The results file: after every report of a search, the header of the run's
// settings and every best profile's block appended to results_<pid>.hxs in
// the working directory, or printed on the screen when that file cannot be
// opened or written.
#ifndef HELIXSIEVE_RESULTSFILEWRITER_H
#define HELIXSIEVE_RESULTSFILEWRITER_H

#include <ostream>
#include <string>
#include <vector>

class Profile;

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
    // Where the reports go; empty: nowhere (a library caller that takes
    // the findings instead), and nothing is said about them.
    std::string fileName = GetFileName();
  };

  explicit ResultsFileWriter(const Settings& settings);

  // Appends the report of `profiles` (best first, with the shuffle seed to
  // show) to the results file and says where it went.
  void DisplayResults(std::vector<Profile*>& profiles, long seed) const;
  // The report itself.
  void WriteReport(std::vector<Profile*>& profiles, long seed, std::ostream& out) const;
  // results_<process id>.hxs
  static std::string GetFileName();
  // Appends `text` to the results file (or to `fileName`); false when it
  // could not be written in full.
  static bool AppendText(const std::string& text);
  static bool AppendText(const std::string& fileName, const std::string& text);

 private:
  Settings _settings;
};

#endif
