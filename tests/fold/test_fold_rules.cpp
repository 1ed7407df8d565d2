// How the engine reads letters and structures, the isolated-pair switch, the
// life cycle of the work arrays and the fatal errors of the plain calls.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "helixfold/helixfold.h"

namespace {

std::string RandomText(int length, const std::string& letters, std::mt19937* generator) {
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  std::string text;
  for (int k = 0; k < length; ++k) text += letters[pick(*generator)];
  return text;
}

struct Fold {
  std::string structure;
  float energy;
};

Fold FoldOf(const std::string& letters) {
  std::vector<char> structure(letters.size() + 1);
  const float energy = helixfold::Fold(letters.c_str(), structure.data());
  return {structure.data(), energy};
}

int EnergyOf(const std::string& letters, const std::string& structure) {
  int energy = 0;
  std::string warnings;
  EXPECT_EQ(helixfold::TryEnergyOfStructure(letters, structure, &energy, &warnings),
            helixfold::EvalStatus::Ok);
  return energy;
}

int DcalOf(float energy) { return static_cast<int>(std::lround(energy * 100.0f)); }

// Partners of a balanced dot-bracket structure, -1 when unpaired.
std::vector<int> Partners(const std::string& structure) {
  std::vector<int> partner(structure.size(), -1);
  std::vector<int> open;
  for (int x = 0; x < static_cast<int>(structure.size()); ++x) {
    if (structure[x] == '(') open.push_back(x);
    if (structure[x] == ')') {
      partner[x] = open.back();
      partner[open.back()] = x;
      open.pop_back();
    }
  }
  return partner;
}

bool HasIsolatedPair(const std::string& structure) {
  const std::vector<int> partner = Partners(structure);
  const int n = static_cast<int>(structure.size());
  for (int i = 0; i < n; ++i) {
    if (partner[i] <= i) continue;
    const int j = partner[i];
    const bool inner = i + 1 < j - 1 && partner[i + 1] == j - 1;
    const bool outer = i > 0 && j + 1 < n && partner[i - 1] == j + 1;
    if (!inner && !outer) return true;
  }
  return false;
}

class RulesTest : public ::testing::Test {
 protected:
  void SetUp() override { helixfold::SetNoLonelyPairs(true); }
  void TearDown() override { helixfold::SetNoLonelyPairs(true); }
};

TEST_F(RulesTest, EveryForeignCharacterFoldsLikeN) {
  // Blanks are left out: the tetraloop lookup reads them literally.
  std::mt19937 generator(3);
  for (int round = 0; round < 40; ++round) {
    const std::string text = RandomText(45, "ACGUACGUACGUGC-", &generator);
    const Fold reference = FoldOf(text);
    for (const char foreign : {'N', 'n', '.', '_', 'R', 'Y', '7', '~'}) {
      std::string changed = text;
      for (char& c : changed)
        if (c == '-') c = foreign;
      const Fold fold = FoldOf(changed);
      EXPECT_EQ(fold.structure, reference.structure) << text << " with " << foreign;
      EXPECT_EQ(fold.energy, reference.energy) << text << " with " << foreign;
    }
  }
}

TEST_F(RulesTest, SpecialLettersPairAndStackAsTheirStandardCounterparts) {
  // X pairs with K like G with C and counts as G beside a pair, K as C; I
  // pairs with A and U and counts as an unknown base beside a pair.
  const struct {
    const char* special;
    const char* standard;
    const char* structure;
  } kCases[] = {
      {"XXXAAAAKKK", "GGGAAAACCC", "(((....)))"},
      {"KKXAAAAKXX", "CCGAAAACGG", "(((....)))"},
      {"GXGAAAAACKC", "GGGAAAAACCC", "(((.....)))"},
      {"GGIAAAAUCC", "GGAAAAAUCC", "(((....)))"},
      {"GGUAAAAICC", "GGUAAAAACC", "(((....)))"},
      {"GGGIAAACCC", "GGGNAAACCC", "(((....)))"},
      {"GGGAAAACXCC", "GGGAAAACGCC", "(((.....)))"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(EnergyOf(c.special, c.structure), EnergyOf(c.standard, c.structure)) << c.special;
}

TEST_F(RulesTest, EachLetterPairsOnlyWithItsPartners) {
  // The closing pair of a hairpin of four A, stacked on G.C. A pair that
  // cannot form is scored as non-canonical and named in a warning; X.K and
  // K.X score as G.C and C.G, A.I and I.U as A.U, I.A and U.I as U.A.
  const std::map<std::string, std::string> kPartners = {
      {"AU", "AU"}, {"UA", "UA"}, {"GC", "GC"}, {"CG", "CG"}, {"GU", "GU"}, {"UG", "UG"},
      {"XK", "GC"}, {"KX", "CG"}, {"AI", "AU"}, {"IU", "AU"}, {"IA", "UA"}, {"UI", "UA"}};
  const std::string kLetters = "ACGUXKI";
  for (const char first : kLetters) {
    for (const char second : kLetters) {
      const std::string pair{first, second};
      const std::string text = "GG" + std::string(1, first) + "AAAA" + second + "CC";
      int energy = 0;
      std::string warnings;
      ASSERT_EQ(helixfold::TryEnergyOfStructure(text, "(((....)))", &energy, &warnings),
                helixfold::EvalStatus::Ok);
      const auto partner = kPartners.find(pair);
      if (partner == kPartners.end()) {
        EXPECT_EQ(warnings, "WARNING: bases 3 and 8 (" + pair + ") can't pair!\n") << text;
        continue;
      }
      EXPECT_EQ(warnings, "") << text;
      const std::string standard = "GG" + partner->second.substr(0, 1) + "AAAA" +
                                   partner->second.substr(1) + "CC";
      EXPECT_EQ(energy, EnergyOf(standard, "(((....)))")) << text;
    }
  }
}

TEST_F(RulesTest, FoldsPairTheSpecialLetters) {
  // I pairs with A: the whole text closes into one helix.
  const Fold inosine = FoldOf("IIIIIGGGGAAAACCCCAAAAA");
  EXPECT_EQ(inosine.structure, "(((((((((....)))))))))");
  EXPECT_EQ(DcalOf(inosine.energy), -1060);
  // X and K fold as G and C do where no tetraloop bonus applies (lower case).
  std::mt19937 generator(17);
  for (int round = 0; round < 60; ++round) {
    const std::string special = RandomText(20 + round, "XKXKA", &generator);
    std::string standard = special;
    for (char& c : standard) c = c == 'X' ? 'g' : c == 'K' ? 'c' : 'a';
    const Fold expected = FoldOf(standard);
    const Fold fold = FoldOf(special);
    EXPECT_EQ(fold.structure, expected.structure) << special;
    EXPECT_EQ(fold.energy, expected.energy) << special;
  }
}

TEST_F(RulesTest, InteriorLoopsReachThirtyUnpairedLettersOnEitherSide) {
  // The largest two-pair loop a fold may hold: 30 unpaired letters on one
  // side and none on the other, the inner helix holding the tetraloop GGAAAC.
  const std::string tail(30, 'A');
  const std::string dots(30, '.');
  const Fold fiveSide = FoldOf("GGCGCGGC" + tail + "CGUCCGAGGAAACUCGGACGGCCGCGCC");
  EXPECT_EQ(fiveSide.structure, "((((((((" + dots + "((((((((....))))))))))))))))");
  EXPECT_EQ(DcalOf(fiveSide.energy), -3251);
  // The same loop on the 3' side: the fold is at least as good as it.
  const std::string threeSide = "GGCGCGGCCGUCCGAGGAAACUCGGACG" + tail + "GCCGCGCC";
  const int designed = EnergyOf(threeSide, "((((((((((((((((....))))))))" + dots + "))))))))");
  EXPECT_LE(DcalOf(FoldOf(threeSide).energy), designed);
  EXPECT_LT(designed, -3000);
}

TEST_F(RulesTest, MultiloopsUseTheirLastSplitWhenIsolatedPairsAreAllowed) {
  // No reference rows exist with isolated pairs allowed. This relies on the
  // reference library's fold of this text in that mode, -30.50 (its last
  // branch is a lone pair closing three letters at the end of the loop), and
  // on the evaluation, checked on the reference rows, scoring the structure.
  helixfold::SetNoLonelyPairs(false);
  const std::string text = "GGCGCGGC" + std::string(31, 'A') + "CGUCCGAGGAAACUCGGACGCAAAGGCCGCGCC";
  const Fold fold = FoldOf(text);
  EXPECT_EQ(DcalOf(fold.energy), -3050);
  EXPECT_EQ(EnergyOf(text, fold.structure), -3050);
  EXPECT_TRUE(HasIsolatedPair(fold.structure)) << fold.structure;
}

TEST_F(RulesTest, LoopsAboveThirtyGrowWithTheTruncatedLogarithm) {
  // Hairpins closed by G.C with A at both loop ends differ from the one of 30
  // by trunc(107.856 ln(size / 30)) only.
  const auto hairpin = [](int size) {
    return EnergyOf("GG" + std::string(size, 'A') + "CC", "((" + std::string(size, '.') + "))");
  };
  const int thirty = hairpin(30);
  const struct {
    int size;
    int extra;
  } kSizes[] = {{31, 3}, {33, 10}, {40, 31}, {50, 55}, {60, 74}};
  for (const auto& c : kSizes) EXPECT_EQ(hairpin(c.size) - thirty, c.extra) << c.size;
  EXPECT_EQ(EnergyOf("GGG" + std::string(40, 'A') + "CCC", "(((" + std::string(40, '.') + ")))"),
            30);
}

TEST_F(RulesTest, CoarseGrainedLetterOfEachLoop) {
  // The reference's strings: a loop with two or more helices inside is M.
  const struct {
    const char* structure;
    const char* coarse;
  } kCases[] = {
      {"", "(R)"},
      {"....", "(R)"},
      {"..((((...))))..", "((H)R)"},
      {"((((...)).))", "(((H)B)R)"},
      {"((.((...)).))", "(((H)I)R)"},
      {"(((...)).)", "(((H)I)R)"},
      {"(.((...)))", "(((H)B)R)"},
      {".((...))..((...)).", "((H)(H)R)"},
      {"((((...))((...))))", "(((H)(H)M)R)"},
      {"((..((...))..((...))..))", "(((H)(H)M)R)"},
      {"(((...))).((..((...))..))", "((H)((H)I)R)"},
      {"(((((......((((((.((......)).))))))...((((..((((........))))..)))).)))))....",
       "((((H)I)((H)I)M)R)"},
  };
  for (const auto& c : kCases) EXPECT_EQ(helixfold::CoarseGrained(c.structure), c.coarse) << c.structure;
}

TEST_F(RulesTest, TetraloopBonusNeedsTheListedLettersAsWritten) {
  const char* kLoop = "((((....))))";
  // GCGC UUCG GCGC carries the CUUCGG bonus only in upper-case RNA.
  const int upper = EnergyOf("GCGCUUCGGCGC", kLoop);
  EXPECT_EQ(upper, -840);
  EXPECT_EQ(EnergyOf("GCGCTTCGGCGC", kLoop), upper + 300);
  EXPECT_EQ(EnergyOf("GCGcuucgGCGC", kLoop), upper + 300);
  EXPECT_EQ(EnergyOf("gcgcuucggcgc", kLoop), upper + 300);
  // With a blank among the six letters the list is searched as one text:
  // "AC GGU" spans its first two entries and takes the first one's bonus.
  EXPECT_EQ(EnergyOf("AC GGU", "(....)") - EnergyOf("ACNGGU", "(....)"), -300);
}

TEST_F(RulesTest, FoldsHaveNoIsolatedPairsWhenForbidden) {
  std::mt19937 generator(11);
  int lonelyWhenAllowed = 0;
  for (int round = 0; round < 150; ++round) {
    const std::string text = RandomText(20 + round % 50, "ACGU", &generator);
    helixfold::SetNoLonelyPairs(true);
    const Fold strict = FoldOf(text);
    helixfold::SetNoLonelyPairs(false);
    const Fold free = FoldOf(text);
    EXPECT_FALSE(HasIsolatedPair(strict.structure)) << text;
    EXPECT_LE(free.energy, strict.energy) << text;
    lonelyWhenAllowed += HasIsolatedPair(free.structure);
    for (const Fold& fold : {strict, free})
      EXPECT_EQ(EnergyOf(text, fold.structure), DcalOf(fold.energy)) << text << " " << fold.structure;
  }
  EXPECT_GT(lonelyWhenAllowed, 0);
}

TEST_F(RulesTest, EvaluationReportsWhyAStructureCannotBeEvaluated) {
  const struct {
    const char* letters;
    const char* structure;
    helixfold::EvalStatus status;
  } kCases[] = {
      {"GGGAAACCC", "(((...)))", helixfold::EvalStatus::Ok},
      {"GGGAAACCC", "((.[.].))", helixfold::EvalStatus::Ok},
      {"GGGAAACCC", "((...))", helixfold::EvalStatus::UnequalLength},
      {"GGGAAACCC", "(((...))).", helixfold::EvalStatus::UnequalLength},
      {"GGGAAACCC", "((((...)))", helixfold::EvalStatus::UnequalLength},
      {"GGGAAACCC", "(((...)).", helixfold::EvalStatus::UnbalancedBrackets},
      {"GGGAAACCC", "((...))))", helixfold::EvalStatus::UnbalancedBrackets},
      {"GGGAAACCC", ")(.....()", helixfold::EvalStatus::UnbalancedBrackets},
      {"", "", helixfold::EvalStatus::Ok},
  };
  for (const auto& c : kCases) {
    int energy = 12345;
    EXPECT_EQ(helixfold::TryEnergyOfStructure(c.letters, c.structure, &energy, nullptr), c.status)
        << c.structure;
    if (c.status != helixfold::EvalStatus::Ok) {
      EXPECT_EQ(energy, 12345);
    }
  }
  // Tiny hairpins really add 1,000,000 dcal/mol.
  EXPECT_EQ(EnergyOf("GAC", "(.)"), 999890);
  EXPECT_EQ(EnergyOf("GC", "()"), 999760);
}

TEST_F(RulesTest, WorkArraysGrowAndReleaseWithoutChangingResults) {
  const std::string text = "GCGGAUUUAGCUCAGUUGGGAGAGCGCCAGACUGAAGAUCUGGAGGUCCUGUGUUCGAUCCACAGAAUUCGCACCA";
  helixfold::FreeArrays();
  helixfold::FreeArrays();
  EXPECT_EQ(helixfold::Capacity(), 0);
  const Fold grown = FoldOf(text);
  EXPECT_EQ(grown.structure,
            "(((((......((((((.((......)).))))))...((((..((((........))))..)))).)))))....");
  EXPECT_EQ(helixfold::Capacity(), static_cast<int>(text.size()));
  EXPECT_EQ(FoldOf("GGGGAAACCCC").structure, "(((....))).");
  EXPECT_EQ(helixfold::Capacity(), static_cast<int>(text.size()));
  EXPECT_EQ(FoldOf("").structure, "");

  std::mt19937 generator(5);
  for (int cycle = 0; cycle < 300; ++cycle) {
    helixfold::InitializeFold(1 + cycle % 97);
    EXPECT_EQ(helixfold::Capacity(), 1 + cycle % 97);
    const Fold fold = FoldOf(cycle % 10 == 0 ? text : RandomText(cycle % 60, "ACGU", &generator));
    if (cycle % 10 == 0) {
      EXPECT_EQ(fold.structure, grown.structure);
    }
    helixfold::FreeArrays();
    if (cycle % 7 == 0) helixfold::FreeArrays();
  }
  EXPECT_FALSE(helixfold::TryInitializeFold(0));
  EXPECT_EQ(helixfold::Capacity(), 0);
}

TEST(FatalErrors, EndTheProcessWithTheLibraryMessage) {
  EXPECT_EXIT(helixfold::InitializeFold(0), ::testing::ExitedWithCode(1),
              "^\ninitialize_fold: argument must be greater 0\n$");
  EXPECT_EXIT(helixfold::EnergyOfStructure("GGGAAACCC", "((...))"), ::testing::ExitedWithCode(1),
              "^\nenergy_of_struct: string and structure have unequal length\n$");
  EXPECT_EXIT(helixfold::EnergyOfStructure("GGGAAACCC", "(((...))."), ::testing::ExitedWithCode(1),
              "^\\(\\(\\(\\.\\.\\.\\)\\)\\.\n\nunbalanced brackets in make_pair_table\n$");
  EXPECT_EXIT(helixfold::CoarseGrained("((.x.))"), ::testing::ExitedWithCode(1),
              "^\nJunk in structure at aux_structure\n\n$");
}

TEST(FatalErrors, FoldOfNothingBeforeAnySetUp) {
  // A fresh process: nothing has been set up there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        char structure[1];
        helixfold::Fold("", structure);
      },
      ::testing::ExitedWithCode(1), "initialize_fold: argument must be greater 0");
}

}  // namespace
