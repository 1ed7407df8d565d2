// Sequences and regions: the letter model, the sequence entry and region
// block readers, and the end and loop-count tests of candidate production.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Alphabet.h"
#include "LineReader.h"
#include "Region.h"
#include "Sequence.h"

namespace {

class SequenceTest : public ::testing::Test {
 protected:
  void SetUp() override { alphabet = Alphabet::CreateAlphabet("acgtACGT", '-'); }
  void TearDown() override { Alphabet::DestroyInstance(); }
  Alphabet* alphabet = nullptr;
};

TEST_F(SequenceTest, LettersAreUpperCaseDnaAndCounted) {
  Sequence sequence("any", "acgUu");
  EXPECT_EQ(sequence.GetLetters(), "ACGTT");
  EXPECT_EQ(sequence.GetLength(), 5);
  EXPECT_EQ(sequence[4], 'T');
  EXPECT_EQ(sequence.GetCharAt(0), 'A');
  EXPECT_EQ(alphabet->GetLetterOccurences('a'), 1);
  EXPECT_EQ(alphabet->GetLetterOccurences('c'), 1);
  EXPECT_EQ(alphabet->GetLetterOccurences('g'), 1);
  EXPECT_EQ(alphabet->GetLetterOccurences('t'), 2);

  Sequence withN("n", "gNa-1");
  EXPECT_EQ(withN.GetLetters(), "GNA-1");
  EXPECT_EQ(alphabet->GetLetterOccurences('a'), 2);
  EXPECT_EQ(alphabet->GetLetterOccurences('g'), 2);
  EXPECT_EQ(alphabet->GetTotalOccurences(true), 8);  // five + G, A and the gap
  EXPECT_EQ(withN.CountRegions(), 0);
  EXPECT_EQ(withN.CountRejectedRegions(), 0);
  withN.RemoveRegions();
  EXPECT_EQ(withN.CountRegions(), 0);

  withN.LowerCase();
  EXPECT_EQ(withN.GetLetters(), "gna-1");
}

TEST_F(SequenceTest, RegionFromValuesLowersUnpairedLetters) {
  Sequence parent("parent", "GGGAAACCC");
  Region region("GGGAAACCC", "(((...)))", -1.5f, parent);
  EXPECT_EQ(region.GetSequence(), "GGGaaaCCC");
  EXPECT_EQ(region.GetStructure(), "(((...)))");
  EXPECT_EQ(region.GetSize(), 9);
  EXPECT_EQ(region[3], 'a');
  EXPECT_EQ(region.GetEnergy(), -1.5f);
  EXPECT_EQ(region.GetParent(), &parent);
  EXPECT_EQ(region.GetParent()->GetName(), "parent");
  region.UpperCase();
  EXPECT_EQ(region.GetSequence(), "GGGAAACCC");
  region.LowerCase();
  EXPECT_EQ(region.GetSequence(), "gggaaaccc");

  Region rna("GGUAAUCC", "((....))", 0.0f, parent);
  rna.ConvertToDNA();
  EXPECT_EQ(rna.GetSequence(), "GGtaatCC");
}

// The shared line rule: any length, CR before LF (or before the end) is part
// of the line end, every other character stays.
TEST(LineReaderTest, LinesAndLineEnds) {
  struct Case {
    std::string input;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb\r", {"a", "b"}},
      {"a\rb\r\r\n", {"a\rb\r"}},
      {"trailing space \n", {"trailing space "}},
      {"\n\r\n", {"", ""}},
      {std::string(5000, 'G') + "\nC", {std::string(5000, 'G'), "C"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::istringstream stream(c.input);
    std::vector<std::string> lines;
    std::string line;
    while (LineReader::ReadLine(stream, line)) lines.push_back(line);
    EXPECT_EQ(lines, c.lines) << c.input;
  }

  std::istringstream chars("\r\nx\r\ry\r");
  std::vector<int> read;
  for (int c; (c = LineReader::ReadChar(chars)) != std::char_traits<char>::eof();) read.push_back(c);
  EXPECT_EQ(read, (std::vector<int>{'\n', 'x', '\r', '\r', 'y', '\n'}));
}

TEST_F(SequenceTest, EntryReaderJoinsLinesUpToTheNextItem) {
  struct Case {
    const char* what;
    std::string input;  // positioned after the '>'
    std::string name;
    std::string letters;
    std::string left;  // what the loader reads next
  } cases[] = {
      {"three lines, an empty one between", "s1\nacgu\nGGCC\n\nAAA\n>s2\n", "s1", "ACGTGGCCAAA", ">s2\n"},
      {"spaces in the name", "  my seq 1 \nAC\n", "  my seq 1 ", "AC", ""},
      {"windows line ends", "s1\r\nacgu\r\nGG\r\n\r\nCC\r\n!s1\r\n", "s1", "ACGTGGCC", "!s1\r\n"},
      {"trailing space kept", "s\nACG \nT\n", "s", "ACG T", ""},
      {"lone carriage return kept", "s\nAC\rGT\n", "s", "AC\rGT", ""},
      {"a line of 5000 letters", "s\n" + std::string(5000, 'a') + "\nc\n#1 1\n", "s",
       std::string(5000, 'A') + "C", "#1 1\n"},
      {"no letters", "empty\n>next\n", "empty", "", ">next\n"},
      {"name at the end of the input", "last", "last", "", ""},
      {"a body line may begin with any other character", "s\n ACG\n-AC\n", "s", " ACG-AC", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream stream(c.input);
    Sequence sequence(stream);
    EXPECT_EQ(sequence.GetName(), c.name);
    EXPECT_EQ(sequence.GetLetters(), c.letters);
    std::string rest((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rest, c.left);
  }
}

TEST_F(SequenceTest, LineTestSkipsEmptyLinesAndStopsAtItems) {
  Sequence sequence("s", "");
  struct Case {
    const char* input;
    bool result;
    const char* left;
  } cases[] = {{"", false, ""},           {"\n\n", false, ""},     {"\n\nACG", true, "ACG"},
               {"\r\n\r\n>x", false, ">x"}, {"!x", false, "!x"},   {"#1", false, "#1"},
               {" x", true, " x"},         {"\rx", true, "\rx"}};
  for (const Case& c : cases) {
    std::istringstream stream(c.input);
    EXPECT_EQ(sequence.IsValidInput(stream), c.result) << c.input;
    stream.clear();
    std::string rest((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rest, c.left) << c.input;
  }
}

// The end test: enough pairs, and the outermost pairs symmetric at the window
// ends behind 0-2 unpaired letters (3 when more than one hairpin is wanted).
TEST_F(SequenceTest, EndTestTable) {
  Sequence sequence("s", "");
  struct Case {
    const char* structure;
    int hairpins;
    int minLength;
    bool padded;
  } cases[] = {
      {"(((((....)))))", 1, 14, true},         // five pairs, no unpaired end
      {"(((((....)))))", 1, 20, false},        // l >= 20 needs seven pairs
      {"((((((....))))))", 1, 20, false},      // six pairs
      {"(((((((....)))))))", 1, 20, true},     // seven pairs
      {"((((....))))", 1, 10, false},          // four pairs
      {".(((((....))))).", 1, 10, true},       // one unpaired letter each side
      {"..(((((....)))))..", 1, 10, true},     // two each side
      {"..(((((....))))).", 1, 10, false},     // two at the start, one at the end
      {".(((((....)))))", 1, 10, false},       // one at the start only
      {"...(((((....)))))...", 2, 10, true},   // three each side, two hairpins
      {"...(((((....)))))...", 1, 10, false},  // three each side, one hairpin
      {"....(((((....)))))....", 2, 10, false},
      {"(.(((((....))))).", 1, 10, false},     // S[N-2] is ')' : no rule applies
      {"(.(((((....)))))..", 1, 10, true},     // rule on positions 1-2 ignores 0 and N-1
      {"((((....))))(((....)))", 1, 10, true},  // the end positions need not pair together
  };
  for (const Case& c : cases)
    EXPECT_EQ(sequence.IsPadded(c.structure, c.hairpins, c.minLength), c.padded)
        << c.structure << " h=" << c.hairpins << " l=" << c.minLength;
}

// The loop-count test on the coarse-grained string.
TEST_F(SequenceTest, LoopCountTestTable) {
  Sequence sequence("s", "");
  struct Case {
    const char* coarse;
    int hairpins;
    int maxInternalLoops;
    bool accepted;
  } cases[] = {
      {"((H)R)", 1, -1, true},
      {"((H)R)", 2, -1, false},
      {"(((H)(H)M)R)", 1, -1, false},
      {"(((H)(H)M)R)", 2, -1, true},
      {"(((H)I)R)", 1, 0, false},
      {"(((H)I)R)", 1, 1, true},
      {"(((H)I)R)", 1, -1, true},
      {"((((H)I)I)R)", 1, 1, false},
      {"(((H)B)R)", 1, 0, true},  // a bulge is no interior loop
      {"H((H)R)H", 1, 0, true},   // first and last characters are not counted
      {"I((H)R)I", 1, 0, true},
      {"(R)", 1, -1, false},
      {"(R)", 0, -1, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sequence.HasRequiredFold(c.coarse, c.hairpins, c.maxInternalLoops), c.accepted)
        << c.coarse << " h=" << c.hairpins << " i=" << c.maxInternalLoops;
}

}  // namespace
