// Rules of the consensus fold worked out by hand: per-row tetraloops on the
// letters as given, loop sizes with gaps removed, the 6 kcal/mol of a hairpin
// with fewer than 3 bases in a row, gap rows and rows that cannot pair, no
// dangle across a row's end, the covariation score of a column pair, the
// alignments too short to fold and malformed input; and folds in two threads
// at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "helixfold/alifold.h"

namespace {

std::vector<std::string> Rows(const std::string& joined) {
  std::vector<std::string> rows;
  std::stringstream stream(joined);
  std::string row;
  while (std::getline(stream, row, '&')) rows.push_back(row);
  if (joined.empty()) rows.push_back("");
  return rows;
}

std::string Printed(const helixfold::AliFoldResult& result) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", result.energy, result.freeEnergy,
                helixfold::PrintedCovariance(result));
  return result.structure + " " + text;
}

TEST(AliFoldRules, FoldsAsTheRowsLoopsAndPairScoresAdd) {
  const struct {
    const char* rows;
    const char* expected;
  } kCases[] = {
      // CGAAAG tetraloop: 560 - 220 - 300, two stacks -670.
      {"GGCGAAAGCC", "(((....))) -6.30 -6.30 0.00"},
      // Lower case gets no bonus; as two rows of one alignment the mean.
      {"ggcgaaagcc", "(((....))) -3.30 -3.30 0.00"},
      {"GGCGAAAGCC&ggcgaaagcc", "(((....))) -4.80 -4.80 0.00"},
      // A gap in the loop: four bases once it is removed, still a tetraloop.
      {"GGCGA-AAGCC", "(((.....))) -6.30 -6.30 0.00"},
      // The gap after the last C is the row's end: no 3' dangle from the
      // row's first letter.
      {"GGGGAAAACCCC-", "((((....)))). -5.40 -5.40 0.00"},
      // A row of gaps: terminal AU 50 and a hairpin of no base 600 for its
      // non-standard pairs, 25 per gap-gap pair: (2 * -540 + 650 + 100) / 3.
      {"GGGGAAAACCCC&GGGGAAAACCCC&------------", "((((....)))) -1.10 -1.43 0.33"},
      // Two rows of three cannot pair: no pair may form.
      {"GGGGAAAACCCC&AAAAAAAAAAAA&AAAAAAAAAAAA", "............ 0.00 0.00 0.00"},
      {"------------&------------", "............ 0.00 0.00 0.00"},
      {"AAAAAAAAAAAA&CCCCCCCCCCCC", "............ 0.00 0.00 0.00"},
      // Too short to hold a hairpin; 1 and 2 columns included.
      {"G", ". 0.00 0.00 0.00"},
      {"GC&GC", ".. 0.00 0.00 0.00"},
      {"GGC", "... 0.00 0.00 0.00"},
      {"GGCC&GGCC&GGCC", ".... 0.00 0.00 0.00"},
      {"", " 0.00 0.00 0.00"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Printed(helixfold::AliFold(Rows(c.rows))), c.expected) << c.rows;
}

TEST(AliFoldRules, LoopsSpanAtMostThirtyColumnsGapsIncluded) {
  // GGGGGAAAACCCCC, its helix parted by columns of gaps alone: every row
  // stacks across them (no base between the two pairs), as long as the loop
  // they leave spans at most 30 columns, on either side; from 31 columns the
  // helix cannot close over them.
  const std::string stacked = "-8.70 -8.70 0.00";
  const struct {
    std::string rows;
    std::string structure;
    std::string energies;
  } kCases[] = {
      {"GGGGGAAAACCCCC", "(((((....)))))", stacked},
      {"GGG" + std::string(29, '-') + "GGAAAACCCCC", "(((" + std::string(29, '.') + "((....)))))",
       stacked},
      {"GGG" + std::string(30, '-') + "GGAAAACCCCC", "(((" + std::string(30, '.') + "((....)))))",
       stacked},
      {"GGGGGAAAACC" + std::string(30, '-') + "CCC", "(((((....))" + std::string(30, '.') + ")))",
       stacked},
      {"GGG" + std::string(30, '-') + "GGAAAACCCCC&GGG" + std::string(30, '-') + "GGAAAACCCCC",
       "(((" + std::string(30, '.') + "((....)))))", stacked},
      {"GGG" + std::string(31, '-') + "GGAAAACCCCC", "(((" + std::string(37, '.') + ")))..",
       "-4.40 -4.40 0.00"},
      {"GGGGGAAAACC" + std::string(31, '-') + "CCC", "(((" + std::string(39, '.') + ")))",
       "-3.90 -3.90 0.00"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(Printed(helixfold::AliFold(Rows(c.rows))), c.structure + " " + c.energies) << c.rows;
}

TEST(AliFoldRules, EvaluatesGivenStructures) {
  const struct {
    const char* rows;
    const char* structure;
    const char* expected;  // free energy and covariation term
  } kCases[] = {
      // Second row: one base left in the hairpin, 600 instead of its loop:
      // (-90 + (600 - 660)) / 2.
      {"GGGAAACCC&GGG--ACCC", "(((...)))", "-0.75 0.00"},
      // The middle pair G.C in one row, C.G in the other, scores 100; the
      // second row stacks -340 and -240: (-90 - 10) / 2 and -100 / 2.
      {"GGGAAACCC&GCGAAACGC", "(((...)))", "-0.50 -0.50"},
      // A lonely pair is evaluated like any other: 590 - 30, and 50 for the
      // AU end.
      {"AAAAAAAAU", "(.......)", "6.10 0.00"},
      {"GGGAAACCC", ".........", "0.00 0.00"},
  };
  for (const auto& c : kCases) {
    float freeEnergy = 1;
    float covariance = 1;
    ASSERT_TRUE(helixfold::TryAliEnergyOfStructure(Rows(c.rows), c.structure, &freeEnergy, &covariance))
        << c.rows;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f %.2f", freeEnergy, covariance);
    EXPECT_EQ(std::string(text), c.expected) << c.rows << " " << c.structure;
  }
}

TEST(AliFoldRules, ScoresColumnPairsByTheirRows) {
  const struct {
    const char* rows;
    int score;
  } kCases[] = {
      {"GAAAAC&GAAAAC", 0},              // conserved
      {"GAAAAC&CAAAAG", 100},            // compensatory: both bases changed
      {"GAAAAC&GAAAAU", 50},             // consistent: G.C to G.U
      {"GAAAAC&CAAAAG&AAAAAU", 200},     // 2 + 2 + 2 over 3 rows
      {"GAAAAC&GAAAAC&GAAAAU", 66},      // 200 / 3, truncated
      {"GAAAAC&CAAAAG&GAAAAA", -33},     // 200 / 3 - 100, truncated toward 0
      {"GAAAAC&-AAAAC", -100},           // a row that cannot pair
      {"GAAAAC&-AAAA-", -25},            // gaps on both sides
  };
  for (const auto& c : kCases) EXPECT_EQ(helixfold::AliPairScore(Rows(c.rows), 1, 6), c.score) << c.rows;
}

TEST(AliFoldRules, RefusesInputThatIsNoAlignment) {
  helixfold::AliFoldResult result{"unchanged", 1, 2, 3};
  EXPECT_FALSE(helixfold::TryAliFold({}, &result));
  EXPECT_FALSE(helixfold::TryAliFold({"GGGGAAAACCCC", "GGGGAAACCCC"}, &result));
  EXPECT_EQ(result.structure, "unchanged");
  EXPECT_EQ(helixfold::AliFold({"GGGGAAAACCCC", "GGGGAAACCCC"}).structure, "");

  float freeEnergy = 0;
  float covariance = 0;
  const std::vector<std::string> rows = {"GGGAAACCC", "GGGAAACCC"};
  EXPECT_FALSE(helixfold::TryAliEnergyOfStructure(rows, "((...))", &freeEnergy, &covariance));
  EXPECT_FALSE(helixfold::TryAliEnergyOfStructure(rows, "((((...)))", &freeEnergy, &covariance));
  EXPECT_FALSE(helixfold::TryAliEnergyOfStructure(rows, "(((...))))", &freeEnergy, &covariance));
  EXPECT_FALSE(helixfold::TryAliEnergyOfStructure({}, "", &freeEnergy, &covariance));
}

TEST(AliFoldThreads, TwoThreadsFoldAsEachFoldsAlone) {
  // Long alignments of the reference subset, so that the folds overlap.
  std::ifstream in(std::string(HELIXSIEVE_TEST_DATA) + "/fold/alifold.tsv");
  std::vector<std::vector<std::string>> alignments;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string id, joined;
    std::getline(fields, id, '\t');
    std::getline(fields, joined, '\t');
    const std::vector<std::string> rows = Rows(joined);
    if (rows.size() > 1 && rows.front().size() > 60) alignments.push_back(rows);
  }
  ASSERT_GT(alignments.size(), 8u);
  std::vector<std::string> alone;
  for (const auto& rows : alignments) alone.push_back(Printed(helixfold::AliFold(rows)));

  // Each thread walks the list from another end.
  std::vector<std::string> forward(alignments.size()), backward(alignments.size());
  std::thread first([&] {
    for (std::size_t k = 0; k < alignments.size(); ++k) forward[k] = Printed(helixfold::AliFold(alignments[k]));
  });
  std::thread second([&] {
    for (std::size_t k = alignments.size(); k-- > 0;) backward[k] = Printed(helixfold::AliFold(alignments[k]));
  });
  first.join();
  second.join();
  EXPECT_EQ(forward, alone);
  EXPECT_EQ(backward, alone);
}

}  // namespace
