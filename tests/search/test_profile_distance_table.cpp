// Region-to-profile tables filled several at once, one region per vector
// lane: every path the processor has gives, lane by lane, the values and
// directions of the one-region table to the bit, on seeded random profiles
// (gap-heavy columns, every symbol) and regions of 1 to 80 letters.
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProfileDistanceTable.h"
#include "test_profile_support.h"

namespace {

using FillPath = ProfileDistanceTable::FillPath;
using profile_test::Column;
using profile_test::Regions;

std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Random letters of all eight region symbols with a random structure
// (brackets need not balance: the table reads them one by one).
Region* RandomRegion(Regions& regions, std::mt19937& random, int length) {
  std::string letters, structure;
  for (int k = 0; k < length; ++k) {
    letters += "ACGT"[random() % 4];
    structure += "..()"[random() % 4];
  }
  return regions.Make(letters, structure);
}

// A stored profile of `length` random columns over all nine symbols; one
// column in three is mostly gap, and symbols are often left out.
std::unique_ptr<Profile> RandomProfile(std::mt19937& random, int length) {
  std::uniform_real_distribution<float> weight(0.0f, 1.0f);
  std::vector<Column> columns;
  for (int c = 0; c < length; ++c) {
    std::vector<float> weights(9);
    float total = 0.0f;
    for (int s = 0; s < 9; ++s) {
      weights[s] = random() % 3 == 0 ? 0.0f : weight(random);
      if (s == 8 && c % 3 == 0) weights[s] += 6.0f;
      total += weights[s];
    }
    if (total == 0.0f) weights[8] = total = 1.0f;
    Column column;
    for (int s = 0; s < 9; ++s)
      if (weights[s] != 0.0f) column["acgtACGT-"[s]] = weights[s] / total;
    columns.push_back(column);
  }
  return profile_test::StoredProfile(columns);
}

struct PathCase {
  FillPath path;
  const char* name;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class LaneFillTest : public ::testing::TestWithParam<PathCase> {
 protected:
  void SetUp() override {
    if (!ProfileDistanceTable::HasPath(GetParam().path))
      GTEST_SKIP() << "this processor has no " << GetParam().name << " path";
    std::cout << "fill path: " << ProfileDistanceTable::PathName(GetParam().path) << " ("
              << ProfileDistanceTable::LaneCount(GetParam().path) << " lanes)\n";
  }
};

// Every cell of lane `lane` against the one-region table.
void ExpectLaneEqualsTable(const ProfileDistanceTable::LaneTables& lanes, int lane,
                           const Profile& profile, const Region& region, bool withValues) {
  const ProfileDistanceTable table(&profile, &region);
  const int columns = static_cast<int>(profile.GetLength()) + 1;
  int wrong = 0;
  for (int i = 0; i <= region.GetSize() && wrong < 5; ++i)
    for (int j = 0; j < columns && wrong < 5; ++j) {
      if (lanes.GetDirection(lane, i, j) != table.GetDirection(i, j)) {
        ADD_FAILURE() << "direction of cell (" << i << ", " << j << ") in lane " << lane;
        ++wrong;
      }
      if (withValues && Bits(lanes.GetValue(lane, i, j)) != Bits(table.GetValue(i, j))) {
        ADD_FAILURE() << "value of cell (" << i << ", " << j << ") in lane " << lane << ": "
                      << lanes.GetValue(lane, i, j) << " against " << table.GetValue(i, j);
        ++wrong;
      }
    }
}

TEST_P(LaneFillTest, EveryLaneEqualsTheScalarTableToTheBit) {
  const FillPath path = GetParam().path;
  const int laneCount = ProfileDistanceTable::LaneCount(path);
  std::mt19937 random(2026);
  std::uniform_int_distribution<int> lengths(1, 80);
  ProfileDistanceTable::LaneTables lanes;  // reused across fills, as a thread does
  for (int round = 0; round < 60; ++round) {
    Regions regions;
    const auto profile = RandomProfile(random, round < 3 ? round + 1 : lengths(random));
    lanes.Prepare(*profile);
    // Full and partly filled batches of regions of unlike lengths.
    const int count = 1 + round % laneCount;
    std::vector<const Region*> batch;
    for (int k = 0; k < count; ++k)
      batch.push_back(RandomRegion(regions, random, round < 3 ? k + 1 : lengths(random)));
    const bool keepValues = round % 4 != 3;
    lanes.Fill(path, batch.data(), count, keepValues);
    for (int k = 0; k < count; ++k)
      ExpectLaneEqualsTable(lanes, k, *profile, *batch[k], keepValues);
  }
}

TEST_P(LaneFillTest, GrownProfilesWithPairingCosts) {
  // Profiles grown from regions carry the pairing rules' costs (-500 and 1)
  // into the gap costs of the rows.
  const FillPath path = GetParam().path;
  const int laneCount = ProfileDistanceTable::LaneCount(path);
  std::mt19937 random(7);
  Regions regions;
  std::vector<std::unique_ptr<Profile>> chain;
  chain.push_back(std::make_unique<Profile>(RandomRegion(regions, random, 30),
                                            RandomRegion(regions, random, 34)));
  ProfileDistanceTable::LaneTables lanes;
  for (int size = 3; size < 8; ++size) {
    const Profile& parent = *chain.back();
    lanes.Prepare(parent);
    std::vector<const Region*> batch;
    for (int k = 0; k < laneCount; ++k) batch.push_back(RandomRegion(regions, random, 25 + k));
    lanes.Fill(path, batch.data(), laneCount, true);
    for (int k = 0; k < laneCount; ++k) ExpectLaneEqualsTable(lanes, k, parent, *batch[k], true);
    chain.push_back(std::make_unique<Profile>(parent, RandomRegion(regions, random, 32)));
  }
}

TEST(LaneFill, RefusesWhatItCannotTake) {
  Regions regions;
  EXPECT_TRUE(ProfileDistanceTable::LaneTables::CanFill(*regions.Make("ACGT", "(..)")));
  EXPECT_FALSE(ProfileDistanceTable::LaneTables::CanFill(*regions.Unpaired("ACNT")));
  EXPECT_FALSE(ProfileDistanceTable::LaneTables::CanFill(*regions.Unpaired("AC-T")));
  EXPECT_TRUE(ProfileDistanceTable::HasPath(FillPath::kScalar));
  EXPECT_TRUE(ProfileDistanceTable::HasPath(ProfileDistanceTable::WidestPath()));

  const auto profile = profile_test::StoredProfile({{{'a', 1.0f}}});
  ProfileDistanceTable::LaneTables lanes;
  lanes.Prepare(*profile);
  const Region* batch[2] = {regions.Unpaired("A"), regions.Unpaired("C")};
  EXPECT_THROW(lanes.Fill(FillPath::kScalar, batch, 2, true), std::invalid_argument);
  EXPECT_THROW(lanes.Fill(FillPath::kScalar, batch, 0, true), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(Paths, LaneFillTest,
                         ::testing::Values(PathCase{FillPath::kScalar, "Scalar"},
                                           PathCase{FillPath::kSse2, "Sse2"},
                                           PathCase{FillPath::kAvx2, "Avx2"}),
                         [](const ::testing::TestParamInfo<PathCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
