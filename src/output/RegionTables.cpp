// Both tables scroll sideways in a box of their own: the letters of a long
// region would otherwise widen the whole page.
#include "RegionTables.h"

#include <cstddef>
#include <initializer_list>

#include "MotifWriter.h"
#include "PageText.h"
#include "Significance.h"
#include "SvgWriter.h"

namespace {

// Opens the box, the table and its body, after a header row of `headings`.
void OpenTable(SvgWriter& html, const char* cssClass,
               std::initializer_list<const char*> headings) {
  // The box, the table and its body stay open when this returns, so that the caller's rows go
  // straight into the body. Neither caller closes them itself before calling Finish.
  html.Open("div", {{"class", "scroll"}});
  html.Open("table", {{"class", cssClass}});
  html.Open("thead");
  html.Open("tr");
  for (const char* heading : headings) html.Text("th", {}, heading);
  // Ends the header row, and the next Close ends the thead.
  html.Close();
  html.Close();
  html.Open("tbody");
}

// The start and end cells of `row`.
void WritePosition(SvgWriter& html, const MotifRow& row) {
  // Both cells depend on the same test, so a row shows either two numbers or "unknown" twice, and
  // the number of cells stays the same.
  for (const int position : {row.start, row.end}) {
    html.Text("td", {{"class", "number"}},
              row.HasPosition() ? PageText::Integer(position) : "unknown");
  }
}

}  // namespace

std::string RegionTables::Regions(const Motif& motif) {
  SvgWriter html;
  // The cells below must be written in the order of these headings, as nothing else ties the two
  // together.
  OpenTable(html, "regions", {"#", "sequence", "start", "end", "length", "energy (kcal/mol)",
                              "fitness", "letters", "structure"});
  for (std::size_t r = 0; r < motif.rows.size(); ++r) {
    const MotifRow& row = motif.rows[r];
    html.Open("tr");
    // Rows are counted from 1 on the page, so index 0 shows as 1.
    html.Text("td", {}, PageText::Integer(static_cast<long>(r + 1)));
    html.Text("td", {{"class", "name"}}, row.sequenceName);
    WritePosition(html, row);
    // The length is that of the region's own letters, not of its aligned form.
    html.Text("td", {{"class", "number"}},
              PageText::Integer(static_cast<long>(row.letters.size())));
    html.Text("td", {{"class", "number"}}, PageText::Format("%.2f", row.energy));
    // A missing fitness shows as "NA", so that it is not mistaken for a value of 0.
    html.Text("td", {{"class", "number"}},
              row.hasFitness ? PageText::Format("%.4f", row.fitness) : "NA");
    html.Text("td", {{"class", "mono"}}, MotifWriter::ShownLetters(row, row.letters));
    html.Text("td", {{"class", "mono"}}, row.structure);
    html.Close();
  }
  return html.Finish();
}

std::string RegionTables::Members(const Motif& motif) {
  SvgWriter html;
  OpenTable(html, "members",
            {"sequence", "member", "start", "end", "member p", "member q", "letters"});
  // Members and non-members go through the same code, so both kinds of row have the same seven
  // cells. Only the class, the grey inline style and the yes or no differ.
  const auto write = [&html](const MotifRow& row, bool member) {
    if (member)
      html.Open("tr", {{"class", "member"}});
    else
      html.Open("tr", {{"class", "non-member"}, {"style", "color: #999; background: #f4f4f4"}});
    html.Text("td", {{"class", "name"}}, row.sequenceName);
    html.Text("td", {}, member ? "yes" : "no");
    WritePosition(html, row);
    // One flag covers both figures, so p and q are either both given or both "NA".
    html.Text("td", {{"class", "number"}},
              row.hasMembership ? Significance::FormatP(row.memberP) : "NA");
    html.Text("td", {{"class", "number"}},
              row.hasMembership ? Significance::FormatP(row.memberQ) : "NA");
    html.Text("td", {{"class", "mono"}}, MotifWriter::ShownLetters(row, row.letters));
    html.Close();
  };
  // Within each group the rows keep the order they have in the motif.
  for (const MotifRow& row : motif.rows) write(row, true);
  for (const MotifRow& row : motif.nonMembers) write(row, false);
  return html.Finish();
}
