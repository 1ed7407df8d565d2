// The refined motifs in the outputs (--refine): the Stockholm file's refined
// alignment after the found one, the table's refined columns, a planted run
// whose refined motif Infernal's cmbuild reads and that holds the planted
// element, and outputs that stay as they were without the option.
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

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

// The trailing slash lets a test append a bare file name; the examples directory is reached by
// climbing two levels from the test data directory.
const std::string kExamples = std::string(HELIXSIEVE_TEST_DATA) + "/../../examples/";

// The energies passed in, -1.5 and -2.75, are exact in binary, so the three decimals the table
// test expects (-1.500, -2.750) involve no rounding.
MotifRow Row(const std::string& name, int start, const std::string& aligned,
             const std::string& alignedStructure, float energy) {
  MotifRow row = findings_test::RowOf(name, start, aligned, alignedStructure);
  row.energy = energy;
  return row;
}

// One motif of two regions, the second of unknown place, and its refined
// form: the first region grown by a pair, the second kept.
RunFindings RefinedFindings() {
  RunFindings findings;
  findings.version = "9.9";
  findings.inputName = "in.fa";
  findings.stem = "in";
  Motif motif;
  motif.scoreText = "2.5000";
  // Start 11 with nine letters covers 11 to 19. Start 0 marks a region of unknown place: the table
  // test expects NA for its start and end, and the Stockholm test expects its name without a
  // range.
  motif.rows = {Row("seq1 first", 11, "GGGAAACCC", "(((...)))", -1.5f),
                Row("seq2", 0, "GGGAAACCC", "(((...)))", -1.5f)};
  motif.consensus = "(((...)))";
  // The copy is taken while motif.refined is still empty, so the refined motif carries the score
  // text along but no refined motif of its own. Everything that differs is overwritten below.
  Motif refined = motif;
  refined.isRefined = true;
  // The new A-T pair moves the start from 11 to 10 and makes eleven letters, hence 10 to 20. The
  // second row gets a gap in each of the two added columns, so its letters, pairs and energy stay
  // as found while both rows keep the alignment's width.
  refined.rows = {Row("seq1 first", 10, "AGGGAAACCCT", "((((...))))", -2.75f),
                  Row("seq2", 0, "-GGGAAACCC-", ".(((...))).", -1.5f)};
  refined.consensus = "((((...))))";
  refined.covariation = "(.........)";
  motif.refined = {refined};
  findings.motifs = {motif};
  return findings;
}

// Reading with getline yields no field after a final separator: "a\tb\t" gives two fields, and an
// empty text gives none. The checks for 15 fields below therefore also require the last column to
// be filled.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> fields;
  std::stringstream stream(text);
  for (std::string field; std::getline(stream, field, separator);) fields.push_back(field);
  return fields;
}

TEST(RefinedStockholm, FollowsTheFoundAlignmentWithItsOwnIdRangesAndCovariationLine) {
  // The writer lives in an inner scope, so it is destroyed before the file is read and the test
  // does not depend on when it flushes its output.
  ScratchDir dir;
  {
    StockholmWriter writer(dir / "r.sto", 1);
    writer.Write(RefinedFindings());
  }
  const std::string text = ReadFile(dir / "r.sto");
  // The newline in the searched text matters: without it the found motif's ID would also match as
  // the beginning of the refined one's.
  const std::size_t found = text.find("#=GF ID in_s1_p1\n");
  const std::size_t refined = text.find("#=GF ID in_s1_p1_refined\n");
  ASSERT_NE(found, std::string::npos) << text;
  ASSERT_NE(refined, std::string::npos) << text;
  EXPECT_LT(found, refined);
  EXPECT_EQ(Count(text, "# STOCKHOLM 1.0\n"), 2u);
  EXPECT_EQ(Count(text, "//\n"), 2u);
  const std::string second = text.substr(refined);
  // The name is cut at its first blank, so "seq1 first" becomes seq1, and the range comes from the
  // refined start. The padding blanks are part of what is compared.
  EXPECT_NE(second.find("seq1/10-20        AGGGAAACCCT\n"), std::string::npos) << second;
  EXPECT_NE(second.find("#=GR seq1/10-20 SS ((((...))))\n"), std::string::npos) << second;
  EXPECT_NE(second.find("seq2              -GGGAAACCC-\n"), std::string::npos) << second;
  EXPECT_NE(second.find("#=GC SS_cons      ((((...))))\n"), std::string::npos) << second;
  EXPECT_NE(second.find("#=GC cov          (.........)\n"), std::string::npos) << second;
  // The found alignment has no covariation line.
  EXPECT_EQ(Count(text.substr(0, refined), "\n#=GC cov"), 0u);
}

TEST(RefinedTable, AddsRefinedStartEndStructureAndEnergyColumns) {
  ScratchDir dir;
  {
    TableWriter writer(dir / "r.tsv", true);
    writer.Write(RefinedFindings());
  }
  // The whole file is compared, so column order, number format and the final newline are all fixed
  // here. In the second row the refined structure has nine characters, not eleven: the gap columns
  // of the aligned row are left out.
  EXPECT_EQ(ReadFile(dir / "r.tsv"),
            std::string(TableWriter::kHeader) + "\t" + TableWriter::kRefinedHeader + "\n" +
                "1\t1\t2.5000\tseq1 first\t11\t19\t9\tGGGAAACCC\t(((...)))\t-1.500\tNA\t"
                "10\t20\t((((...))))\t-2.750\n"
                "1\t1\t2.5000\tseq2\tNA\tNA\t9\tGGGAAACCC\t(((...)))\t-1.500\tNA\t"
                "NA\tNA\t(((...)))\t-1.500\n");
  // The comparison above uses the constant itself and would follow any change to it; the literal
  // here pins the column names that readers of the table rely on.
  EXPECT_EQ(std::string(TableWriter::kRefinedHeader),
            "refined_start\trefined_end\trefined_structure\trefined_energy");
}

// True base pairs of the planted example, by sequence name, in 0-based
// sequence positions.
std::map<std::string, std::set<std::pair<int, int>>> PlantedPairs() {
  std::map<std::string, std::set<std::pair<int, int>>> pairs;
  std::ifstream truth(kExamples + "planted-ire.truth.tsv");
  std::string line;
  std::getline(truth, line);
  while (std::getline(truth, line)) {
    const std::vector<std::string> fields = Split(line, '\t');
    const int start = std::stoi(fields[1]);  // 0-based
    std::vector<int> open;
    for (int k = 0; k < static_cast<int>(fields[4].size()); ++k) {
      if (fields[4][k] == '(') open.push_back(start + k);
      if (fields[4][k] == ')') {
        pairs[fields[0]].insert({open.back(), start + k});
        open.pop_back();
      }
    }
  }
  return pairs;
}

// Counts the pairs of a structure that are also in the truth. The start is 1-based as in the
// table, while the truth is 0-based, hence start - 1 + k: with start 10 the first character is
// position 9. The structure must be free of gap columns, or the positions after a gap would be
// shifted.
int TruePairs(const std::set<std::pair<int, int>>& truth, int start, const std::string& structure) {
  int found = 0;
  std::vector<int> open;
  for (int k = 0; k < static_cast<int>(structure.size()); ++k) {
    if (structure[k] == '(') open.push_back(start - 1 + k);
    if (structure[k] == ')') {
      found += static_cast<int>(truth.count({open.back(), start - 1 + k}));
      open.pop_back();
    }
  }
  return found;
}

// The planted run, progressive and exhaustive: the refined motif holds at
// least the true pairs the found one holds, in every sequence, and cmbuild
// builds a model of each alignment.
TEST(RefinedRun, PlantedElementIsHeldWholeAndCmbuildReadsTheFile) {
  const auto truth = PlantedPairs();
  ASSERT_EQ(truth.size(), 8u);
  for (const bool exhaustive : {false, true}) {
    SCOPED_TRACE(exhaustive ? "exhaustive" : "progressive");
    ScratchDir dir;
    std::vector<std::string> arguments = {"-f",         kExamples + "planted-ire.fa",
                                          "--refine",   "--stockholm",
                                          "motif.sto",  "--tsv",
                                          "motif.tsv"};
    if (exhaustive) arguments.push_back("-A");
    const RunResult run = RunProgram(dir, arguments);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string stockholm = ReadFile(dir / "motif.sto");
    // One found motif and one refined motif are expected, and only the refined one has a
    // covariation line.
    EXPECT_EQ(Count(stockholm, "# STOCKHOLM 1.0\n"), 2u);
    EXPECT_EQ(Count(stockholm, "#=GF ID planted-ire_s1_p1_refined\n"), 1u);
    EXPECT_EQ(Count(stockholm, "\n#=GC cov"), 1u);

    int before = 0, after = 0;
    std::set<std::string> heldAfter;
    std::stringstream table(ReadFile(dir / "motif.tsv"));
    std::string line;
    std::getline(table, line);
    EXPECT_EQ(line, std::string(TableWriter::kHeader) + "\t" + TableWriter::kRefinedHeader);
    while (std::getline(table, line)) {
      const std::vector<std::string> fields = Split(line, '\t');
      ASSERT_EQ(fields.size(), 15u) << line;
      // Other motifs' rows are skipped before their numbers are parsed, because std::stoi would
      // throw on an NA.
      if (fields[0] != "1" || fields[1] != "1") continue;
      const auto& pairs = truth.at(fields[3]);
      // Fields 11, 12 and 13 are the refined start, end and structure; the found start and
      // structure are fields 4 and 8. Both ends are inclusive, so 10 to 20 must come with eleven
      // characters.
      const int start = std::stoi(fields[11]);
      EXPECT_EQ(std::stoi(fields[12]) - start + 1, static_cast<int>(fields[13].size())) << line;
      before += TruePairs(pairs, std::stoi(fields[4]), fields[8]);
      const int held = TruePairs(pairs, start, fields[13]);
      after += held;
      if (held > 0) heldAfter.insert(fields[3]);
    }
    // The pair counts are totals over the sequences, so one sequence may lose a pair if another
    // gains one. The set of names then asks that each of the eight sequences keeps at least one
    // true pair.
    EXPECT_GE(after, before);
    EXPECT_EQ(heldAfter.size(), 8u);

    if (!HasProgram("cmbuild")) GTEST_SKIP() << "Infernal's cmbuild is not installed";
    const std::string command = "cd " + ShellQuote(dir.Path().string()) +
                                " && cmbuild -F motif.cm motif.sto >cmbuild.log 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(dir / "cmbuild.log");
    // Each model in the file begins with this format line, so two of them mean one model for the
    // found alignment and one for the refined.
    EXPECT_EQ(Count(ReadFile(dir / "motif.cm"), "INFERNAL1/a"), 2u);
  }
}

// Without --refine the files are the found motifs' alone, and with it the
// found motifs' parts are unchanged.
TEST(RefinedRun, FoundMotifsAreWrittenAlikeWithAndWithoutTheOption) {
  // Two directories keep the runs apart, since both write the same file names.
  ScratchDir plain, refined;
  const std::vector<std::string> arguments = {"-f", kExamples + "planted-ire.fa", "--stockholm",
                                              "m.sto", "--tsv", "m.tsv", "-P", "5",
                                              "--stockholm-top", "5"};
  std::vector<std::string> withOption = arguments;
  withOption.push_back("--refine");
  ASSERT_EQ(RunProgram(plain, arguments).status, 0);
  const RunResult run = RunProgram(refined, withOption);
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  // The refined file less its refined alignments is the plain file.
  const std::string plainStockholm = ReadFile(plain / "m.sto");
  // Lines are held back in a block until its closing "//", because the ID line that tells whether
  // the alignment is refined comes only after the block has begun.
  std::string withoutRefined;
  bool inRefined = false;
  std::string block;
  std::stringstream stockholm(ReadFile(refined / "m.sto"));
  for (std::string line; std::getline(stockholm, line);) {
    block += line + "\n";
    if (line.rfind("#=GF ID ", 0) == 0) inRefined = line.find("_refined") != std::string::npos;
    if (line == "//") {
      if (!inRefined) withoutRefined += block;
      block.clear();
    }
  }
  // Five alignments must be there, so the comparison that follows cannot pass on two empty files.
  EXPECT_EQ(Count(plainStockholm, "# STOCKHOLM 1.0\n"), 5u);
  EXPECT_EQ(withoutRefined, plainStockholm);

  // The table's first eleven columns are the plain table.
  std::stringstream plainTable(ReadFile(plain / "m.tsv"));
  std::stringstream refinedTable(ReadFile(refined / "m.tsv"));
  std::string plainLine, refinedLine;
  int lines = 0;
  while (std::getline(plainTable, plainLine)) {
    // A refined table that ends early stops the test here, and the check after the loop rejects
    // one with extra lines; together they make the two tables equally long.
    ASSERT_TRUE(static_cast<bool>(std::getline(refinedTable, refinedLine)));
    std::vector<std::string> fields = Split(refinedLine, '\t');
    ASSERT_EQ(fields.size(), 15u);
    // Cutting to eleven fields drops the four refined ones, in the header line as well as in the
    // rows, and the rest is joined again for an exact comparison.
    fields.resize(11);
    std::string joined = fields[0];
    for (std::size_t k = 1; k < fields.size(); ++k) joined += "\t" + fields[k];
    EXPECT_EQ(joined, plainLine);
    ++lines;
  }
  EXPECT_GT(lines, 1);
  EXPECT_FALSE(static_cast<bool>(std::getline(refinedTable, refinedLine)));
}

}  // namespace
