// Motifs carried by some of the sequences, as users run them: members and
// non-members of planted sets, a second family found after masking, the
// errors of the new options, background controls, no motif on shuffled
// sets (a calibration run over seeded inputs) and one output for every
// thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "MotifsRun.h"
#include "Sequence.h"
#include "Significance.h"
#include "test_front_support.h"

namespace {

using front_test::ReadFile;
using front_test::RunProgram;
using front_test::RunResult;
using front_test::ScratchDir;

std::string RandomLetters(std::mt19937& rng, int length) {
  std::string letters;
  for (int k = 0; k < length; ++k) letters += "ACGU"[rng() % 4];
  return letters;
}

// A family element: a stem-loop, with one letter changed in a few copies.
std::string Element(const std::string& element, std::mt19937& rng, int copy) {
  std::string letters = element;
  if (copy % 3 == 1) letters[rng() % 5] = "ACGU"[rng() % 4];
  return letters;
}

const char* const kFamilyA = "GGCCAGUCUCCGAGCAUUCGCUCGGAGACUGGCC";
const char* const kFamilyB = "GAUCGCAAGUGCCAUAGAAAUAUGGCACUUGCGAUC";

struct PlantedSet {
  std::string input;
  std::map<std::string, char> family;  // 'A', 'B' or '-'
};

PlantedSet MakeSet(unsigned seed, int a, int b, int none, int length) {
  std::mt19937 rng(seed);
  PlantedSet set;
  auto add = [&](const std::string& name, const std::string& element, char family, int copy) {
    const int flank = length - static_cast<int>(element.size());
    const int start = element.empty() ? 0 : 5 + static_cast<int>(rng() % (flank - 10));
    const std::string letters = RandomLetters(rng, start) + Element(element, rng, copy) +
                                RandomLetters(rng, length - start - static_cast<int>(element.size()));
    set.input += ">" + name + "\n" + letters + "\n";
    set.family[name] = family;
  };
  for (int k = 0; k < a; ++k) add("a" + std::to_string(k), kFamilyA, 'A', k);
  for (int k = 0; k < b; ++k) add("b" + std::to_string(k), kFamilyB, 'B', k);
  for (int k = 0; k < none; ++k) add("n" + std::to_string(k), "", '-', k);
  return set;
}

struct TableRow {
  std::string sequence;
  int start = 0;
  int end = 0;
  int motif = 0;
  bool member = false;
  int refinedStart = 0;  // 0 where the table has no refined element
  int refinedEnd = 0;
};

std::vector<TableRow> ReadTable(const std::string& text) {
  std::vector<TableRow> rows;
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> header;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    if (header.empty()) {
      header = fields;
      continue;
    }
    std::map<std::string, std::string> row;
    for (std::size_t k = 0; k < header.size() && k < fields.size(); ++k) row[header[k]] = fields[k];
    rows.push_back({row["sequence"], std::stoi(row["start"]), std::stoi(row["end"]),
                    std::stoi(row["motif"]), row["member"] == "yes"});
    const std::string refinedStart = row["refined_start"];
    if (!refinedStart.empty() && refinedStart != "NA") {
      rows.back().refinedStart = std::stoi(refinedStart);
      rows.back().refinedEnd = std::stoi(row["refined_end"]);
    }
  }
  return rows;
}

TEST(Members, PlantedMembersAndNonMembers) {
  ScratchDir dir;
  const PlantedSet set = MakeSet(7, 6, 0, 6, 120);
  dir.Write("in.fa", set.input);
  const RunResult run =
      RunProgram(dir, {"-f", "in.fa", "--members", "-l", "25", "-L", "40", "--tsv", "t.tsv",
                       "--stockholm", "m.sto", "--cpu", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  int found = 0, wrong = 0;
  for (const TableRow& row : ReadTable(ReadFile(dir.Path() / "t.tsv"))) {
    if (!row.member) continue;
    (set.family.at(row.sequence) == 'A' ? found : wrong)++;
  }
  EXPECT_GE(found, 5);
  EXPECT_EQ(wrong, 0);
  const std::string sto = ReadFile(dir.Path() / "m.sto");
  EXPECT_NE(sto.find("#=GF ID in_s1_m1"), std::string::npos);
  EXPECT_NE(sto.find("the others are not members:"), std::string::npos);
  EXPECT_NE(sto.find(" n0/"), std::string::npos);
  EXPECT_NE(run.out.find("Motif 1: carried by "), std::string::npos);
}

TEST(Members, MaskingKeepsMotifsApart) {
  ScratchDir dir;
  const PlantedSet set = MakeSet(11, 6, 6, 4, 120);
  dir.Write("in.fa", set.input);
  const RunResult run = RunProgram(
      dir, {"-f", "in.fa", "--motifs", "3", "-l", "25", "-L", "40", "--tsv", "t.tsv", "--cpu", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::map<int, std::map<char, int>> families;
  std::vector<TableRow> members;
  for (const TableRow& row : ReadTable(ReadFile(dir.Path() / "t.tsv")))
    if (row.member) {
      ++families[row.motif][set.family.at(row.sequence)];
      members.push_back(row);
    }
  // Motif 1 holds planted sequences only. (Two families of similar
  // stem-loops are not yet told apart: both may join motif 1.)
  ASSERT_GE(families[1].size(), 1u);
  EXPECT_EQ(families[1].count('-'), 0u);
  // No member region of one motif overlaps a member region of another.
  for (const TableRow& x : members)
    for (const TableRow& y : members)
      if (x.motif != y.motif && x.sequence == y.sequence) {
        EXPECT_TRUE(x.end < y.start || y.end < x.start) << x.sequence;
      }
}

// A motif of fewer than 3 members ends the chain: nothing of it is masked
// and no further motif is searched; one of 3 does not.
TEST(Members, AMotifOfFewerThanThreeMembersEndsTheChain) {
  const struct {
    int carriers;
    bool second;  // a second motif searched and reported
  } cases[] = {{2, false}, {3, true}};
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.Write("in.fa", MakeSet(1, c.carriers, 0, 4, 80).input);
    const RunResult run = RunProgram(dir, {"-f", "in.fa", "--motifs", "2", "-l", "25", "-L", "40",
                                           "--tsv", "t.tsv", "--cpu", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string carried = "Motif 1: carried by " + std::to_string(c.carriers) + " of ";
    EXPECT_NE(run.out.find(carried), std::string::npos) << c.carriers << "\n" << run.out;
    EXPECT_EQ(run.out.find("Motif 2: carried by ") != std::string::npos, c.second) << c.carriers;
    std::set<int> motifs;
    for (const TableRow& row : ReadTable(ReadFile(dir.Path() / "t.tsv"))) motifs.insert(row.motif);
    EXPECT_EQ(motifs.size(), c.second ? 2u : 1u) << c.carriers;
  }
}

// A motif's members hold whole elements, and those are masked: the second
// hairpin of a two-hairpin element (both under one closing stem) is not
// searched again as a motif of its own, with --refine (which reports the
// elements) or without (which reports windows only); one table for every
// thread count.
TEST(Members, ElementsAreMaskedWhole) {
  ScratchDir dir;
  std::mt19937 rng(5);
  // A closing stem of 6 pairs over two hairpins of 7 pairs each.
  const std::string element = "GCAGCCAGUCCGAGUUCGCUCGGACAAGCAGGUGCGAAAGCACCUGAGGCUGC";
  const int hairpinsFrom = 6, hairpinsTo = 46;  // 0-based offsets, end exclusive
  std::string input;
  std::map<std::string, int> placed;  // 0-based start of each carrier's element
  for (int k = 0; k < 8; ++k) {
    const int start = 10 + static_cast<int>(rng() % 120);
    const std::string name = "c" + std::to_string(k);
    placed[name] = start;
    input += ">" + name + "\n" + RandomLetters(rng, start) + element +
             RandomLetters(rng, 200 - start - static_cast<int>(element.size())) + "\n";
  }
  for (int k = 0; k < 8; ++k) input += ">n" + std::to_string(k) + "\n" + RandomLetters(rng, 200) + "\n";
  dir.Write("in.fa", input);
  const auto run = [&](bool refine, const std::string& cpu) {
    const std::string table = std::string(refine ? "r" : "w") + cpu + ".tsv";
    std::vector<std::string> arguments{"-f", "in.fa", "--motifs", "2", "-l", "16", "-L", "40",
                                       "--tsv", table, "--cpu", cpu};
    if (refine) arguments.push_back("--refine");
    const RunResult result = RunProgram(dir, arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    return ReadFile(dir.Path() / table);
  };
  for (const bool refine : {false, true}) {
    const std::string table = run(refine, "4");
    if (!refine) {
      EXPECT_EQ(run(false, "1"), table);
    }
    int carriers = 0, others = 0;
    const std::vector<TableRow> rows = ReadTable(table);
    for (const TableRow& row : rows) {
      if (row.motif == 1 && row.member) (row.sequence[0] == 'c' ? carriers : others)++;
      if (!refine) {
        EXPECT_EQ(row.refinedStart, 0) << "elements masked are not reported";
      } else if (row.motif == 1 && row.member) {
        // The element spans both hairpins, more than the window found.
        EXPECT_GT(row.refinedEnd - row.refinedStart, row.end - row.start + 10) << row.sequence;
      }
      if (row.motif != 2 || !row.member || placed.count(row.sequence) == 0) continue;
      const int from = placed.at(row.sequence) + hairpinsFrom;  // 0-based
      const int to = placed.at(row.sequence) + hairpinsTo;
      EXPECT_TRUE(row.end <= from || to < row.start)
          << "refine " << refine << ": " << row.sequence << " " << row.start;
    }
    EXPECT_GE(carriers, 7) << "refine " << refine;
    EXPECT_EQ(others, 0) << "refine " << refine;
  }
}

// The elements masked start at their first letter: a hairpin of a second
// family that ends on the first letter of the first family's element (the
// two share that letter) is a member of the second motif only by a window
// that leaves it out.
TEST(Members, ElementsAreMaskedFromTheirFirstLetter) {
  const std::string element = "GCAGCCAGUCCGAGUUCGCUCGGACAAGCAGGUGCGAAAGCACCUGAGGCUGC";
  const std::string before = "CAUGGACAGAAAUGUCCAU";  // its closing G is the element's first
  std::mt19937 rng(2);
  std::string input;
  for (int k = 0; k < 14; ++k) {
    const std::string planted = k < 4 ? before + element : k < 8 ? element : "";
    const int start = 10 + static_cast<int>(rng() % (180 - planted.size()));
    const std::string name = (k < 4 ? "c" : k < 8 ? "e" : "n") + std::to_string(k);
    // The letters after the element are drawn first.
    const std::string after = RandomLetters(rng, 200 - start - static_cast<int>(planted.size()));
    input += ">" + name + "\n" + RandomLetters(rng, start) + planted + after + "\n";
  }
  ScratchDir dir;
  dir.Write("in.fa", input);
  const RunResult run = RunProgram(dir, {"-f", "in.fa", "--motifs", "2", "-l", "20", "-L", "40",
                                         "--refine", "--tsv", "t.tsv", "--cpu", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<TableRow> rows = ReadTable(ReadFile(dir.Path() / "t.tsv"));
  std::map<std::string, TableRow> first;
  for (const TableRow& row : rows)
    if (row.motif == 1 && row.member) first[row.sequence] = row;
  int carriers = 0, second = 0;
  for (const auto& [name, row] : first) carriers += name[0] != 'n' ? 1 : 0;
  EXPECT_EQ(carriers, 8);
  for (const TableRow& row : rows) {
    if (row.motif != 2 || !row.member) continue;
    second += row.sequence[0] == 'c' ? 1 : 0;
    const auto at = first.find(row.sequence);
    if (at == first.end()) continue;
    const TableRow& taken = at->second;
    EXPECT_TRUE(row.end < taken.refinedStart || taken.refinedEnd < row.start)
        << row.sequence << " " << row.start << "-" << row.end << " on " << taken.refinedStart
        << "-" << taken.refinedEnd;
  }
  EXPECT_GE(second, 3);
}

// Where a window is longer than its element (its unpaired letters beside
// the stem-loop), the whole window is masked, not only the element: a
// second family's hairpin a few letters on takes no letter of it.
TEST(Members, WholeWindowsAreMaskedBesideTheirElements) {
  const std::string first = "GGACUCAGAUAGCUGAGUCC", second = "CAUGGACAGAAAUGUCCAUG";
  std::mt19937 rng(2);
  std::string input;
  for (int k = 0; k < 12; ++k) {
    std::string letters = RandomLetters(rng, 10 + static_cast<int>(rng() % 30));
    if (k < 8) letters += first;
    if (k < 6) letters += RandomLetters(rng, 6 + static_cast<int>(rng() % 7)) + second;
    letters += RandomLetters(rng, 120 - static_cast<int>(letters.size()));
    input += ">" + std::string(k < 6 ? "c" : k < 8 ? "a" : "n") + std::to_string(k) + "\n" +
             letters + "\n";
  }
  ScratchDir dir;
  dir.Write("in.fa", input);
  const RunResult run = RunProgram(dir, {"-f", "in.fa", "--motifs", "2", "-l", "28", "-L", "36",
                                         "--refine", "--tsv", "t.tsv", "--cpu", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<TableRow> rows = ReadTable(ReadFile(dir.Path() / "t.tsv"));
  std::map<std::string, TableRow> taken;
  int carriers = 0, beyond = 0;
  for (const TableRow& row : rows) {
    if (row.motif != 1 || !row.member) continue;
    taken[row.sequence] = row;
    carriers += row.sequence[0] != 'n' ? 1 : 0;
    // The window reaches past its element, which is what this tests.
    beyond += row.start < row.refinedStart || row.refinedEnd < row.end ? 1 : 0;
  }
  EXPECT_EQ(carriers, 8);
  EXPECT_EQ(beyond, carriers);
  for (const TableRow& row : rows) {
    const auto at = taken.find(row.sequence);
    if (row.motif != 2 || !row.member || at == taken.end()) continue;
    EXPECT_TRUE(row.end < at->second.start || at->second.end < row.start)
        << row.sequence << " " << row.start << "-" << row.end << " on " << at->second.start << "-"
        << at->second.end;
  }
}

// A copy of family A's element whose stem covaries: `changes` of its pairs
// replaced by other Watson-Crick pairs, the loop kept.
std::string Covarying(std::mt19937& rng, int changes) {
  std::string letters = kFamilyA;
  const int n = static_cast<int>(letters.size());
  const char* const pairs[] = {"GC", "CG", "AU", "UA"};
  for (int k = 0; k < changes; ++k) {
    const int i = static_cast<int>(rng() % 15);  // the 15 pairs of the stem
    const char* pair = pairs[rng() % 4];
    letters[i] = pair[0];
    letters[n - 1 - i] = pair[1];
  }
  return letters;
}

// --member-fit model: the motif's consensus model, aligned to whole
// sequences, finds carriers whose stems covary and one whose element lies
// far into a sequence longer than a scan takes at once, with none of the
// others; the heading names the fit; no member region of one motif overlaps
// one of another (the scan never places a motif on an earlier one's
// stretch); one table for every thread count.
TEST(Members, ModelFitFindsCovaryingAndFarCarriers) {
  ScratchDir dir;
  std::mt19937 rng(41);
  std::string input;
  std::map<std::string, char> family;
  int farStart = 0;
  for (int k = 0; k < 8; ++k) {
    const bool far = k == 7;
    const int length = far ? 2000 : 120;
    const std::string element = Covarying(rng, 4);
    const int start = far ? 1700 : 10 + static_cast<int>(rng() % 70);
    if (far) farStart = start + 1;
    const std::string name = "a" + std::to_string(k);
    input += ">" + name + "\n" + RandomLetters(rng, start) + element +
             RandomLetters(rng, length - start - static_cast<int>(element.size())) + "\n";
    family[name] = 'A';
  }
  for (int k = 0; k < 8; ++k) {
    const std::string name = "n" + std::to_string(k);
    input += ">" + name + "\n" + RandomLetters(rng, 120) + "\n";
    family[name] = '-';
  }
  dir.Write("in.fa", input);
  const std::vector<std::string> arguments = {"-f", "in.fa", "--member-fit", "model", "--motifs",
                                              "2", "-l", "25", "-L", "40"};
  std::vector<std::string> one = arguments, four = arguments;
  one.insert(one.end(), {"--tsv", "t1.tsv", "--cpu", "1"});
  four.insert(four.end(), {"--tsv", "t4.tsv", "--cpu", "4"});
  const RunResult run = RunProgram(dir, one);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("fit by consensus model score"), std::string::npos);
  EXPECT_EQ(run.out.find("fit by aligned log-odds score"), std::string::npos);
  int found = 0, wrong = 0;
  bool farFound = false;
  std::vector<TableRow> members;
  for (const TableRow& row : ReadTable(ReadFile(dir.Path() / "t1.tsv"))) {
    if (!row.member) continue;
    members.push_back(row);
    if (row.motif != 1) continue;
    (family.at(row.sequence) == 'A' ? found : wrong)++;
    if (row.sequence == "a7")
      farFound = row.start < farStart + 34 && row.end > farStart;
  }
  EXPECT_GE(found, 7);
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(farFound);
  for (const TableRow& x : members)
    for (const TableRow& y : members)
      if (x.motif != y.motif && x.sequence == y.sequence) {
        EXPECT_TRUE(x.end < y.start || y.end < x.start) << x.sequence;
      }
  const RunResult again = RunProgram(dir, four);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(ReadFile(dir.Path() / "t1.tsv"), ReadFile(dir.Path() / "t4.tsv"));
}

// The re-search after masking: in sets of two families and sequences
// without either, the first motif's members are of one family, the second
// motif's of the other, and no sequence without a family is a member.
void ExpectOneFamilyPerMotif(const std::vector<std::string>& fit) {
  for (unsigned seed : {11u, 17u, 23u}) {
    ScratchDir dir;
    const PlantedSet set = MakeSet(seed, 6, 6, 6, 120);
    dir.Write("in.fa", set.input);
    std::vector<std::string> arguments = {"-f", "in.fa", "--motifs", "2", "-l", "25", "-L", "40",
                                          "--tsv", "t.tsv", "--cpu", "2"};
    arguments.insert(arguments.end(), fit.begin(), fit.end());
    const RunResult run = RunProgram(dir, arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    std::map<int, std::map<char, int>> families;
    for (const TableRow& row : ReadTable(ReadFile(dir.Path() / "t.tsv")))
      if (row.member) ++families[row.motif][set.family.at(row.sequence)];
    ASSERT_EQ(families[1].size(), 1u) << "seed " << seed;
    ASSERT_EQ(families[2].size(), 1u) << "seed " << seed;
    const char first = families[1].begin()->first;
    const char second = families[2].begin()->first;
    EXPECT_NE(first, '-') << "seed " << seed;
    EXPECT_NE(second, '-') << "seed " << seed;
    EXPECT_NE(first, second) << "seed " << seed;
    EXPECT_GE(families[1][first], 5) << "seed " << seed;
    EXPECT_GE(families[2][second], 5) << "seed " << seed;
  }
}

TEST(Members, ReSearchAfterMaskingFindsTheSecondFamily) { ExpectOneFamilyPerMotif({}); }

// The model fit too: a perfect stem of the other family's letters must not
// make its sequences members, though their shuffles form no stem at all.
TEST(Members, ModelFitKeepsFamiliesOfOtherLettersApart) {
  ExpectOneFamilyPerMotif({"--member-fit", "model"});
}

// The member test judges by the aligned fit unless told otherwise, and the
// run says which fit judged its members.
TEST(Members, RunSaysWhichFitJudgedTheMembers) {
  ScratchDir dir;
  dir.Write("in.fa", MakeSet(19, 5, 0, 3, 90).input);
  const struct {
    std::vector<std::string> arguments;
    std::string fit;
    bool heading;
  } cases[] = {
      {{"--members"}, "alignment", true},
      {{"--member-fit", "alignment"}, "alignment", true},
      {{"--member-fit", "extension"}, "extension", false},
      {{"--member-fit", "model"}, "model", false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"-f", "in.fa", "-l", "25", "-L", "40",
                                          "--cpu", "2", "--stockholm", "m.sto"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const RunResult run = RunProgram(dir, arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("fit by aligned log-odds score") != std::string::npos, c.heading)
        << c.fit;
    EXPECT_NE(ReadFile(dir.Path() / "m.sto").find("#=GF CC member fit (--member-fit): " + c.fit),
              std::string::npos)
        << c.fit;
  }
}

// Without --auto and without lengths the members run searches the default
// lengths once, not the ladder of --auto.
TEST(Members, WithoutAutoOneSearchOfTheDefaultLengths) {
  ScratchDir dir;
  dir.Write("in.fa", MakeSet(19, 5, 0, 3, 90).input);
  const RunResult run = RunProgram(dir, {"-f", "in.fa", "--members", "--cpu", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\nMotifs of length range 20-40: "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Length range 1 of"), std::string::npos) << run.out;
}

// Standard input may be the input or the background, each with the other
// read from a file.
TEST(Members, StandardInputIsTheInputOrTheBackground) {
  ScratchDir dir;
  dir.Write("in.fa", MakeSet(9, 5, 0, 3, 100).input);
  std::mt19937 rng(4);
  std::string background;
  for (int k = 0; k < 6; ++k)
    background += ">bg" + std::to_string(k) + "\n" + RandomLetters(rng, 300) + "\n";
  dir.Write("bg.fa", background);
  const struct {
    std::string input, background, stdinFile;
  } cases[] = {{"-", "bg.fa", "in.fa"}, {"in.fa", "-", "bg.fa"}};
  for (const auto& c : cases) {
    const RunResult run =
        RunProgram(dir, {"-f", c.input, "--background", c.background, "-l", "25", "-L", "40",
                         "--cpu", "2"},
                   (dir.Path() / c.stdinFile).string());
    EXPECT_EQ(run.status, 0) << c.input << " " << run.err;
    EXPECT_NE(run.out.find("Motif 1: carried by "), std::string::npos) << c.input << run.out;
  }
}

TEST(Members, SameOutputsForOneAndFourThreads) {
  ScratchDir dir;
  dir.Write("in.fa", MakeSet(5, 5, 5, 4, 100).input);
  std::string outputs[2];
  for (int k = 0; k < 2; ++k) {
    const std::string cpu = k == 0 ? "1" : "4";
    const RunResult run =
        RunProgram(dir, {"-f", "in.fa", "--motifs", "2", "--auto", "-l", "25", "-L", "40",
                         "--controls", "3", "--tsv", "t" + cpu + ".tsv", "--stockholm",
                         "m" + cpu + ".sto", "--cpu", cpu});
    ASSERT_EQ(run.status, 0) << run.err;
    outputs[k] = ReadFile(dir.Path() / ("t" + cpu + ".tsv")) +
                 ReadFile(dir.Path() / ("m" + cpu + ".sto"));
  }
  EXPECT_EQ(outputs[0], outputs[1]);
}

TEST(Members, ErrorsOfTheNewOptions) {
  ScratchDir dir;
  dir.Write("in.fa", MakeSet(3, 3, 0, 1, 80).input);
  dir.Write("empty.fa", "\n\n");
  dir.Write("short.fa", ">s\nACGUACGU\n");
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--member-q", "0"}, "Option --member-q needs a number above 0 and at most 1."},
      {{"--member-q", "1.5"}, "Option --member-q needs a number above 0 and at most 1."},
      {{"--member-q", "x"}, "Option --member-q needs a number above 0 and at most 1."},
      {{"--motifs", "0"}, "Option --motifs needs a whole number from 1 to 50."},
      {{"--motifs", "51"}, "Option --motifs needs a whole number from 1 to 50."},
      {{"--background", "missing.fa"}, "Could not read background file 'missing.fa'"},
      {{"--background", "empty.fa"}, "Background file 'empty.fa' holds no sequence."},
      {{"--background", "short.fa"}, "every sequence is shorter than the input's"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"-f", "in.fa"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const RunResult run = RunProgram(dir, arguments);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("Processing sequence"), std::string::npos) << c.message;
  }
}

TEST(Members, BackgroundControlsAreNamed) {
  ScratchDir dir;
  dir.Write("in.fa", MakeSet(9, 5, 0, 3, 100).input);
  std::mt19937 rng(4);
  std::string background;
  // One background sequence shorter than the input's: its controls fall
  // back to shuffles, nothing fails.
  for (int k = 0; k < 6; ++k)
    background += ">bg" + std::to_string(k) + "\n" + RandomLetters(rng, k == 0 ? 50 : 400) + "\n";
  dir.Write("bg.fa", background);
  const RunResult run =
      RunProgram(dir, {"-f", "in.fa", "--auto", "-l", "25", "-L", "40", "--controls", "4",
                       "--background", "bg.fa", "--stockholm", "m.sto", "--cpu", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("from background file 'bg.fa'"), std::string::npos);
  EXPECT_NE(run.out.find("windows of background file 'bg.fa'"), std::string::npos);
}

// Background controls for every motif of a chain: the run names the
// background, each reported motif is judged against background windows,
// the members of motif 1 are planted sequences, no two motifs share a
// region, and the outputs are the same for every thread count.
TEST(Members, BackgroundControlsForSeveralMotifs) {
  ScratchDir dir;
  const PlantedSet set = MakeSet(13, 6, 6, 4, 110);
  dir.Write("in.fa", set.input);
  std::mt19937 rng(8);
  std::string background;
  for (int k = 0; k < 8; ++k)
    background += ">bg" + std::to_string(k) + "\n" + RandomLetters(rng, 300) + "\n";
  dir.Write("bg.fa", background);
  std::string outputs[2];
  for (int k = 0; k < 2; ++k) {
    const std::string cpu = k == 0 ? "1" : "3";
    const RunResult run = RunProgram(
        dir, {"-f", "in.fa", "--motifs", "3", "--auto", "-l", "25", "-L", "40", "--controls", "5",
              "--background", "bg.fa", "--tsv", "t" + cpu + ".tsv", "--stockholm",
              "m" + cpu + ".sto", "--cpu", cpu});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("from background file 'bg.fa'"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("every sequence shuffled"), std::string::npos) << run.out;
    outputs[k] = ReadFile(dir.Path() / ("t" + cpu + ".tsv")) +
                 ReadFile(dir.Path() / ("m" + cpu + ".sto"));
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  const std::string sto = ReadFile(dir.Path() / "m1.sto");
  // Every reported motif's significance names the background, none the
  // shuffles.
  std::size_t motifs = 0;
  for (std::size_t at = sto.find("#=GF ID "); at != std::string::npos;
       at = sto.find("#=GF ID ", at + 1))
    ++motifs;
  std::size_t named = 0;
  for (std::size_t at = sto.find("background-window (bg.fa)"); at != std::string::npos;
       at = sto.find("background-window (bg.fa)", at + 1))
    ++named;
  if (sto.find("No significant motif") == std::string::npos) {
    EXPECT_GE(motifs, 1u);
    EXPECT_GE(named, motifs) << sto;
  }
  EXPECT_EQ(sto.find("dinucleotide-shuffled control"), std::string::npos) << sto;
  std::vector<TableRow> members;
  for (const TableRow& row : ReadTable(ReadFile(dir.Path() / "t1.tsv")))
    if (row.member) {
      members.push_back(row);
      if (row.motif == 1) {
        EXPECT_NE(set.family.at(row.sequence), '-') << row.sequence;
      }
    }
  for (const TableRow& x : members)
    for (const TableRow& y : members)
      if (x.motif != y.motif && x.sequence == y.sequence) {
        EXPECT_TRUE(x.end < y.start || y.end < x.start) << x.sequence;
      }
}

// The range reported with --auto: a range whose first motif has fewer than
// 3 members is passed over while another range has one, however
// significant its best score; where none has one, the plain choice stands.
TEST(MembersSignificance, RangesWithFewMembersArePassedOver) {
  const auto range = [](bool profile, double p) {
    RangeSignificance r;
    r.hasProfile = profile;
    r.empiricalP = p;
    return r;
  };
  const struct {
    std::vector<RangeSignificance> first;
    std::vector<unsigned> members;
    int chosen;
    std::vector<bool> passedOver;
  } cases[] = {
      // The most significant range has 2 members: the next one is chosen.
      {{range(true, 0.01), range(true, 0.2)}, {2, 5}, 1, {true, false}},
      // Both carried: the most significant.
      {{range(true, 0.01), range(true, 0.2)}, {3, 5}, 0, {false, false}},
      // None carried: the plain choice, nothing passed over.
      {{range(true, 0.3), range(true, 0.02)}, {1, 2}, 1, {false, false}},
      // A range without a profile is never chosen.
      {{range(false, 0.01), range(true, 0.5), range(true, 0.04)}, {0, 4, 2}, 1,
       {true, false, true}},
      // No profile anywhere: no range.
      {{range(false, 1.0), range(false, 1.0)}, {0, 0}, -1, {false, false}},
  };
  for (const auto& c : cases) {
    std::vector<bool> passedOver;
    EXPECT_EQ(Significance::ChooseCarriedRange(c.first, c.members, 3, passedOver), c.chosen);
    EXPECT_EQ(passedOver, c.passedOver);
  }
}

// Where the first motifs of several ranges lie beyond every control, the
// one with the most evidence is reported; a range that some control
// reaches, that is not significant, has no fit or was passed over never
// takes the place of the smallest tail, and a chosen range that some
// control reaches keeps it.
TEST(MembersSignificance, AmongRangesBeyondEveryControlTheMostEvidence) {
  // With 20 controls: 1/21 is beyond every control.
  const auto range = [](double empirical, double adjusted, bool fitted = true) {
    RangeSignificance r;
    r.hasProfile = true;
    r.fitted = fitted;
    r.empiricalP = empirical;
    r.adjustedP = adjusted;
    return r;
  };
  const double beyond = 1.0 / 21.0;
  const struct {
    std::vector<RangeSignificance> first;
    std::vector<double> evidence;
    std::vector<bool> passedOver;
    int chosen;
    int reported;
  } cases[] = {
      {{range(beyond, 1e-12), range(beyond, 1e-9)}, {40.0, 60.0}, {false, false}, 0, 1},
      {{range(beyond, 1e-12), range(beyond, 1e-9)}, {60.0, 40.0}, {false, false}, 0, 0},
      {{range(beyond, 1e-12), range(beyond, 1e-9)}, {40.0, 40.0}, {false, false}, 0, 0},
      {{range(beyond, 1e-12), range(2.0 / 21.0, 0.01)}, {40.0, 90.0}, {false, false}, 0, 0},
      {{range(beyond, 1e-12), range(beyond, 0.2)}, {40.0, 90.0}, {false, false}, 0, 0},
      {{range(beyond, 1e-12), range(beyond, 1e-9, false)}, {40.0, 90.0}, {false, false}, 0, 0},
      {{range(beyond, 1e-12), range(beyond, 1e-9)}, {40.0, 90.0}, {false, true}, 0, 0},
      {{range(3.0 / 21.0, 0.04), range(beyond, 1e-9)}, {40.0, 90.0}, {false, false}, 0, 0},
      {{range(beyond, 1e-12), range(beyond, 1e-9), range(beyond, 1e-8)},
       {40.0, 60.0, 70.0}, {false, false, false}, 0, 2},
      {{range(1.0, 1.0)}, {0.0}, {false}, -1, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MotifsRun::PreferEvidence(c.first, c.evidence, c.passedOver, c.chosen, 20),
              c.reported);
}

// --member-fit alignment: members of planted sets are found with none of
// the others, the summary says which fit judged them, the table is the same
// for every thread count; a bad name is an error before the search.
TEST(Members, AlignedFitFindsPlantedMembers) {
  ScratchDir dir;
  const struct {
    unsigned seed;
    int planted;
    int others;
  } cases[] = {{7, 6, 6}, {21, 8, 8}, {31, 5, 15}};
  for (const auto& c : cases) {
    const PlantedSet set = MakeSet(c.seed, c.planted, 0, c.others, 120);
    dir.Write("in.fa", set.input);
    const RunResult run =
        RunProgram(dir, {"-f", "in.fa", "--member-fit", "alignment", "-l", "25", "-L", "40",
                         "--tsv", "t.tsv", "--cpu", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("fit by aligned log-odds score"), std::string::npos);
    int found = 0, wrong = 0;
    for (const TableRow& row : ReadTable(ReadFile(dir.Path() / "t.tsv"))) {
      if (!row.member) continue;
      (set.family.at(row.sequence) == 'A' ? found : wrong)++;
    }
    EXPECT_GE(found, c.planted - 1) << c.seed;
    EXPECT_EQ(wrong, 0) << c.seed;
    if (c.seed != 7) continue;
    // The same table for every thread count.
    const RunResult four =
        RunProgram(dir, {"-f", "in.fa", "--member-fit", "alignment", "-l", "25", "-L", "40",
                         "--tsv", "t4.tsv", "--cpu", "4"});
    ASSERT_EQ(four.status, 0) << four.err;
    EXPECT_EQ(ReadFile(dir.Path() / "t.tsv"), ReadFile(dir.Path() / "t4.tsv"));
  }
  for (const char* name : {"", "align", "Extension"}) {
    const RunResult run = RunProgram(dir, {"-f", "in.fa", "--member-fit", name});
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_NE(run.err.find("Option --member-fit needs 'alignment', 'extension' or 'model'."),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("Processing sequence"), std::string::npos) << name;
  }
}

// The aligned fit keeps the calibration: on seeded shuffled sets no
// sequence is a member of the search's best profile, and with --auto a
// motif is reported in few of them (the bound of the default fit's run).
TEST(Members, AlignedFitCalibrationOnShuffledInputs) {
  ScratchDir dir;
  int significant = 0, members = 0;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    dir.Write("in.fa", MakeSet(100 + seed, 0, 0, 8, 70).input);
    const RunResult run = RunProgram(
        dir, {"-f", "in.fa", "--member-fit", "alignment", "--auto", "-l", "20", "-L", "30",
              "--controls", "19", "--seed", std::to_string(seed), "--cpu", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    if (run.out.find("No significant motif.") == std::string::npos) ++significant;
    const RunResult plain = RunProgram(
        dir, {"-f", "in.fa", "--member-fit", "alignment", "-l", "20", "-L", "30", "--seed",
              std::to_string(seed), "--tsv", "t.tsv", "--cpu", "2"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    for (const TableRow& row : ReadTable(ReadFile(dir.Path() / "t.tsv")))
      members += row.member ? 1 : 0;
  }
  EXPECT_LE(significant, 4);
  EXPECT_LE(members, 4);
}

// Shuffled sets carry no motif: over seeded inputs, a motif is reported as
// significant at the 5% level in few of them, and a run without one says so
// in every output. The bound catches gross miscalibration only: today none
// of the 20 is significant (the member test finds no member in chance data,
// so no motif has evidence), and 1 of 20 is the 5% aimed at.
TEST(Members, CalibrationOnShuffledInputs) {
  ScratchDir dir;
  int significant = 0;
  bool said = false;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    dir.Write("in.fa", MakeSet(100 + seed, 0, 0, 8, 70).input);
    const RunResult run =
        RunProgram(dir, {"-f", "in.fa", "--members", "--auto", "-l", "20", "-L", "30",
                         "--controls", "19", "--seed", std::to_string(seed), "--tsv", "t.tsv",
                         "--stockholm", "m.sto", "--cpu", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    if (run.out.find("No significant motif.") == std::string::npos) {
      ++significant;
      continue;
    }
    if (said) continue;
    said = true;
    EXPECT_NE(ReadFile(dir.Path() / "m.sto").find("No significant motif"), std::string::npos);
    EXPECT_EQ(ReadFile(dir.Path() / "t.tsv").rfind("# No significant motif\n", 0), 0u);
    EXPECT_NE(run.out.find("No motif to save: file 'm.sto'"), std::string::npos);
    EXPECT_EQ(run.out.find("Stockholm alignments saved"), std::string::npos);
  }
  EXPECT_LE(significant, 4);
  EXPECT_TRUE(said);
}

}  // namespace

namespace {

// The motif's p-value is the input's rank among the sets searched alike; a
// fitted tail only below what the controls can show.
TEST(MembersSignificance, PermutationPValues) {
  using Scores = std::vector<std::optional<double>>;
  Scores controls;
  for (int k = 0; k < 19; ++k) controls.push_back(1.0 + 0.01 * k);
  const auto with = [&controls](std::optional<double> input) {
    Scores sets{input};
    sets.insert(sets.end(), controls.begin(), controls.end());
    return sets;
  };
  // Below every control: the largest rank.
  EXPECT_DOUBLE_EQ(Significance::PermutationP({with(0.5)}), 1.0);
  // No profile counts as no motif.
  EXPECT_DOUBLE_EQ(Significance::PermutationP({with(std::nullopt)}), 1.0);
  // In the middle of the controls: its rank, whatever the fit says.
  const double middle = Significance::PermutationP({with(1.095)});
  EXPECT_DOUBLE_EQ(middle, 10.0 / 20.0);
  // Just above every control: never below 1/20, at most 1/20.
  const double above = Significance::PermutationP({with(1.185)});
  EXPECT_LE(above, 1.0 / 20.0);
  EXPECT_GT(above, 1e-3);
  // Far above: the fitted tail.
  EXPECT_LT(Significance::PermutationP({with(3.0)}), 1e-6);
  // Two ranges: the best range counts, the fitted tail doubled; a range
  // where the input lies among the controls does not hide the other.
  const double one = Significance::PermutationP({with(3.0)});
  const double two = Significance::PermutationP({with(1.095), with(3.0)});
  EXPECT_NEAR(two, 2.0 * one, 1e-12 + 1e-9 * one);
  // A range where the input has no score does not hide its fitted tail in
  // another.
  EXPECT_NEAR(Significance::PermutationP({with(std::nullopt), with(3.0)}), 2.0 * one,
              1e-12 + 1e-9 * one);
  // A control as extreme as the input in its own best range counts
  // against it: the input is best in range 1, a control in range 2.
  Scores second = with(1.0);
  second[5] = 4.0;
  EXPECT_DOUBLE_EQ(Significance::PermutationP({with(3.0), second}), 2.0 / 20.0);
}

// A motif picked among the motifs of every range and position pays for
// the choice: the controls' best column against the input's one.
TEST(MembersSignificance, PermutationPOfAColumnPickedAmongMany) {
  using Scores = std::vector<std::optional<double>>;
  const auto column = [](std::optional<double> input, double base, int lift = -1) {
    Scores sets{input};
    for (int k = 0; k < 19; ++k) sets.push_back(k == lift ? 4.0 : base + 0.01 * k);
    return sets;
  };
  const std::vector<Scores> columns{column(3.0, 1.0), column(1.1, 1.0), column(3.0, 2.0)};
  // Alone, the input's strong column would be far beyond its controls.
  const double alone = Significance::PermutationP({columns[0]});
  EXPECT_LT(alone, 1e-6);
  // Picked among three: never below its p alone, the fitted tail paid
  // three times; the input's other strong column lends it nothing.
  const double picked = Significance::PermutationPOf(columns, 0);
  EXPECT_GE(picked, alone);
  EXPECT_NEAR(picked, 3.0 * alone, 1e-12 + 1e-9 * alone);
  // A weak column is not lifted by a strong one beside it.
  EXPECT_GE(Significance::PermutationPOf(columns, 1), 0.5);
  // A control whose best lies in another column counts against the input.
  std::vector<Scores> rival = columns;
  rival[2] = column(std::nullopt, 1.0, 7);
  EXPECT_DOUBLE_EQ(Significance::PermutationPOf(rival, 0), 2.0 / 20.0);
  // The input's own figure missing: no motif.
  EXPECT_DOUBLE_EQ(Significance::PermutationPOf({column(std::nullopt, 1.0), columns[0]}, 0), 1.0);
}

// A motif of another range's search is reported only where none of its
// members lies on a window of a reported motif's member, nor on the
// refined element of either where it has one (a member of unknown place,
// of either, lies everywhere on its sequence).
TEST(Members, MotifOfAnotherRangeTakesNoReportedWindow) {
  const Sequence first("s1", "ACGUACGUACGUACGUACGUACGUACGUACGU");
  const Sequence second("s2", "ACGUACGUACGUACGUACGUACGUACGUACGU");
  const Sequence third("s3", "ACGUACGUACGUACGUACGUACGUACGUACGU");
  const Sequence fourth("s4", "ACGUACGUACGUACGUACGUACGUACGUACGU");
  using Member = std::tuple<const Sequence*, int, int>;
  // Members' windows and, where given, their refined elements (one per
  // member, 0 0 where a member's element has no place).
  const auto motif = [](std::vector<Member> members,
                        std::vector<std::pair<int, int>> elements = {}) {
    Motif m;
    for (const auto& [sequence, start, end] : members) {
      MotifRow row;
      row.sequence = sequence;
      row.start = start;
      row.end = end;
      m.rows.push_back(row);
    }
    if (!elements.empty()) {
      m.refined.emplace_back();
      for (std::size_t k = 0; k < elements.size(); ++k) {
        MotifRow row = m.rows[k];
        row.start = elements[k].first;
        row.end = elements[k].second;
        m.refined[0].rows.push_back(row);
      }
    }
    return m;
  };
  const std::vector<Motif> reported{motif({{&first, 10, 19}}),
                                    motif({{&second, 1, 5}, {&third, 20, 25}}, {{0, 0}, {16, 28}}),
                                    motif({{&fourth, 0, 0}})};
  const struct {
    Motif candidate;
    bool shares;
  } cases[] = {
      {motif({{&first, 20, 30}, {&second, 6, 12}}), false},  // beside both
      {motif({{&first, 19, 30}}), true},                     // one letter in common
      {motif({{&first, 1, 10}}), true},
      {motif({{&first, 12, 14}}), true},                     // inside
      {motif({{&second, 20, 30}, {&first, 5, 40}}), true},   // around, second member
      {motif({{&first, 0, 0}}), true},                       // place unknown
      {motif({{&fourth, 2, 8}}), true},                      // a reported member's unknown
      {motif({{&third, 15, 18}}), true},                     // on a reported element
      {motif({{&third, 10, 15}}), false},                    // beside it
      {motif({{&first, 20, 30}}, {{8, 31}}), true},          // its element on a window
      {motif({{&first, 20, 30}}, {{20, 40}}), false},        // its element beside
      {motif({{&first, 1, 9}}, {{0, 0}}), false},            // its element without a place
      {motif({{&second, 6, 12}}), false},  // beside a window whose element has no place
      {motif({}), false},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k)
    EXPECT_EQ(MotifsRun::SharesWindow(cases[k].candidate, reported), cases[k].shares) << k;
}

// A motif is judged by its members' evidence: -ln p summed over the
// smallest p-values, as many as it has members; a p-value of 0 (a fit no
// null form comes near) counts as 1e-300, not as infinity, and fewer than
// two members make no motif.
TEST(MembersSignificance, EvidenceSumsTheSmallestPValues) {
  const struct {
    std::vector<double> p;
    std::size_t count;
    double evidence;
  } cases[] = {
      {{0.5, 1e-4, 0.9, 1e-2}, 2, -std::log(1e-4) - std::log(1e-2)},  // any order
      {{0.5, 1e-4, 0.9, 1e-2}, 4, -std::log(0.5 * 1e-4 * 0.9 * 1e-2)},
      {{0.2, 0.3}, 5, -std::log(0.2) - std::log(0.3)},  // fewer rows than asked
      {{0.0, 0.1}, 2, -std::log(1e-300) - std::log(0.1)},
      {{1e-8, 1e-9}, 1, 0.0},
      {{}, 3, 0.0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(MotifsRun::Evidence(c.p, c.count), c.evidence, 1e-9 * (1.0 + c.evidence))
        << c.count;
}

// Calibration of the motif's adjusted p-value: over 100 seeded inputs of
// random letters with 19 controls each, the input's rank is uniform on
// 1/20 .. 1, so 5% are significant in expectation (5 of 100). At most 10
// of 100 passes a valid method in 99% of seed choices and fails one that
// is significant in 20% of runs (20 expected) in 99%; a mean p-value of at
// least 0.42 (0.525 expected, 0.03 its spread) fails p-values that sit low
// overall.
TEST(MembersSignificance, CalibrationOverSeededShuffledInputs) {
  ScratchDir dir;
  int significant = 0;
  double sum = 0.0;
  int runs = 0;
  for (unsigned seed = 1; seed <= 100; ++seed) {
    dir.Write("in.fa", MakeSet(500 + seed, 0, 0, 6, 60).input);
    const RunResult run =
        RunProgram(dir, {"-f", "in.fa", "--members", "--auto", "-l", "20", "-L", "30",
                         "--controls", "19", "--seed", std::to_string(seed), "--cpu", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The motif table's first line: motif, members, score, members' score,
    // z, empirical, fitted, adjusted, reported.
    const std::size_t at = run.out.find("\n1\t", run.out.find("motif\tmembers\tbest_score"));
    ASSERT_NE(at, std::string::npos) << run.out;
    std::stringstream line(run.out.substr(at + 1, run.out.find('\n', at + 1) - at - 1));
    std::vector<std::string> fields;
    for (std::string field; std::getline(line, field, '\t');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 9u);
    const double adjusted = std::stod(fields[7]);
    sum += adjusted;
    ++runs;
    // Reported: significant, and carried by at least 3 sequences.
    const bool reported = fields[8] == "yes";
    if (reported) ++significant;
    if (reported) {
      EXPECT_LE(adjusted, 0.05);
    }
    EXPECT_EQ(run.out.find("No significant motif.") == std::string::npos, reported);
  }
  EXPECT_LE(significant, 10);
  EXPECT_GE(sum / runs, 0.42);
}

// The lines of the motif table that ends standard output with --auto: per
// motif its members, scores, z, empirical, fitted and adjusted p-values
// and whether it is reported.
std::vector<std::vector<std::string>> MotifLines(const std::string& out) {
  std::vector<std::vector<std::string>> lines;
  const std::size_t header = out.find("motif\tmembers\tbest_score");
  if (header == std::string::npos) return lines;
  std::istringstream in(out.substr(out.find('\n', header) + 1));
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    if (fields.size() != 9u || fields[0] != std::to_string(lines.size() + 1)) break;
    lines.push_back(fields);
  }
  return lines;
}

// A second family is judged against control sets masked where the input
// was, by a figure every control set has: its p-value lies far below what
// the controls' ranks alone can show (1/20 with 19 controls), and both
// families are reported.
TEST(MembersSignificance, SecondFamilyLiesFarBeyondTheControls) {
  for (unsigned seed : {11u, 17u, 23u}) {
    ScratchDir dir;
    dir.Write("in.fa", MakeSet(seed, 6, 6, 6, 120).input);
    const RunResult run =
        RunProgram(dir, {"-f", "in.fa", "--motifs", "2", "--auto", "-l", "25", "-L", "40",
                         "--controls", "19", "--cpu", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::vector<std::string>> lines = MotifLines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    for (const std::vector<std::string>& line : lines) {
      EXPECT_EQ(line[8], "yes") << "seed " << seed << " motif " << line[0];
      EXPECT_LT(std::stod(line[7]), 1e-3) << "seed " << seed << " motif " << line[0];
    }
    EXPECT_NE(run.out.find("Motif 2: carried by "), std::string::npos) << run.out;
  }
}

// The rows of the significance table with --auto: per range its lengths,
// best score, controls, mean, spread, Gumbel parameters, z, empirical,
// fitted and adjusted p-values, and "*" on the range reported.
std::vector<std::vector<std::string>> RangeLines(const std::string& out) {
  std::vector<std::vector<std::string>> lines;
  const std::size_t header = out.find("\nlengths ");
  if (header == std::string::npos) return lines;
  std::istringstream in(out.substr(out.find('\n', header + 1) + 1));
  for (std::string line; std::getline(in, line) && !line.empty();) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; split >> field;) fields.push_back(field);
    if (fields.size() >= 11u) lines.push_back(fields);
  }
  return lines;
}

// One family of five carriers on the length ladder (--auto without
// lengths): every range's search finds it first, each beyond every control.
RunResult LadderRun(const ScratchDir& dir) {
  dir.Write("in.fa", MakeSet(3, 5, 0, 2, 70).input);
  return RunProgram(dir, {"-f", "in.fa", "--motifs", "2", "--auto", "--controls", "4", "--tsv",
                          "t.tsv", "--cpu", "2"});
}

// The family is reported once: the other ranges' first motifs lie on its
// members' windows, so none is reported as a further motif.
TEST(MembersSignificance, AFamilyFoundInEveryRangeIsReportedOnce) {
  ScratchDir dir;
  const RunResult run = LadderRun(dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Motif 1: carried by "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Motif 2: carried by "), std::string::npos) << run.out;
  std::set<int> motifs;
  for (const TableRow& row : ReadTable(ReadFile(dir.Path() / "t.tsv"))) motifs.insert(row.motif);
  EXPECT_EQ(motifs, std::set<int>{1});
}

// Where the range reported is the one with the most evidence, not the one
// with the smallest tail, its first motif's p-value is its own tail times
// the ranges, never the smaller tail of the other range.
TEST(MembersSignificance, ARangeReportedForItsEvidenceKeepsItsOwnTail) {
  ScratchDir dir;
  const RunResult run = LadderRun(dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::vector<std::string>> ranges = RangeLines(run.out);
  ASSERT_EQ(ranges.size(), 4u) << run.out;
  std::size_t reported = ranges.size(), smallest = 0;
  for (std::size_t r = 0; r < ranges.size(); ++r) {
    if (ranges[r].size() > 11u && ranges[r][11] == "*") reported = r;
    if (ranges[r][9] != "NA" && std::stod(ranges[r][9]) < std::stod(ranges[smallest][9]))
      smallest = r;
  }
  ASSERT_LT(reported, ranges.size()) << run.out;
  ASSERT_NE(reported, smallest) << "the evidence chose the smallest tail\n" << run.out;
  const double ownTail = std::min(1.0, std::stod(ranges[reported][9]) * 4.0);
  // Both printed with three digits.
  EXPECT_GE(std::stod(ranges[reported][10]), 0.99 * ownTail) << run.out;
  const std::vector<std::vector<std::string>> motifs = MotifLines(run.out);
  ASSERT_GE(motifs.size(), 1u) << run.out;
  EXPECT_EQ(motifs[0][7], ranges[reported][10]);
  EXPECT_EQ(motifs[0][8], "yes");
}

// With one control set the first motif's p-value on the ladder is a rank:
// 1/2 where the input's figure beats the control's in every range (not its
// own range's p-value times the four ranges, which would be 1), and 2/2
// where a range is passed over (its first motif has too few members):
// there the input's figure counts as missing and the control's stands
// unmatched.
TEST(MembersSignificance, WithOneControlTheFirstMotifsPValueIsARank) {
  const struct {
    unsigned seed;
    bool passedOver;  // the range 45-90 finds no motif of members
    std::string p;
  } cases[] = {{4, false, "0.5"}, {3, true, "1"}};
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.Write("in.fa", MakeSet(c.seed, 5, 0, 2, 100).input);
    const RunResult run = RunProgram(
        dir, {"-f", "in.fa", "--members", "--auto", "--controls", "1", "--cpu", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::vector<std::string>> ranges = RangeLines(run.out);
    ASSERT_EQ(ranges.size(), 4u) << run.out;
    EXPECT_EQ(ranges[3][1] == "0.0000", c.passedOver) << run.out;
    const std::vector<std::vector<std::string>> motifs = MotifLines(run.out);
    ASSERT_GE(motifs.size(), 1u) << run.out;
    EXPECT_EQ(motifs[0][5], "0.5") << "seed " << c.seed;  // empirical: beyond the control
    EXPECT_EQ(motifs[0][7], c.p) << "seed " << c.seed;
  }
}

// A family of five carriers and weaker ones of three (each copy with a few
// letters changed) on the length ladder: the range reported finds only the
// first, other ranges' searches find the weaker. A further motif is
// reported while its p-value over every range's motifs is at most 0.05;
// the first that is not is listed as not reported and ends the list, and
// so does reaching --motifs, though another range's motif would qualify.
TEST(MembersSignificance, FurtherMotifsOfOtherRangesWhileSignificant) {
  const std::string first = "GGCCAGUCUCCGAGCAUUCGCUCGGAGACUGGCC";
  const std::vector<std::string> weaker = {"GAUCGCAAGUGCCAUAGAAAUAUGGCACUUGCGAUC",
                                           "CAGUGCAUUUCGAUGCACUGAAGGACUCAGAUAGCUGAGUCC"};
  const struct {
    unsigned seed;
    std::size_t families;  // weaker ones
    bool reported;
  } cases[] = {{4, 1, true}, {3, 1, false}, {4, 2, true}};
  for (const auto& c : cases) {
    std::mt19937 rng(c.seed);
    std::string input;
    const int planted = 5 + 3 * static_cast<int>(c.families);
    for (int k = 0; k < planted + 2; ++k) {
      const std::size_t family = k < 5 ? 0 : static_cast<std::size_t>(k - 5) / 3 + 1;
      std::string element = k >= planted ? "" : family == 0 ? first : weaker[family - 1];
      if (k >= 5 && k < planted)
        for (int change = 0; change < 4; ++change)
          element[rng() % element.size()] = "ACGU"[rng() % 4];
      const int start = 5 + static_cast<int>(rng() % (70 - element.size()));
      const std::string before = RandomLetters(rng, start);
      const std::string after = RandomLetters(rng, 80 - start - static_cast<int>(element.size()));
      input += ">" + std::string(1, k >= planted ? 'n' : "awv"[family]) + std::to_string(k) +
               "\n" + before + element + after + "\n";
    }
    SCOPED_TRACE("seed " + std::to_string(c.seed) + ", " + std::to_string(c.families));
    ScratchDir dir;
    dir.Write("in.fa", input);
    const RunResult run = RunProgram(
        dir, {"-f", "in.fa", "--motifs", "2", "--auto", "--controls", "4", "--cpu", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::size_t table = run.out.find("\nFurther motifs of the other searches");
    ASSERT_NE(table, std::string::npos) << run.out;
    // The table's one row: motif, lengths, motif_of_range, members,
    // evidence, adjusted_p, reported.
    std::istringstream rows(run.out.substr(run.out.find("reported\n", table) + 9));
    std::string line;
    std::getline(rows, line);
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 7u) << line;
    EXPECT_EQ(fields[0], c.reported ? "2" : "-");
    EXPECT_EQ(fields[3].substr(0, 2), "3/");
    EXPECT_EQ(std::stod(fields[5]) <= 0.05, c.reported);
    EXPECT_EQ(fields[6], c.reported ? "yes" : "no");
    EXPECT_TRUE(std::getline(rows, line) && line.rfind("Motif 1: carried by 5 of ", 0) == 0)
        << line;
    EXPECT_EQ(run.out.find("Motif 2: carried by 3 of ") != std::string::npos, c.reported);
  }
}

// A motif of two members is never reported, however far beyond the
// controls its evidence lies: the table says so and the run has no motif.
TEST(MembersSignificance, AMotifOfTwoMembersIsNotReported) {
  ScratchDir dir;
  dir.Write("in.fa", MakeSet(1, 2, 0, 4, 80).input);
  const RunResult run =
      RunProgram(dir, {"-f", "in.fa", "--members", "--auto", "-l", "25", "-L", "40", "--controls",
                       "4", "--tsv", "t.tsv", "--cpu", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::vector<std::string>> lines = MotifLines(run.out);
  ASSERT_EQ(lines.size(), 1u) << run.out;
  EXPECT_EQ(lines[0][1], "2/6");
  EXPECT_LT(std::stod(lines[0][7]), 0.05) << run.out;
  EXPECT_EQ(lines[0][8], "no");
  EXPECT_NE(run.out.find("No significant motif."), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Motif 1: carried by"), std::string::npos) << run.out;
}

// A stem-loop whose 11 pairs vary from copy to copy (G-C, C-G, A-U, U-A),
// its loop and ends kept: a family held by its structure more than by its
// letters.
std::string CovaryingElement(std::mt19937& rng) {
  const char* const pairs[] = {"GC", "CG", "AU", "UA", "GC", "CG"};
  std::string left, right;
  for (int k = 0; k < 11; ++k) {
    const char* pair = pairs[rng() % 6];
    left += pair[0];
    right.insert(right.begin(), pair[1]);
  }
  return "CUG" + left + "GUGAAAGC" + right + "CAG";
}

// A family carried by a quarter of the sequences, its copies alike in
// structure only, barely moves the search's best score: judged by its
// members' motif against the same figure of every control set it lies far
// beyond them, and its members are the planted sequences.
TEST(MembersSignificance, FamilyOfAQuarterLiesFarBeyondTheControls) {
  // Seeds where the search's best score alone gives 0.037 and 0.040.
  for (unsigned seed : {2u, 7u}) {
    std::mt19937 rng(seed);
    std::string input;
    for (int k = 0; k < 20; ++k) {
      const std::string element = k < 5 ? CovaryingElement(rng) : "";
      const int flank = 120 - static_cast<int>(element.size());
      const int start = element.empty() ? 0 : 5 + static_cast<int>(rng() % (flank - 10));
      input += ">" + std::string(k < 5 ? "a" : "n") + std::to_string(k) + "\n" +
               RandomLetters(rng, start) + element + RandomLetters(rng, flank - start) + "\n";
    }
    ScratchDir dir;
    dir.Write("in.fa", input);
    const RunResult run =
        RunProgram(dir, {"-f", "in.fa", "--members", "--auto", "-l", "25", "-L", "40",
                         "--controls", "19", "--tsv", "t.tsv", "--cpu", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::vector<std::string>> lines = MotifLines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_EQ(lines[0][8], "yes") << "seed " << seed;
    EXPECT_LT(std::stod(lines[0][7]), 0.01) << "seed " << seed;
    int planted = 0, others = 0;
    for (const TableRow& row : ReadTable(ReadFile(dir.Path() / "t.tsv")))
      if (row.member) (row.sequence[0] == 'a' ? planted : others)++;
    EXPECT_GE(planted, 4) << "seed " << seed;
    EXPECT_EQ(others, 0) << "seed " << seed;
  }
}

// Calibration of a further motif: each input holds one planted family and
// random sequences; where the first motif's members are the planted
// sequences, their windows covering the element, what is left after
// masking them carries nothing, and the second motif's adjusted p-value
// must be as uniform as the first one's on shuffled sets: at most 10% of
// those inputs significant and a mean p-value of at least 0.42 (the bounds
// of the first motif's calibration run).
TEST(MembersSignificance, FurtherMotifCalibrationAfterARealFirst) {
  ScratchDir dir;
  int significant = 0, runs = 0;
  double sum = 0.0;
  for (unsigned seed = 1; seed <= 100; ++seed) {
    const PlantedSet set = MakeSet(900 + seed, 6, 0, 6, 60);
    dir.Write("in.fa", set.input);
    const RunResult run = RunProgram(
        dir, {"-f", "in.fa", "--motifs", "2", "--auto", "-l", "30", "-L", "40", "--controls",
              "19", "--seed", std::to_string(seed), "--tsv", "t.tsv", "--cpu", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::vector<std::string>> lines = MotifLines(run.out);
    if (lines.size() < 2u || lines[0][8] != "yes") continue;
    int planted = 0, others = 0;
    for (const TableRow& row : ReadTable(ReadFile(dir.Path() / "t.tsv")))
      if (row.motif == 1 && row.member) (set.family.at(row.sequence) == 'A' ? planted : others)++;
    if (planted != 6 || others != 0) continue;
    ++runs;
    const double adjusted = std::stod(lines[1][7]);
    sum += adjusted;
    if (lines[1][8] == "yes") ++significant;
  }
  ASSERT_GE(runs, 20);
  EXPECT_LE(significant, runs / 10);
  EXPECT_GE(sum / runs, 0.42);
}

// With --members the page says how many sequences carry the motif, lists
// the members and greys every other sequence's best window; members hold
// planted sequences only.
TEST(Members, PageShowsCarriersAndGreysTheOthers) {
  ScratchDir dir;
  const PlantedSet set = MakeSet(21, 8, 0, 8, 120);
  dir.Write("in.fa", set.input);
  const RunResult run = RunProgram(dir, {"-f", "in.fa", "--members", "-l", "25", "-L", "40",
                                         "--tsv", "t.tsv", "--html", "p.html", "--cpu", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  int members = 0, wrong = 0, others = 0;
  for (const TableRow& row : ReadTable(ReadFile(dir.Path() / "t.tsv"))) {
    if (!row.member) {
      ++others;
      continue;
    }
    ++members;
    wrong += set.family.at(row.sequence) == 'A' ? 0 : 1;
  }
  EXPECT_GE(members, 7);
  EXPECT_EQ(wrong, 0);
  const std::string page = ReadFile(dir.Path() / "p.html");
  const std::string carried = "Motif 1: carried by " + std::to_string(members) + " of " +
                              std::to_string(members + others) + " sequences";
  EXPECT_NE(page.find(carried), std::string::npos) << carried;
  std::size_t greyed = 0;
  for (std::size_t at = page.find("<tr class=\"non-member\""); at != std::string::npos;
       at = page.find("<tr class=\"non-member\"", at + 1))
    ++greyed;
  EXPECT_EQ(greyed, static_cast<std::size_t>(others));
  EXPECT_NE(page.find("Which sequences carry it"), std::string::npos);
}

}  // namespace
