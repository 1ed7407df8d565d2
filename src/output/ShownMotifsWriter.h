// The writers that show a run's best motifs, not all of them: the Stockholm
// file and the page, which show the same ones so that each motif on the page
// has its alignment in the file.
#ifndef HELIXSIEVE_SHOWNMOTIFSWRITER_H
#define HELIXSIEVE_SHOWNMOTIFSWRITER_H

#include <string>
#include <vector>

#include "MotifWriter.h"

class ShownMotifsWriter : public MotifWriter {
 public:
  // Opens `path` (see MotifWriter); shows the first `perSearch` motifs of
  // each search (--stockholm-top).
  ShownMotifsWriter(const std::string& path, int perSearch);

 protected:
  ShownMotifsWriter(InMemory, int perSearch);

  // The motifs shown, in the findings' order.
  std::vector<const Motif*> Shown(const RunFindings& findings) const;

 private:
  int _perSearch;
};

#endif
