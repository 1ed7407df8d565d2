// Stored profile entries of the input file: the header, the row lines, the
// end of an entry, every Italian message, Windows line ends, lines of any
// length, and a printed report block read back as an entry.
#include <cstdio>
#include <iterator>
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

const std::string kEmpty = "La dimensione del profilo letto e' vuota!\n";
const std::string kWrongSize = "La dimensione del profilo letto e' sbagliata!\n";
const std::string kBadLine = "Errore nella lettura del profilo dal file nella riga ";
const std::string kOtherLength = "La riga ha lunghezza diversa da quelle precedenti!\n";

// Nine row lines of `width` values: row r, column c holds r + c / 10.
std::string FullRows(int width, const std::string& lineEnd = "\n") {
  std::string text;
  const std::string symbols = "acgtACGT-";
  for (std::size_t r = 0; r < symbols.size(); ++r) {
    text += symbols[r];
    for (int c = 0; c < width; ++c) text += "\t" + std::to_string(r) + "." + std::to_string(c % 10);
    text += lineEnd;
  }
  return text;
}

std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int k = 0; k < times; ++k) repeated += text;
  return repeated;
}

struct Cell {
  char symbol;
  unsigned column;
  float value;
};

struct ReaderCase {
  const char* name;
  std::string entry;  // the text after '#'
  std::string messages;
  float score;  // as GetScore gives it: an entry's 0 is computed
  unsigned lostRegions;
  unsigned length;
  std::vector<Cell> cells;
  std::string rest;  // what the entry leaves in the stream
};

void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }

class ProfileReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ProfileReaderTest, MessagesProfileAndRestOfInput) {
  const ReaderCase& c = GetParam();
  profile_test::RunAlphabet();
  std::istringstream stream(c.entry);
  std::unique_ptr<Profile> profile;
  EXPECT_EQ(CapturedOutput([&] { profile = std::make_unique<Profile>(stream); }), c.messages);
  EXPECT_EQ(profile->GetScore(false), c.score);
  EXPECT_EQ(profile->CountLostRegions(), c.lostRegions);
  EXPECT_EQ(profile->CountKnownRegions(), 0u);
  ASSERT_EQ(profile->GetLength(), c.length);
  for (const Cell& cell : c.cells)
    EXPECT_EQ(profile->GetFrequency(profile_test::RunAlphabet().GetLetterIndex(cell.symbol),
                                    cell.column),
              cell.value)
        << cell.symbol << " column " << cell.column;
  // Every row is readable at every column, missing and short rows as zeros.
  for (unsigned r = 0; r < profile->GetHeight(); ++r)
    for (unsigned column = 0; column < profile->GetLength(); ++column)
      profile->GetFrequency(r, column);
  stream.clear();
  const std::string rest{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  EXPECT_EQ(rest, c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ProfileReaderTest,
    ::testing::Values(
        // The empty line ending the entry is consumed.
        ReaderCase{"NineRowsOfFive", "12.5 7 trailing words\n" + FullRows(5) + "\n>next\n", "",
                   12.5f, 7, 5, {{'a', 0, 0.0f}, {'c', 4, 1.4f}, {'-', 2, 8.2f}}, ">next\n"},
        ReaderCase{"RowsInAnyOrder",
                   "1 2\n-\t8.0\nT\t7.0\nG\t6.0\nC\t5.0\nA\t4.0\nt\t3.0\ng\t2.0\nc\t1.0\na\t0.5\n",
                   "", 1.0f, 2, 1, {{'a', 0, 0.5f}, {'A', 0, 4.0f}, {'-', 0, 8.0f}}, ""},
        ReaderCase{"HeaderAcrossLines", "\n  3.5\n4\n" + FullRows(2), "", 3.5f, 4, 2,
                   {{'t', 1, 3.1f}}, ""},
        // The later a row wins; the gap row is then missing.
        ReaderCase{"RepeatedRowAndMissingRow",
                   "1 1\na 0.1 0.2\nc 1 1\ng 1 1\nt 1 1\nA 1 1\nC 1 1\nG 1 1\nT 1 1\na 0.3 0.4\n",
                   kWrongSize, 1.0f, 1, 2, {{'a', 0, 0.3f}, {'a', 1, 0.4f}, {'-', 1, 0.0f}}, ""},
        ReaderCase{"LeadingBlanksAndTrailingWord", "1 1\n  \ta 0.5 0.25 x 7\n \t- 0.5 0.75\n",
                   Repeat(kWrongSize, 7), 1.0f, 1, 2, {{'a', 1, 0.25f}, {'-', 1, 0.75f}}, ""},
        // The failing line is consumed, the rest stays for the input reader.
        ReaderCase{"LineWithoutSymbol", "1 1\na 0.5 0.5\nx 1 2\nc 1 1\n",
                   kBadLine + "x 1 2\n" + Repeat(kWrongSize, 8), 1.0f, 1, 2, {{'a', 0, 0.5f}},
                   "c 1 1\n"},
        ReaderCase{"LineOfBlanksOnly", "1 1\na 1\n   \n",
                   kBadLine + "   \n" + Repeat(kWrongSize, 8), 1.0f, 1, 1, {}, ""},
        ReaderCase{"LineOfAnotherLength", "1 1\na 1 2\nc 1 2 3\ng 1 2\n",
                   kBadLine + "c 1 2 3\n" + kOtherLength + Repeat(kWrongSize, 8), 1.0f, 1, 2,
                   {{'a', 1, 2.0f}, {'c', 1, 0.0f}}, "g 1 2\n"},
        ReaderCase{"NextItemIsLeftInTheStream", "1 1\n" + FullRows(1) + ">seq\nACGT\n", "",
                   1.0f, 1, 1, {}, ">seq\nACGT\n"},
        ReaderCase{"NextProfileIsLeftInTheStream", "1 1\n" + FullRows(1) + "#2 2\n", "", 1.0f,
                   1, 1, {}, "#2 2\n"},
        ReaderCase{"NoRowWithValues", "1 1\na\nc x\n", kEmpty, 1.0f, 1, 0, {}, ""},
        ReaderCase{"NoRowsAtAll", "1 1\n\n!block\n", kEmpty, 1.0f, 1, 0, {}, "!block\n"},
        // The stream stays failed: nothing more is read from the input.
        ReaderCase{"ScoreUnreadable", "abc 3\n" + FullRows(1),
                   "Errore nella lettura del punteggio\n"
                   "Errore nella lettura del numero di regioni\n" + kEmpty,
                   -std::numeric_limits<float>::infinity(), 0, 0, {}, "abc 3\n" + FullRows(1)},
        ReaderCase{"RegionCountUnreadable", "2.5 x\n" + FullRows(1),
                   "Errore nella lettura del numero di regioni\n" + kEmpty, 2.5f, 0, 0, {},
                   "x\n" + FullRows(1)},
        // Windows line ends read like plain ones, the empty line included.
        ReaderCase{"WindowsLineEnds", "12.5 7\r\n" + FullRows(3, "\r\n") + "\r\n>next\r\n", "",
                   12.5f, 7, 3, {{'-', 2, 8.2f}}, ">next\r\n"},
        ReaderCase{"WindowsLineQuotedWithoutCarriageReturn", "1 1\r\na 1\r\nx 2\r\n",
                   kBadLine + "x 2\n" + Repeat(kWrongSize, 8), 1.0f, 1, 1, {}, ""},
        // Lines of any length: 3000 values of about four characters each.
        ReaderCase{"VeryLongLines", "1 1\n" + FullRows(3000), "", 1.0f, 1, 3000,
                   {{'g', 2999, 2.9f}, {'-', 1234, 8.4f}}, ""}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

TEST(ProfileReader, RowOrderDoesNotMatter) {
  profile_test::RunAlphabet();
  const std::string lines = FullRows(4);
  std::vector<std::string> rows;
  std::istringstream split(lines);
  for (std::string line; std::getline(split, line);) rows.push_back(line + "\n");
  std::string reversed;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) reversed += *row;
  std::istringstream inOrder("1 1\n" + lines), inReverse("1 1\n" + reversed);
  Profile first(inOrder), second(inReverse);
  ASSERT_EQ(first.GetLength(), 4u);
  ASSERT_EQ(second.GetLength(), 4u);
  for (unsigned r = 0; r < 9; ++r)
    for (unsigned c = 0; c < 4; ++c) EXPECT_EQ(first.GetFrequency(r, c), second.GetFrequency(r, c));
}

// A score of 0 is computed from the frequencies at the first request.
TEST(ProfileReader, ZeroScoreIsComputed) {
  profile_test::RecountBackground();
  std::istringstream entry("0 2\na 1\nc 0\ng 0\nt 0\nA 0\nC 0\nG 0\nT 0\n- 0\n");
  Profile profile(entry);
  EXPECT_FLOAT_EQ(profile.GetScore(false), 5.386294f);
}

// The nine table lines of a printed block under "#", the printed score and
// the printed region count read back as an entry with one-decimal values.
TEST(ProfileReader, PrintedBlockReadsBackAsAnEntry) {
  profile_test::RecountBackground();
  profile_test::Regions regions;
  Profile pair(regions.Unpaired("CCAG", "seq1"), regions.Unpaired("AACG", "seq2"));
  Profile profile(pair, regions.Unpaired("AAAT", "seq3"));
  std::ostringstream printed;
  profile.PrintProfile(true, true, true, false, &printed);

  std::istringstream block(printed.str());
  std::string line, score, table;
  std::getline(block, line);
  ASSERT_EQ(line.rfind("Score: ", 0), 0u);
  score = line.substr(7);
  for (int k = 0; k < 9; ++k) {
    std::getline(block, line);
    table += line + "\n";
  }
  std::istringstream input("#" + score + " " + std::to_string(profile.CountRegions()) + "\n" +
                           table + "\n>seq\n");
  ASSERT_EQ(input.get(), '#');
  std::unique_ptr<Profile> stored;
  EXPECT_EQ(CapturedOutput([&] { stored = std::make_unique<Profile>(input); }), "");
  ASSERT_EQ(stored->GetLength(), profile.GetLength());
  EXPECT_EQ(stored->CountLostRegions(), 3u);
  EXPECT_EQ(stored->GetScore(false), std::stof(score));
  for (unsigned r = 0; r < 9; ++r)
    for (unsigned c = 0; c < profile.GetLength(); ++c) {
      char oneDecimal[32];
      std::snprintf(oneDecimal, sizeof oneDecimal, "%.1f", profile.GetFrequency(r, c));
      EXPECT_EQ(stored->GetFrequency(r, c), std::stof(oneDecimal))
          << "row " << r << " column " << c;
    }
  std::getline(input, line);
  EXPECT_EQ(line, ">seq");
}

}  // namespace
