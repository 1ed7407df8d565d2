// Refinement of found motifs: small hand-made alignments whose whole element
// is known (a stem going on past a bulge, a stem going on with covariation,
// a flank that pairs in only half the regions), regions that must keep what
// they have (sequence ends, foreign letters, unknown places), and the
// properties every refined motif has, on random motifs.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Motif.h"
#include "MotifRefiner.h"
#include "ViennaLib.h"
#include "test_findings_support.h"

namespace {

// A row as a test writes it: the whole sequence, the region's first letter
// (1-based, 0 for unknown) and its aligned letters and structure.
struct RowCase {
  std::string sequence;
  int start;
  std::string aligned;
  std::string alignedStructure;
};

// The energy a region arrives with: a kept region must still carry it.
constexpr float kOriginalEnergy = -1.25f;

Motif MakeMotif(const std::vector<RowCase>& cases) {
  Motif motif;
  for (const RowCase& given : cases) {
    MotifRow row = findings_test::RowOf("seq" + std::to_string(motif.rows.size() + 1),
                                        given.start, given.aligned, given.alignedStructure);
    row.sequenceLetters = given.sequence;
    row.energy = kOriginalEnergy;
    motif.rows.push_back(row);
  }
  return motif;
}

const std::string kFlank = "AAAAAA";  // pairs with nothing around it

// A core "GAC GAAA GUC"-like hairpin of 10 letters placed between `left`
// and `right` in its sequence, the region being the core alone.
RowCase CoreRow(const std::string& before, const std::string& core, const std::string& after) {
  return {before + core + after, static_cast<int>(before.size()) + 1, core, "(((....)))"};
}

// Four regions whose stem goes on by two stacked pairs that covary.
std::vector<RowCase> CovaryingRows() {
  return {CoreRow(kFlank + "GA", "GACGAAAGTC", "TC" + kFlank),
          CoreRow(kFlank + "CT", "GACGAAAGTC", "AG" + kFlank),
          CoreRow(kFlank + "AG", "GACGAAAGTC", "CT" + kFlank),
          CoreRow(kFlank + "TC", "GACGAAAGTC", "GA" + kFlank)};
}

struct ExpectedRow {
  int start;
  int end;
  std::string structure;
  bool kept;  // keeps what it had
};

struct RefineCase {
  const char* name;
  std::vector<RowCase> rows;
  std::string consensus;
  std::string covariation;
  std::vector<ExpectedRow> expected;
};

std::vector<RefineCase> RefineCases() {
  std::vector<RefineCase> cases;
  // Outer stem CAG/CUG-like, a bulged A on the 5' side, the found inner stem
  // and its loop: the bulge is crossed and the outer stem added.
  cases.push_back({"StemGoesOnPastBulge",
                   {CoreRow(kFlank + "CAGA", "GCGGAAACGC", "CTG" + kFlank),
                    CoreRow(kFlank + "GTCA", "GCGGAAACGC", "GAC" + kFlank),
                    CoreRow(kFlank + "CTGA", "GCGGAAACGC", "CAG" + kFlank),
                    CoreRow(kFlank + "GACA", "GCCGAAAGGC", "GTC" + kFlank)},
                   "(((.(((....))))))",
                   "(((...(....)..)))",
                   {{7, 23, "(((.(((....))))))", false},
                    {7, 23, "(((.(((....))))))", false},
                    {7, 23, "(((.(((....))))))", false},
                    {7, 23, "(((.(((....))))))", false}}});
  cases.push_back({"StemGoesOnWithCovariation",
                   CovaryingRows(),
                   "(((((....)))))",
                   "((..........))",
                   {{7, 20, "(((((....)))))", false},
                    {7, 20, "(((((....)))))", false},
                    {7, 20, "(((((....)))))", false},
                    {7, 20, "(((((....)))))", false}}});
  // Two regions of four could pair on: not more than half, nothing added.
  {
    std::vector<RowCase> rows = CovaryingRows();
    rows[2] = CoreRow(kFlank + "CA", "GACGAAAGTC", "CA" + kFlank);
    rows[3] = CoreRow(kFlank + "CA", "GACGAAAGTC", "CA" + kFlank);
    cases.push_back({"FlankPairingInHalfTheRegionsIsNotAdded",
                     rows,
                     "(((....)))",
                     "..........",
                     {{9, 18, "(((....)))", false},
                      {9, 18, "(((....)))", false},
                      {9, 18, "(((....)))", false},
                      {9, 18, "(((....)))", false}}});
  }
  // Hand-picked structures may pair letters that cannot pair: such a pair
  // leaves the consensus and every region.
  cases.push_back({"NonCanonicalPairsLeaveTheConsensus",
                   {CoreRow(kFlank, "GAAGAAAGTC", kFlank), CoreRow(kFlank, "GAAGAAAGTC", kFlank),
                    CoreRow(kFlank, "GAAGAAAGTC", kFlank)},
                   "((......))",
                   "..........",
                   {{7, 16, "((......))", false},
                    {7, 16, "((......))", false},
                    {7, 16, "((......))", false}}});
  // Regions that cannot hold the grown stem keep what they have; the other
  // three grow.
  const std::vector<ExpectedRow> secondKept = {{7, 20, "(((((....)))))", false},
                                               {9, 18, "(((....)))", true},
                                               {7, 20, "(((((....)))))", false},
                                               {7, 20, "(((((....)))))", false}};
  const struct {
    const char* name;
    RowCase second;
    std::vector<ExpectedRow> expected;
  } keepers[] = {
      {"RegionAtTheEndOfItsSequence", CoreRow(kFlank + "CT", "GACGAAAGTC", ""), secondKept},
      {"RegionAtTheStartOfItsSequence",
       CoreRow("", "GACGAAAGTC", "AG" + kFlank),
       {{7, 20, "(((((....)))))", false},
        {1, 10, "(((....)))", true},
        {7, 20, "(((((....)))))", false},
        {7, 20, "(((((....)))))", false}}},
      {"ForeignLetterInTheFlank", CoreRow(kFlank + "CN", "GACGAAAGTC", "AG" + kFlank),
       secondKept},
      {"GapInTheFlank", CoreRow(kFlank + "C-", "GACGAAAGTC", "AG" + kFlank), secondKept},
      {"UnknownPlace",
       {kFlank + "CTGACGAAAGTCAG" + kFlank, 0, "GACGAAAGTC", "(((....)))"},
       {{7, 20, "(((((....)))))", false},
        {0, 0, "(((....)))", true},
        {7, 20, "(((((....)))))", false},
        {7, 20, "(((((....)))))", false}}},
      {"LettersNotAtTheirPlace",
       {kFlank + "CTGACGAAAGTCAG" + kFlank, 8, "GACGAAAGTC", "(((....)))"},
       {{7, 20, "(((((....)))))", false},
        {8, 17, "(((....)))", true},
        {7, 20, "(((((....)))))", false},
        {7, 20, "(((((....)))))", false}}},
  };
  for (const auto& keeper : keepers) {
    std::vector<RowCase> rows = CovaryingRows();
    rows[1] = keeper.second;
    cases.push_back({keeper.name, rows, "(((((....)))))", "((..........))", keeper.expected});
  }
  return cases;
}

void PrintTo(const RefineCase& test, std::ostream* out) { *out << test.name; }

class MotifRefinerTest : public ::testing::TestWithParam<RefineCase> {};

// What every refined motif holds: rows matching one for one, equally wide,
// their letters where they say, balanced structures the engine evaluates to
// the reported energy.
void ExpectWellFormed(const Motif& motif, const Motif& refined) {
  ASSERT_TRUE(refined.isRefined);
  ASSERT_EQ(refined.rows.size(), motif.rows.size());
  const std::size_t columns = refined.CountColumns();
  EXPECT_EQ(refined.consensus.size(), columns);
  EXPECT_EQ(refined.covariation.size(), columns);
  EXPECT_TRUE(refined.refined.empty());
  for (std::size_t index = 0; index < refined.rows.size(); ++index) {
    const MotifRow& row = refined.rows[index];
    SCOPED_TRACE("row " + std::to_string(index + 1));
    EXPECT_EQ(row.sequenceName, motif.rows[index].sequenceName);
    ASSERT_EQ(row.aligned.size(), columns);
    ASSERT_EQ(row.alignedStructure.size(), columns);
    std::string letters, structure;
    for (std::size_t column = 0; column < columns; ++column) {
      if (row.aligned[column] == '-') {
        EXPECT_EQ(row.alignedStructure[column], '.');
        continue;
      }
      letters += row.aligned[column];
      structure += row.alignedStructure[column];
    }
    EXPECT_EQ(letters, row.letters);
    EXPECT_EQ(structure, row.structure);
    // A region that keeps what it has may come with a place that does not
    // hold its letters; a refined one is where it says.
    const bool kept = row.start == motif.rows[index].start &&
                      row.letters == motif.rows[index].letters &&
                      row.structure == motif.rows[index].structure;
    if (kept) continue;
    ASSERT_TRUE(row.HasPosition());
    EXPECT_EQ(row.end - row.start + 1, static_cast<int>(row.letters.size()));
    EXPECT_EQ(row.sequenceLetters.substr(row.start - 1, row.letters.size()), row.letters);
    EXPECT_FLOAT_EQ(row.energy,
                    ViennaLib::GetSharedInstance()->CalcEnergy(row.letters, row.structure));
  }
}

TEST_P(MotifRefinerTest, GrowsTheKnownElement) {
  const RefineCase& test = GetParam();
  const Motif motif = MakeMotif(test.rows);
  const Motif refined = MotifRefiner::Refine(motif);
  ExpectWellFormed(motif, refined);
  EXPECT_EQ(refined.consensus, test.consensus);
  EXPECT_EQ(refined.covariation, test.covariation);
  ASSERT_EQ(refined.rows.size(), test.expected.size());
  for (std::size_t index = 0; index < test.expected.size(); ++index) {
    const MotifRow& row = refined.rows[index];
    const ExpectedRow& expected = test.expected[index];
    SCOPED_TRACE("row " + std::to_string(index + 1));
    EXPECT_EQ(row.start, expected.start);
    EXPECT_EQ(row.end, expected.end);
    EXPECT_EQ(row.structure, expected.structure);
    if (expected.kept) {
      EXPECT_EQ(row.letters, motif.rows[index].letters);
      EXPECT_EQ(row.energy, kOriginalEnergy);
    } else {
      EXPECT_FLOAT_EQ(row.energy,
                      ViennaLib::GetSharedInstance()->CalcEnergy(row.letters, row.structure));
    }
  }
  // The same motif refines to the same bytes.
  const Motif again = MotifRefiner::Refine(motif);
  EXPECT_EQ(again.consensus, refined.consensus);
  for (std::size_t index = 0; index < refined.rows.size(); ++index)
    EXPECT_EQ(again.rows[index].aligned, refined.rows[index].aligned);
}

INSTANTIATE_TEST_SUITE_P(HandMadeAlignments, MotifRefinerTest, ::testing::ValuesIn(RefineCases()),
                         [](const ::testing::TestParamInfo<RefineCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(MotifRefiner, MotifWithoutRegionsComesBackEmpty) {
  Motif motif;
  motif.consensus = "((...))";
  const Motif refined = MotifRefiner::Refine(motif);
  EXPECT_TRUE(refined.isRefined);
  EXPECT_TRUE(refined.rows.empty());
  EXPECT_EQ(refined.consensus, "((...))");
  EXPECT_EQ(refined.covariation, ".......");
}

TEST(MotifRefiner, MotifWithoutConsensusPairsKeepsItsRows) {
  const Motif motif = MakeMotif({{kFlank + "GACGAAAGTC" + kFlank, 7, "GACGAAAGTC", ".........."},
                                 {kFlank + "GACGAAAGTC" + kFlank, 7, "GACGAAAGTC", "(((....)))"},
                                 {kFlank + "GACGAAAGTC" + kFlank, 7, "GACGAAAGTC", ".........."}});
  const Motif refined = MotifRefiner::Refine(motif);
  ExpectWellFormed(motif, refined);
  for (std::size_t index = 0; index < motif.rows.size(); ++index) {
    EXPECT_EQ(refined.rows[index].start, 7);
    EXPECT_EQ(refined.rows[index].structure, motif.rows[index].structure);
    EXPECT_EQ(refined.rows[index].energy, kOriginalEnergy);
  }
}

TEST(MotifRefiner, CanonicalPairsOnly) {
  for (const char* pair : {"AU", "UA", "GC", "CG", "GU", "UG", "AT", "TG", "gc", "au"})
    EXPECT_TRUE(MotifRefiner::CanPair(pair[0], pair[1])) << pair;
  for (const char* pair : {"AA", "AC", "AG", "CC", "CU", "GG", "UU", "NA", "-C", "GN"})
    EXPECT_FALSE(MotifRefiner::CanPair(pair[0], pair[1])) << pair;
}

// Random motifs of folded windows, at random places (the sequence ends
// included), with ragged end gaps and the odd region that lies nowhere: the
// refined motif is always well formed.
TEST(MotifRefiner, RandomMotifsRefineWellFormed) {
  std::mt19937 random(13);
  const ViennaLib* engine = ViennaLib::GetSharedInstance();
  engine->SetNoLonelyPairs(true);
  for (int trial = 0; trial < 150; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const int rows = 1 + static_cast<int>(random() % 7);
    const int width = 30;
    std::vector<RowCase> cases;
    for (int row = 0; row < rows; ++row) {
      const int length = 26 + static_cast<int>(random() % 30);
      // One letter in twenty foreign: N or a gap.
      std::string sequence;
      for (int index = 0; index < length; ++index)
        sequence += random() % 20 == 0 ? "N-"[random() % 2] : "ACGT"[random() % 4];
      const int size = 12 + static_cast<int>(random() % 13);
      const int start = static_cast<int>(random() % (length - size + 1));
      std::string letters = sequence.substr(start, size);
      for (char& letter : letters)
        if (letter == 'N' || letter == '-') letter = 'A';
      sequence.replace(start, size, letters);
      std::vector<char> structure(size + 1);
      engine->Fold(letters.c_str(), structure.data());
      const int lead = static_cast<int>(random() % (width - size + 1));
      RowCase given{sequence, random() % 9 == 0 ? 0 : start + 1,
                    std::string(lead, '-') + letters + std::string(width - size - lead, '-'),
                    std::string(lead, '.') + structure.data() + std::string(width - size - lead, '.')};
      cases.push_back(given);
    }
    const Motif motif = MakeMotif(cases);
    ExpectWellFormed(motif, MotifRefiner::Refine(motif));
  }
  engine->FreeArrays();
}

}  // namespace

namespace {

// The hairpins of a dot-bracket structure: the unpaired letters each
// innermost pair closes.
std::vector<int> HairpinLoops(const std::string& structure) {
  std::vector<int> loops;
  std::vector<int> open;
  int lastOpen = -1;
  for (int index = 0; index < static_cast<int>(structure.size()); ++index) {
    if (structure[index] == '(') {
      open.push_back(index);
      lastOpen = index;
    } else if (structure[index] == ')' && !open.empty()) {
      if (open.back() == lastOpen) loops.push_back(index - lastOpen - 1);
      open.pop_back();
      lastOpen = -1;
    }
  }
  return loops;
}

// A pair that changes on one side only (C-G becoming U-G) is no
// covariation; a pair changing on both sides is.
TEST(MotifRefinerCovariation, OneSidedChangeIsNotMarked) {
  std::vector<RowCase> rows = {CoreRow(kFlank, "GACGAAAGTC", kFlank),
                               CoreRow(kFlank, "GACGAAAGTC", kFlank),
                               CoreRow(kFlank, "GATGAAAGTC", kFlank),
                               CoreRow(kFlank, "GACGAAAGTC", kFlank)};
  const Motif refined = MotifRefiner::Refine(MakeMotif(rows));
  EXPECT_EQ(refined.consensus, "(((....)))");
  EXPECT_EQ(refined.covariation, "..........");
  // The same pair as G-C in one region: both letters differ, it covaries.
  rows[2] = CoreRow(kFlank, "GAGGAAACTC", kFlank);
  EXPECT_EQ(MotifRefiner::Refine(MakeMotif(rows)).covariation, "..(....)..");
}

// A region with gaps in the consensus loop would close a hairpin of two
// letters at the innermost consensus pair: the engine cannot close it, so
// the region goes without that pair and keeps a sound energy.
TEST(MotifRefinerHairpins, NoRegionIsGivenAHairpinOfFewerThanThreeLetters) {
  const Motif motif = MakeMotif({CoreRow(kFlank, "GACGAAAGTC", kFlank),
                                 CoreRow(kFlank, "GACGAAAGTC", kFlank),
                                 CoreRow(kFlank, "GACGAAAGTC", kFlank),
                                 {kFlank + "GACGAGTC" + kFlank, 7, "GACG--AGTC", "((......))"}});
  const Motif refined = MotifRefiner::Refine(motif);
  ExpectWellFormed(motif, refined);
  EXPECT_EQ(refined.rows[3].start, 7);
  EXPECT_EQ(refined.rows[3].structure, "((....))");
  for (std::size_t index = 0; index < refined.rows.size(); ++index) {
    const MotifRow& row = refined.rows[index];
    SCOPED_TRACE("row " + std::to_string(index + 1) + " " + row.structure);
    for (int loop : HairpinLoops(row.structure)) EXPECT_GE(loop, 3);
    EXPECT_LT(row.energy, 100.0f);
  }
}

// Seven regions: four aligned alike, two shifted by one column, one of
// unknown place with an odd number of letters. Every region's own hairpin
// lines all six known ones up; the one of unknown place keeps its letters,
// the larger half (6 of 11) before the block and the rest after it.
TEST(MotifRefinerKeptRegions, UnknownPlaceKeepsTheLargerHalfBeforeTheBlock) {
  const std::string core = "GACGAAAGTC";
  std::vector<RowCase> rows;
  for (const char* flanks : {"GATC", "CTAG", "AGCT", "TCGA"})
    rows.push_back({kFlank + std::string(flanks, 2) + core + std::string(flanks + 2, 2) + kFlank,
                    9, "-" + core, ".(((....)))"});
  for (const char* flanks : {"GATC", "CTAG"})
    rows.push_back({kFlank + std::string(flanks, 2) + core + std::string(flanks + 2, 2) + kFlank,
                    9, core + "-", "(((....)))."});
  rows.push_back({"", 0, "GACGAAAAGTC", "(((.....)))"});
  const Motif motif = MakeMotif(rows);
  const Motif refined = MotifRefiner::Refine(motif);
  ExpectWellFormed(motif, refined);
  for (int row = 0; row < 6; ++row) {
    SCOPED_TRACE("row " + std::to_string(row + 1));
    EXPECT_EQ(refined.rows[row].start, 7);
    EXPECT_EQ(refined.rows[row].end, 20);
  }
  const MotifRow& kept = refined.rows[6];
  EXPECT_EQ(kept.letters, "GACGAAAAGTC");
  EXPECT_EQ(kept.structure, "(((.....)))");
  EXPECT_EQ(kept.aligned, "GACGAA------AAGTC");
}

}  // namespace

namespace {

// Refinement asks the engine only for pairs a region can form: regions whose
// letters at the motif's outermost pair do not pair (random windows, ragged
// ends) raise no warning of the engine's, and the run's error stream stays
// clean.
TEST(MotifRefinerWarnings, NoPairTheRegionsCannotFormIsEvaluated) {
  std::mt19937 random(29);
  const ViennaLib* engine = ViennaLib::GetSharedInstance();
  engine->SetNoLonelyPairs(true);
  int anchorsThatCannotPair = 0;
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    std::vector<RowCase> cases;
    const int rows = 3 + static_cast<int>(random() % 5);
    // One stem-loop for all, each region cut from its own random flanks at
    // a place a letter or two off the stem's ends.
    const std::string stem = "GCATCG";
    const std::string element = stem + "GAAA" + "CGATGC";
    for (int row = 0; row < rows; ++row) {
      std::string before, after;
      for (int k = 0; k < 12; ++k) before += "ACGT"[random() % 4];
      for (int k = 0; k < 12; ++k) after += "ACGT"[random() % 4];
      const int extraLeft = static_cast<int>(random() % 3);
      const int extraRight = static_cast<int>(random() % 3);
      const std::string letters =
          before.substr(before.size() - extraLeft) + element + after.substr(0, extraRight);
      const std::string structure = std::string(extraLeft, '.') + "((((((....))))))" +
                                    std::string(extraRight, '.');
      const int lead = 2 - extraLeft;
      cases.push_back({before + element + after, 13 - extraLeft,
                       std::string(lead, '-') + letters + std::string(2 - extraRight, '-'),
                       std::string(lead, '.') + structure + std::string(2 - extraRight, '.')});
      anchorsThatCannotPair += !MotifRefiner::CanPair(letters.front(), letters.back());
    }
    Motif motif = MakeMotif(cases);
    // The consensus spans the widest region, ragged ends included.
    motif.consensus = "((" + std::string(16, '.') + "))";
    std::vector<std::string> warnings;
    const Motif refined = MotifRefiner::Refine(motif, &warnings);
    ExpectWellFormed(motif, refined);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
  }
  EXPECT_GT(anchorsThatCannotPair, 50);
  engine->FreeArrays();
}

}  // namespace
