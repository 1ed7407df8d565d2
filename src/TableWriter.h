// The findings as a tab-separated table, one line per region of every
// reported profile under a header line, for R, pandas, awk and spreadsheets.
#ifndef HELIXSIEVE_TABLEWRITER_H
#define HELIXSIEVE_TABLEWRITER_H

#include <string>

#include "MotifWriter.h"

class TableWriter : public MotifWriter {
 public:
  explicit TableWriter(const std::string& path);

  // The header line's column names, tab-separated.
  static const char* const kHeader;
  // One field as written: as it is, unless it holds a tab, a line-end
  // character or a double quote; then it is put in double quotes with each
  // inner quote doubled, which Python's csv module and R's read.delim read
  // back as the original text.
  static std::string Field(const std::string& text);
  std::string GetDescription() const override { return "Table"; }

 protected:
  void WriteFindings(const RunFindings& findings, std::ostream& out) override;
};

#endif
