// The findings as a tab-separated table, one line per region of every
// reported profile under a header line, for R, pandas, awk and spreadsheets.
#ifndef HELIXSIEVE_TABLEWRITER_H
#define HELIXSIEVE_TABLEWRITER_H

#include <string>

#include "MotifWriter.h"

class TableWriter : public MotifWriter {
 public:
  // With `refined`, each line also has the region's refined start, end,
  // structure and energy (--refine).
  explicit TableWriter(const std::string& path, bool refined = false);

  // The header line's column names, tab-separated, and the refined ones
  // that follow them with --refine.
  static const char* const kHeader;
  static const char* const kRefinedHeader;
  // Columns added after them with --auto: the motif's length range, its z,
  // and its empirical, fitted and adjusted p-values.
  static const char* const kSignificanceHeader;
  // Columns added last with --members: the motif's number, whether the
  // region's sequence carries it, and the member test's p- and q-value.
  static const char* const kMembersHeader;
  // One field as written: as it is, unless it holds a tab, a line-end
  // character or a double quote; then it is put in double quotes with each
  // inner quote doubled, which Python's csv module and R's read.delim read
  // back as the original text.
  static std::string Field(const std::string& text);
  std::string GetDescription() const override { return "Table"; }
  // The text such a file holds.
  static std::string Text(const RunFindings& findings, bool refined);

 protected:
  void WriteFindings(const RunFindings& findings, std::ostream& out) override;

 private:
  TableWriter(InMemory, bool refined);

  bool _refined;
};

#endif
