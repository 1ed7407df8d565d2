// A profile's rows shared with its parent: an extension adds one row and the
// columns it opened, every row reads back widened to the profile's columns
// as a copy of all rows would hold it, the parent's rows never change, long
// chains are released without recursion, and children made in several
// threads at once from one parent share it safely. Also a sequence keeping
// only the candidates its profiles hold.
#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../../bench/PlantedInput.h"
#include "Profile.h"
#include "ProfileRows.h"
#include "Sequence.h"
#include "test_profile_support.h"

namespace {

using profile_test::Regions;

TEST(ProfileRows, RowsWidenToTheColumnsOpenedAfterThem) {
  Regions regions;
  const Region* first = regions.Unpaired("AC", "seq1");
  const Region* second = regions.Unpaired("AC", "seq2");
  const Region* third = regions.Unpaired("AGC", "seq3");
  const Region* fourth = regions.Unpaired("TAGCA", "seq4");
  // Two rows on two columns; the third opens column 1 ("a-c" for the
  // others); the fourth opens columns 0 and 4 of its five.
  const ProfileRows pair = ProfileRows().Append(first, "ac", {}).Append(second, "ac", {});
  const ProfileRows three = pair.Append(third, "agc", {1});
  const ProfileRows four = three.Append(fourth, "tagca", {0, 4});

  EXPECT_EQ(four.Count(), 4u);
  EXPECT_EQ(four.GetRegions(), (std::vector<const Region*>{first, second, third, fourth}));
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(four.GetRegion(k), four.GetRegions()[k]) << k;
  EXPECT_EQ(four.GetRegion(4), nullptr);
  EXPECT_EQ(four.Widen(0, 5, '-'),
            (std::vector<std::string>{"-a-c-", "-a-c-", "-agc-", "tagca"}));
  EXPECT_EQ(four.Widen(2, 5, '-'), (std::vector<std::string>{"-agc-", "tagca"}));
  // The parents read as before: nothing of theirs changed.
  EXPECT_EQ(three.Widen(0, 3, '-'), (std::vector<std::string>{"a-c", "a-c", "agc"}));
  EXPECT_EQ(pair.Widen(0, 2, '-'), (std::vector<std::string>{"ac", "ac"}));
  EXPECT_TRUE(four.HasRegion(*third));
  EXPECT_FALSE(three.HasRegion(*fourth));
  EXPECT_TRUE(four.HasSequence(profile_test::NamedSequence("seq4")));
  EXPECT_FALSE(pair.HasSequence(profile_test::NamedSequence("seq3")));
  EXPECT_EQ(ProfileRows().Count(), 0u);
  EXPECT_TRUE(ProfileRows().Widen(0, 3, '-').empty());
}

TEST(ProfileRows, ExtendedProfilesReadAsCopiesOfEveryRowWould) {
  Regions regions;
  Profile pair(regions.Unpaired("ACGTACGT", "seq1"), regions.Unpaired("ACGACGT", "seq2"));
  Profile three(pair, regions.Unpaired("ACGTTACGT", "seq3"));
  Profile four(three, regions.Unpaired("AACGTTACGTA", "seq4"));
  Profile sibling(three, regions.Unpaired("ACG", "seq5"));
  // Every row lies on the columns where the matrix counts its symbols: the
  // columns hold exactly the shares of the rows' characters.
  for (const Profile* profile : {&pair, &three, &four, &sibling}) {
    const std::vector<std::string> rows = profile->GetAlignedStrings();
    for (unsigned c = 0; c < profile->GetLength(); ++c)
      for (char symbol : std::string("acgtACGT-")) {
        float share = 0.0f;
        for (const std::string& row : rows)
          if (row[c] == symbol) share += 1.0f / static_cast<float>(rows.size());
        EXPECT_NEAR(profile->GetFrequency(
                        static_cast<unsigned>(profile_test::RunAlphabet().GetLetterIndex(symbol)), c),
                    share, 1e-5f)
            << "column " << c << " symbol " << symbol;
      }
  }
  // An earlier row keeps its letters as the parent held them.
  const auto letters = [](std::string row) {
    row.erase(std::remove(row.begin(), row.end(), '-'), row.end());
    return row;
  };
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(letters(four.GetAlignedStringAtIndex(k)), letters(three.GetAlignedStringAtIndex(k)));
  // Each index read alone equals the row read with all the others.
  for (const Profile* profile : {&pair, &three, &four, &sibling}) {
    const std::vector<std::string> all = profile->GetAlignedStrings();
    ASSERT_EQ(all.size(), profile->CountKnownRegions());
    for (std::size_t k = 0; k < all.size(); ++k) {
      EXPECT_EQ(all[k], profile->GetAlignedStringAtIndex(static_cast<int>(k))) << k;
      EXPECT_EQ(all[k].size(), profile->GetLength()) << k;
      EXPECT_EQ(profile->GetRegions()[k], profile->GetRegionAtIndex(static_cast<int>(k)));
    }
  }
  // The sibling and the child share the first three regions, not the last.
  EXPECT_EQ(sibling.GetRegionAtIndex(2), four.GetRegionAtIndex(2));
  EXPECT_NE(sibling.GetRegionAtIndex(3), four.GetRegionAtIndex(3));
  // A copy outlives the profile it was made from and reads the same.
  std::unique_ptr<Profile> copy;
  std::vector<std::string> before;
  {
    Profile kept(four, regions.Unpaired("ACGTACG", "seq6"));
    before = kept.GetAlignedStrings();
    copy = std::make_unique<Profile>(kept);
  }
  EXPECT_EQ(copy->GetAlignedStrings(), before);
}

TEST(ProfileRows, AChainOfManyRowsIsReleasedWithoutRecursion) {
  Regions regions;
  const Region* region = regions.Unpaired("ACGT");
  ProfileRows chain;
  // Deep enough that a recursive release would overflow the stack.
  for (int k = 0; k < 300000; ++k) chain = chain.Append(region, "acgt", {});
  EXPECT_EQ(chain.Count(), 300000u);
  ProfileRows shared = chain;
  chain = ProfileRows();
  EXPECT_EQ(shared.Count(), 300000u);
  EXPECT_EQ(shared.GetRegion(0), region);
  shared = ProfileRows();
  EXPECT_EQ(shared.Count(), 0u);
}

TEST(ProfileRows, ChildrenOfOneParentMadeAndReleasedInSeveralThreads) {
  Regions regions;
  const Region* region = regions.Unpaired("ACGT");
  ProfileRows parent = ProfileRows().Append(region, "acgt", {}).Append(region, "acgt", {});
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&parent, region] {
      std::vector<ProfileRows> children;
      for (int k = 0; k < 500; ++k) children.push_back(parent.Append(region, "acg-t", {3}));
      for (int k = 0; k < 500; k += 2) children[k] = children[k].Append(region, "acg-ta", {5});
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(parent.Widen(0, 4, '-'), (std::vector<std::string>{"acgt", "acgt"}));
}

TEST(SequenceRegions, KeepingOnlyHeldRegionsKeepsTheirOrder) {
  Sequence sequence("kept", planted::Generate(5, 1, 120, false)[0].letters);
  sequence.ProduceRegionsInRange(20, 40, 0.0f, 1, -1);
  const int produced = sequence.CountRegions();
  const int rejected = sequence.CountRejectedRegions();
  ASSERT_GE(produced, 3);
  const Region* a = sequence.GetRegionAtIndex(0);
  const Region* c = sequence.GetRegionAtIndex(produced - 1);
  sequence.KeepOnlyRegions({c, a});
  ASSERT_EQ(sequence.CountRegions(), 2);
  EXPECT_EQ(sequence.GetRegionAtIndex(0), a);
  EXPECT_EQ(sequence.GetRegionAtIndex(1), c);
  EXPECT_EQ(sequence.CountRejectedRegions(), rejected);
  sequence.KeepOnlyRegions({});
  EXPECT_EQ(sequence.CountRegions(), 0);
}

}  // namespace
