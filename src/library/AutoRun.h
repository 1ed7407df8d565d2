// --auto on the run itself: its settings in the findings, every length
// range's search by the run's AlignmentManager and its control searches side
// by side on the run's workers, the chosen range's motifs first with their
// figures, and the significance summary appended to the results file.
#ifndef HELIXSIEVE_AUTORUN_H
#define HELIXSIEVE_AUTORUN_H

#include <string>
#include <vector>

#include "AutoSearch.h"
#include "Motif.h"

class AlignmentManager;

class AutoRun {
 public:
  AutoRun(AlignmentManager& manager, RunFindings& findings, std::vector<LengthRange> ranges,
          int controls, long seed);

  // The settings of --auto in the findings: its ranges replace the lengths.
  void DescribeSettings() const;
  // Every range's search on the input, then its control searches. Returns
  // the summary table (appended to the results file too, when the run
  // writes one), empty when no range found a profile: the searches' own
  // messages say so.
  std::string Run() const;

 private:
  AlignmentManager& _manager;
  RunFindings& _findings;
  AutoSearch _search;
  int _controls;
  long _seed;
};

#endif
