// The page of a run: names from the input shown as text, never as markup;
// every motif drawn inside its drawing without overlapping letters; nothing
// that a browser would fetch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "HtmlWriter.h"
#include "StructureLayout.h"
#include "test_front_support.h"
#include "test_html_support.h"

namespace {

using front_test::Count;
using html_test::AlignedRow;
using html_test::Drawing;
using html_test::DrawingsOf;
using html_test::LettersFor;
using html_test::MakeFindings;
using html_test::MakeMotif;
using html_test::Box;
using html_test::BoxOf;
using html_test::Branched200;
using html_test::Element;
using html_test::ElementsOf;
using html_test::NumberOf;

// The example lies two levels above the test data folder, so its path follows wherever the build
// points HELIXSIEVE_TEST_DATA.
const std::string kPlantedExample =
    std::string(HELIXSIEVE_TEST_DATA) + "/../../examples/planted-ire.fa";

// Goes through a real file: the writer opens a page in a scratch folder, writes the findings, and
// the text is read back. perSearch limits the motifs shown for each search; the default of 1000
// lies far above what these tests build, so a cut shows up just where a test passes a smaller
// number.
std::string PageOf(const RunFindings& findings, int perSearch = 1000) {
  front_test::ScratchDir dir;
  const std::string path = dir / "page.html";
  HtmlWriter writer(path, perSearch);
  writer.Write(findings);
  // The writer is not destroyed yet when the file is read, so Write itself must leave the complete
  // page on disk. Text held back until the destructor would be missing here.
  return front_test::ReadFile(path);
}

std::string Lower(std::string text) {
  // std::tolower is undefined for negative values other than EOF, and a char above 0x7F may be
  // negative, hence the step through unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A motif of two regions over `structure`, fully conserved.
Motif ConservedMotif(const std::string& structure) {
  // Both regions get the same letters, so each column holds one letter and the logo draws it at
  // full height. The map test counts on the starts 11 and 21.
  const std::string letters = LettersFor(structure);
  return MakeMotif(structure, {{"first", letters, structure, 11}, {"second", letters, structure, 21}});
}

// Each name tries another way for text to turn into markup: a tag, a quote that would close an
// attribute, an ampersand with single quotes, bytes outside printable ASCII, and a tag with an
// address to fetch.
TEST(HtmlWriterNames, MarkupQuotesAmpersandsAndBytesShownAsText) {
  const std::vector<std::string> names = {
      "<script>alert(1)</script>", "x\" onmouseover=\"alert(2)", "R&D 'quoted'",
      "caf\xE9 \xC3\xA9t\xC3\xA9 \x01\x7F", "<img src=http://example.org/x.png>"};
  std::vector<AlignedRow> rows;
  for (std::size_t k = 0; k < names.size(); ++k) {
    rows.push_back({names[k], "GGGAAACCC", "(((...)))", 5 + static_cast<int>(k)});
  }
  RunFindings findings = MakeFindings({MakeMotif("(((...)))", rows)}, names);
  findings.inputName = "<in>&.fa";
  findings.settings.push_back({"note <b>", "\"value\" & 'more'"});
  const std::string page = PageOf(findings);

  // Printable ASCII and newlines alone may stand in the page; a tab, a carriage return, 0x7F or a
  // raw UTF-8 byte fails the test.
  for (char byte : page) {
    const unsigned char c = static_cast<unsigned char>(byte);
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << static_cast<int>(c);
  }
  const std::string lower = Lower(page);
  EXPECT_EQ(lower.find("<script"), std::string::npos);
  EXPECT_EQ(lower.find("<img"), std::string::npos);
  // The word onmouseover may stand in the page as text. What must not appear is the word with an
  // equals sign and a real quote after it, which could form a live attribute; the escaped name has
  // an entity in place of the quote.
  EXPECT_EQ(page.find("onmouseover=\""), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(page.find("x&quot; onmouseover=&quot;alert(2)"), std::string::npos);
  EXPECT_NE(page.find("R&amp;D &#39;quoted&#39;"), std::string::npos);
  // Three treatments in one name: 0xE9 alone is not valid UTF-8 and is spelled out as a backslash
  // code, the pair 0xC3 0xA9 is valid and becomes the character reference for U+00E9, and the
  // control bytes 0x01 and 0x7F are spelled out like the broken one.
  EXPECT_NE(page.find("caf\\xE9 &#xE9;t&#xE9; \\x01\\x7F"), std::string::npos);
  EXPECT_NE(page.find("&lt;in&gt;&amp;.fa"), std::string::npos);
  EXPECT_NE(page.find("&quot;value&quot; &amp; &#39;more&#39;"), std::string::npos);
}

TEST(HtmlWriterPage, SelfContainedNothingToFetchNoScript) {
  Motif motif = ConservedMotif("((((....))))");
  motif.refined.push_back(ConservedMotif("(((((....)))))"));
  const std::string page = PageOf(MakeFindings({motif}, {"first", "second"}));
  const std::string lower = Lower(page);
  // The policy sits in an attribute with its quotes escaped, so the search is for the entity form;
  // a browser decodes it before applying the policy.
  EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src &#39;none&#39;;"),
            std::string::npos);
  // Plain http: is not in this list because the SVG namespace contains it; it gets its own check
  // below.
  for (const char* reference : {"<script", "<link", "<iframe", "<object", "<embed", "<img", "<image",
                                "<use", "src=", "url(", "@import", "javascript:", "https:"}) {
    EXPECT_EQ(lower.find(reference), std::string::npos) << reference;
  }
  // The only http: is the SVG namespace, which names and fetches nothing.
  std::string rest = lower;
  // Each turn cuts out one namespace string, 26 characters long, and searches again until none is
  // left. An http: that remains after that belongs to some other address.
  for (std::size_t at; (at = rest.find("http://www.w3.org/2000/svg")) != std::string::npos;) {
    rest.erase(at, 26);
  }
  EXPECT_EQ(rest.find("http:"), std::string::npos);
  // Links only within the page.
  EXPECT_EQ(Count(page, "href="), ElementsOf(page, "a").size());
  // The count above ties the number of href attributes to the number of link elements, so checking
  // the links covers them all. rfind with position 0 can match at the start of the value only,
  // which makes it a prefix test.
  for (const Element& link : ElementsOf(page, "a")) {
    EXPECT_EQ(link.at("href").rfind("#motif-", 0), 0u) << link.at("href");
  }
}

TEST(HtmlWriterPage, ShowsSignificanceRefinementCoordinatesAndSettings) {
  Motif motif = ConservedMotif("((((....))))");
  motif.significance.present = true;
  motif.significance.minLength = 20;
  motif.significance.maxLength = 30;
  motif.significance.z = 4.25;
  motif.significance.empiricalP = 0.002;
  motif.significance.fitted = true;
  motif.significance.fittedP = 1.5e-5;
  // The adjusted values fit three ranges: 3 times the fitted 1.5e-5 is 4.5e-5, and for the flat
  // motif below 3 times the empirical 0.05 is 0.15.
  motif.significance.adjustedP = 4.5e-5;
  motif.significance.hasZ = true;
  motif.significance.chosen = true;
  motif.significance.controls = 20;
  motif.significance.ranges = 3;
  Motif refined = ConservedMotif("(((((....)))))");
  refined.isRefined = true;
  refined.covariation = "(............)";
  motif.refined.push_back(refined);
  Motif plain = ConservedMotif(".(((...))).");
  plain.rank = 2;
  // A range whose controls all scored alike: no z, no fit, the adjusted
  // p-value that of the empirical one.
  Motif flat = ConservedMotif("((...))");
  flat.search = 2;
  // hasZ, fitted and controls are left untouched here, which leads to the wording without z,
  // without a fitted p and without a count of control sets.
  flat.significance.present = true;
  flat.significance.minLength = 30;
  flat.significance.maxLength = 60;
  flat.significance.empiricalP = 0.05;
  flat.significance.adjustedP = 0.15;
  flat.significance.ranges = 3;
  const std::string page = PageOf(MakeFindings({motif, plain, flat}, {"first", "second", "third"}));
  EXPECT_NE(page.find("Length range 30-60 nt: no z (the control scores do not differ), empirical "
                      "p = 0.05, no fitted p (fewer than 3 distinct control scores), adjusted p = "
                      "0.15 (3 ranges searched)"),
            std::string::npos);

  EXPECT_NE(page.find("Length range 20-30 nt (the range chosen, reported first): z = 4.25, "
                      "empirical p = 0.002 (20 control sets), fitted p = 1.5e-05, adjusted p = "
                      "4.5e-05 (3 ranges searched)"),
            std::string::npos);
  EXPECT_NE(page.find("; the range chosen)"), std::string::npos);
  // One sentence for the chosen motif and one for the flat one; the plain motif and the refined
  // form were given no figures.
  EXPECT_EQ(Count(page, "Length range"), 2u);
  EXPECT_NE(page.find("unrefined: score 3.1416, 2 regions, 12 columns"), std::string::npos);
  // The text "refined:" also occurs inside "unrefined:", so the column count tells the two lines
  // apart: 4 + 4 + 4 is 12 and 5 + 4 + 5 is 14.
  EXPECT_NE(page.find("refined: score 3.1416, 2 regions, 14 columns"), std::string::npos);
  // The refined form's one covarying pair: a marked rung and a marked arc.
  ASSERT_EQ(DrawingsOf(page, "structure").size(), 4u);
  // A refined form is drawn right after its motif: drawing 0 is the first motif and 1 its refined
  // form. The plain and the flat motif make up the four.
  EXPECT_EQ(DrawingsOf(page, "structure")[0].markup.find("covary"), std::string::npos);
  EXPECT_EQ(Count(DrawingsOf(page, "structure")[1].markup, "class=\"pair covary\""), 1u);
  EXPECT_EQ(Count(DrawingsOf(page, "logo")[1].markup, "class=\"arc covary\""), 1u);
  EXPECT_NE(page.find("covarying pairs"), std::string::npos);
  // Coordinates on the map, 1-based inclusive; the third sequence has none.
  const std::vector<Drawing> maps = DrawingsOf(page, "map");
  ASSERT_EQ(maps.size(), 4u);
  // The end is start plus columns minus one: 11 + 12 - 1 is 22, and 21 + 12 - 1 is 32.
  EXPECT_NE(maps[0].markup.find(">11-22<"), std::string::npos);
  EXPECT_NE(maps[0].markup.find(">21-32<"), std::string::npos);
  EXPECT_EQ(Count(maps[0].markup, "class=\"region\""), 2u);
  // A sequence without a region still gets its track, hence three tracks for two regions.
  EXPECT_EQ(Count(maps[0].markup, "class=\"track\""), 3u);
  EXPECT_NE(page.find("<dt>minimum length</dt><dd>20</dd>"), std::string::npos);
  EXPECT_NE(page.find("-7.25"), std::string::npos);
  EXPECT_NE(page.find("0.5000"), std::string::npos);
}

TEST(HtmlWriterPage, ShowsTheFirstMotifsOfEachSearchAsTheStockholmFileHolds) {
  std::vector<Motif> motifs;
  for (int search : {1, 2}) {
    for (int rank = 1; rank <= 3; ++rank) {
      motifs.push_back(ConservedMotif("((....))"));
      motifs.back().search = search;
      motifs.back().rank = rank;
    }
  }
  // Six motifs go in and two per search come out. The motif number runs on across the searches
  // while the rank starts again, so search 2, rank 1 is motif 3.
  const std::string page = PageOf(MakeFindings(motifs, {"first", "second"}), 2);
  EXPECT_EQ(DrawingsOf(page, "structure").size(), 4u);
  for (const char* title : {">Motif 1: search 1, rank 1<", ">Motif 2: search 1, rank 2<",
                            ">Motif 3: search 2, rank 1<", ">Motif 4: search 2, rank 2<"}) {
    EXPECT_NE(page.find(title), std::string::npos) << title;
  }
  EXPECT_EQ(page.find("rank 3"), std::string::npos);
  EXPECT_NE(page.find("2 sequences, 4 motifs shown"), std::string::npos);
}

TEST(HtmlWriterPage, RunWithoutMotifsOrWithoutRegionsSaysSo) {
  const std::string page = PageOf(MakeFindings({}, {"first"}));
  EXPECT_NE(page.find("No motif was found in this run."), std::string::npos);
  EXPECT_TRUE(DrawingsOf(page, "structure").empty());

  Motif stored = ConservedMotif("((....))");
  // The consensus stays, so this profile has columns but no row to draw from. The empty motif
  // below is the reverse, two rows without a column, and each must get its own note.
  stored.rows.clear();
  stored.unknownRegions = 3;
  Motif empty = ConservedMotif("");
  empty.rank = 2;
  const std::string notes = PageOf(MakeFindings({stored, empty}, {"first"}));
  EXPECT_NE(notes.find("Nothing to draw: no region of this profile is known."), std::string::npos);
  EXPECT_NE(notes.find("Nothing to draw: this profile has no columns."), std::string::npos);
  EXPECT_NE(notes.find("3 further regions of the stored profile without letters"), std::string::npos);
  EXPECT_TRUE(DrawingsOf(notes, "structure").empty());
}

TEST(HtmlWriterPage, UnwritablePathIsAnOutputErrorNamingIt) {
  front_test::ScratchDir dir;
  const std::string path = dir / "missing-folder/page.html";
  try {
    // The constructor opens the file, so the error must come before anything is written. FAIL is
    // reached if nothing is thrown; an exception of another type is not caught here and fails the
    // test as well.
    HtmlWriter writer(path, 1000);
    FAIL() << "opened " << path;
  } catch (const MotifWriter::OutputError& error) {
    EXPECT_NE(std::string(error.what()).find(path), std::string::npos);
  }
}

// --html on a planted-motif run: the page holds the motif the Stockholm file
// would, placed where the table says its regions lie; the results file is
// the same as without the page.
TEST(HtmlOption, PlantedRunPageShowsWhereTheTableSaysTheRegionsLie) {
  front_test::ScratchDir dir;
  const front_test::RunResult run =
      front_test::RunProgram(dir, {"-f", kPlantedExample, "--html", "page.html", "--tsv", "t.tsv"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("HTML page saved to file 'page.html'.\n"), std::string::npos);
  const std::string page = front_test::ReadFile(dir.Path() / "page.html");
  ASSERT_EQ(DrawingsOf(page, "structure").size(), 1u) << "the best profile of the one search";
  const Drawing map = DrawingsOf(page, "map").at(0);
  EXPECT_EQ(Count(map.markup, "class=\"track\""), 8u);
  EXPECT_EQ(Count(map.markup, "class=\"region\""), 8u);
  std::istringstream table(front_test::ReadFile(dir.Path() / "t.tsv"));
  std::string line;
  std::getline(table, line);
  int regions = 0;
  while (std::getline(table, line)) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string field; std::getline(cells, field, '\t');) fields.push_back(field);
    ASSERT_GE(fields.size(), 6u);
    // Field 1 is the rank. The table may list further profiles, but the one map on the page
    // belongs to rank 1.
    if (fields[1] != "1") continue;
    ++regions;
    // Fields 4 and 5 are start and end. The angle brackets around them make the match exact, so
    // that 5-13 is not found inside 15-130.
    EXPECT_NE(map.markup.find(">" + fields[4] + "-" + fields[5] + "<"), std::string::npos) << line;
  }
  // Without this count the loop would also pass on a table that has no line of rank 1.
  EXPECT_EQ(regions, 8);

  front_test::ScratchDir plain;
  const front_test::RunResult without = front_test::RunProgram(plain, {"-f", kPlantedExample});
  ASSERT_EQ(without.status, 0);
  auto ResultsFile = [](const front_test::ScratchDir& where) {
    for (const std::string& name : front_test::FileNames(where)) {
      if (name.rfind("results_", 0) == 0) return front_test::ReadFile(where.Path() / name);
    }
    return std::string("(none)");
  };
  EXPECT_EQ(ResultsFile(dir), ResultsFile(plain));
}

// With --auto and --refine: the chosen range's motif first with its figures,
// every motif beside its refined form.
TEST(HtmlOption, AutoAndRefinedRunShowsTheChosenRangeFirstAndBothForms) {
  front_test::ScratchDir dir;
  const front_test::RunResult run = front_test::RunProgram(
      dir, {"-f", kPlantedExample, "--auto", "--controls", "3", "--refine", "--html", "page.html"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = front_test::ReadFile(dir.Path() / "page.html");
  const std::size_t first = page.find("<h2>Motif 1:");
  const std::size_t second = page.find("<h2>Motif 2:");
  ASSERT_NE(second, std::string::npos);
  const std::size_t chosen = page.find("(the range chosen, reported first)");
  // A text that is not found gives npos, the largest value. If the first heading or the phrase
  // were missing, one of these two comparisons would fail, so neither needs an assertion of its
  // own.
  EXPECT_TRUE(chosen > first && chosen < second);
  EXPECT_EQ(Count(page, "(the range chosen, reported first)"), 1u);
  EXPECT_EQ(Count(page, "<p class=\"significance\">"), Count(page, "<h2>Motif "));
  EXPECT_EQ(DrawingsOf(page, "structure").size(), 2 * Count(page, "<h2>Motif "));
  EXPECT_NE(page.find(">refined: "), std::string::npos);
}

TEST(HtmlOption, PageThatCannotBeOpenedOrWrittenEndsWithStatusOne) {
  {
    // The page is opened before the search, so a bad path costs no computing time and leaves no
    // file behind.
    front_test::ScratchDir dir;
    const front_test::RunResult run =
        front_test::RunProgram(dir, {"-f", kPlantedExample, "--html", "no/such/dir/page.html"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Could not open output file 'no/such/dir/page.html'.\n");
    EXPECT_EQ(run.out, "") << "no search ran";
    EXPECT_EQ(front_test::FileNames(dir), std::vector<std::string>{});
  }
  // /dev/full is a Linux device that can be opened but refuses each write as if the disk were
  // full. It reaches the write error, which a bad path cannot; where the device does not exist
  // this part is skipped.
  if (std::filesystem::exists("/dev/full")) {
    front_test::ScratchDir dir;
    const front_test::RunResult run =
        front_test::RunProgram(dir, {"-f", kPlantedExample, "--html", "/dev/full"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Could not write output file '/dev/full'.\n");
    EXPECT_EQ(run.out.find("HTML page saved"), std::string::npos);
  }
  for (const std::vector<std::string>& missing :
       {std::vector<std::string>{"--html"}, std::vector<std::string>{"--html", ""}}) {
    front_test::ScratchDir dir;
    // The input file does not exist, yet the message is about the option: the arguments are judged
    // before the input is opened.
    std::vector<std::string> arguments = {"-f", "missing.fa"};
    arguments.insert(arguments.end(), missing.begin(), missing.end());
    const front_test::RunResult run = front_test::RunProgram(dir, arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Option --html needs a file name.\n");
    EXPECT_EQ(run.out, "");
  }
}

struct ShapeCase {
  const char* what;
  std::string structure;
};

// Each drawing measured as drawn: letter discs inside the viewBox and apart,
// logo letters inside it and never on top of one another.
TEST(HtmlWriterDrawings, EveryShapeInsideItsDrawingWithoutOverlap) {
  // The cases cover the extremes of the layout: a lone column, a pair with nothing between, long
  // runs without a pair, helices side by side, and a stem with a bulge and tails.
  const ShapeCase cases[] = {
      {"one column", "."},
      {"one pair", "()"},
      {"200 columns", Branched200()},
      {"200 columns without pairs", std::string(200, '.')},
      {"no pairs", std::string(30, '.')},
      {"every column paired", "((((((((((()))))))))))"},
      {"every column paired, side by side", "()()()(())((()))"},
      {"stem-loop with tails", ".....(((((.(((((......)))))))))).........."},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string page = PageOf(MakeFindings({ConservedMotif(c.structure)}, {"first", "second"}));

    const std::vector<Drawing> structures = DrawingsOf(page, "structure");
    ASSERT_EQ(structures.size(), 1u);
    const Drawing& structure = structures[0];
    const std::vector<Element> discs = ElementsOf(structure.markup, "circle", "nt");
    ASSERT_EQ(discs.size(), c.structure.size());
    // Starts far above the distances in a drawing, so the first pair replaces it. A single disc
    // has no pair and leaves it as it is, and the check below is then left out.
    double closest = 1e9;
    for (std::size_t a = 0; a < discs.size(); ++a) {
      const double x = NumberOf(discs[a], "cx");
      const double y = NumberOf(discs[a], "cy");
      const double r = NumberOf(discs[a], "r");
      EXPECT_GE(x - r, 0.0);
      EXPECT_GE(y - r, 0.0);
      EXPECT_LE(x + r, structure.width);
      EXPECT_LE(y + r, structure.height);
      for (std::size_t b = a + 1; b < discs.size(); ++b) {
        closest = std::min(closest, std::hypot(x - NumberOf(discs[b], "cx"), y - NumberOf(discs[b], "cy")));
      }
    }
    if (discs.size() > 1) {
      EXPECT_GE(closest, 2.0 * HtmlWriter::kPositionRadius);
    }
    // The labels (numbers, 5' and 3') inside the drawing too.
    std::vector<Element> labels = ElementsOf(structure.markup, "text", "number");
    const std::vector<Element> ends = ElementsOf(structure.markup, "text", "end");
    EXPECT_EQ(ends.size(), 2u);
    labels.insert(labels.end(), ends.begin(), ends.end());
    for (const Element& label : labels) {
      EXPECT_GE(NumberOf(label, "x"), 0.0);
      EXPECT_GE(NumberOf(label, "y"), 0.0);
      EXPECT_LE(NumberOf(label, "x"), structure.width);
      EXPECT_LE(NumberOf(label, "y"), structure.height);
    }

    const std::vector<Drawing> logos = DrawingsOf(page, "logo");
    ASSERT_EQ(logos.size(), 1u);
    const Drawing& logo = logos[0];
    // A longer logo wraps instead of growing wider than one full row. The 60 is an upper limit for
    // the room beside the columns; the wrapping test below expects 36 + 8 = 44 of it to be used.
    EXPECT_LE(logo.width, HtmlWriter::kLogoColumnsPerRow * HtmlWriter::kLogoColumnWidth + 60.0);
    std::vector<Box> glyphs;
    for (const Element& glyph : ElementsOf(logo.markup, "path", "glyph")) glyphs.push_back(BoxOf(glyph));
    // Fully conserved: one letter per column, two bits high.
    ASSERT_EQ(glyphs.size(), c.structure.size());
    for (std::size_t a = 0; a < glyphs.size(); ++a) {
      const Box& g = glyphs[a];
      // Four letters can carry at most log2(4) = 2 bits, and a column with a single letter reaches
      // that height.
      EXPECT_NEAR(g.height, 2.0 * HtmlWriter::kLogoBitHeight, 0.01);
      EXPECT_GE(g.x, 0.0);
      EXPECT_GE(g.y, 0.0);
      EXPECT_LE(g.x + g.width, logo.width);
      EXPECT_LE(g.y + g.height, logo.height);
      for (std::size_t b = a + 1; b < glyphs.size(); ++b) {
        const Box& h = glyphs[b];
        // Two boxes are apart when one lies fully to the left, right, top or bottom of the other.
        // Shared edges count as apart, so neighbouring letters may touch.
        const bool apart = g.x + g.width <= h.x || h.x + h.width <= g.x || g.y + g.height <= h.y ||
                           h.y + h.height <= g.y;
        EXPECT_TRUE(apart) << "letters " << a << " and " << b;
      }
    }
    // Arcs stay inside their band: their highest point below the drawing's
    // top, one arc per pair within a row.
    std::size_t arcs = 0;
    for (const Element& arc : ElementsOf(logo.markup, "path", "arc")) {
      double x = 0.0, y = 0.0, radiusX = 0.0, radiusY = 0.0;
      // The path must begin with its start point and the two radii of the arc. If sscanf filled
      // fewer than four numbers, the check below would run on zeros.
      ASSERT_EQ(std::sscanf(arc.at("d").c_str(), "M%lf,%lfA%lf,%lf", &x, &y, &radiusX, &radiusY), 4);
      // y grows downwards in SVG, so the top of the arc is its start less the vertical radius.
      EXPECT_GE(y - radiusY, 0.0);
      ++arcs;
    }
    // At most, not exactly: a pair whose two columns fall into different rows need not have an
    // arc, and the 200-column shapes do wrap.
    EXPECT_LE(arcs, static_cast<std::size_t>(std::count(c.structure.begin(), c.structure.end(), '(')));

    const std::vector<Drawing> maps = DrawingsOf(page, "map");
    ASSERT_EQ(maps.size(), 1u);
    for (const Element& box : ElementsOf(maps[0].markup, "rect")) {
      EXPECT_GE(NumberOf(box, "x"), 0.0);
      EXPECT_LE(NumberOf(box, "x") + NumberOf(box, "width"), maps[0].width + 1e-6);
      EXPECT_LE(NumberOf(box, "y") + NumberOf(box, "height"), maps[0].height + 1e-6);
    }
  }
}

// A long logo wraps into rows as even as they divide, never leaving a few
// columns alone on the last; each row's columns in order from the left.
TEST(HtmlWriterDrawings, LogoWrapsIntoEvenRows) {
  // The number of rows is the columns divided by 50, rounded up, and the columns left over go one
  // each to the first rows. For 101 that is three rows: 101 = 3 * 33 + 2, so 34, 34 and 33.
  const struct {
    int columns;
    std::vector<int> rows;  // columns per row
  } cases[] = {
      {7, {7}},       {50, {50}},           {51, {26, 25}},       {99, {50, 49}},
      {100, {50, 50}}, {101, {34, 34, 33}}, {120, {40, 40, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    const std::string structure(static_cast<std::size_t>(c.columns), '.');
    const Drawing logo = DrawingsOf(PageOf(MakeFindings({ConservedMotif(structure)}, {"first", "second"})),
                                    "logo").at(0);
    // A structure mark under every column, at its row's height.
    std::vector<std::pair<double, double>> marks;  // y, x
    for (const Element& mark : ElementsOf(logo.markup, "text", "structure-mark"))
      marks.emplace_back(NumberOf(mark, "y"), NumberOf(mark, "x"));
    ASSERT_EQ(marks.size(), static_cast<std::size_t>(c.columns));
    std::vector<int> rows;
    for (std::size_t k = 0; k < marks.size(); ++k) {
      // The marks of one row carry the same y, so an exact comparison works and a changed y opens
      // a new row. Rows must then go down the page, and x must grow within a row.
      if (k == 0 || marks[k].first != marks[k - 1].first) {
        if (k > 0) {
          EXPECT_GT(marks[k].first, marks[k - 1].first);
        }
        rows.push_back(0);
      } else {
        EXPECT_GT(marks[k].second, marks[k - 1].second);
      }
      ++rows.back();
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(Count(logo.markup, "class=\"axis\""), c.rows.size());
    // As wide as its widest row.
    EXPECT_NEAR(logo.width, 36.0 + HtmlWriter::kLogoColumnWidth * c.rows[0] + 8.0, 1e-6);
  }
}

// Mixed columns: each letter's share stacked, paired and unpaired apart,
// no two pieces overlapping.
TEST(HtmlWriterDrawings, LogoStacksPairedAndUnpairedSharesApart) {
  // Row c leaves the outer pair open while the others close it, and row b has a gap in column 6.
  // This gives columns with several letters, some of them both paired and unpaired.
  const Motif motif = MakeMotif("(((...)))", {{"a", "GGGAAACCC", "(((...)))", 1},
                                              {"b", "GAGAC-CTC", "(((...)))", 1},
                                              {"c", "AGGUAACCU", ".((...)).", 1},
                                              {"d", "GGCAGACCC", "(((...)))", 1}});
  const std::string page = PageOf(MakeFindings({motif}, {"a", "b", "c", "d"}));
  const Drawing logo = DrawingsOf(page, "logo").at(0);
  std::vector<Box> glyphs;
  for (const Element& glyph : ElementsOf(logo.markup, "path", "glyph")) glyphs.push_back(BoxOf(glyph));
  EXPECT_GT(glyphs.size(), 9u);
  EXPECT_NE(logo.markup.find("class=\"glyph unpaired\""), std::string::npos);
  for (std::size_t a = 0; a < glyphs.size(); ++a) {
    const Box& g = glyphs[a];
    for (std::size_t b = a + 1; b < glyphs.size(); ++b) {
      const Box& h = glyphs[b];
      // Stacked pieces share an edge. The allowances, 1e-6 across and 0.02 in height, keep small
      // rounding differences from counting as an overlap.
      const bool apart = g.x + g.width <= h.x + 1e-6 || h.x + h.width <= g.x + 1e-6 ||
                         g.y + g.height <= h.y + 0.02 || h.y + h.height <= g.y + 0.02;
      EXPECT_TRUE(apart) << "pieces " << a << " and " << b;
    }
  }
  // Column 1 holds G paired 3/4 and A unpaired 1/4: two pieces.
  EXPECT_EQ(std::count_if(glyphs.begin(), glyphs.end(),
                          [&](const Box& g) { return std::fabs(g.x - glyphs[0].x) < 1e-6; }),
            2);
}

}  // namespace
