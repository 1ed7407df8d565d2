// Profiles: construction from two regions and by extension, the frequency
// updates, the queries the searches use, and the score.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Profile.h"
#include "test_profile_support.h"

namespace {

using profile_test::CapturedOutput;
using profile_test::Column;
using profile_test::Regions;
using profile_test::StoredProfile;

constexpr unsigned kGapRow = 8;

// Frequencies are addressed by the symbol's index in the shared alphabet, so tests go through this
// lookup instead of assuming a row order.
int Row(char symbol) { return profile_test::RunAlphabet().GetLetterIndex(symbol); }

// Every cell of `column`: the named symbols hold their fractions, the rest 0.
void ExpectColumn(const Profile& profile, unsigned column, const Column& expected) {
  // Going through all nine symbols, not just the expected ones, also catches a share left behind
  // in the wrong row.
  for (char symbol : std::string("acgtACGT-")) {
    const auto found = expected.find(symbol);
    const float value = found == expected.end() ? 0.0f : found->second;
    // The comparison is exact, so expected fractions must be written as float expressions such as
    // 2.0f / 3.0f.
    EXPECT_EQ(profile.GetFrequency(Row(symbol), column), value)
        << "symbol " << symbol << " in column " << column;
  }
}

TEST(ProfileConstruction, TwoIdenticalRegionsGiveOneSymbolPerColumn) {
  Regions regions;
  const std::string letters = "GGGAAACCCTTT";
  const std::string structure = "(((......)))";
  Profile profile(regions.Make(letters, structure, "seq1"),
                  regions.Make(letters, structure, "seq2"));
  ASSERT_EQ(profile.GetLength(), 12u);
  EXPECT_EQ(profile.CountRegions(), 2u);
  // Case carries the structure: letters under a bracket stay upper case, letters under a dot
  // become lower case.
  EXPECT_EQ(profile.GetAlignedStringAtIndex(0), "GGGaaacccTTT");
  EXPECT_EQ(profile.GetAlignedStringAtIndex(1), "GGGaaacccTTT");
  // Both strings are equal, so the symbol at position c of either one fills column c alone.
  const std::string stored = profile.GetAlignedStringAtIndex(0);
  for (unsigned c = 0; c < 12; ++c) ExpectColumn(profile, c, {{stored[c], 1.0f}});
  // Both size bounds are 12: only sizes 12 +- tolerance pass.
  EXPECT_TRUE(profile.CanAlign(*regions.Unpaired(std::string(12, 'A')), 0));
  EXPECT_FALSE(profile.CanAlign(*regions.Unpaired(std::string(13, 'A')), 0));
}

TEST(ProfileConstruction, PairColumnsHoldHalvesAndGaps) {
  Regions regions;
  Profile profile(regions.Unpaired("AC"), regions.Unpaired("A"));
  ASSERT_EQ(profile.GetLength(), 2u);
  // The shorter region is padded with a gap, which is why column 1 is half c and half gap.
  EXPECT_EQ(profile.GetAlignedStringAtIndex(1), "a-");
  ExpectColumn(profile, 0, {{'a', 1.0f}});
  ExpectColumn(profile, 1, {{'c', 0.5f}, {'-', 0.5f}});
}

// One query: a region of `size` letters, the allowed difference, and the answer.
struct CanAlignCase {
  int size;
  int tolerance;
  bool expected;
};

// The bounds are the lengths of the two regions, 5 and 9, and the size must lie within the
// tolerance of both. Size 8 with tolerance 3 passes (differences 3 and 1); with tolerance 2 it
// fails on the 5. Size 5 needs tolerance 4 to reach the 9.
TEST(ProfileConstruction, CanAlignKeepsBothBoundsWithinTolerance) {
  Regions regions;
  Profile profile(regions.Unpaired("ACGTA"), regions.Unpaired("ACGTACGTA"));
  const CanAlignCase cases[] = {{12, 3, false}, {8, 3, true}, {8, 2, false},
                                {6, 3, true},   {2, 3, false}, {5, 4, true}};
  for (const CanAlignCase& c : cases)
    EXPECT_EQ(profile.CanAlign(*regions.Unpaired(std::string(c.size, 'A')), c.tolerance),
              c.expected)
        << "size " << c.size << " tolerance " << c.tolerance;
  // A stored profile and its descendants accept every region.
  const auto stored = StoredProfile({{{'a', 1.0f}}});
  // The 20-letter region added here sets no bound of its own: sizes 1, 7 and 40 all pass with
  // tolerance 0.
  Profile child(*stored, regions.Unpaired("AAAAAAAAAAAAAAAAAAAA"));
  for (int size : {1, 7, 40})
    EXPECT_TRUE(child.CanAlign(*regions.Unpaired(std::string(size, 'A')), 0)) << size;
}

// A chain of extensions: a column of a at 1/2 and gap at 1/2 takes the a of
// two more regions (2/3 then 3/4), then a paired G opens a new column.
TEST(ProfileConstruction, ExtensionFoldsLettersAndOpensColumns) {
  Regions regions;
  Profile pair(regions.Unpaired("AA", "seq1"), regions.Unpaired("A", "seq2"));
  // Either a of the first region could take the single A. The fractions below hold only if the gap
  // lands in column 0, so the test stops here otherwise.
  ASSERT_EQ(pair.GetAlignedStringAtIndex(1), "-a");
  Profile three(pair, regions.Unpaired("AA", "seq3"));
  // Old shares are weighed by the old region count: a is (1/2 * 2 + 1) / 3 = 2/3, and the gap is
  // (1/2 * 2) / 3 = 1/3.
  ExpectColumn(three, 0, {{'a', 2.0f / 3.0f}, {'-', 1.0f / 3.0f}});
  ExpectColumn(three, 1, {{'a', 1.0f}});

  Profile four(three, regions.Unpaired("AA", "seq4"));
  ASSERT_EQ(four.GetLength(), 2u);
  ExpectColumn(four, 0, {{'a', 0.75f}, {'-', 0.25f}});

  // No existing column holds a paired G, so the third letter gets a column of its own. The three
  // earlier regions hold a gap there, giving G 1/4 and gap 3/4.
  Profile opened(three, regions.Make("AAG", "..(", "seq4"));
  ASSERT_EQ(opened.GetLength(), 3u);
  ExpectColumn(opened, 2, {{'G', 0.25f}, {'-', 0.75f}});
  ExpectColumn(opened, 0, {{'a', 0.75f}, {'-', 0.25f}});
  // Strings follow the order in which the regions were added, and the earlier ones are padded
  // where the new column opened.
  const std::vector<std::string> strings = {"aa-", "-a-", "aa-", "aaG"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(opened.GetAlignedStringAtIndex(i), strings[i]) << i;
  // The parent is left as it was.
  EXPECT_EQ(three.GetLength(), 2u);
  EXPECT_EQ(three.CountRegions(), 3u);
  EXPECT_EQ(three.GetAlignedStringAtIndex(0), "aa");
  // The child keeps a plain pointer to its parent, so `three` has to outlive `opened`.
  EXPECT_EQ(opened.GetParent(), &three);
}

TEST(ProfileConstruction, NewColumnInTheMiddleShiftsTheColumnsAfterIt) {
  Regions regions;
  Profile pair(regions.Unpaired("AC", "seq1"), regions.Unpaired("AC", "seq2"));
  // The paired G falls between the two old columns: the c column moves from index 1 to 2, and both
  // its frequencies and the older strings must move with it.
  Profile extended(pair, regions.Make("AGC", ".(.", "seq3"));
  ASSERT_EQ(extended.GetLength(), 3u);
  ExpectColumn(extended, 0, {{'a', 1.0f}});
  ExpectColumn(extended, 1, {{'G', 1.0f / 3.0f}, {'-', 2.0f / 3.0f}});
  ExpectColumn(extended, 2, {{'c', 1.0f}});
  EXPECT_EQ(extended.GetAlignedStringAtIndex(0), "a-c");
  EXPECT_EQ(extended.GetAlignedStringAtIndex(2), "aGc");
}

// A gap letter of a region that opens a column makes a column of gaps only,
// which must still sum to 1.
TEST(ProfileConstruction, GapLetterOpeningAColumnGivesAFullGapColumn) {
  Regions regions;
  Profile pair(regions.Unpaired("AA", "seq1"), regions.Unpaired("AA", "seq2"));
  Profile extended(pair, regions.Unpaired("A-A", "seq3"));
  ASSERT_EQ(extended.GetLength(), 3u);
  // The two old regions add 2/3 and the new one 1/3 to the same gap row. If one share overwrote
  // the other, the column would not reach 1.
  ExpectColumn(extended, 1, {{'-', 1.0f}});
  EXPECT_EQ(extended.GetAlignedStringAtIndex(0), "a-a");
}

// Hand-picked regions may hold gap letters; wherever they land, every column
// still holds one share per region.
TEST(ProfileConstruction, ColumnsSumToOneWithGapLettersInTheRegions) {
  Regions regions;
  Profile pair(regions.Unpaired("ACGT", "seq1"), regions.Unpaired("ACGT", "seq2"));
  // Two gap letters in a row here, then leading, inner and trailing ones in the next region, built
  // on a profile that has already been extended.
  Profile third(pair, regions.Unpaired("AC--GT", "seq3"));
  Profile fourth(third, regions.Unpaired("-A-CG-T-", "seq4"));
  for (const Profile* profile : {&third, &fourth}) {
    SCOPED_TRACE(profile->CountRegions());
    // Proves that at least one column was opened; otherwise the sums would not test the gap
    // handling.
    ASSERT_GT(profile->GetLength(), 4u);
    for (unsigned column = 0; column < profile->GetLength(); ++column) {
      float sum = 0.0f;
      for (unsigned row = 0; row < profile->GetHeight(); ++row)
        sum += profile->GetFrequency(row, column);
      // Repeated reweighing rounds, so the sum is compared with a small tolerance and not exactly.
      EXPECT_NEAR(sum, 1.0f, 1e-6f) << "column " << column;
    }
  }
}

TEST(ProfileConstruction, StoredRegionsWeighInEveryColumn) {
  Regions regions;
  // Ten lost regions: the new region weighs 1/11.
  const auto tenLost = StoredProfile({{{'c', 1.0f}}}, 0.0f, 10);
  // Lost regions count towards the total but have no region object behind them: 10 lost and 1
  // known make 11, and the old c keeps 1 * 10 / 11.
  Profile weighed(*tenLost, regions.Unpaired("A"));
  EXPECT_EQ(weighed.CountRegions(), 11u);
  EXPECT_EQ(weighed.CountKnownRegions(), 1u);
  EXPECT_EQ(weighed.CountLostRegions(), 10u);
  ExpectColumn(weighed, 0, {{'a', 1.0f / 11.0f}, {'c', 10.0f / 11.0f}});

  // No lost regions: the old fractions weigh nothing.
  const auto noneLost = StoredProfile({{{'a', 0.3f}, {'c', 0.7f}}, {{'g', 1.0f}}}, 0.0f, 0);
  // With an old count of 0, each old fraction is multiplied by 0 / 1, so the 0.7 of c disappears
  // and the new letter takes the whole column.
  Profile replaced(*noneLost, regions.Unpaired("AG"));
  ExpectColumn(replaced, 0, {{'a', 1.0f}});
  ExpectColumn(replaced, 1, {{'g', 1.0f}});
}

// An existing column at or beyond index 255 must not read as a new one.
TEST(ProfileConstruction, ProfileOfThreeHundredColumnsTellsNewColumnsApart) {
  Regions regions;
  std::string letters;
  for (int k = 0; k < 300; ++k) letters += "ACGT"[k % 4];
  Profile pair(regions.Unpaired(letters, "seq1"), regions.Unpaired(letters, "seq2"));
  ASSERT_EQ(pair.GetLength(), 300u);

  Profile same(pair, regions.Unpaired(letters, "seq3"));
  EXPECT_EQ(same.GetLength(), 300u);
  EXPECT_EQ(same.GetAlignedStringAtIndex(0).size(), 300u);
  // The indices lie on both sides of 255 and at the two ends, where a column number cut to eight
  // bits would show.
  for (unsigned c : {0u, 254u, 255u, 256u, 299u})
    ExpectColumn(same, c, {{static_cast<char>(std::tolower(letters[c])), 1.0f}});

  // A single paired G is inserted at index 280, beyond 255, so a real new column and old columns
  // with large indices occur in the same extension.
  Profile grown(pair, regions.Make(letters.substr(0, 280) + "G" + letters.substr(280),
                                   std::string(280, '.') + "(" + std::string(20, '.'), "seq3"));
  ASSERT_EQ(grown.GetLength(), 301u);
  // Columns before the insertion keep their index; the last old one, 299, is checked at 300 below.
  ExpectColumn(grown, 255, {{static_cast<char>(std::tolower(letters[255])), 1.0f}});
  ExpectColumn(grown, 280, {{'G', 1.0f / 3.0f}, {'-', 2.0f / 3.0f}});
  ExpectColumn(grown, 300, {{static_cast<char>(std::tolower(letters[299])), 1.0f}});
  EXPECT_EQ(grown.GetAlignedStringAtIndex(0)[280], '-');
  EXPECT_EQ(grown.GetAlignedStringAtIndex(1).size(), 301u);
}

TEST(ProfileConstruction, ZeroLengthParentLeavesAnOrderableEmptyProfile) {
  Regions regions;
  std::unique_ptr<Profile> empty;
  // Reading an entry of zero length prints a message and still yields an object, which the rest of
  // the test uses as a parent.
  const std::string readMessages = CapturedOutput([&] {
    std::istringstream entry("0 4\n\n");
    empty = std::make_unique<Profile>(entry);
  });
  EXPECT_EQ(readMessages, "La dimensione del profilo letto e' vuota!\n");

  std::unique_ptr<Profile> child;
  // The child is declared outside the lambda so that it survives the capture and can be inspected
  // afterwards.
  const auto extend = [&] { child = std::make_unique<Profile>(*empty, regions.Unpaired("ACG")); };
  EXPECT_EQ(CapturedOutput(extend), "The input profile is not correct (zero length)\n");
  EXPECT_EQ(child->GetLength(), 0u);
  // The failed extension adds no region, yet the parent link and the open size bounds are still
  // set.
  EXPECT_EQ(child->CountRegions(), 0u);
  EXPECT_EQ(child->GetParent(), empty.get());
  EXPECT_TRUE(child->CanAlign(*regions.Unpaired("A"), 0));

  // Both score the lowest value, never NaN, and sort below a real profile.
  const float score = child->GetScore(false);
  // A NaN would break the strict weak ordering std::sort requires of its comparison, since it
  // compares false with everything. Two equal infinities are fine.
  EXPECT_FALSE(std::isnan(score));
  EXPECT_EQ(score, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(empty->GetScore(false), score);
  Profile real(regions.Unpaired("AC"), regions.Unpaired("AC"));
  // The real profile starts between the two empty ones, so the sort has to move it to the front.
  std::vector<Profile*> list = {child.get(), &real, empty.get()};
  std::sort(list.begin(), list.end(),
            [](Profile* a, Profile* b) { return a->GetScore(false) > b->GetScore(false); });
  EXPECT_EQ(list.front(), &real);

  // Extending the empty child fails the same way again.
  EXPECT_EQ(CapturedOutput([&] { Profile grandchild(*child, regions.Unpaired("A")); }),
            "The input profile is not correct (zero length)\n");
}

TEST(ProfileQueries, RegionsSequencesChildrenAndPermutations) {
  Regions regions;
  Region* first = regions.Unpaired("ACGT", "seq1");
  Region* second = regions.Unpaired("ACGT", "seq2");
  Region* lookalike = regions.Unpaired("ACGT", "seq1");
  Profile profile(first, second);
  EXPECT_TRUE(profile.UsesRegion(*first));
  // Regions are compared by identity: the lookalike has the same letters and the same sequence
  // name but is another object.
  EXPECT_FALSE(profile.UsesRegion(*lookalike));
  EXPECT_TRUE(profile.UsesSequence(profile_test::NamedSequence("seq2")));
  EXPECT_FALSE(profile.UsesSequence(profile_test::NamedSequence("seq3")));
  EXPECT_EQ(profile.GetRegionAtIndex(0), first);
  EXPECT_EQ(profile.GetRegionAtIndex(1), second);
  EXPECT_EQ(profile.GetParent(), nullptr);

  // AddChild returns the count after the increment, so the first child gets 1.
  EXPECT_EQ(profile.AddChild(), 1);
  EXPECT_EQ(profile.AddChild(), 2);
  EXPECT_EQ(profile.AddChild(), 3);
  EXPECT_EQ(profile.CountChildren(), 3);

  // The same two regions in the opposite order are a permutation; replacing the second one by the
  // lookalike is not.
  Profile swapped(second, first);
  Profile other(first, lookalike);
  EXPECT_TRUE(profile.IsPermutation(swapped));
  EXPECT_FALSE(profile.IsPermutation(other));
  // A stored profile has no known regions to compare, and the answer for it is true.
  EXPECT_TRUE(profile.IsPermutation(*StoredProfile({{{'a', 1.0f}}})));
}

// The name also becomes part of the test's name, so it must be unique and made of letters and
// digits.
struct ScoreCase {
  const char* name;
  std::vector<Column> columns;
  float expected;
};

// 2 ln 2 in double, as the score adds it.
const double kTwoLn2 = 2.0 * 0.69314718055994530942;

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of ScoreCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const ScoreCase& c, std::ostream* out) { *out << c.name; }

class ProfileScoreTest : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(ProfileScoreTest, ScoreFromFrequencies) {
  const ScoreCase& c = GetParam();
  // Scores compare frequencies with the background, so the background has to be counted before the
  // first GetScore, whose result is then kept.
  profile_test::RecountBackground();
  const auto profile = StoredProfile(c.columns);
  EXPECT_EQ(profile->GetScore(false), c.expected);
}

// The expected values assume a background of 1/4 for each letter. A pure column gives log2(1 /
// (1/4)) = 2, while letters at 1/4 give log2(1) = 0. Paired and unpaired forms are added first, so
// 1/2 + 1/2 scores like a pure column.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ProfileScoreTest,
    ::testing::Values(
        // ln 4 in bits is 2, doubled: 4, plus 2 ln 2.
        ScoreCase{"PureUnpairedColumn", {{{'a', 1.0f}}}, static_cast<float>(4.0 + kTwoLn2)},
        ScoreCase{"PurePairedColumn", {{{'A', 1.0f}}}, static_cast<float>(4.0 + kTwoLn2)},
        ScoreCase{"PairedAndUnpairedFormsCountTogether",
                  {{{'a', 0.5f}, {'A', 0.5f}}}, static_cast<float>(4.0 + kTwoLn2)},
        ScoreCase{"BackgroundColumnsAddNothing",
                  {{{'a', 0.25f}, {'c', 0.25f}, {'g', 0.25f}, {'t', 0.25f}},
                   {{'A', 0.25f}, {'C', 0.25f}, {'G', 0.25f}, {'T', 0.25f}}},
                  static_cast<float>(kTwoLn2)},
        ScoreCase{"HalfGapColumnCancelsOut", {{{'a', 0.5f}, {'-', 0.5f}}},
                  static_cast<float>(kTwoLn2)},
        // An all-gap column counts in the average only: (4 + 0) / 2.
        ScoreCase{"AllGapColumnHalvesTheAverage", {{{'a', 1.0f}}, {{'-', 1.0f}}},
                  static_cast<float>(2.0 + kTwoLn2)}),
    [](const ::testing::TestParamInfo<ScoreCase>& info) { return std::string(info.param.name); });

TEST(ProfileScore, SingleColumnPrintsWithFourDecimals) {
  profile_test::RecountBackground();
  const auto profile = StoredProfile({{{'a', 1.0f}}});
  std::ostringstream out;
  profile->PrintProfile(false, true, false, false, &out);
  // 4 + 2 ln 2 = 5.38629..., rounded to four decimals.
  EXPECT_EQ(out.str(), "Score: 5.3863\n");
}

TEST(ProfileScore, StoredScoreStandsAndComputedScoreIsCached) {
  profile_test::RecountBackground();
  // A score that came with the stored profile is returned as it is, not recomputed from the
  // column.
  EXPECT_EQ(StoredProfile({{{'a', 1.0f}}}, 12.5f)->GetScore(false), 12.5f);

  const auto computed = StoredProfile({{{'a', 0.5f}, {'c', 0.5f}}});
  const float first = computed->GetScore(false);
  // Shift the background: a cached score does not follow, a fresh one does.
  profile_test::RunAlphabet().CountLettersOccurences("AAAA");
  profile_test::RecountBackground();
  EXPECT_EQ(computed->GetScore(false), first);
  EXPECT_NE(StoredProfile({{{'a', 0.5f}, {'c', 0.5f}}})->GetScore(false), first);
  // Passing true forces a new calculation, which now sees the shifted background.
  EXPECT_NE(computed->GetScore(true), first);
  // Four each of C, G and T balance the four A added above. The background is even again, so the
  // recomputed score equals the first one exactly, and later tests find the shared alphabet in
  // balance.
  profile_test::RunAlphabet().CountLettersOccurences("CCCCGGGGTTTT");
  profile_test::RecountBackground();
  EXPECT_EQ(computed->GetScore(true), first);
}

TEST(ProfileScore, FitnessIsTheTableScore) {
  Regions regions;
  Region* first = regions.Unpaired("AC", "seq1");
  Region* second = regions.Unpaired("A", "seq2");
  Profile profile(first, second);
  // A matching letter gives 2 and a letter facing a gap costs 15, so 2 - 15 = -13. Against the
  // half-filled column of the profile both amounts are halved, to 1 and -7.5.
  EXPECT_EQ(profile.CalcPairRegionFitness(*first, *second), -13.0f);
  // "ac" against columns [a] and [c 1/2, gap 1/2]: 2 + (1 - 7.5).
  EXPECT_EQ(profile.CalcRegionFitness(*first), -4.5f);
  // "a" against the same columns: 2 + (-7.5).
  EXPECT_EQ(profile.CalcRegionFitness(*second), -5.5f);
}

}  // namespace
