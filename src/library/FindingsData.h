// What a library run's findings hold behind the public header: the run's
// own findings, which the writers render, and the plain motifs handed out.
#ifndef HELIXSIEVE_FINDINGSDATA_H
#define HELIXSIEVE_FINDINGSDATA_H

#include <mutex>
#include <string>
#include <vector>

#include "Motif.h"
#include "helixsieve/helixsieve.h"

struct helixsieve::Findings::Data {
  // Made once from a run's findings when its searches are over.
  Data(RunFindings found, std::string summary, std::vector<std::string> warnings,
       int stockholmTop, bool refined);
  Data() = default;

  // run.motifs as plain motifs, one for one, made on the first call: a
  // caller that only writes files (the command line) never holds the rows
  // twice.
  const std::vector<helixsieve::Motif>& Motifs() const;

  RunFindings run;
  std::string summary;
  std::vector<std::string> warnings;
  int stockholmTop = 1;
  bool refined = false;  // the table has the refined columns

 private:
  mutable std::once_flag _motifsMade;
  mutable std::vector<helixsieve::Motif> _motifs;
};

#endif
