// Folds, structure energies, warnings and coarse-grained strings of the
// reference library on a fixture of its own outputs: every loop type, the
// dangle cases, either case, T, gaps, N, X/K/I, tetraloops in upper and lower
// case, ties, and the windows of a sequence with gaps. The subset includes the
// reference's rows whose structure depends on the multiloop traceback's order
// and its loops of 29 to 31 unpaired letters on one side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "helixfold/helixfold.h"

namespace {

using Row = std::map<std::string, std::string>;

// The first non-empty line names the columns, and each later line becomes a map from column name
// to cell. A file that cannot be opened records a test failure but does not stop the caller, which
// then gets no rows.
std::vector<Row> ReadTable(const std::string& name) {
  std::ifstream in(std::string(HELIXSIEVE_TEST_DATA) + "/fold/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::string> header;
  std::vector<Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '\t')) fields.push_back(field);
    // std::getline yields no field after a final tab, so an empty last cell would vanish. "a\tb\t"
    // splits into two fields, and this adds the third, empty one.
    if (!line.empty() && line.back() == '\t') fields.push_back("");
    if (header.empty()) {
      header = fields;
      continue;
    }
    Row row;
    // A short line gets empty strings for its missing columns, so row.at() throws only for a name
    // the header lacks.
    for (std::size_t k = 0; k < header.size(); ++k) row[header[k]] = k < fields.size() ? fields[k] : "";
    rows.push_back(row);
  }
  return rows;
}

// Energies are compared as text in the form the tables store them, so -3.2 must read "-3.20" and
// float noise beyond the second decimal does not count.
std::string TwoDecimals(float energy) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", energy);
  return text;
}

// The fixture writes newlines of stderr as the two characters \n.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

std::pair<std::string, std::string> FoldOf(const std::string& letters) {
  // One character more than the letters, for the terminating null at which the string built below
  // stops reading.
  std::vector<char> structure(letters.size() + 1);
  const float energy = helixfold::Fold(letters.c_str(), structure.data());
  return {structure.data(), TwoDecimals(energy)};
}

class GoldenTest : public ::testing::Test {
 protected:
  // The switch belongs to the library and outlives a test, so it is set before each one. The
  // expected rows hold only with isolated pairs forbidden.
  void SetUp() override { helixfold::SetNoLonelyPairs(true); }
};

TEST_F(GoldenTest, FoldsMatchTheReference) {
  const std::vector<Row> rows = ReadTable("mfe.tsv");
  // Without a lower bound, an empty table would skip the loop and the test would pass having
  // compared nothing.
  ASSERT_GT(rows.size(), 50u);
  for (const Row& row : rows) {
    const auto fold = FoldOf(row.at("sequence"));
    EXPECT_EQ(fold.first, row.at("structure")) << row.at("category") << " " << row.at("sequence");
    EXPECT_EQ(fold.second, row.at("energy")) << row.at("category") << " " << row.at("sequence");
  }
}

TEST_F(GoldenTest, FoldsDoNotDependOnTheArrays) {
  // Sized once for the longest, released between folds, or grown on demand.
  const std::vector<Row> rows = ReadTable("mfe.tsv");
  // The first loop folds every row in arrays already set up for 400 letters, so leftovers of one
  // fold would show up in the next.
  helixfold::InitializeFold(400);
  for (const Row& row : rows) EXPECT_EQ(FoldOf(row.at("sequence")).first, row.at("structure"));
  for (const Row& row : rows) {
    helixfold::FreeArrays();
    EXPECT_EQ(FoldOf(row.at("sequence")).first, row.at("structure"));
    // After a release, the arrays grow to exactly the length folded: a row of 30 letters must
    // leave a capacity of 30, not some rounded-up size.
    EXPECT_EQ(helixfold::Capacity(), static_cast<int>(row.at("sequence").size()));
  }
}

TEST_F(GoldenTest, TiesAreBrokenAsInTheReference) {
  // The reference's fold, and another structure of the same energy.
  const struct {
    const char* sequence;
    const char* chosen;
    const char* alternative;
  } kTies[] = {
      {"UGGGUGAUACCUC", ".((......))..", ".(((.....)))."},
      {"CGCGGGCCCCCCC", "...(((....)))", "...(((...)))."},
      {"CUGGGGUUACCG", "...((....)).", "..((.....))."},
      {"UGCAAGUGUUGCAGGG", "(((((...)))))...", "((((.....))))..."},
      {"GGGCCGUCGCGGCGGACCGAGCGG", ".((((((....)))).))......", "((.((((....)))).))......"},
      // In a multiloop segment, leaving the 3' letter unpaired is tried first.
      {"AGCGCAGGAGGAACCCCCCACGGCAGGACCCAGACAGGACACGC",
       ".(((..((.((....))))..((......))..........)))",
       ".(((..((.((....))))..........((.....))...)))"},
  };
  for (const auto& tie : kTies) {
    const auto fold = FoldOf(tie.sequence);
    EXPECT_EQ(fold.first, tie.chosen) << tie.sequence;
    // This proves that the case is a tie. If the alternative scored differently, the check on the
    // chosen structure would say nothing about how ties are broken.
    EXPECT_EQ(TwoDecimals(helixfold::EnergyOfStructure(tie.sequence, tie.alternative)), fold.second)
        << tie.sequence;
  }
}

TEST_F(GoldenTest, StructureEnergiesAndWarningsMatchTheReference) {
  const std::vector<Row> rows = ReadTable("eval.tsv");
  ASSERT_GT(rows.size(), 100u);
  for (const Row& row : rows) {
    int energy = 0;
    std::string warnings;
    // The status is Ok even for rows that expect warnings, as a pair that cannot form is reported
    // in the text and still scored. ASSERT ends the test at the first row that cannot be
    // evaluated, since its energy would mean nothing.
    ASSERT_EQ(helixfold::TryEnergyOfStructure(row.at("sequence"), row.at("structure"), &energy,
                                              &warnings),
              helixfold::EvalStatus::Ok);
    EXPECT_EQ(TwoDecimals(helixfold::EnergyToKcal(energy)), row.at("energy"))
        << row.at("category") << " " << row.at("sequence") << " " << row.at("structure");
    EXPECT_EQ(Escaped(warnings), row.at("stderr")) << row.at("sequence");
  }
}

// Ties the two halves of the library together: the evaluation must give a folded structure the
// energy that the fold reported for it.
TEST_F(GoldenTest, FoldedStructuresEvaluateToTheFoldEnergy) {
  for (const Row& row : ReadTable("mfe.tsv")) {
    int energy = 0;
    std::string warnings;
    ASSERT_EQ(helixfold::TryEnergyOfStructure(row.at("sequence"), row.at("structure"), &energy,
                                              &warnings),
              helixfold::EvalStatus::Ok);
    // Rounding is needed because decimals are inexact in binary: -2.30 times 100 falls just short
    // of -230, and a plain cast would give -229.
    EXPECT_EQ(energy, std::lround(std::stod(row.at("energy")) * 100)) << row.at("sequence");
    // A fold holds only pairs that can form, so evaluating it must stay silent.
    EXPECT_EQ(warnings, "");
  }
}

TEST_F(GoldenTest, CoarseGrainedStringsMatchTheReference) {
  const std::vector<Row> rows = ReadTable("coarse.tsv");
  ASSERT_GT(rows.size(), 50u);
  for (const Row& row : rows)
    EXPECT_EQ(helixfold::CoarseGrained(row.at("structure")), row.at("coarse")) << row.at("structure");
  // The marker shows that a refused structure leaves the output untouched. Square brackets are
  // refused here, although the energy evaluation accepts them.
  std::string coarse = "unchanged";
  EXPECT_FALSE(helixfold::TryCoarseGrained("((..[]))", &coarse));
  EXPECT_EQ(coarse, "unchanged");
}

TEST_F(GoldenTest, WindowsMatchTheReferenceInOnePassAndAlone) {
  std::ifstream in(std::string(HELIXSIEVE_TEST_DATA) + "/fold/windows_sequence.txt");
  std::string text;
  std::getline(in, text);
  ASSERT_EQ(text.size(), 220u);
  std::map<std::pair<int, int>, std::pair<std::string, std::string>> onePass;
  std::vector<std::pair<int, int>> order;
  // The null filter rejects nothing, so windows with gaps are folded and visited too.
  helixfold::FoldWindows(text, 20, 40, nullptr, [&](const helixfold::Window& window) {
    onePass[{window.start, window.length}] = {window.structure, TwoDecimals(window.energy)};
    // The length comes first here, unlike in the map's key, so that sorting pairs compares length
    // and then start, the order in which windows must arrive.
    order.push_back({window.length, window.start});
  });
  // A text of 220 letters has 221 - L windows of length L. Summed over L from 20 to 40, that is 21
  // * 221 - 630 = 4011.
  EXPECT_EQ(order.size(), 4011u);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));

  const std::vector<Row> rows = ReadTable("windows.tsv");
  ASSERT_GT(rows.size(), 100u);
  for (const Row& row : rows) {
    const int start = std::stoi(row.at("start"));
    const int length = std::stoi(row.at("length"));
    const auto expected = std::make_pair(row.at("structure"), row.at("energy"));
    // A window that was never visited compares as two empty strings and so fails here, because
    // operator[] inserts a default entry.
    EXPECT_EQ(onePass[std::make_pair(start, length)], expected) << start << " " << length;
    // The same window cut out and folded alone must agree as well, which shows that letters
    // outside it have no influence.
    EXPECT_EQ(FoldOf(text.substr(start, length)), expected) << start << " " << length;
  }
}

}  // namespace
