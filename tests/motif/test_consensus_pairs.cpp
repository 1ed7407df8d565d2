// The pairs rows form under a consensus: canonical pairs only, a row's
// share of the consensus (no hairpin the engine cannot close, the pair
// around a dropped one checked again), and covariation only where both
// letters of a pair change.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConsensusPairs.h"

namespace {

TEST(ConsensusPairs, CanonicalPairsOnly) {
  for (const char* pair : {"AU", "UA", "GC", "CG", "GU", "UG", "AT", "TG", "gc", "au"})
    EXPECT_TRUE(ConsensusPairs::CanPair(pair[0], pair[1])) << pair;
  for (const char* pair : {"AA", "AC", "AG", "CC", "CU", "GG", "UU", "NA", "-C", "GN"})
    EXPECT_FALSE(ConsensusPairs::CanPair(pair[0], pair[1])) << pair;
}

TEST(ConsensusPairs, RowTakesTheConsensusPairsItsLettersForm) {
  const struct {
    const char* name;
    const char* aligned;
    const char* consensus;
    const char* expected;
  } cases[] = {
      {"AllPairsFormed", "GACGAAAGTC", "(((....)))", "(((....)))"},
      {"NonCanonicalPairLeft", "GAAGAAAGTC", "(((....)))", "((......))"},
      // Gaps in the loop: the innermost pair would close two letters.
      {"HairpinOfTwoDropped", "GACG--AGTC", "(((....)))", "((....))"},
      // Dropping the innermost pair leaves the next one closing two letters.
      {"DroppedPairExposesTheNext", "GAC----GTC", "(((....)))", "(....)"},
      {"GapAtAPairedColumn", "GA-GAAAGTC", "(((....)))", "((.....))"},
      {"ConsensusOfOtherWidth", "GACG--AGTC", "(((...)))", "........"},
  };
  for (const auto& test : cases)
    EXPECT_EQ(ConsensusPairs::RowStructure(test.aligned, test.consensus), test.expected)
        << test.name;
}

// A pair that changes on one side only (C-G becoming U-G) is no
// covariation; a pair changing on both sides is, when both rows pair there.
TEST(ConsensusPairs, CovariationNeedsBothLettersChanged) {
  const std::string consensus = "(((....)))";
  const struct {
    const char* name;
    const char* changed;
    const char* expected;
  } cases[] = {
      {"OneSided", "GATGAAAGTC", ".........."},
      {"BothSides", "GAGGAAACTC", "..(....).."},
      {"BothSidesWithoutPairing", "GAAGAAACTC", ".........."},
  };
  for (const auto& test : cases) {
    const std::vector<std::string> aligned = {"GACGAAAGTC", "GACGAAAGTC", test.changed,
                                              "GACGAAAGTC"};
    EXPECT_EQ(ConsensusPairs::Covariation(aligned, consensus), test.expected) << test.name;
  }
}

}  // namespace
