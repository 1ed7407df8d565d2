// A search's motifs come ranked in the findings: its first ones are its best.
#include "ShownMotifsWriter.h"

#include <map>

ShownMotifsWriter::ShownMotifsWriter(const std::string& path, int perSearch)
    : MotifWriter(path), _perSearch(perSearch) {}

ShownMotifsWriter::ShownMotifsWriter(InMemory, int perSearch)
    : MotifWriter(InMemory{}), _perSearch(perSearch) {}

std::vector<const Motif*> ShownMotifsWriter::Shown(const RunFindings& findings) const {
  std::vector<const Motif*> shown;
  std::map<int, int> shownOfSearch;
  for (const Motif& motif : findings.motifs) {
    if (shownOfSearch[motif.search]++ < _perSearch) shown.push_back(&motif);
  }
  return shown;
}
