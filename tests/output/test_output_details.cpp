// Details of the findings files that a slip would break unseen: control bytes
// in names (Stockholm), carriage returns inside table fields, the table's
// significance columns on a motif that has none, and on the page the
// consensus letter of a tied column and the position numbers beside the
// 3' mark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HtmlWriter.h"
#include "Motif.h"
#include "StockholmWriter.h"
#include "TableWriter.h"
#include "test_findings_support.h"
#include "test_front_support.h"
#include "test_html_support.h"

namespace {

using front_test::ReadFile;
using front_test::ScratchDir;

MotifRow Row(const std::string& name, int start, const std::string& aligned,
             const std::string& alignedStructure) {
  MotifRow row = findings_test::RowOf(name, start, aligned, alignedStructure);
  row.energy = -3.5f;
  return row;
}

RunFindings FindingsOf(const std::vector<Motif>& motifs) {
  RunFindings findings;
  findings.version = "9.9";
  findings.inputName = "in.fa";
  findings.stem = "in";
  findings.motifs = motifs;
  return findings;
}

Motif MotifOf(const std::vector<MotifRow>& rows, const std::string& consensus) {
  Motif motif;
  motif.scoreText = "2.0000";
  motif.rows = rows;
  motif.consensus = consensus;
  return motif;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  for (std::size_t end = text.find(separator); end != std::string::npos;
       at = end + 1, end = text.find(separator, at))
    fields.push_back(text.substr(at, end - at));
  fields.push_back(text.substr(at));
  return fields;
}

template <typename Writer, typename... Arguments>
std::string Written(const RunFindings& findings, Arguments... arguments) {
  ScratchDir dir;
  Writer writer(dir / "out", arguments...);
  writer.Write(findings);
  return ReadFile(dir / "out");
}

// DEL (0x7f) is a control byte like those below 0x20: never raw in a row
// name (made '_') nor in a DE line (made a space).
TEST(OutputDetails, StockholmNamesHoldNoDeleteByte) {
  const std::string text = Written<StockholmWriter>(
      FindingsOf({MotifOf({Row("seq\x7f" "one", 11, "GGGAAACCC", "(((...)))")}, "(((...)))")}), 1);
  EXPECT_EQ(text.find('\x7f'), std::string::npos);
  EXPECT_NE(text.find("#=GS seq_one/11-19 DE seq one\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nseq_one/11-19 "), std::string::npos) << text;
}

// A carriage return inside a field is quoted like a newline or a tab, so a
// reader of quoted tab-separated fields (R, Python's csv) sees one row.
TEST(OutputDetails, TableQuotesCarriageReturnsInFields) {
  const struct {
    const char* field;
    const char* written;
  } cases[] = {{"a\rb", "\"a\rb\""}, {"a\nb", "\"a\nb\""}, {"a\tb", "\"a\tb\""},
               {"say \"x\"", "\"say \"\"x\"\"\""}, {"plain", "plain"}, {"a\r", "\"a\r\""}};
  for (const auto& c : cases) EXPECT_EQ(TableWriter::Field(c.field), c.written) << c.field;
  const std::string text = Written<TableWriter>(
      FindingsOf({MotifOf({Row("name\rwith return", 11, "GGGAAACCC", "(((...)))")}, "(((...)))")}),
      false);
  EXPECT_NE(text.find("\t\"name\rwith return\"\t"), std::string::npos) << text;
}

// With --auto, a motif without figures of its own (a range's lower-ranked
// motif never is, but stored findings may be) still fills every column.
TEST(OutputDetails, TableRowOfAMotifWithoutSignificanceHasEveryField) {
  Motif significant = MotifOf({Row("a", 1, "GGGAAACCC", "(((...)))")}, "(((...)))");
  significant.significance.present = true;
  significant.significance.minLength = 20;
  significant.significance.maxLength = 40;
  significant.significance.hasZ = true;
  significant.significance.z = 3.5;
  significant.significance.empiricalP = 0.01;
  Motif plain = significant;
  plain.rank = 2;
  plain.significance = MotifSignificance();
  const std::vector<std::string> lines =
      Split(Written<TableWriter>(FindingsOf({significant, plain}), false), '\n');
  ASSERT_EQ(lines.size(), 4u);  // header, two rows, the empty rest after the last newline
  const std::size_t columns = Split(lines[0], '\t').size();
  EXPECT_EQ(columns, 16u);
  for (int line = 1; line <= 2; ++line)
    EXPECT_EQ(Split(lines[line], '\t').size(), columns) << lines[line];
  const std::vector<std::string> fields = Split(lines[2], '\t');
  for (std::size_t k = 11; k < fields.size(); ++k) EXPECT_EQ(fields[k], "NA") << k;
}

std::string PageOf(const RunFindings& findings) {
  ScratchDir dir;
  HtmlWriter writer(dir / "page.html", 1000);
  writer.Write(findings);
  return ReadFile(dir / "page.html");
}

// A column of 2 A, 2 G and 4 gaps: the tie goes to the first in A C G T
// order, so the drawing shows A there.
TEST(OutputDetails, PageConsensusLetterOfATiedColumnIsTheFirstNucleotide) {
  std::vector<html_test::AlignedRow> rows;
  for (const char* middle : {"A", "A", "G", "G", "-", "-", "-", "-"})
    rows.push_back({"s" + std::to_string(rows.size() + 1),
                    std::string("GGGA") + middle + "ACCC", "(((...)))", 0});
  const std::string page = PageOf(html_test::MakeFindings(
      {html_test::MakeMotif("(((...)))", rows)}, {"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8"}));
  EXPECT_NE(page.find("<title>column 5: A, "), std::string::npos) << page;
  EXPECT_EQ(page.find("<title>column 5: G, "), std::string::npos);
}

// Numbers every tenth column, but not on the last one, which carries the 3'
// mark: a 20-column motif is numbered 10 only.
TEST(OutputDetails, PageNumbersNoColumnThatCarriesThe3PrimeMark) {
  for (const std::string& structure : {std::string("((((((......))))))..") , std::string(20, '.'),
                                      std::string("((((((((....)))))))).........")}) {
    const std::string letters = html_test::LettersFor(structure);
    const std::string page = PageOf(html_test::MakeFindings(
        {html_test::MakeMotif(structure, {{"first", letters, structure, 1},
                                          {"second", letters, structure, 1}})},
        {"first", "second"}));
    const std::vector<html_test::Drawing> drawings = html_test::DrawingsOf(page, "structure");
    ASSERT_EQ(drawings.size(), 1u);
    std::vector<std::string> numbers;
    for (std::size_t at = drawings[0].markup.find("class=\"number\"");
         at != std::string::npos; at = drawings[0].markup.find("class=\"number\"", at + 1)) {
      const std::size_t open = drawings[0].markup.find('>', at) + 1;
      numbers.push_back(drawings[0].markup.substr(open, drawings[0].markup.find('<', open) - open));
    }
    std::vector<std::string> expected;
    for (std::size_t k = 10; k < structure.size(); k += 10) expected.push_back(std::to_string(k));
    EXPECT_EQ(numbers, expected) << structure;
    EXPECT_EQ(front_test::Count(drawings[0].markup, "class=\"end\""), 2u);  // 5' and 3'
  }
}

}  // namespace

namespace {

// A sequence written in U is shown in U in the Stockholm file, the table
// and the page, one written in T in T; the results file keeps the tool's
// own T. With --members the sequences that do not carry the motif (here
// none does) are listed too, in their own alphabet as well.
TEST(OutputDetails, StockholmTableAndPageKeepTheInputsAlphabet) {
  front_test::ScratchDir dir;
  const std::string element = "GGCGCAUCGGAAACGAUGCGCC";
  std::string input;
  for (const char* flank : {"AAUACUAA", "UUAGCAUA", "CAUAAUCA", "AUCUAUAC"})
    input += std::string(">rna") + flank + "\n" + flank + element + flank + "\n";
  std::string dna = element;
  for (char& c : dna)
    if (c == 'U') c = 'T';
  input += ">dna\nTTAACTAA" + dna + "AATCAATT\n";
  input += ">rnaother\nAUGGCAUUAGCCGAUAGCUAAGCGCAUGCUAGCAUCG\n";
  dir.Write("in.fa", input);
  for (const bool members : {false, true}) {
    SCOPED_TRACE(members ? "--members" : "plain");
    std::vector<std::string> arguments = {"-f", "in.fa", "-l", "20", "-L", "30",
                                          "--stockholm", "m.sto", "--tsv", "t.tsv",
                                          "--html", "p.html"};
    if (members) arguments.push_back("--members");
    const front_test::RunResult run = front_test::RunProgram(dir, arguments);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Rows of the Stockholm file and of the table, each starting with its
    // sequence's name (the table's after search, rank and score).
    std::vector<std::string> rows;
    for (const std::string& line : Split(ReadFile(dir / "m.sto"), '\n'))
      if (line.rfind("rna", 0) == 0 || line.rfind("dna", 0) == 0) rows.push_back(line);
    const std::size_t alignmentRows = rows.size();
    EXPECT_EQ(alignmentRows > 0, !members);
    for (const std::string& line : Split(ReadFile(dir / "t.tsv"), '\n')) {
      const std::vector<std::string> fields = Split(line, '\t');
      if (fields.size() > 7 && fields[0] != "search") rows.push_back(fields[3] + " " + fields[7]);
    }
    EXPECT_GT(rows.size(), alignmentRows);
    int rnaRows = 0, dnaRows = 0;
    for (const std::string& row : rows) {
      const std::string letters = row.substr(row.find(' '));
      if (row.rfind("rna", 0) == 0) {
        ++rnaRows;
        EXPECT_EQ(letters.find('T'), std::string::npos) << row;
        EXPECT_NE(letters.find('U'), std::string::npos) << row;
      } else {
        ++dnaRows;
        EXPECT_EQ(letters.find('U'), std::string::npos) << row;
      }
    }
    EXPECT_GT(rnaRows, 0);
    EXPECT_GT(dnaRows, 0);
    const std::string page = ReadFile(dir / "p.html");
    EXPECT_NE(page.find("GCAUCGGAAACGAUGC"), std::string::npos);
    EXPECT_NE(page.find("GCATCGGAAACGATGC"), std::string::npos);
    if (members) {
      EXPECT_NE(page.find("AUGGCAUUAG"), std::string::npos);
      EXPECT_EQ(page.find("ATGGCATTAG"), std::string::npos);
    }
    for (const std::string& name : front_test::FileNames(dir))
      if (name.rfind("results_", 0) == 0) {
        const std::string results = ReadFile(dir / name);
        EXPECT_EQ(results.find("GCAUCG"), std::string::npos);
        EXPECT_NE(results.find("GCATCG"), std::string::npos);
      }
  }
}

// The consensus letters of a motif written in U: U in the structure drawing.
TEST(OutputDetails, PageConsensusOfAMotifWrittenInUIsInU) {
  const std::string structure = "(((...)))";
  Motif motif = html_test::MakeMotif(
      structure, {{"a", "GGTATTCCC", structure, 1}, {"b", "GGTATTCCC", structure, 1}});
  for (MotifRow& row : motif.rows) row.rna = true;
  const std::string page = PageOf(html_test::MakeFindings({motif}, {"a", "b"}));
  EXPECT_NE(page.find("<title>column 3: U, "), std::string::npos);
  EXPECT_EQ(page.find("<title>column 3: T, "), std::string::npos);
  EXPECT_NE(page.find("GGUAUUCCC"), std::string::npos);
  EXPECT_EQ(page.find("GGTATTCCC"), std::string::npos);
}

}  // namespace
