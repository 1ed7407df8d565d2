// The scoring alphabet: letter indices, substitution costs with the pairing
// rules, background counts and the scoring parameters file.
#include <cmath>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Alphabet.h"
#include "test_front_support.h"

namespace {

// Checks the scoring alphabet through one shared instance that SetUp builds and TearDown destroys,
// so counts and parameters changed by one test do not reach the next. Letter order gives the
// indices, and these pick the rows and columns of the cost table, the background counts and the
// frequencies. Structure characters passed along with two letters can replace the table's cost.
// The parameters file fills a separate set of nine numbers: eight read by index and the gap gamma.
class AlphabetTest : public ::testing::Test {
 protected:
  // Position in this string is the index: 'a' is 0, 't' is 3, 'A' is 4, 'T' is 7, and the gap
  // follows at 8. The cost and count tests below rely on this order.
  void SetUp() override { alphabet = Alphabet::CreateAlphabet("acgtACGT", '-'); }
  void TearDown() override { Alphabet::DestroyInstance(); }
  Alphabet* alphabet = nullptr;
};

TEST_F(AlphabetTest, IndicesOfLettersGapAndForeignCharacters) {
  EXPECT_EQ(alphabet->GetSize(), 9u);
  const std::string letters = "acgtACGT";
  for (unsigned k = 0; k < letters.size(); ++k) {
    EXPECT_EQ(alphabet->GetLetterIndex(letters[k]), static_cast<int>(k));
    EXPECT_EQ(alphabet->GetLetterAtIndex(k), letters[k]);
    EXPECT_TRUE(alphabet->HasLetter(letters[k]));
  }
  EXPECT_EQ(alphabet->GetLetterIndex('-'), 8);
  EXPECT_EQ(alphabet->GetLetterAtIndex(8), '-');
  // Indices past the gap also answer with the gap character, so an out-of-range index cannot be
  // told from index 8 by the result.
  EXPECT_EQ(alphabet->GetLetterAtIndex(9), '-');
  EXPECT_EQ(alphabet->GetLetterAtIndex(1000), '-');
  EXPECT_TRUE(alphabet->HasLetter('-'));
  // The byte 0xE9 is negative where char is signed, so the lookup must not use a raw char as an
  // array offset. The casts to int in the messages print such characters as numbers.
  for (char foreign : {'u', 'U', 'N', 'n', ' ', '\r', static_cast<char>(0xE9)}) {
    EXPECT_EQ(alphabet->GetLetterIndex(foreign), -1) << static_cast<int>(foreign);
    EXPECT_FALSE(alphabet->HasLetter(foreign)) << static_cast<int>(foreign);
  }
}

TEST_F(AlphabetTest, SequenceIsCorrectOnBothOverloads) {
  struct Case {
    const char* text;
    bool correct;
  } cases[] = {{"", true}, {"acgtACGT-", true}, {"ACGTN", false}, {"nACGT", false},
               {"AC GT", false}, {"ACGU", false}, {"ACGT\r", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(alphabet->SequenceIsCorrect(std::string(c.text)), c.correct) << c.text;
    EXPECT_EQ(alphabet->SequenceIsCorrect(c.text), c.correct) << c.text;
  }
}

TEST_F(AlphabetTest, CostTableFollowsIdentityCaseAndGapRules) {
  const std::string symbols = "acgtACGT-";
  // Rows and columns follow the order of `symbols`. Two lower-case letters score 2 or -1, two
  // upper-case letters 0.5 or -0.5, and mixed case gives -500 even for the same letter. A gap
  // against a letter costs -15, and gap against gap costs 0.
  const float expected[9][9] = {
      {2.0f, -1.0f, -1.0f, -1.0f, -500.0f, -500.0f, -500.0f, -500.0f, -15.0f},
      {-1.0f, 2.0f, -1.0f, -1.0f, -500.0f, -500.0f, -500.0f, -500.0f, -15.0f},
      {-1.0f, -1.0f, 2.0f, -1.0f, -500.0f, -500.0f, -500.0f, -500.0f, -15.0f},
      {-1.0f, -1.0f, -1.0f, 2.0f, -500.0f, -500.0f, -500.0f, -500.0f, -15.0f},
      {-500.0f, -500.0f, -500.0f, -500.0f, 0.5f, -0.5f, -0.5f, -0.5f, -15.0f},
      {-500.0f, -500.0f, -500.0f, -500.0f, -0.5f, 0.5f, -0.5f, -0.5f, -15.0f},
      {-500.0f, -500.0f, -500.0f, -500.0f, -0.5f, -0.5f, 0.5f, -0.5f, -15.0f},
      {-500.0f, -500.0f, -500.0f, -500.0f, -0.5f, -0.5f, -0.5f, 0.5f, -15.0f},
      {-15.0f, -15.0f, -15.0f, -15.0f, -15.0f, -15.0f, -15.0f, -15.0f, 0.0f}};
  for (int i = 0; i < 9; ++i) {
    for (int j = 0; j < 9; ++j) {
      const char a = symbols[i], b = symbols[j];
      EXPECT_EQ(alphabet->CalcAlignmentCost(a, b), expected[i][j]) << a << b;
      EXPECT_EQ(alphabet->GetAlignmentCost(a, b, '.', '.'), expected[i][j]) << a << b;
      float gapB = 0, aGap = 0, ab = 0;
      // One call yields three costs: gap against b (row 8), a against gap (column 8), and a
      // against b.
      alphabet->GetAlignmentCost(a, b, &gapB, &aGap, &ab);
      EXPECT_EQ(gapB, expected[8][j]);
      EXPECT_EQ(aGap, expected[i][8]);
      EXPECT_EQ(ab, expected[i][j]);
    }
  }
  // Null pointers are skipped.
  float only = 0;
  alphabet->GetAlignmentCost('a', 'c', nullptr, nullptr, &only);
  EXPECT_EQ(only, -1.0f);
}

// Equal brackets score 1 and opposite brackets -500, whatever the letters: 'a' and 'A' under two
// ')' give 1 where the table has -500. With dots, or with a 0 on either side, the table's cost
// stands.
TEST_F(AlphabetTest, StructureCharactersOverrideTheTable) {
  EXPECT_EQ(alphabet->GetAlignmentCost('a', 'g', '(', ')'), -500.0f);
  EXPECT_EQ(alphabet->GetAlignmentCost('G', 'C', ')', '('), -500.0f);
  EXPECT_EQ(alphabet->GetAlignmentCost('A', 'G', '(', '('), 1.0f);
  EXPECT_EQ(alphabet->GetAlignmentCost('a', 'A', ')', ')'), 1.0f);
  EXPECT_EQ(alphabet->GetAlignmentCost('a', 'A', '.', '.'), -500.0f);
  EXPECT_EQ(alphabet->GetAlignmentCost('a', '-', '.', 0), -15.0f);
  EXPECT_EQ(alphabet->GetAlignmentCost('-', '-', 0, 0), 0.0f);
  EXPECT_EQ(alphabet->GetAlignmentCost('C', 'C', '(', 0), 0.5f);
}

TEST_F(AlphabetTest, BackgroundCountsAndCachedTotal) {
  // Nothing has been counted yet, so the frequency is not a number rather than zero.
  EXPECT_TRUE(std::isnan(alphabet->GetLetterFrequencyAtIndex(0)));
  // Upper-case input is counted under the lower-case letters, which is why 'T' stays at 0 while
  // 't' reaches 2. The N is ignored, leaving a total of 1 + 1 + 1 + 2 = 5 and a frequency of 2 / 5
  // = 0.4 for index 3.
  alphabet->CountLettersOccurences("ACGTTN");
  EXPECT_EQ(alphabet->GetLetterOccurences('a'), 1);
  EXPECT_EQ(alphabet->GetLetterOccurences('c'), 1);
  EXPECT_EQ(alphabet->GetLetterOccurences('g'), 1);
  EXPECT_EQ(alphabet->GetLetterOccurences('t'), 2);
  EXPECT_EQ(alphabet->GetLetterOccurences('T'), 0);
  EXPECT_EQ(alphabet->GetLetterOccurences('N'), 0);
  EXPECT_EQ(alphabet->GetLetterOccurencesAtIndex(3), 2);
  EXPECT_EQ(alphabet->GetTotalOccurences(false), 5);
  EXPECT_FLOAT_EQ(alphabet->GetLetterFrequencyAtIndex(3), 0.4f);
  alphabet->CountLettersOccurences("aa-");
  EXPECT_EQ(alphabet->GetLetterOccurencesAtIndex(8), 1);
  // The second text adds two letters and a gap, but false returns the remembered 5. Passing true
  // recounts to 8, and that becomes the remembered value. A caller that needs the current total
  // after more counting must pass true.
  EXPECT_EQ(alphabet->GetTotalOccurences(false), 5);
  EXPECT_EQ(alphabet->GetTotalOccurences(true), 8);
  EXPECT_EQ(alphabet->GetTotalOccurences(false), 8);
}

TEST(AlphabetInstance, FallbackAlphabetAndLaterLetterWins) {
  // Removes any instance left over, so that GetSharedInstance has to build the fallback itself.
  Alphabet::DestroyInstance();
  Alphabet* fallback = Alphabet::GetSharedInstance();
  EXPECT_EQ(fallback->GetSize(), 5u);
  EXPECT_EQ(fallback->GetGap(), '_');
  EXPECT_EQ(fallback->GetLetterIndex('_'), 4);
  EXPECT_EQ(Alphabet::GetSharedInstance(), fallback);
  Alphabet::DestroyInstance();
  Alphabet::DestroyInstance();  // nothing left to destroy

  // A repeated letter keeps its later index; a gap among the letters takes
  // the gap's index.
  Alphabet repeated("abab-", '-');
  EXPECT_EQ(repeated.GetLetterIndex('a'), 2);
  EXPECT_EQ(repeated.GetLetterIndex('b'), 3);
  EXPECT_EQ(repeated.GetLetterIndex('-'), 5);
}

// The scoring parameters file: one free title line, then nine numbers.
TEST_F(AlphabetTest, ParametersFileTable) {
  using front_test::ScratchDir;
  ScratchDir dir;
  const std::string errorFor = "Errror while reading parameters file '";
  // The first eight expected values are the indexed parameters and the ninth is the gap gamma. The
  // defaults are 2, -500, 0.5, -1, -500, -0.5, -15, -15 and 0; a short or broken file replaces
  // only the leading ones. A file holding just one line is all title, so its numbers are not used
  // and no message appears.
  struct Case {
    const char* name;
    const char* content;  // nullptr: no such file
    bool message;
    float expected[9];
  } cases[] = {
      {"missing", nullptr, true, {2, -500, 0.5f, -1, -500, -0.5f, -15, -15, 0}},
      {"empty", "", true, {2, -500, 0.5f, -1, -500, -0.5f, -15, -15, 0}},
      {"one line", "1 2 3 4 5 6 7 8 9\n", false, {2, -500, 0.5f, -1, -500, -0.5f, -15, -15, 0}},
      {"nine on one line", "title\n1 2 3 4 5 6 7 8 9\n", false, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"nine over several lines", "my scores\n1.5\t-2\n3e1\n\n  4 5 6\n7 8\n0.25 trailing words",
       false, {1.5f, -2, 30, 4, 5, 6, 7, 8, 0.25f}},
      {"windows line ends", "title\r\n1 2 3\r\n4 5 6\r\n7 8 9\r\n", false, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"fewer than nine", "title\n1 2 3\n", false, {1, 2, 3, -1, -500, -0.5f, -15, -15, 0}},
      {"stops at a word", "title\n1 2 x 4 5 6 7 8 9\n", false, {1, 2, 0.5f, -1, -500, -0.5f, -15, -15, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh instance restores the defaults; otherwise values read in one case would show up in
    // the next, since parsing leaves unread parameters as they were.
    Alphabet::DestroyInstance();
    alphabet = Alphabet::CreateAlphabet("acgtACGT", '-');
    const std::string path = dir / c.name;
    if (c.content != nullptr) dir.Write(c.name, c.content);
    testing::internal::CaptureStdout();
    alphabet->ParseScoringFile(path);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, c.message ? errorFor + path + "'\n" : "");
    for (int k = 0; k < 8; ++k) EXPECT_EQ(alphabet->GetScoringParameter(k), c.expected[k]) << k;
    EXPECT_EQ(alphabet->GetGapGamma(), c.expected[8]);
    // The cost table never reads the parameters.
    EXPECT_EQ(alphabet->GetAlignmentCost('a', 'a', '.', '.'), 2.0f);
  }
}

TEST_F(AlphabetTest, LongTitleLineIsReadLikeAnyOther) {
  front_test::ScratchDir dir;
  // If only part of the 5000-character title were skipped, the rest of it would be met where
  // numbers are expected, and parameter 0 would keep its default 2 instead of becoming 1.
  const std::string path = dir.Write("long", std::string(5000, '#') + "\n1 2 3 4 5 6 7 8 9\n");
  testing::internal::CaptureStdout();
  alphabet->ParseScoringFile(path);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(alphabet->GetScoringParameter(0), 1.0f);
  EXPECT_EQ(alphabet->GetGapGamma(), 9.0f);
}

TEST_F(AlphabetTest, LaterReadsKeepValuesTheFileCannotGive) {
  front_test::ScratchDir dir;
  // None of these nine values equals its default, so the 3 and the 9 found after a two-number file
  // show that the earlier settings were kept, not reset.
  alphabet->SetScoringParameters(1, 2, 3, 4, 5, 6, 7, 8, 9);
  alphabet->ParseScoringFile(dir.Write("p", "title\n10 20\n"));
  EXPECT_EQ(alphabet->GetScoringParameter(0), 10.0f);
  EXPECT_EQ(alphabet->GetScoringParameter(1), 20.0f);
  EXPECT_EQ(alphabet->GetScoringParameter(2), 3.0f);
  EXPECT_EQ(alphabet->GetGapGamma(), 9.0f);
}

}  // namespace
