// A motif and its refined form are shown part by part, each part's two
// drawings together, so that the refinement's effect reads at a glance.
#include "MotifSection.h"

#include <cstddef>
#include <vector>

#include "AlignmentBlock.h"
#include "GumbelFit.h"
#include "LogoDrawing.h"
#include "MapDrawing.h"
#include "MotifBuilder.h"
#include "MotifColumn.h"
#include "PageText.h"
#include "RegionTables.h"
#include "Significance.h"
#include "StructureDrawing.h"

namespace {

// Writes nothing when the motif carries no figures. Otherwise it builds one sentence piece by
// piece, and each optional figure leaves either its value or the reason it is absent, so a reader
// never has to guess about a gap.
void WriteSignificance(SvgWriter& html, const MotifSignificance& significance) {
  if (!significance.present) return;
  std::string text = "Length range " + PageText::Integer(significance.minLength) + "-" +
                     PageText::Integer(significance.maxLength) + " nt" +
                     (significance.chosen ? " (the range chosen, reported first)" : "") + ": ";
  // Without hasZ the value of z means nothing, so the text gives the reason in its place.
  text += significance.hasZ ? "z = " + Significance::FormatZ(significance.z)
                            : std::string("no z (the control scores do not differ)");
  text += ", empirical p = " + Significance::FormatP(significance.empiricalP);
  // The counts of control sets and, further down, of ranges appear only when positive, so a zero
  // leaves out the whole bracket.
  if (significance.controls > 0) {
    text += " (" + PageText::Integer(significance.controls) + " control sets)";
  }
  // Without a fit the adjusted p-value adjusts the empirical one.
  if (significance.fitted) {
    text += ", fitted p = " + Significance::FormatP(significance.fittedP);
  } else {
    // The threshold is read from GumbelFit, so the text follows along if the minimum changes.
    text += ", no fitted p (fewer than " + PageText::Integer(GumbelFit::kMinDistinctScores) +
            " distinct control scores)";
  }
  text += ", adjusted p = " + Significance::FormatP(significance.adjustedP);
  if (significance.ranges > 0) {
    text += " (" + PageText::Integer(significance.ranges) + " ranges searched)";
  }
  html.Text("p", {{"class", "significance"}}, text);
}

// Goes through the page part by part, and within each part through the forms, so each loop below
// runs over the same list. Write calls it only for a motif that has rows and columns; the refined
// forms are not tested here.
void WriteForms(SvgWriter& html, const RunFindings& findings, const Motif& motif,
                const std::string& name) {
  // The motif itself is entry 0 and its refined forms follow. These are pointers into `motif`,
  // which must stay unchanged while they are in use.
  std::vector<const Motif*> forms{&motif};
  for (const Motif& refined : motif.refined) forms.push_back(&refined);
  // A motif without a refined form needs no name to tell it apart, so the result is then empty.
  // With two forms, index 0 gives "unrefined" and index 1 gives "refined".
  auto FormName = [&](std::size_t k) {
    return forms.size() == 1 ? std::string() : k == 0 ? std::string("unrefined")
                                                      : std::string("refined");
  };
  // A text led by the form's name when there are two forms.
  auto Labelled = [&](std::size_t k, const std::string& text) {
    return (forms.size() > 1 ? FormName(k) + ": " : std::string()) + text;
  };
  // The columns are worked out once per form and shared by the structure drawing and the logo.
  // columns[k] belongs to forms[k], so both lists must keep the same order and length.
  std::vector<std::vector<MotifColumn>> columns;
  for (const Motif* form : forms) columns.push_back(MotifColumn::ColumnsOf(*form));

  for (std::size_t k = 0; k < forms.size(); ++k) {
    // Write has already given the motif's facts under the heading. They are repeated here,
    // labelled, only when there is a second form to compare them with.
    if (forms.size() > 1) {
      html.Text("p", {{"class", "facts"}}, Labelled(k, MotifSection::Facts(*forms[k])));
    }
  }
  html.Text("h3", {}, "Consensus structure");
  // This is the one part whose figures sit in a "forms" box, which the style sheet lays out side
  // by side and wraps on narrow pages. The logos and maps below are stacked instead.
  html.Open("div", {{"class", "forms"}});
  for (std::size_t k = 0; k < forms.size(); ++k) {
    html.Open("figure");
    // The drawings come back as finished markup and go in through Markup, while captions are plain
    // text and go through Text.
    html.Markup(StructureDrawing::Svg(*forms[k], columns[k],
                                      "consensus structure of " + name + " " + FormName(k)));
    html.Text("figcaption", {}, Labelled(k, MotifColumn::ConsensusOf(*forms[k])));
    html.Close();
  }
  html.Close();
  // One legend serves the structure drawings of all forms, so it stands after the box and outside
  // the loop.
  html.Markup(StructureDrawing::Legend());

  html.Text("h3", {}, "Sequence logo");
  for (std::size_t k = 0; k < forms.size(); ++k) {
    html.Open("figure");
    html.Markup(
        LogoDrawing::Svg(*forms[k], columns[k], "sequence logo of " + name + " " + FormName(k)));
    html.Text("figcaption", {},
              Labelled(k, "letter heights by information content; solid letters from paired, "
                         "pale letters from unpaired positions; paired columns on a blue ground, "
                         "with the consensus pairs as arcs (or, across rows, the partner's "
                         "column number)"));
    html.Close();
  }

  html.Text("h3", {}, "Where the motif lies in the input");
  for (std::size_t k = 0; k < forms.size(); ++k) {
    html.Open("figure");
    html.Markup(MapDrawing::Svg(findings, *forms[k], "map of " + name + " " + FormName(k)));
    html.Text("figcaption", {},
              Labelled(k, "every input sequence to scale, with the region of the motif and its "
                         "1-based inclusive coordinates"));
    html.Close();
  }

  html.Text("h3", {}, "Aligned regions");
  for (std::size_t k = 0; k < forms.size(); ++k) {
    // The alignment block has no figcaption to carry the form's name, so a note line above it
    // does.
    if (forms.size() > 1) html.Text("p", {{"class", "note"}}, FormName(k) + ":");
    html.Markup(AlignmentBlock::Markup(*forms[k]));
    html.Markup(RegionTables::Regions(*forms[k]));
  }
}

}  // namespace

std::string MotifSection::Title(const Motif& motif) {
  return "search " + PageText::Integer(motif.search) + ", rank " + PageText::Integer(motif.rank);
}

std::string MotifSection::Facts(const Motif& motif) {
  // The score's stored text is preferred, and the number is formatted only when that text is
  // empty.
  const std::string score =
      motif.scoreText.empty() ? MotifBuilder::FormatScore(motif.score) : motif.scoreText;
  std::string facts = "score " + score + ", " +
                      PageText::Integer(static_cast<long>(motif.rows.size())) + " regions, " +
                      PageText::Integer(static_cast<long>(motif.CountColumns())) + " columns";
  // Regions known only by their number are not part of rows, so they are told separately. With 5
  // rows and 2 unknown regions the text says "5 regions" and then "2 further regions".
  if (motif.unknownRegions > 0) {
    facts += ", " + PageText::Integer(motif.unknownRegions) +
             " further regions of the stored profile without letters";
  }
  return facts;
}

// Opens the section, writes what holds for every motif (title, facts, significance), then the
// drawings if there is something to draw, and closes the section at the end. Each Open in between
// must have its Close, or the next motif would land inside this one.
void MotifSection::Write(SvgWriter& html, const RunFindings& findings, const Motif& motif,
                         int number) {
  const std::string name = "motif " + PageText::Integer(number);
  html.Markup("\n");
  // The id is built from the page's number, not from the search or rank, so it is unique as long
  // as callers give each section its own number.
  html.Open("section", {{"class", "motif"}, {"id", "motif-" + PageText::Integer(number)}});
  html.Text("h2", {}, "Motif " + PageText::Integer(number) + ": " + Title(motif));
  html.Text("p", {{"class", "facts"}}, Facts(motif));
  // Members and non-members together are the sequences tested: 7 rows and 3 non-members read
  // "carried by 7 of 10 sequences". The number shown here is motifNumber, which is separate from
  // the page's `number` in the heading.
  if (findings.membersMode) {
    const std::size_t carriers = motif.rows.size();
    html.Text("p", {{"class", "members"}},
              "Motif " + PageText::Integer(motif.motifNumber) + ": carried by " +
                  PageText::Integer(static_cast<long>(carriers)) + " of " +
                  PageText::Integer(static_cast<long>(carriers + motif.nonMembers.size())) +
                  " sequences (the others are shown greyed below).");
  }
  WriteSignificance(html, motif.significance);
  // As in the Stockholm file: a stored profile that was never extended
  // has no known regions, and one without columns has nothing to draw.
  if (motif.rows.empty() || motif.CountColumns() == 0) {
    // Missing rows are tested first, so a profile with neither rows nor columns is reported as
    // having no known region.
    html.Text("p", {{"class", "note"}},
              motif.rows.empty() ? "Nothing to draw: no region of this profile is known."
                                 : "Nothing to draw: this profile has no columns.");
  } else {
    WriteForms(html, findings, motif, name);
  }
  // This stands outside the test above, so the membership table is written even for a motif that
  // has nothing to draw.
  if (findings.membersMode) {
    html.Text("h3", {}, "Which sequences carry it");
    html.Markup(RegionTables::Members(motif));
  }
  html.Close();
}
