// Refinement by realigning and refolding: a family of stem-loops found by
// its upper part, whose lower stem (covarying, behind a bulge placed
// differently in some rows) lies in random flanks, refined into the whole
// element and no further; rows found on another hairpin or on a twin of the
// element moving to it; both sides of the pairs realigned; the rows' own
// folds guiding where the consensus forms no pair; bad input that must
// leave regions as they are without a crash; the same result for every
// thread count.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConsensusPairs.h"
#include "ElementRefiner.h"
#include "Motif.h"
#include "StructuralAligner.h"
#include "ViennaLib.h"
#include "WorkerPool.h"
#include "test_findings_support.h"

namespace {

constexpr float kOriginalEnergy = -1.25f;

std::string RandomFlank(std::mt19937& random, int length) {
  std::string flank;
  for (int index = 0; index < length; ++index) flank += "ACGT"[random() % 4];
  return flank;
}

// The planted element: lower stem of 6 pairs (three kinds, two of its pairs
// covarying), a bulged A, upper stem of 5 pairs, loop CAGUGA. The region the search found
// is the upper stem and loop alone.
struct Planted {
  Motif motif;
  std::vector<int> elementStart;  // 1-based
  std::vector<int> elementEnd;
};

Planted PlantedFamily(int rows, unsigned seed) {
  static const char* const kLowerLeft[] = {"GGATCC", "GCATCC", "GGATGC"};
  static const char* const kLowerRight[] = {"GGATCC", "GGATGC", "GCATCC"};
  static const char* const kUpperLeft[] = {"TCCTG", "ACCTG", "TCGTG"};
  static const char* const kUpperRight[] = {"CAGGA", "CAGGT", "CACGA"};
  std::mt19937 random(seed);
  Planted planted;
  for (int row = 0; row < rows; ++row) {
    const std::string upper = std::string(kUpperLeft[row % 3]) + "CAGTGA" + kUpperRight[row % 3];
    const std::string element = std::string(kLowerLeft[row % 3]) + "A" + upper + kLowerRight[row % 3];
    const std::string before = RandomFlank(random, 30 + static_cast<int>(random() % 20));
    const std::string after = RandomFlank(random, 30 + static_cast<int>(random() % 20));
    const int start = static_cast<int>(before.size()) + 8;  // 1-based start of `upper`
    MotifRow region = findings_test::RowOf("seq" + std::to_string(row + 1), start, upper,
                                           "(((((......)))))");
    region.sequenceLetters = before + element + after;
    region.energy = kOriginalEnergy;
    planted.motif.rows.push_back(region);
    planted.elementStart.push_back(static_cast<int>(before.size()) + 1);
    planted.elementEnd.push_back(static_cast<int>(before.size() + element.size()));
  }
  planted.motif.consensus = "(((((......)))))";
  return planted;
}

// What every refined motif holds: rows matching one for one, equally wide,
// their letters where they say, the engine's energy of each refined row.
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
    ASSERT_EQ(row.aligned.size(), columns);
    ASSERT_EQ(row.alignedStructure.size(), columns);
    std::string letters, structure;
    for (std::size_t column = 0; column < columns; ++column) {
      if (row.aligned[column] == '-') continue;
      letters += row.aligned[column];
      structure += row.alignedStructure[column];
    }
    EXPECT_EQ(letters, row.letters);
    EXPECT_EQ(structure, row.structure);
    const MotifRow& found = motif.rows[index];
    if (row.start == found.start && row.letters == found.letters && row.structure == found.structure)
      continue;
    ASSERT_TRUE(row.HasPosition());
    EXPECT_EQ(row.sequenceLetters.substr(row.start - 1, row.letters.size()), row.letters);
    EXPECT_FLOAT_EQ(row.energy,
                    ViennaLib::GetSharedInstance()->CalcEnergy(row.letters, row.structure));
  }
}

TEST(ElementRefiner, PlantedStemLoopIsRefinedIntoTheWholeElement) {
  const Planted planted = PlantedFamily(9, 5);
  const Motif refined = ElementRefiner::Refine(planted.motif, 40);
  ExpectWellFormed(planted.motif, refined);
  // The whole element: 6 + 5 pairs in every row, from its first letter to
  // its last.
  EXPECT_EQ(std::count(refined.consensus.begin(), refined.consensus.end(), '('), 11)
      << refined.consensus;
  // A random flank letter may repeat the last letter of an arm: a row may
  // then pair it one letter out, but not more than one row of nine, and
  // every row holds the upper stem and most of the lower one.
  int exact = 0;
  for (std::size_t index = 0; index < refined.rows.size(); ++index) {
    const MotifRow& row = refined.rows[index];
    SCOPED_TRACE("row " + std::to_string(index + 1) + " " + row.aligned);
    exact += row.start == planted.elementStart[index] && row.end == planted.elementEnd[index] &&
             row.structure == "((((((.(((((......)))))))))))";
    EXPECT_GE(std::count(row.structure.begin(), row.structure.end(), '('), 10);
  }
  EXPECT_GE(exact, 8);
  // The lower stem covaries; the upper stem's pairs that differ on both
  // sides covary too.
  EXPECT_NE(refined.covariation.find('('), std::string::npos);
  // The same motif refines to the same bytes.
  const Motif again = ElementRefiner::Refine(planted.motif, 40);
  EXPECT_EQ(again.consensus, refined.consensus);
  for (std::size_t index = 0; index < refined.rows.size(); ++index)
    EXPECT_EQ(again.rows[index].aligned, refined.rows[index].aligned);
}

// Realigning the stretches to the element's model may pull in a chance pair
// of flank letters beside it, folding a little lower: that does not replace
// the element found, which stays the planted one in every row.
TEST(ElementRefiner, AChancePairBesideTheElementDoesNotGrowIt) {
  const struct {
    int rows;
    unsigned seed;
  } kCases[] = {{5, 903}, {4, 1624}, {5, 1967}};
  for (const auto& c : kCases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    const Planted planted = PlantedFamily(c.rows, c.seed);
    const Motif refined = ElementRefiner::Refine(planted.motif, 40);
    ExpectWellFormed(planted.motif, refined);
    EXPECT_EQ(refined.consensus, "((((((.(((((......)))))))))))");
    for (std::size_t index = 0; index < refined.rows.size(); ++index) {
      const MotifRow& row = refined.rows[index];
      EXPECT_EQ(row.start, planted.elementStart[index]) << row.aligned;
      EXPECT_EQ(row.end, planted.elementEnd[index]) << row.aligned;
    }
  }
}

// The search keeps one window of each sequence, and in a few it is a
// hairpin of another kind, far from the element: such rows move to their
// element, found by the element's model over the whole sequence (here one
// of 1,600 letters too); a sequence without the element keeps its region.
TEST(ElementRefiner, RowsFoundOnAnotherHairpinMoveToTheirElement) {
  Planted planted = PlantedFamily(9, 5);
  const std::string decoy = "CGTCAAATAATTGACG";
  std::mt19937 random(11);
  const auto onDecoy = [&](MotifRow& row, const std::string& before, const std::string& after) {
    row.sequenceLetters = before + decoy + after;
    row.start = static_cast<int>(before.size()) + 1;
    row.end = row.start + static_cast<int>(decoy.size()) - 1;
    row.letters = row.aligned = decoy;
  };
  // Row 3: the decoy 60 letters after the element; row 6: the element after
  // 1,500 more letters.
  const std::string third = planted.motif.rows[2].sequenceLetters;
  onDecoy(planted.motif.rows[2], third + RandomFlank(random, 60), RandomFlank(random, 30));
  const std::string sixth = planted.motif.rows[5].sequenceLetters;
  const std::string lead = RandomFlank(random, 30);
  const std::string gap = RandomFlank(random, 1500);
  onDecoy(planted.motif.rows[5], lead, gap + sixth);
  planted.elementStart[5] += static_cast<int>(lead.size() + decoy.size() + gap.size());
  planted.elementEnd[5] += static_cast<int>(lead.size() + decoy.size() + gap.size());
  // Row 10: a sequence that holds no element.
  MotifRow none = planted.motif.rows[0];
  none.sequenceName = "seq10";
  onDecoy(none, RandomFlank(random, 150), RandomFlank(random, 40));
  planted.motif.rows.push_back(none);

  const Motif refined = ElementRefiner::Refine(planted.motif, 40);
  ExpectWellFormed(planted.motif, refined);
  for (int index : {2, 5}) {
    const MotifRow& row = refined.rows[index];
    SCOPED_TRACE("row " + std::to_string(index + 1) + " " + row.aligned);
    EXPECT_GE(row.start, planted.elementStart[index] - 1);
    EXPECT_LE(row.end, planted.elementEnd[index] + 1);
    EXPECT_GE(std::count(row.structure.begin(), row.structure.end(), '('), 10);
  }
  const MotifRow& kept = refined.rows[9];
  EXPECT_LE(kept.start, none.end);
  EXPECT_GE(kept.end, none.start);
}

// A region the search found on a twin of the element's 5' half (whose 3'
// half pairs with nothing), the row's element eight letters after the twin:
// the realignment to the element's model searches that far beside the
// letters the row holds, and the row takes its element as the others do.
TEST(ElementRefiner, ARowOnATwinOfTheElementTakesTheElementBesideIt) {
  Planted planted = PlantedFamily(5, 5);
  std::mt19937 random(163);
  MotifRow& row = planted.motif.rows[0];
  const int start = planted.elementStart[0] - 1;
  const std::string sequence = row.sequenceLetters;
  const std::string twin = sequence.substr(start, 18) + RandomFlank(random, 11);
  const std::string spacer = RandomFlank(random, 8);
  row.sequenceLetters = sequence.substr(0, start) + twin + spacer + sequence.substr(start);
  row.start = start + 8;
  row.end = row.start + 15;
  row.letters = row.aligned = row.sequenceLetters.substr(row.start - 1, 16);
  const int moved = static_cast<int>(twin.size() + spacer.size());
  planted.elementStart[0] += moved;
  planted.elementEnd[0] += moved;

  const Motif refined = ElementRefiner::Refine(planted.motif, 80);
  ExpectWellFormed(planted.motif, refined);
  EXPECT_EQ(refined.consensus, "((((((.(((((......)))))))))))");
  for (std::size_t index = 0; index < refined.rows.size(); ++index) {
    const MotifRow& each = refined.rows[index];
    SCOPED_TRACE("row " + std::to_string(index + 1) + " " + each.aligned);
    EXPECT_EQ(each.start, planted.elementStart[index]);
    EXPECT_EQ(each.end, planted.elementEnd[index]);
    EXPECT_EQ(each.structure, "((((((.(((((......)))))))))))");
  }
}

// A motif of more regions than are aligned to each other: the rest are
// aligned to the element found from the others, and hold it as they do,
// in the thorough refinement and in the quick one.
TEST(ElementRefiner, RegionsBeyondThoseAlignedTogetherTakeTheWholeElement) {
  const int rows = static_cast<int>(ElementRefiner::kMaxAligned) * 3;
  const Planted planted = PlantedFamily(rows, 17);
  for (bool thorough : {true, false}) {
    SCOPED_TRACE(thorough ? "thorough" : "quick");
    const Motif refined = ElementRefiner::Refine(planted.motif, 40, nullptr, thorough);
    ExpectWellFormed(planted.motif, refined);
    EXPECT_EQ(std::count(refined.consensus.begin(), refined.consensus.end(), '('), 11)
        << refined.consensus;
    int whole = 0;
    for (int index = 0; index < rows; ++index) {
      const MotifRow& row = refined.rows[index];
      whole += row.start == planted.elementStart[index] && row.end == planted.elementEnd[index] &&
               std::count(row.structure.begin(), row.structure.end(), '(') == 11;
    }
    EXPECT_GE(whole, rows * 9 / 10);
  }
}

// The planted family with hairpin loops of differing length: the stems'
// pairs must still line up in every row, the extra loop letters aligned
// as inserts.
TEST(ElementRefiner, LoopsOfDifferentLengthsKeepEveryStemInPhase) {
  static const char* const kLoops[] = {"CAGTGA", "CAGTGAAACTA", "CAGTGATA"};
  Planted planted = PlantedFamily(9, 13);
  for (std::size_t index = 0; index < planted.motif.rows.size(); ++index) {
    MotifRow& row = planted.motif.rows[index];
    const std::string loop = kLoops[index % 3];
    if (loop.size() == 6) continue;
    // The region: upper stem, the longer loop, upper stem; the found rows'
    // alignment leaves the extra letters in columns of their own.
    const std::string upper = row.letters.substr(0, 5) + loop + row.letters.substr(11);
    const int at = row.start - 1;
    row.sequenceLetters = row.sequenceLetters.substr(0, at) + upper +
                          row.sequenceLetters.substr(at + row.letters.size());
    planted.elementEnd[index] += static_cast<int>(loop.size()) - 6;
    row = [&] {
      MotifRow grown = findings_test::RowOf(row.sequenceName, row.start, upper,
                                            "(((((" + std::string(loop.size(), '.') + ")))))");
      grown.sequenceLetters = row.sequenceLetters;
      grown.energy = kOriginalEnergy;
      return grown;
    }();
  }
  // One alignment of the regions: the loop's extra letters at its end.
  std::size_t widest = 0;
  for (const MotifRow& row : planted.motif.rows) widest = std::max(widest, row.letters.size());
  for (MotifRow& row : planted.motif.rows) {
    const std::size_t extra = widest - row.letters.size();
    row.aligned = row.letters.substr(0, row.letters.size() - 5) + std::string(extra, '-') +
                  row.letters.substr(row.letters.size() - 5);
  }
  planted.motif.consensus = "(((((" + std::string(widest - 10, '.') + ")))))";
  const Motif refined = ElementRefiner::Refine(planted.motif, 45);
  ExpectWellFormed(planted.motif, refined);
  EXPECT_GE(std::count(refined.consensus.begin(), refined.consensus.end(), '('), 11)
      << refined.consensus;
  int whole = 0;
  for (std::size_t index = 0; index < refined.rows.size(); ++index) {
    const MotifRow& row = refined.rows[index];
    SCOPED_TRACE("row " + std::to_string(index + 1) + " " + row.aligned);
    // Both stems, lower and upper, in every row.
    EXPECT_GE(std::count(row.structure.begin(), row.structure.end(), '('), 10);
    whole += row.start <= planted.elementStart[index] && row.end >= planted.elementEnd[index];
  }
  EXPECT_GE(whole, 8);
}

Motif MotifOf(const std::vector<std::pair<std::string, MotifRow>>& rows) {
  Motif motif;
  for (const auto& [sequence, given] : rows) {
    MotifRow row = given;
    row.sequenceLetters = sequence;
    row.energy = kOriginalEnergy;
    motif.rows.push_back(row);
  }
  return motif;
}

MotifRow Region(int start, const std::string& aligned, const std::string& structure) {
  return findings_test::RowOf("seq", start, aligned, structure);
}

// Input a refinement must survive: the regions come back well formed, and
// those that cannot take part keep what they have.
TEST(ElementRefiner, BadInputLeavesRegionsWellFormed) {
  const std::string hairpin = "GGACCGAAAGGTCC";
  const std::string flank = "ATTACATATTCAAT";
  const struct {
    const char* name;
    Motif motif;
  } cases[] = {
      {"OneRow", MotifOf({{flank + hairpin + flank, Region(15, hairpin, "((((((..))))))")}})},
      {"RowsOfGapsOnly",
       MotifOf({{flank, Region(0, "--------------", "..............")},
                {flank, Region(0, "--------------", "..............")}})},
      {"ColumnsNoRowCanPair",
       MotifOf({{flank + "AAAAAAAAAAAAAA" + flank, Region(15, "AAAAAAAAAAAAAA", "..............")},
                {flank + "AAAAAAAAAAAAAA" + flank, Region(15, "AAAAAAAAAAAAAA", "((((....))))..")}})},
      {"FlanksCutBySequenceEnds",
       MotifOf({{hairpin, Region(1, hairpin, "((((((..))))))")},
                {hairpin + "A", Region(1, hairpin, "((((((..))))))")},
                {"C" + hairpin, Region(2, hairpin, "((((((..))))))")}})},
      {"ForeignLettersInFlanks",
       MotifOf({{"NNNNNN" + hairpin + "N-N", Region(7, hairpin, "((((((..))))))")},
                {"AC*" + hairpin + "GTNA", Region(4, hairpin, "((((((..))))))")},
                {flank + hairpin + flank, Region(15, hairpin, "((((((..))))))")}})},
      {"LettersNotWhereTheRegionSays",
       MotifOf({{flank + hairpin + flank, Region(3, hairpin, "((((((..))))))")},
                {flank + hairpin + flank, Region(15, hairpin, "((((((..))))))")}})},
      {"NoRegions", Motif()},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const Motif refined = ElementRefiner::Refine(test.motif, 60);
    ExpectWellFormed(test.motif, refined);
    for (const MotifRow& row : refined.rows)
      for (char letter : row.letters) EXPECT_NE(std::string("ACGT").find(letter), std::string::npos);
  }
  // A region whose letters are not where it says keeps what it has.
  const Motif refined = ElementRefiner::Refine(cases[5].motif, 60);
  EXPECT_EQ(refined.rows[0].start, 3);
  EXPECT_EQ(refined.rows[0].energy, kOriginalEnergy);
  // Sequence ends and foreign letters bound the stretches: the hairpin is
  // refined within them.
  const Motif cut = ElementRefiner::Refine(cases[4].motif, 60);
  EXPECT_EQ(cut.rows[0].letters, hairpin);
  EXPECT_EQ(cut.rows[0].structure, "(((((....)))))");
}

TEST(ElementRefiner, SharedPairsAreThoseMostRowsForm) {
  EXPECT_EQ(ElementRefiner::SharedPairs({"GAAAC", "GAAAC", "AAAAC"}, "(...)"), "(...)");
  EXPECT_EQ(ElementRefiner::SharedPairs({"GAAAC", "AAAAC", "AAAAC"}, "(...)"), ".....");
  // Half of the rows is enough; a gap pairs with nothing.
  EXPECT_EQ(ElementRefiner::SharedPairs({"G-AAC", "AAAAA"}, "((.))"), "(...)");
}

// The own folds' majority: the pairs more than half of the rows fold on the
// same two columns, gaps skipped, folds not of a row's letters counting for
// nothing.
TEST(ElementRefiner, OwnFoldMajorityIsThePairsMostRowsFoldOnTheSameColumns) {
  const struct {
    const char* name;
    std::vector<std::string> aligned;
    std::vector<std::string> folds;
    const char* majority;
  } cases[] = {
      {"TwoOfThree", {"GAAAAC", "GAAAAC", "GAAAAC"}, {"(....)", "(....)", ".(..)."}, "(....)"},
      {"GapsSkipped", {"GA-AAC", "GAA-AC", "GAAAAC"}, {"(...)", "(...)", "......"}, "(....)"},
      {"HalfIsNotEnough", {"GAAAAC", "GAAAAC", "GAAAAC", "GAAAAC"},
       {"(....)", "(....)", "......", "......"}, "......"},
      {"FoldOfAnotherLength", {"GAAAAC", "GAAAAC", "GAAAAC"}, {"(....)", "(...)", "(..)"},
       "......"},
      {"TwoHelices", {"GGAACCAGGAACC", "GGAACCAGGAACC", "GGAACCAGGAACC"},
       {"((..)).((..))", "((..)).((..))", "(((.......)))"}, "((..)).((..))"},
      {"NoRows", {}, {}, ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(ElementRefiner::OwnFoldMajority(test.aligned, test.folds), test.majority);
  }
}

// Where no alignment of the stretches holds a shared pair, each region keeps
// only the pairs most regions place on nearby columns of the motif's own
// alignment: a helix of one region alone (its flanks folding) goes, a helix
// most of whose pairs are backed stays whole, and gaps do not part a helix.
TEST(ElementRefiner, SharedRowPairsKeepTheHelicesMostRowsHold) {
  const std::string hairpin = "....((((...))))....";
  const std::string letters(hairpin.size(), 'A');
  const std::string stem = "......((((....))))......";
  const struct {
    const char* name;
    std::vector<std::string> aligned;
    std::vector<std::string> structures;
    std::vector<std::string> kept;
  } cases[] = {
      {"OuterHelixOfOneRowGoes", {letters, letters, letters},
       {hairpin, hairpin, "(...((((...))))...)"}, {hairpin, hairpin, hairpin}},
      {"GapsDoNotPartAHelix", {letters, letters, "A---AAAAAAAAAAA---A"},
       {hairpin, hairpin, "(...((((...))))...)"}, {hairpin, hairpin, "(...((((...))))...)"}},
      {"ShiftedHairpinStays", {letters, letters, letters},
       {hairpin, hairpin, "..((((...))))......"}, {hairpin, hairpin, "..((((...))))......"}},
      {"LongerStemStaysWhole", {std::string(stem.size(), 'A'), std::string(stem.size(), 'A'),
                                std::string(stem.size(), 'A')},
       {stem, stem, "..((((((((....)))))))).."}, {stem, stem, "..((((((((....)))))))).."}},
      {"HalfIsNotEnough", {letters, letters}, {hairpin, "..................."},
       {"...................", "..................."}},
      {"NoRows", {}, {}, {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(ElementRefiner::SharedRowPairs(test.aligned, test.structures), test.kept);
  }
}

// A family of hairpins on a 7-pair stem, each row's stem `mutations`
// letters away from a common one (its 3' arm pairing with it), loops of 4
// to 6 letters; the search aligned five regions in phase and four out by one
// to three columns.
Motif OutOfPhaseFamily(unsigned seed, int mutations) {
  auto complement = [](std::string stem) {
    std::reverse(stem.begin(), stem.end());
    for (char& letter : stem) letter = "TGCA"[std::string("ACGT").find(letter)];
    return stem;
  };
  std::mt19937 random(seed);
  std::string common;
  for (int letter = 0; letter < 7; ++letter) common += "ACGT"[random() % 4];
  common.front() = 'G';
  common.back() = 'C';
  constexpr int kColumns = 24;
  Motif motif;
  for (int row = 0; row < 9; ++row) {
    std::string stem = common;
    for (int step = 0; step < mutations; ++step) stem[1 + random() % 5] = "ACGT"[random() % 4];
    const std::string loop = std::string("TTCGAA").substr(0, 4 + random() % 3);
    const std::string hairpin = stem + loop + complement(stem);
    const std::string before = RandomFlank(random, 25 + static_cast<int>(random() % 10));
    const std::string after = RandomFlank(random, 25 + static_cast<int>(random() % 10));
    std::string aligned = std::string(row < 5 ? 0 : 1 + row % 3, '-') + hairpin;
    aligned += std::string(kColumns - aligned.size(), '-');
    MotifRow region = findings_test::RowOf("seq" + std::to_string(row + 1),
                                           static_cast<int>(before.size()) + 1, aligned,
                                           std::string(kColumns, '.'));
    region.sequenceLetters = before + hairpin + after;
    region.energy = kOriginalEnergy;
    motif.rows.push_back(region);
  }
  motif.consensus = std::string(kColumns, '.');
  return motif;
}

// Regions out of phase, so that the consensus of their stretches forms no
// pair (at first, or after a round): the hairpin the rows fold on their own
// still comes out whole, in nearly every row.
TEST(ElementRefiner, OwnFoldsGuideWhereTheConsensusFormsNoPair) {
  const struct {
    unsigned seed;
    int mutations;
  } cases[] = {{7, 3}, {22, 2}, {11, 1}};
  for (const auto& test : cases) {
    SCOPED_TRACE("seed " + std::to_string(test.seed));
    const Motif motif = OutOfPhaseFamily(test.seed, test.mutations);
    const Motif refined = ElementRefiner::Refine(motif, 40);
    ExpectWellFormed(motif, refined);
    EXPECT_GE(std::count(refined.consensus.begin(), refined.consensus.end(), '('), 7)
        << refined.consensus;
    int whole = 0;
    for (const MotifRow& row : refined.rows)
      whole += std::count(row.structure.begin(), row.structure.end(), '(') >= 6;
    EXPECT_GE(whole, 8);
  }
}

// One side of the pairs moves toward the other in a round, the other side
// in the next, even where the first round moves nothing: here the 5' arms
// stand as they are, and the second row's 3' arm has to move two columns
// for that row to form the element's three pairs.
TEST(ElementRefiner, BothSidesOfThePairsTakeTheirTurn) {
  const Motif motif =
      MotifOf({{"AGGCCATTCAGCCCT", Region(1, "---AGGCCATTCAGCCCT", std::string(18, '.'))},
               {"GGGAGGTCCTCGCCCC", Region(1, "GGGAGGTC-CTCGCCCC-", std::string(18, '.'))}});
  for (bool thorough : {false, true}) {
    SCOPED_TRACE(thorough ? "thorough" : "quick");
    const Motif refined = ElementRefiner::Refine(motif, 40, nullptr, thorough);
    ExpectWellFormed(motif, refined);
    EXPECT_EQ(refined.consensus, "(((......)))");
    for (const MotifRow& row : refined.rows)
      EXPECT_EQ(std::count(row.structure.begin(), row.structure.end(), '('), 3) << row.aligned;
  }
}

// Three hairpins of one stem (a few letters changed), aligned out of phase
// so that the consensus forms no pair at first: the own folds propose pairs
// only on columns the consensus leaves free, never one that would take a
// column from a consensus pair, and the element keeps the pairs it forms.
TEST(ElementRefiner, OwnFoldsProposeNoPairOnAColumnTheConsensusPairs) {
  const std::string dots(22, '.');
  const Motif motif =
      MotifOf({{"TCGTGCCCCACAGTTTAAAACTGCGCGAATCCG", Region(9, "CACAGTTTAAA-ACTGCG----", dots)},
               {"GTGGATAGGAAAGTTAAGACACAACTTTCAACAAACG", Region(9, "GAAAGTT-AAGACACAACTTTC", dots)},
               {"GCCAGGGACCAAGTTTGTAGAACTTGGTTAGCTAC", Region(9, "CCAAGTTTGTAGAACTTGG---", dots)}});
  const Motif refined = ElementRefiner::Refine(motif, 40);
  ExpectWellFormed(motif, refined);
  EXPECT_EQ(std::count(refined.consensus.begin(), refined.consensus.end(), '('), 9)
      << refined.consensus;
  const std::string& third = refined.rows[2].structure;
  EXPECT_EQ(std::count(third.begin(), third.end(), '('), 9) << third;
}

// Motifs refined by 1 and by 4 workers are the same, byte for byte.
TEST(ElementRefinerThreads, SameRefinedMotifsForEveryWorkerCount) {
  RunFindings one, four;
  for (unsigned seed = 1; seed <= 6; ++seed) one.motifs.push_back(PlantedFamily(5, seed).motif);
  four = one;
  ElementRefiner::RefineAll(one, 40, 1);
  ElementRefiner::RefineAll(four, 40, 4);
  for (std::size_t index = 0; index < one.motifs.size(); ++index) {
    ASSERT_EQ(one.motifs[index].refined.size(), 1u);
    ASSERT_EQ(four.motifs[index].refined.size(), 1u);
    const Motif& first = one.motifs[index].refined[0];
    const Motif& second = four.motifs[index].refined[0];
    EXPECT_EQ(first.consensus, second.consensus);
    EXPECT_EQ(first.covariation, second.covariation);
    for (std::size_t row = 0; row < first.rows.size(); ++row) {
      EXPECT_EQ(first.rows[row].aligned, second.rows[row].aligned);
      EXPECT_EQ(first.rows[row].start, second.rows[row].start);
      EXPECT_EQ(first.rows[row].energy, second.rows[row].energy);
    }
  }
}

// The ways of aligning a motif's stretches, tried on a pool's workers, give
// the element that trying them in turn gives.
TEST(ElementRefinerThreads, WaysOnAPoolGiveTheSameElement) {
  WorkerPool pool(4);
  for (unsigned seed = 1; seed <= 6; ++seed) {
    const Motif motif = PlantedFamily(5, seed).motif;
    const Motif alone = ElementRefiner::Refine(motif, 40);
    const Motif pooled = ElementRefiner::Refine(motif, 40, nullptr, true, &pool);
    EXPECT_EQ(alone.consensus, pooled.consensus) << "seed " << seed;
    EXPECT_EQ(alone.covariation, pooled.covariation) << "seed " << seed;
    ASSERT_EQ(alone.rows.size(), pooled.rows.size());
    for (std::size_t row = 0; row < alone.rows.size(); ++row) {
      EXPECT_EQ(alone.rows[row].aligned, pooled.rows[row].aligned) << "seed " << seed;
      EXPECT_EQ(alone.rows[row].start, pooled.rows[row].start) << "seed " << seed;
      EXPECT_EQ(alone.rows[row].end, pooled.rows[row].end) << "seed " << seed;
      EXPECT_EQ(alone.rows[row].energy, pooled.rows[row].energy) << "seed " << seed;
    }
  }
}

}  // namespace
