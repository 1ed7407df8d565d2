// Speed of the region-to-profile alignment tables, the heart of every search
// step: seeded random regions of 30 to 40 letters against a profile grown
// from ten of them, filled one at a time by the reference table and several
// at once on each vector path (scalar lanes, SSE2, AVX2), then the whole
// score of an extension per path. Prints cells per second, the speed-up
// over the reference, and a checksum of the directions that every path must
// share.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Alphabet.h"
#include "Profile.h"
#include "ProfileDistanceTable.h"
#include "Region.h"
#include "Sequence.h"

namespace {

using FillPath = ProfileDistanceTable::FillPath;
using Clock = std::chrono::steady_clock;

constexpr unsigned kSeed = 20261223;
constexpr int kRegions = 512;
constexpr double kSecondsPerFigure = 0.4;

std::unique_ptr<Region> RandomRegion(std::mt19937& random, Sequence& owner) {
  const int length = 30 + static_cast<int>(random() % 11);
  std::string letters, structure;
  for (int k = 0; k < length; ++k) {
    letters += "ACGT"[random() % 4];
    structure += "..()"[random() % 4];
  }
  return std::make_unique<Region>(letters, structure, 0.0f, owner);
}

// Runs `pass` (one pass over all regions) until the time is spent; returns
// passes per second.
template <typename Pass>
double PassesPerSecond(Pass pass) {
  long passes = 0;
  const auto begin = Clock::now();
  double seconds = 0.0;
  do {
    pass();
    ++passes;
    seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  } while (seconds < kSecondsPerFigure);
  return passes / seconds;
}

std::uint64_t Mix(std::uint64_t sum, int direction) { return sum * 1000003u + direction; }

}  // namespace

int main() {
  Alphabet::CreateAlphabet("acgtACGT", '-');
  Sequence owner("bench", "ACGT");
  Alphabet::GetSharedInstance()->GetTotalOccurences(true);
  std::mt19937 random(kSeed);

  std::vector<std::unique_ptr<Region>> grown;
  for (int k = 0; k < 10; ++k) grown.push_back(RandomRegion(random, owner));
  std::vector<std::unique_ptr<Profile>> chain;
  chain.push_back(std::make_unique<Profile>(grown[0].get(), grown[1].get()));
  for (int k = 2; k < 10; ++k)
    chain.push_back(std::make_unique<Profile>(*chain.back(), grown[k].get()));
  const Profile& profile = *chain.back();
  profile.GetColumnCosts();

  std::vector<std::unique_ptr<Region>> owned;
  std::vector<Region*> regions;
  long cells = 0;
  for (int k = 0; k < kRegions; ++k) {
    owned.push_back(RandomRegion(random, owner));
    regions.push_back(owned.back().get());
    cells += static_cast<long>(regions.back()->GetSize() + 1) * (profile.GetLength() + 1);
  }
  std::printf("profile of %u columns, %d regions of 30 to 40 letters, %ld cells a pass (seed %u)\n",
              profile.GetLength(), kRegions, cells, kSeed);

  std::uint64_t referenceSum = 0;
  const double reference = PassesPerSecond([&] {
    std::uint64_t sum = 0;
    for (const Region* region : regions) {
      ProfileDistanceTable table(&profile, region);
      sum = Mix(sum, table.GetDirection(region->GetSize(), profile.GetLength()));
      sum = Mix(sum, table.GetDirection(region->GetSize() / 2, profile.GetLength() / 2));
    }
    referenceSum = sum;
  });
  std::printf("%-22s %8.1f Mcells/s  %5.2fx  directions %016llx\n", "reference table",
              reference * cells / 1e6, 1.0, static_cast<unsigned long long>(referenceSum));

  const FillPath paths[] = {FillPath::kScalar, FillPath::kSse2, FillPath::kAvx2};
  ProfileDistanceTable::LaneTables lanes;
  lanes.Prepare(profile);
  for (FillPath path : paths) {
    if (!ProfileDistanceTable::HasPath(path)) {
      std::printf("%-22s not on this processor\n", ProfileDistanceTable::PathName(path));
      continue;
    }
    const int width = ProfileDistanceTable::LaneCount(path);
    std::uint64_t laneSum = 0;
    const double rate = PassesPerSecond([&] {
      std::uint64_t sum = 0;
      for (int first = 0; first < kRegions; first += width) {
        lanes.Fill(path, regions.data() + first, width, false);
        for (int k = 0; k < width; ++k) {
          const Region& region = *regions[first + k];
          sum = Mix(sum, lanes.GetDirection(k, region.GetSize(), profile.GetLength()));
          sum = Mix(sum, lanes.GetDirection(k, region.GetSize() / 2, profile.GetLength() / 2));
        }
      }
      laneSum = sum;
    });
    char name[64];
    std::snprintf(name, sizeof name, "fill %s (%d lanes)", ProfileDistanceTable::PathName(path),
                  width);
    std::printf("%-22s %8.1f Mcells/s  %5.2fx  directions %016llx%s\n", name, rate * cells / 1e6,
                rate / reference, static_cast<unsigned long long>(laneSum),
                laneSum == referenceSum ? "" : "  DIFFERS");
  }

  // The whole score of an extension: one at a time the reference way (the
  // profile built), then in batches on each path.
  std::vector<float> scores(kRegions);
  std::uint32_t referenceScores = 0;
  const double built = PassesPerSecond([&] {
    std::uint32_t sum = 0;
    for (Region* region : regions) {
      Profile extension(profile, region);
      const float score = extension.GetScore(false);
      std::uint32_t bits;
      std::memcpy(&bits, &score, sizeof bits);
      sum = sum * 31u + bits;
    }
    referenceScores = sum;
  });
  std::printf("%-22s %8.0f extensions/s  %5.2fx  scores %08x\n", "built profiles",
              built * kRegions, 1.0, referenceScores);
  for (FillPath path : paths) {
    if (!ProfileDistanceTable::HasPath(path)) continue;
    std::uint32_t batchScores = 0;
    const double rate = PassesPerSecond([&] {
      Profile::ScoreOfExtensions(profile, regions.data(), regions.size(), scores.data(), path);
      std::uint32_t sum = 0;
      for (float score : scores) {
        std::uint32_t bits;
        std::memcpy(&bits, &score, sizeof bits);
        sum = sum * 31u + bits;
      }
      batchScores = sum;
    });
    char name[64];
    std::snprintf(name, sizeof name, "scores, %s", ProfileDistanceTable::PathName(path));
    std::printf("%-22s %8.0f extensions/s  %5.2fx  scores %08x%s\n", name, rate * kRegions,
                rate / built, batchScores, batchScores == referenceScores ? "" : "  DIFFERS");
  }
  return 0;
}
