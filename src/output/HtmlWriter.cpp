// The page of a run: its frame, the list of its motifs, a section for each
// (MotifSection) and the run's settings. Every text from the input goes
// through SvgWriter's escaping.
#include "HtmlWriter.h"

#include <ostream>
#include <string>
#include <vector>

#include "MotifSection.h"
#include "PageSkeleton.h"
#include "PageText.h"
#include "SvgWriter.h"

// Goes through the same Render as any writer of this class, with InMemory in the place of a path,
// and hands back the text.
std::string HtmlWriter::Text(const RunFindings& findings, int perSearch) {
  return HtmlWriter(InMemory{}, perSearch).Render(findings);
}

void HtmlWriter::WriteFindings(const RunFindings& findings, std::ostream& out) {
  // The choice is made once. The count, the list and the sections below all use this vector, so
  // they agree in number and order.
  const std::vector<const Motif*> shown = Shown(findings);
  const std::string title = findings.tool + " motifs of " +
                            (findings.stem.empty() ? findings.inputName : findings.stem);
  SvgWriter html;
  PageSkeleton::Open(html, title);
  html.Text("h1", {}, title);
  html.Text("p", {{"class", "run"}},
            findings.tool + (findings.version.empty() ? "" : " " + findings.version) +
                " on " + findings.inputName + ": " +
                PageText::Integer(static_cast<long>(findings.sequences.size())) + " sequences, " +
                PageText::Integer(static_cast<long>(shown.size())) +
                (shown.size() == 1 ? " motif shown" : " motifs shown"));
  // The flag matters only when nothing is shown. With motifs to list, the last branch runs
  // whatever the flag says.
  if (shown.empty() && findings.noSignificantMotif) {
    html.Text("p", {{"class", "note"}},
              "No significant motif: no motif found stands out from the control sets.");
  } else if (shown.empty()) {
    html.Text("p", {{"class", "note"}}, "No motif was found in this run.");
  } else {
    html.Open("nav");
    html.Open("ol");
    for (std::size_t m = 0; m < shown.size(); ++m) {
      html.Open("li");
      // The number is m + 1, the same that MotifSection::Write gets below, so links and sections
      // must be walked in the same order.
      html.Text("a", {{"href", "#motif-" + PageText::Integer(static_cast<long>(m + 1))}},
                MotifSection::Title(*shown[m]) + " (" + MotifSection::Facts(*shown[m]) +
                    (shown[m]->significance.chosen ? "; the range chosen" : "") + ")");
      html.Close();
    }
    html.Close();
    html.Close();
  }
  // Runs no times when nothing is shown, and the settings still follow.
  for (std::size_t m = 0; m < shown.size(); ++m) {
    MotifSection::Write(html, findings, *shown[m], static_cast<int>(m + 1));
  }
  html.Markup("\n");
  html.Open("section", {{"class", "settings"}});
  html.Text("h2", {}, "Settings of the run");
  html.Open("dl", {{"class", "settings"}});
  for (const auto& setting : findings.settings) {
    html.Text("dt", {}, setting.first);
    html.Text("dd", {}, setting.second);
  }
  html.Close();
  html.Close();
  // The two calls above end the dl and the section. This one and the next end elements that
  // PageSkeleton::Open left open, so a change to the frame there must be matched here.
  html.Close();
  html.Close();
  out << html.Finish() << "\n";
}
