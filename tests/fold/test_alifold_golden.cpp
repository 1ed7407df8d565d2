// The consensus fold against the reference library's own outputs: structure,
// energy, mean row free energy and covariation term as it prints them, on a
// committed subset of every kind of alignment (point changes, compensatory
// and non-compensatory changes, GU, indels, gap columns, ragged ends, case and
// T, tetraloops, one row, identical rows, 3 to 149 columns), and on the whole
// reference file when it is at hand. Ragged ends are expected as mended: no
// dangle across a row's ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "helixfold/alifold.h"

namespace {

struct ReferenceRow {
  std::string id;
  std::vector<std::string> rows;
  std::string structure;
  std::string energy;
  std::string freeEnergy;
  std::string covariance;
};

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.push_back("");
  return parts;
}

// Rows of the reference table: id, alignment, structure, mfe, free_energy,
// covariance, then columns this test does not read.
std::vector<ReferenceRow> ReadReference(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::vector<ReferenceRow> table;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = Split(line, '\t');
    if (fields.size() < 6) {
      ADD_FAILURE() << "short line in " << path << ": " << line;
      continue;
    }
    table.push_back({fields[0], Split(fields[1], '&'), fields[2], fields[3], fields[4], fields[5]});
  }
  return table;
}

std::string TwoDecimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

void ExpectRowsMatch(const std::vector<ReferenceRow>& table) {
  int matched = 0;
  for (const ReferenceRow& row : table) {
    const helixfold::AliFoldResult result = helixfold::AliFold(row.rows);
    const bool same = result.structure == row.structure &&
                      TwoDecimals(result.energy) == row.energy &&
                      TwoDecimals(result.freeEnergy) == row.freeEnergy &&
                      TwoDecimals(helixfold::PrintedCovariance(result)) == row.covariance;
    EXPECT_TRUE(same) << row.id << "\n expected " << row.structure << " " << row.energy << " "
                      << row.freeEnergy << " " << row.covariance << "\n      got "
                      << result.structure << " " << TwoDecimals(result.energy) << " "
                      << TwoDecimals(result.freeEnergy) << " "
                      << TwoDecimals(helixfold::PrintedCovariance(result));
    matched += same;
  }
  EXPECT_EQ(matched, static_cast<int>(table.size()));
}

TEST(AliFoldGolden, CommittedRowsMatchTheReference) {
  const std::vector<ReferenceRow> table =
      ReadReference(std::string(HELIXSIEVE_TEST_DATA) + "/fold/alifold.tsv");
  ASSERT_GT(table.size(), 200u);
  ExpectRowsMatch(table);
}

TEST(AliFoldGolden, ReferenceStructuresEvaluateToTheReferenceEnergies) {
  // The evaluation alone, on the reference's structures: its free energy as
  // printed, and free energy plus covariation term summing to the fold's
  // total over the rows, to the dcal/mol.
  for (const ReferenceRow& row :
       ReadReference(std::string(HELIXSIEVE_TEST_DATA) + "/fold/alifold.tsv")) {
    float freeEnergy = 0;
    float covariance = 0;
    ASSERT_TRUE(helixfold::TryAliEnergyOfStructure(row.rows, row.structure, &freeEnergy, &covariance))
        << row.id;
    EXPECT_EQ(TwoDecimals(freeEnergy), row.freeEnergy) << row.id;
    const double perRow = 100.0 * static_cast<double>(row.rows.size());
    EXPECT_EQ(std::lround(freeEnergy * perRow) + std::lround(covariance * perRow),
              std::lround(helixfold::AliFold(row.rows).energy * perRow))
        << row.id;
  }
}

// The whole reference file, when HELIXSIEVE_ALIFOLD_REFERENCE names it or
// it lies in shared/folding-reference/ beside the source tree.
TEST(AliFoldGolden, WholeReferenceFileMatches) {
  const char* setting = std::getenv("HELIXSIEVE_ALIFOLD_REFERENCE");
  const std::string path = setting != nullptr && *setting != '\0'
                               ? std::string(setting)
                               : std::string(HELIXSIEVE_TEST_DATA) +
                                     "/../../../shared/folding-reference/alifold.tsv";
  if (!std::ifstream(path).good())
    GTEST_SKIP() << "no reference file " << path
                 << " (set HELIXSIEVE_ALIFOLD_REFERENCE to the reference's alifold.tsv)";
  const std::vector<ReferenceRow> table = ReadReference(path);
  ASSERT_EQ(table.size(), 2620u);
  ExpectRowsMatch(table);
}

}  // namespace
