// The writers of a run's findings: Stockholm alignments (row names, the
// markup lines, profiles that make no alignment, Infernal's cmbuild reading
// the file for real), the tab-separated table (missing values, quoting, read
// back by Python's csv module), and the files' open and write errors.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommandLine.h"
#include "Motif.h"
#include "StockholmWriter.h"
#include "TableWriter.h"
#include "test_findings_support.h"
#include "test_front_support.h"

namespace {

using front_test::Count;
using front_test::HasProgram;
using front_test::ReadFile;
using front_test::RunProgram;
using front_test::RunResult;
using front_test::ScratchDir;
using front_test::ShellQuote;

const std::string kPlantedExample =
    std::string(HELIXSIEVE_TEST_DATA) + "/../../examples/planted-ire.fa";

// Adds energy and fitness to the shared helper's row. Both values are exact in binary, so the
// table can be compared with -4.250 and 1.500 to the last digit. A start of 0 stands for an
// unknown position.
MotifRow Row(const std::string& name, int start, const std::string& aligned,
             const std::string& alignedStructure) {
  MotifRow row = findings_test::RowOf(name, start, aligned, alignedStructure);
  row.energy = -4.25f;
  row.hasFitness = true;
  row.fitness = 1.5f;
  return row;
}

// Two searches: the first with a good motif, a motif of a stored profile
// without known regions and a second good one; the second search with one.
RunFindings HandMadeFindings() {
  RunFindings findings;
  findings.version = "9.9";
  findings.inputName = "in put.fa";
  findings.stem = "in put";
  findings.settings = {{"best profiles kept at each step (-P)", "100"}};
  Motif good;
  good.search = 1;
  good.rank = 1;
  good.scoreText = "2.5000";
  // The first two rows share their first word and the range 112-120, which forces a suffix on the
  // second name. The third has a leading tab, no position and a gap, so it brings in the odd name
  // and the missing values.
  good.rows = {Row("seq7 first", 112, "GGGAAACCC", "(((...)))"),
               Row("seq7 second", 112, "GGGAAACCC", "(((...)))"),
               Row("\tother name", 0, "GGG-AUCCC", "(((...)))")};
  good.consensus = "(((...)))";
  Motif stored = good;
  // A copy of the good motif that loses its rows but keeps its consensus; such a profile leaves a
  // note in place of an alignment.
  stored.rank = 2;
  stored.rows.clear();
  stored.unknownRegions = 4;
  stored.scoreText = "1.0000";
  Motif third = good;
  third.rank = 3;
  Motif later = good;
  later.search = 2;
  findings.motifs = {good, stored, third, later};
  return findings;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    // Without the test for npos, end + 1 would wrap to 0 and the loop would start over for ever on
    // a text without a final newline. A final newline adds no empty line at the end.
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Runs Debian's cmbuild on `stockholm`; returns the number of models in the
// CM file it wrote, or -1 when it failed (its output in `log`).
int ModelsBuiltBy(const ScratchDir& dir, const std::string& stockholm, std::string* log) {
  const std::string cm = dir / "built.cm";
  // -F lets cmbuild replace an existing CM file, which is needed because one test builds twice in
  // the same folder. Both output streams go to the log.
  const std::string command = "cmbuild -F " + ShellQuote(cm) + " " + ShellQuote(stockholm) +
                              " >" + ShellQuote(dir / "cmbuild.log") + " 2>&1";
  const int status = std::system(command.c_str());
  *log = ReadFile(dir / "cmbuild.log");
  // The log is read before this return so that the caller can show it on failure; -1 keeps a
  // failed run apart from zero models.
  if (status != 0) return -1;
  // Each model in a CM file opens with this format mark, so counting it counts the models.
  return static_cast<int>(Count(ReadFile(cm), "INFERNAL1/a"));
}

TEST(StockholmWriter, RowNamesAreFirstWordAndRangeMadeUniqueInTheAlignment) {
  struct Case {
    const char* what;
    std::vector<MotifRow> rows;
    std::vector<std::string> names;
  } cases[] = {
      {"first word and 1-based range",
       {Row("seq7 Homo sapiens", 112, "GGGAAACCC", "(((...)))")},
       {"seq7/112-120"}},
      {"first words collide at the same range: later rows get _2, _3",
       {Row("seq7 a", 5, "GGGAAACCC", "(((...)))"), Row("seq7 b", 5, "GGGAAACCC", "(((...)))"),
        Row("seq7 c", 5, "GGGAAACCC", "(((...)))")},
       {"seq7/5-13", "seq7_2/5-13", "seq7_3/5-13"}},
      {"same word, other ranges: no suffix needed",
       {Row("seq7 a", 5, "GGGAAACCC", "(((...)))"), Row("seq7 b", 6, "GGGAAACCC", "(((...)))")},
       {"seq7/5-13", "seq7/6-14"}},
      {"a suffix that another row already holds is skipped",
       {Row("s_2", 1, "GGGAAACCC", "(((...)))"), Row("s", 1, "GGGAAACCC", "(((...)))"),
        Row("s", 1, "GGGAAACCC", "(((...)))")},
       {"s_2/1-9", "s/1-9", "s_3/1-9"}},
      {"unknown position: the word alone",
       {Row("lost one", 0, "GGGAAACCC", "(((...)))"), Row("lost two", 0, "GGGAAACCC", "(((...)))")},
       {"lost", "lost_2"}},
      {"leading blanks, an empty name, markup-like words",
       {Row("  \tx y", 1, "GGGAAACCC", "(((...)))"), Row("", 1, "GGGAAACCC", "(((...)))"),
        Row("#=GC", 1, "GGGAAACCC", "(((...)))"), Row("//end", 1, "GGGAAACCC", "(((...)))")},
       {"x/1-9", "unnamed/1-9", "_#=GC/1-9", "_//end/1-9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Names come back in row order. The range ends at start plus letters minus one, 112 + 9 - 1 =
    // 120, and a suffix goes between word and range. In the case with s_2, the second s would
    // become s_2/1-9, which the first row holds, so it moves on to s_3. The underscore before #
    // and // matters because a Stockholm reader takes such line starts as markup or as the end of
    // the alignment.
    EXPECT_EQ(StockholmWriter::RowNames(c.rows), c.names);
  }
}

TEST(StockholmWriter, AlignmentsCarryTheirMarkupAndProfilesWithoutRowsLeaveANote) {
  ScratchDir dir;
  const std::string path = dir / "out.sto";
  {
    // The inner block destroys the writer before the file is read back.
    StockholmWriter writer(path, 2);
    writer.Write(HandMadeFindings());
  }
  const std::string text = ReadFile(path);
  // Search 1: its first two motifs are considered, the second has no
  // known region; search 2: one alignment.
  EXPECT_EQ(Count(text, "# STOCKHOLM 1.0\n"), 2u);
  EXPECT_EQ(Count(text, "\n//\n"), 2u);
  EXPECT_EQ(text.substr(text.size() - 3), "//\n");
  EXPECT_NE(text.find("#=GF ID in_put_s1_p1\n"), std::string::npos);
  EXPECT_NE(text.find("#=GF ID in_put_s2_p1\n"), std::string::npos);
  EXPECT_EQ(text.find("_p3"), std::string::npos) << "only two motifs per search";
  EXPECT_EQ(Count(text, "#=GF AU helixsieve 9.9\n"), 2u);
  EXPECT_EQ(Count(text, "#=GF SC 2.5000\n"), 2u);
  EXPECT_EQ(Count(text, "#=GF CC best profiles kept at each step (-P): 100\n"), 2u);
  const std::string note =
      "#=GF CC No alignment for search 1, profile 2 (score 1.0000): no region of it is known.\n";
  EXPECT_EQ(Count(text, note), 1u);
  EXPECT_LT(text.find(note), text.find("\n//\n")) << "the note is in the first alignment";

  // Lines compared with runs of spaces taken as one (names are padded).
  auto squeezed = [](const std::string& line) {
    std::string result;
    for (char c : line)
      if (c != ' ' || result.empty() || result.back() != ' ') result += c;
    return result;
  };
  std::vector<std::string> lines;
  for (const std::string& line : Lines(text)) lines.push_back(squeezed(line));
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), squeezed(line)) != lines.end();
  };
  EXPECT_TRUE(has("#=GS seq7/112-120 DE seq7 first"));
  EXPECT_TRUE(has("#=GS seq7_2/112-120 DE seq7 second"));
  // Searched in the unsqueezed text: the tab at the start of the name has become a second space
  // after DE, which squeezing would hide. The row has no position, so its name carries no range.
  EXPECT_NE(text.find("#=GS other DE  other name\n"), std::string::npos)
      << "control bytes of a name become spaces";
  EXPECT_TRUE(has("seq7/112-120 GGGAAACCC"));
  EXPECT_TRUE(has("#=GR seq7/112-120 SS (((...)))"));
  EXPECT_TRUE(has("seq7_2/112-120 GGGAAACCC"));
  EXPECT_TRUE(has("#=GR seq7_2/112-120 SS (((...)))"));
  EXPECT_TRUE(has("other GGG-AUCCC"));
  EXPECT_TRUE(has("#=GC SS_cons (((...)))"));
}

TEST(StockholmWriter, CmbuildBuildsOneModelPerAlignment) {
  if (!HasProgram("cmbuild")) GTEST_SKIP() << "Infernal's cmbuild is not installed";
  ScratchDir dir;
  // A planted-motif run: two searches, three alignments each.
  const RunResult run = RunProgram(dir, {"-f", kPlantedExample, "-i", "2", "--stockholm",
                                         "motif.sto", "--stockholm-top", "3"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Stockholm alignments saved to file 'motif.sto'.\n"),
            std::string::npos);
  const std::string stockholm = ReadFile(dir / "motif.sto");
  EXPECT_EQ(Count(stockholm, "# STOCKHOLM 1.0\n"), 6u);
  std::string log;
  EXPECT_EQ(ModelsBuiltBy(dir, dir / "motif.sto", &log), 6) << log;

  // The hand-made findings: odd names, collisions, a profile without rows.
  {
    // Search 1 offers three motifs, one of them without rows, and search 2 one more: 3 - 1 + 1 = 3
    // models. The block ends the writer before cmbuild opens the file.
    StockholmWriter writer(dir / "odd.sto", 3);
    writer.Write(HandMadeFindings());
  }
  EXPECT_EQ(ModelsBuiltBy(dir, dir / "odd.sto", &log), 3) << log;
}

TEST(TableWriter, OneLinePerRegionWithNAForMissingValuesAndQuotedOddNames) {
  RunFindings findings = HandMadeFindings();
  findings.motifs.resize(1);
  findings.motifs[0].rows[0].sequenceName = "say \"hi\"";
  findings.motifs[0].rows[1].hasFitness = false;
  ScratchDir dir;
  const std::string path = dir / "out.tsv";
  {
    TableWriter writer(path);
    writer.Write(findings);
  }
  // A name with a quote or a tab is put in quotes, with inner quotes doubled, while a name with
  // just a space stays bare. The third region had a gap: letters and structure both lose column 4,
  // so the length is 8 and (((...))) becomes (((..))).
  EXPECT_EQ(ReadFile(path),
            "search\trank\tscore\tsequence\tstart\tend\tlength\tletters\tstructure\tenergy\t"
            "fitness\n"
            "1\t1\t2.5000\t\"say \"\"hi\"\"\"\t112\t120\t9\tGGGAAACCC\t(((...)))\t-4.250\t1.500\n"
            "1\t1\t2.5000\tseq7 second\t112\t120\t9\tGGGAAACCC\t(((...)))\t-4.250\tNA\n"
            "1\t1\t2.5000\t\"\tother name\"\tNA\tNA\t8\tGGGAUCCC\t(((..)))\t-4.250\t1.500\n");

  if (!HasProgram("python3")) GTEST_SKIP() << "python3 is not installed";
  // A second reader checks the quoting: Python's csv module must find 11 fields in each line and
  // get the two odd names back unchanged. A failed assert ends python3 with a non-zero status.
  const std::string script =
      "import csv, sys\n"
      "rows = list(csv.reader(open(sys.argv[1], newline=''), delimiter='\\t'))\n"
      "assert all(len(r) == 11 for r in rows), rows\n"
      "assert rows[1][3] == 'say \"hi\"', rows[1]\n"
      "assert rows[3][3] == '\\tother name', rows[3]\n"
      "assert rows[3][4] == 'NA' and rows[2][10] == 'NA'\n";
  const std::string scriptPath = dir.Write("check.py", script);
  EXPECT_EQ(std::system(("python3 " + ShellQuote(scriptPath) + " " + ShellQuote(path)).c_str()), 0);
}

TEST(TableWriter, PlantedRunListsEveryRegionOfEveryReportedProfileWhereItLies) {
  ScratchDir dir;
  const RunResult run = RunProgram(dir, {"-f", kPlantedExample, "-P", "5", "--tsv", "t.tsv"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Table saved to file 't.tsv'.\n"), std::string::npos);
  const std::vector<std::string> lines = Lines(ReadFile(dir / "t.tsv"));
  // The header, then every reported profile's 8 regions.
  ASSERT_GT(lines.size(), 1u);
  // The number of profiles is left open; whole groups of eight are what the test asks for.
  EXPECT_EQ((lines.size() - 1) % 8, 0u);
  EXPECT_EQ(lines[0], TableWriter::kHeader);
  // Each region's letters are the input's letters at start..end, as the
  // input writes them (U kept).
  const std::string input = ReadFile(kPlantedExample);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    // Splits at each tab and keeps empty fields; the text after the last tab is added below, since
    // no tab ends it. Quoting is not undone, so this relies on plain names in the example.
    for (std::size_t tab; (tab = lines[i].find('\t', at)) != std::string::npos; at = tab + 1)
      fields.push_back(lines[i].substr(at, tab - at));
    fields.push_back(lines[i].substr(at));
    ASSERT_EQ(fields.size(), 11u) << lines[i];
    // The name is matched together with the > before it and the newline behind it, so a name that
    // is the beginning of another does not lead to the wrong entry.
    const std::size_t entry = input.find(">" + fields[3] + "\n");
    ASSERT_NE(entry, std::string::npos) << fields[3];
    std::string letters;
    // Joins the sequence over its line breaks up to the next entry, since a region may cross a
    // line end.
    for (std::size_t k = input.find('\n', entry) + 1; k < input.size() && input[k] != '>'; ++k)
      if (input[k] != '\n') letters += input[k];
    // std::stoi throws on NA, so a region without a known position fails the test.
    const int start = std::stoi(fields[4]);
    const int end = std::stoi(fields[5]);
    EXPECT_EQ(end - start + 1, std::stoi(fields[6]));
    // Positions are 1-based and inclusive: a region 112-120 is substr(111, 9).
    EXPECT_EQ(letters.substr(start - 1, end - start + 1), fields[7]) << lines[i];
  }
}

TEST(FindingsFiles, PathsThatCannotBeOpenedEndTheRunBeforeTheSearch) {
  for (const char* option : {"--stockholm", "--tsv"}) {
    SCOPED_TRACE(option);
    ScratchDir dir;
    // The folder does not exist, so opening fails. Because that happens before the search, no time
    // is spent on results that could not be saved, and no file is left behind.
    const RunResult run = RunProgram(dir, {"-f", kPlantedExample, option, "no/such/dir/out"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Could not open output file 'no/such/dir/out'.\n");
    EXPECT_EQ(run.out, "") << "no search ran";
    EXPECT_EQ(front_test::FileNames(dir), std::vector<std::string>{});
  }
}

TEST(FindingsFiles, AFailedWriteIsReportedAndNotAnnouncedAsSaved) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  ScratchDir dir;
  // The Stockholm file goes to a device that opens but refuses each write, the table to a normal
  // file: the one failure sets the status to 1 without stopping the other output.
  const RunResult run = RunProgram(
      dir, {"-f", kPlantedExample, "--stockholm", "/dev/full", "--tsv", "t.tsv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Could not write output file '/dev/full'.\n");
  EXPECT_EQ(run.out.find("Stockholm alignments saved"), std::string::npos);
  // The other file is still written, and said so.
  EXPECT_NE(run.out.find("Table saved to file 't.tsv'.\n"), std::string::npos);
}

TEST(FindingsFiles, OptionValuesThatCannotBeUsedEndTheRunAtOnce) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
      {{"--stockholm"}, "Option --stockholm needs a file name.\n"},
      {{"--stockholm", ""}, "Option --stockholm needs a file name.\n"},
      {{"--tsv"}, "Option --tsv needs a file name.\n"},
      {{"--stockholm-top", "0"}, "Option --stockholm-top needs a whole number from 1 to 1000000.\n"},
      {{"--stockholm-top", "2x"}, "Option --stockholm-top needs a whole number from 1 to 1000000.\n"},
      {{"--stockholm-top"}, "Option --stockholm-top needs a whole number from 1 to 1000000.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    ScratchDir dir;
    // The input does not exist either, so an error about the option shows that the options are
    // judged first.
    std::vector<std::string> arguments = {"-f", "missing.fa"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const RunResult run = RunProgram(dir, arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.error);
    EXPECT_EQ(run.out, "");
  }
  const char* argv[] = {"helixsieve", "--stockholm-top", "7", "--stockholm", "a.sto", "--tsv",
                        "-v"};
  // The count of 7 covers the program name and the six words after it. -v stands where --tsv
  // expects its value, so it becomes the file name although it looks like an option.
  const CommandLine options(7, argv);
  EXPECT_EQ(options.GetError(), "");
  EXPECT_EQ(options.GetSettings().stockholmTop, 7);
  EXPECT_EQ(options._stockholmFileName, "a.sto");
  EXPECT_EQ(options._tableFileName, "-v") << "a file name is taken whole";
}

}  // namespace
