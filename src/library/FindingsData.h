// What a library run's findings hold behind the public header: the run's
// own findings, which the writers render, and the plain motifs handed out.
#ifndef HELIXSIEVE_FINDINGSDATA_H
#define HELIXSIEVE_FINDINGSDATA_H

#include <string>
#include <vector>

#include "Motif.h"
#include "helixsieve/helixsieve.h"

struct helixsieve::Findings::Data {
  // Made once from a run's findings when its searches are over.
  Data(RunFindings found, std::string summary, std::vector<std::string> warnings,
       int stockholmTop, bool refined);
  Data() = default;

  RunFindings run;
  std::vector<helixsieve::Motif> motifs;  // run.motifs, one for one
  std::string summary;
  std::vector<std::string> warnings;
  int stockholmTop = 1;
  bool refined = false;  // the table has the refined columns
};

#endif
