// Candidate production in one pass over a sequence against the reference of
// one fold per window: the same regions (letters, structure, energy to the
// bit), in the same order, with the same rejected counts, on seeded random
// sequences of several lengths and compositions with N and gaps among the
// letters, under varied length, energy, hairpin and interior loop settings.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Alphabet.h"
#include "Region.h"
#include "Sequence.h"
#include "ViennaLib.h"

namespace {

struct Settings {
  int minLength;
  int maxLength;
  float energy;
  int hairpins;
  int maxInternalLoops;
};

std::ostream& operator<<(std::ostream& out, const Settings& s) {
  return out << "l=" << s.minLength << " L=" << s.maxLength << " e=" << s.energy
             << " H=" << s.hairpins << " I=" << s.maxInternalLoops;
}

struct KeptRegion {
  std::string letters;
  std::string structure;
  uint32_t energyBits;
  bool operator==(const KeptRegion& other) const {
    return letters == other.letters && structure == other.structure &&
           energyBits == other.energyBits;
  }
};

void PrintTo(const KeptRegion& region, std::ostream* out) {
  float energy;
  std::memcpy(&energy, &region.energyBits, sizeof energy);
  *out << region.letters << " " << region.structure << " " << energy;
}

uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

struct Production {
  std::vector<KeptRegion> regions;
  int rejected = 0;
  int skipped = 0;  // reference only: windows with a foreign character
};

Production Regions(const Sequence& sequence) {
  Production production;
  for (int k = 0; k < sequence.CountRegions(); ++k) {
    const Region& region = *sequence.GetRegionAtIndex(k);
    production.regions.push_back(
        {region.GetSequence(), region.GetStructure(), Bits(region.GetEnergy())});
  }
  production.rejected = sequence.CountRejectedRegions();
  return production;
}

// One fold per window through ViennaLib::Fold, then the same three tests.
Production OneFoldPerWindow(Sequence& sequence, const Settings& s) {
  const std::string& letters = sequence.GetLetters();
  const int n = sequence.GetLength();
  const int longest = std::min(s.maxLength, n);
  const float threshold =
      s.energy == 1.0f ? static_cast<float>(-1.0 - (9.0 * s.hairpins - 9.0)) : s.energy;
  const ViennaLib* vienna = ViennaLib::GetSharedInstance();
  Production production;
  std::vector<char> structure(std::max(longest, 0) + 1);
  for (int length = std::max(s.minLength, 1); length <= longest; ++length) {
    for (int start = 0; start + length <= n; ++start) {
      const std::string window = letters.substr(start, length);
      if (!Alphabet::GetSharedInstance()->SequenceIsCorrect(window)) {
        ++production.skipped;
        continue;
      }
      const float energy = vienna->Fold(window.c_str(), structure.data());
      bool kept = energy <= threshold &&
                  sequence.IsPadded(structure.data(), s.hairpins, s.minLength);
      if (kept) {
        std::unique_ptr<char[]> coarse(vienna->ConvertToCompact(structure.data()));
        kept = sequence.HasRequiredFold(coarse.get(), s.hairpins, s.maxInternalLoops);
      }
      if (kept) {
        // The region constructor sets the case of the letters.
        const Region region(window, structure.data(), energy, sequence);
        production.regions.push_back({region.GetSequence(), region.GetStructure(), Bits(energy)});
      } else {
        ++production.rejected;
      }
    }
  }
  return production;
}

// Random letters drawn from `weights` over "ACGU", with each letter replaced
// by N or by the gap at the given rates. Lower case now and then: the
// sequence reads it as upper case, U as T.
std::string RandomLetters(std::mt19937& rng, int length, const double (&weights)[4],
                          double nRate, double gapRate) {
  std::discrete_distribution<int> base(std::begin(weights), std::end(weights));
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::string letters;
  for (int k = 0; k < length; ++k) {
    const double roll = unit(rng);
    if (roll < nRate) letters += 'N';
    else if (roll < nRate + gapRate) letters += '-';
    else letters += (roll < 0.9 ? "ACGU" : "acgu")[base(rng)];
  }
  return letters;
}

class SpeedCandidateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Alphabet::CreateAlphabet("acgtACGT", '-');
    ViennaLib::GetSharedInstance()->SetNoLonelyPairs(true);
  }
  void TearDown() override {
    ViennaLib::GetSharedInstance()->FreeArrays();
    Alphabet::DestroyInstance();
  }
};

TEST_F(SpeedCandidateTest, OnePassMatchesOneFoldPerWindow) {
  const Settings settings[] = {
      {20, 40, 1.0f, 1, -1},   // the defaults
      {10, 24, 1.0f, 1, 0},    // no interior loop
      {14, 30, -4.5f, 1, 1},   // explicit threshold, at most one interior loop
      {24, 40, 1.0f, 2, -1},   // two hairpins: derived -10, 3 unpaired ends
      {22, 34, 0.5f, 2, 2},    // a positive threshold
      {0, 12, 1.0f, 1, -1},    // a minimum length of 0 reads as 1
      {-3, 9, 0.5f, 1, -1},    // a negative minimum length too
      {30, 20, 1.0f, 1, -1},   // minimum above maximum: no window
      {18, 18, -2.0f, 1, -1},  // one length only
      {28, 50, 1.0f, 1, 1},    // maximum beyond most sequences
  };
  struct Composition {
    const char* what;
    double weights[4];
    double nRate, gapRate;
  } compositions[] = {
      {"uniform", {1, 1, 1, 1}, 0.0, 0.0},
      {"GC-rich with N", {1, 3, 3, 1}, 0.01, 0.0},
      {"AU-rich with gaps", {3, 1, 1, 3}, 0.0, 0.02},
      {"G-rich with N and gaps", {1, 1, 3, 2}, 0.02, 0.02},
  };
  const int lengths[] = {0, 6, 17, 33, 80, 150};

  std::mt19937 rng(20240611);
  int kept = 0, keptTwoHairpins = 0, skipped = 0, rejected = 0, cases = 0;
  for (const Settings& s : settings) {
    for (const Composition& composition : compositions) {
      for (int length : lengths) {
        const std::string letters = RandomLetters(rng, length, composition.weights,
                                                  composition.nRate, composition.gapRate);
        SCOPED_TRACE(::testing::Message() << s << ", " << composition.what << ": " << letters);
        Sequence sequence("random", letters);
        // The one-pass fold needs no set-up of the folding arrays, whatever
        // state an earlier search left them in.
        const ViennaLib* vienna = ViennaLib::GetSharedInstance();
        switch (cases++ % 3) {
          case 0: vienna->FreeArrays(); break;
          case 1: vienna->InitializeFold(std::max(s.maxLength, 1)); break;
          case 2: vienna->InitializeFold(5); break;
        }
        sequence.ProduceRegionsInRange(s.minLength, s.maxLength, s.energy, s.hairpins,
                                       s.maxInternalLoops);
        const Production produced = Regions(sequence);
        const Production reference = OneFoldPerWindow(sequence, s);
        ASSERT_EQ(produced.regions, reference.regions);
        ASSERT_EQ(produced.rejected, reference.rejected);

        // A second call keeps what the first kept; if it kept nothing it
        // examines every window again and counts its rejections once more.
        sequence.ProduceRegionsInRange(s.minLength, s.maxLength, s.energy, s.hairpins,
                                       s.maxInternalLoops);
        const Production again = Regions(sequence);
        EXPECT_EQ(again.regions, reference.regions);
        EXPECT_EQ(again.rejected, reference.regions.empty() ? 2 * reference.rejected
                                                            : reference.rejected);

        kept += static_cast<int>(reference.regions.size());
        if (s.hairpins == 2) keptTwoHairpins += static_cast<int>(reference.regions.size());
        skipped += reference.skipped;
        rejected += reference.rejected;
      }
    }
  }
  // The cases reach every outcome: kept regions of one and of two hairpins,
  // rejections, and windows skipped for a foreign character.
  EXPECT_GT(kept, 100);
  EXPECT_GT(keptTwoHairpins, 5);
  EXPECT_GT(rejected, 10000);
  EXPECT_GT(skipped, 1000);
}

// A window whose fold ties between structures, and windows right beside an
// N, agree with the single folds even where the sequence outside a window
// could pair with its ends.
TEST_F(SpeedCandidateTest, WindowBordersAndForeignCharacters) {
  const std::string stemLoop = "GGGCGCAAGCCUUCGGGCUUGCGCCC";
  const std::string cases[] = {
      // Flanks that could extend the stem beyond the window.
      "CCCC" + stemLoop + "GGGG",
      // An N on each side of the stem-loop, and one inside a copy of it.
      "AN" + stemLoop + "NA" + stemLoop.substr(0, 13) + "N" + stemLoop.substr(14),
      // A gap inside the stem: folded, the gap cannot pair.
      stemLoop.substr(0, 3) + "-" + stemLoop.substr(4) + "AAAA" + stemLoop,
  };
  const Settings settings[] = {{10, 30, 1.0f, 1, -1}, {20, 40, 1.0f, 1, 0}};
  for (const std::string& letters : cases) {
    for (const Settings& s : settings) {
      SCOPED_TRACE(::testing::Message() << s << ": " << letters);
      Sequence sequence("s", letters);
      sequence.ProduceRegionsInRange(s.minLength, s.maxLength, s.energy, s.hairpins,
                                     s.maxInternalLoops);
      const Production produced = Regions(sequence);
      const Production reference = OneFoldPerWindow(sequence, s);
      EXPECT_FALSE(reference.regions.empty());
      EXPECT_EQ(produced.regions, reference.regions);
      EXPECT_EQ(produced.rejected, reference.rejected);
    }
  }
}

}  // namespace
