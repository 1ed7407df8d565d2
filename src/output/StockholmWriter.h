// Stockholm 1.0 alignments of a run's motifs, as Infernal's cmbuild reads
// them: for every search the best profiles (--stockholm-top of them), each
// one alignment with its rows, their own structures and the consensus
// structure, closed by "//".
#ifndef HELIXSIEVE_STOCKHOLMWRITER_H
#define HELIXSIEVE_STOCKHOLMWRITER_H

#include <set>
#include <string>
#include <vector>

#include "ShownMotifsWriter.h"

class StockholmWriter : public ShownMotifsWriter {
 public:
  // StockholmWriter(path, perSearch): see ShownMotifsWriter; a motif shown
  // is one alignment, and its refined form another.
  using ShownMotifsWriter::ShownMotifsWriter;

  // Row names of one alignment: the first word of each sequence's name and
  // "/start-end" (just the word when the position is unknown). A name that
  // an earlier row already holds gets "_2", "_3", ... on its word (the first
  // suffix giving a free name): "seq7/112-146", "seq7_2/112-146". Characters
  // that would break a Stockholm line are replaced (see the .cpp).
  static std::vector<std::string> RowNames(const std::vector<MotifRow>& rows);
  bool HoldsContent() const override { return _alignments > 0; }
  std::string GetDescription() const override { return "Stockholm alignments"; }
  // The text such a file holds.
  static std::string Text(const RunFindings& findings, int perSearch);

 protected:
  void WriteFindings(const RunFindings& findings, std::ostream& out) override;

 private:
  std::size_t _alignments = 0;  // written by the last Write
};

#endif
