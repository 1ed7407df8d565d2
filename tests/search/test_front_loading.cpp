// Loading the input file through the built program: every loading message,
// sequence entries, region blocks and stored profile entries, observed in
// the messages and in the region export that follows the load.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_front_support.h"

namespace {

using front_test::ReadFile;
using front_test::RunProgram;
using front_test::RunResult;
using front_test::ScratchDir;
using front_test::WithWindowsLineEnds;

// Runs the built program on small inputs in a scratch directory and compares its output, error
// text, exit status and exported file. Load runs without an export and serves the message cases;
// LoadAndExport adds one and reads the file back. The export lists sequence names in reading
// order, each followed by its regions, so it shows what the loader kept. Rejected input is
// reported on standard output with status 1, malformed hand-picked regions on the error stream,
// and a faulty stored profile can still leave status 0.
const std::string kSaved = "Regions saved to file 'out.txt'.\n";
// The loader prints the offending line directly after this text, so expected outputs append that
// line and a newline.
const std::string kUnrecognised =
    "The following item is of an unrecognised format. Please correct it and retry\n";

// Loads `input` with `options` and exports the regions to out.txt.
struct Export {
  RunResult run;
  // Empty when the export held no sequence and also when the run ended before exporting; the
  // status and the saved message tell the two apart.
  std::string file;
};

// The directory is local to the call, so the export has to be read into the result before
// returning.
Export LoadAndExport(const std::string& input, const std::vector<std::string>& options = {}) {
  ScratchDir dir;
  dir.Write("in.fa", input);
  std::vector<std::string> arguments = {"-f", "in.fa", "-o", "out.txt"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  Export result;
  result.run = RunProgram(dir, arguments);
  result.file = ReadFile(dir / "out.txt");
  return result;
}

// "-t 2" adds no output of its own in these runs, which leaves the loading messages alone in the
// result. Passing an empty option list drops "-v" and with it the "Loading data..." text.
RunResult Load(const std::string& input, const std::vector<std::string>& options = {"-v"}) {
  ScratchDir dir;
  dir.Write("in.fa", input);
  std::vector<std::string> arguments = {"-f", "in.fa", "-t", "2"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  return RunProgram(dir, arguments);
}

// Builds the nine rows of a stored profile, one per symbol, with the gap row last. Cases that cut
// the text rely on that order: with "1 2" a row is 6 characters long, so the first 8 * 6
// characters leave out just the gap row.
std::string Rows(const std::string& values) {
  std::string rows;
  // Looping over the bare literal would also visit its terminating NUL and add a tenth row.
  for (char symbol : std::string("acgtACGT-")) rows += std::string(1, symbol) + " " + values + "\n";
  return rows;
}

// Names are compared whole, spaces included: "!b c" does not find the sequence "  b c ", and "!a "
// does not find "a". The list of known names prints them unchanged and ends with an empty line. In
// the Windows case the carriage return is gone from the quoted line.
TEST(Loading, InputErrorMessages) {
  // 5001 characters in all, of which the message keeps the leading space and 1023 more.
  const std::string longLine = " " + std::string(5000, 'x');
  struct Case {
    const char* what;
    std::string input;
    std::string out;
  } cases[] = {
      {"a line beginning with a space before the first item", " >s\nACGU\n",
       "Loading data..." + kUnrecognised + " >s\n"},
      {"the same with a Windows line end", "\r\n \tword\r\n>s\r\nACGU\r\n",
       "Loading data..." + kUnrecognised + " \tword\n"},
      {"a line of 5000 characters is quoted up to 1023 characters after its first",
       longLine + "\n", "Loading data..." + kUnrecognised + longLine.substr(0, 1024) + "\n"},
      {"after a profile entry has ended", "#1 1\n" + Rows("1") + "\nstray line\n>s\nA\n",
       "Loading data..." + kUnrecognised + "stray line\n"},
      {"a region block before any sequence", "!s1\nAAAA\n....\n>s1\nAAAA\n",
       "Loading data...The sequence with name 's1' was not found.\n"
       "Known sequences have the following names:\n\n"},
      {"a region block naming an unknown sequence", ">a\nAC\n>  b c \nGG\n!b c\nGG\n..\n",
       "Loading data...The sequence with name 'b c' was not found.\n"
       "Known sequences have the following names:\na\n  b c \n\n"},
      {"names compare with their trailing space", ">a\nAC\n!a \nAC\n..\n",
       "Loading data...The sequence with name 'a ' was not found.\n"
       "Known sequences have the following names:\na\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The default "-v" applies, so each message continues the line begun by "Loading data..."
    // instead of starting a new one.
    const RunResult result = Load(c.input);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 1);
  }
}

TEST(Loading, VerboseMessagesAndEmptyInputs) {
  // Files with nothing but line ends load without complaint, and so does an entry whose last line
  // has no newline.
  for (const std::string input : {"", "\n\n", "\r\n\r\n\n", ">s\nACGU"}) {
    const RunResult result = Load(input);
    EXPECT_EQ(result.out, "Loading data... Done.\n") << input;
    EXPECT_EQ(result.status, 0);
  }
  const RunResult quiet = Load(">s\nACGU\n", {});
  EXPECT_EQ(quiet.out, "");

  ScratchDir dir;
  dir.Write("empty.fa", "");
  const RunResult listing = RunProgram(dir, {"-f", "empty.fa", "-t", "1"});
  EXPECT_EQ(listing.out, "Numero sequenze mostrate: 0\n");
  const RunResult exported = RunProgram(dir, {"-f", "empty.fa", "-o", "out.txt"});
  // An input without sequences still counts as a successful export and leaves an empty file.
  EXPECT_EQ(exported.out, kSaved);
  EXPECT_EQ(ReadFile(dir / "out.txt"), "");
}

// An unreadable or empty parameters file is reported, but the load goes on. In the first run "-v"
// makes the order visible: the parameters message comes before "Loading data...". In the second,
// "-params" stands after "-f" and is still honoured.
TEST(Loading, ParametersFileIsReadBeforeTheInput) {
  ScratchDir dir;
  dir.Write("in.fa", ">s\nACGU\n");
  dir.Write("empty.par", "");
  dir.Write("good.par", "scores\r\n2 -500 0.5 -1 -500 -0.5 -15 -15 0.1\r\n");
  const RunResult missing = RunProgram(dir, {"-params", "none.par", "-f", "in.fa", "-v", "-t", "2"});
  EXPECT_EQ(missing.out, "Errror while reading parameters file 'none.par'\nLoading data... Done.\n");
  EXPECT_EQ(missing.status, 0);
  const RunResult empty = RunProgram(dir, {"-f", "in.fa", "-params", "empty.par", "-t", "2"});
  EXPECT_EQ(empty.out, "Errror while reading parameters file 'empty.par'\n");
  const RunResult good = RunProgram(dir, {"-f", "in.fa", "-params", "good.par", "-t", "2"});
  EXPECT_EQ(good.out, "");
  EXPECT_EQ(good.status, 0);
}

// An empty line between letters does not end a sequence entry, and a repeated name makes a second
// entry instead of joining the first. The profile entry in the middle has no empty line after it,
// so ">last" must both end it and be read as a sequence.
TEST(Loading, SequenceEntriesNamesAndLetterLines) {
  // Letters too short for any window: the export shows the names in order.
  const Export result = LoadAndExport(
      "\n\n>  name with  spaces \nACGU\n\nACGU\n>second\n>  name with  spaces \nA\n#9 1\n" +
      Rows("1") + ">last");
  EXPECT_EQ(result.run.out, kSaved);
  EXPECT_EQ(result.run.status, 0);
  EXPECT_EQ(result.file, ">  name with  spaces \n>second\n>  name with  spaces \n>last\n");
}

// A stem-loop whose letters are split over two lines: the window across the
// line break is folded unless a character that is no letter joins the halves.
TEST(Loading, LetterLinesJoinAcrossLineEnds) {
  // The export writes U as T and unpaired letters in lower case, so this differs in spelling from
  // the input letters.
  const std::string region = "GCCAGCGCgaaaGCGCTGGC\n((((((((....))))))))\n";
  struct Case {
    const char* what;
    std::string input;
    std::string file;
  } cases[] = {
      {"plain line ends", ">s\nGCCAGCGCGAAA\nGCGCUGGC\n", ">s\n" + region},
      {"Windows line ends", ">s\r\nGCCAGCGCGAAA\r\nGCGCUGGC\r\n", ">s\n" + region},
      {"old Mac line end inside the letters", ">s\nGCCAGCGCGAAA\rGCGCUGGC\n", ">s\n"},
      {"a trailing space stays in the letters", ">s\nGCCAGCGCGAAA \nGCGCUGGC\n", ">s\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Equal limits allow windows of exactly 20 letters. The halves have 12 and 8, so a window
    // exists only if they join directly; a carriage return or space between them leaves no 20
    // letters in a row.
    const Export result = LoadAndExport(c.input, {"-l", "20", "-L", "20"});
    EXPECT_EQ(result.run.out, kSaved);
    EXPECT_EQ(result.file, c.file);
  }
}

// Hand-picked regions: all-unpaired structures have an energy of exactly 0,
// which puts them right at the threshold of "-e 0".
const std::string kBlocks =
    ">s1\nACGUACGUAA\n"
    ">  spaced name \nAAAAAAAAAA\n"
    ">s1\nCCCCCCCCCC\n"
    "!s1\n"
    "ACGNT\n.....\n"                    // foreign letter: dropped silently
    "acguu\n.....\n"                    // kept, energy 0
    "\n"
    "GGGGGAAAACCCCC\n(((((....)))))\n"  // kept, the fold of its letters
    "GGGGGAAAACCCCC\n..............\n"  // energy 0, but not the fold of its letters
    "!  spaced name \n"
    "aaaa\n....\n";

// Both sequences named s1 stay in the export, but the blocks attach to the first. Without options,
// energy 0 is accepted. "-O" drops only the region whose structure is not the fold of its letters,
// "-e 0" drops the three all-unpaired ones, and "-e -100" drops them all.
TEST(Loading, RegionBlocksThresholdOptimalOnlyAndForeignLetters) {
  struct Case {
    std::vector<std::string> options;
    std::string file;
  } cases[] = {
      {{},
       ">s1\nacgtt\n.....\nGGGGGaaaaCCCCC\n(((((....)))))\ngggggaaaaccccc\n..............\n"
       ">  spaced name \naaaa\n....\n>s1\n"},
      {{"-e", "0.5"},
       ">s1\nacgtt\n.....\nGGGGGaaaaCCCCC\n(((((....)))))\ngggggaaaaccccc\n..............\n"
       ">  spaced name \naaaa\n....\n>s1\n"},
      // Energy 0 is not below 0; the second sequence then gets candidates
      // (none: it is shorter than any window).
      {{"-e", "0"}, ">s1\nGGGGGaaaaCCCCC\n(((((....)))))\n>  spaced name \n>s1\n"},
      {{"-O"},
       ">s1\nacgtt\n.....\nGGGGGaaaaCCCCC\n(((((....)))))\n>  spaced name \naaaa\n....\n>s1\n"},
      {{"-e", "-100"}, ">s1\n>  spaced name \n>s1\n"},
  };
  for (const Case& c : cases) {
    // The cases have no description, so the options themselves label a failure.
    SCOPED_TRACE(testing::PrintToString(c.options));
    const Export result = LoadAndExport(kBlocks, c.options);
    EXPECT_EQ(result.run.out, kSaved);
    EXPECT_EQ(result.run.status, 0);
    EXPECT_EQ(result.file, c.file);
    // The same blocks with Windows line ends must give the same file, or a carriage return has got
    // into a name, letter line or structure.
    const Export windows = LoadAndExport(WithWindowsLineEnds(kBlocks), c.options);
    EXPECT_EQ(windows.file, c.file) << "with Windows line ends";
  }
}

// A hand-picked region must lie strictly below the threshold given with -e:
// this one scores -4.20.
TEST(Loading, HandPickedRegionAtTheThresholdIsRefused) {
  ScratchDir dir;
  dir.Write("in.fa", ">a\nACGU\n!a\nGGGGAAACCCC\n((((...))))\n");
  const std::string kept =
      "Numero sequenze mostrate: 1\nSequenze generate/scartate da a (s0): 1/0\n"
      "GGGGaaaCCCC\n((((...)))) -4.2\n\n";
  // A refused hand-picked region is not counted as discarded either: the counts read 0/0, not 0/1.
  const std::string refused =
      "Numero sequenze mostrate: 1\nSequenze generate/scartate da a (s0): 0/0\n";
  const struct {
    const char* threshold;
    std::string out;
  } cases[] = {{"-4.19", kept}, {"-4.2", refused}, {"-4.21", refused}};
  // Three thresholds surround the energy: -4.2 lies below -4.19 and is kept, equals -4.2 and is
  // refused, and lies above -4.21 and is refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.threshold);
    const RunResult result = RunProgram(dir, {"-f", "in.fa", "-t", "1", "-e", c.threshold});
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.status, 0);
  }
}

// The first structure has 10 characters for 11 letters. The second has the right length but closes
// three of its four brackets. A block without a structure line counts as unequal length.
TEST(Loading, MalformedHandPickedRegionEndsTheRunWithTheEngineMessage) {
  struct Case {
    const char* block;
    const char* message;
  } cases[] = {{"GGGGAAACCCC\n((((...)))\n", "unequal length"},
               {"GGGGAAACCCC\n((((...))).\n", "unbalanced brackets"},
               {"GGGGAAACCCC\n", "unequal length"}};  // no structure line
  for (const Case& c : cases) {
    const RunResult result = Load(std::string(">s\nACGU\n!s\n") + c.block, {});
    // Only a fragment of the message is looked up, so the text around it may change freely.
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.status, 1);
  }
}

// Exported records begin with '>' and not with '!', so reading them back makes new sequences and
// restores no regions. The first "a" has no region in the second export because both.fa contains
// no '!' block.
TEST(Loading, ExportRecordsReadBackAsSequenceEntries) {
  ScratchDir dir;
  const std::string input = ">a\nAAAAAAAAAAAA\n>b\nCCCC\n!a\nGGGGGAAAACCCCC\n(((((....)))))\n";
  dir.Write("in.fa", input);
  ASSERT_EQ(RunProgram(dir, {"-f", "in.fa", "-o", "first.txt"}).status, 0);
  const std::string first = ReadFile(dir / "first.txt");
  ASSERT_EQ(first, ">a\nGGGGGaaaaCCCCC\n(((((....)))))\n>b\n");
  dir.Write("both.fa", ">a\nAAAAAAAAAAAA\n>b\nCCCC\n" + first);
  ASSERT_EQ(RunProgram(dir, {"-f", "both.fa", "-o", "second.txt"}).status, 0);
  // Four sequences; the letters of the read-back "a" hold brackets, so no
  // window of it is folded.
  EXPECT_EQ(ReadFile(dir / "second.txt"), ">a\n>b\n>a\n>b\n");
}

// Stored profile entries: every message of the reader, in order, and what
// the loader reads after the entry.
TEST(Loading, StoredProfileMessagesTable) {
  const std::string vuota = "La dimensione del profilo letto e' vuota!\n";
  const std::string sbagliata = "La dimensione del profilo letto e' sbagliata!\n";
  const std::string riga = "Errore nella lettura del profilo dal file nella riga ";
  // One complaint is printed per symbol whose row does not have the expected width. After a valid
  // "a" row and a bad "c" row, the other eight symbols lack theirs, which gives eight lines.
  std::string eightWrong;
  for (int k = 0; k < 8; ++k) eightWrong += sbagliata;
  const std::string after = ">s\nACGU\n";
  // 1000 values of 7 characters each make rows of about 7000 characters, far longer than the 1023
  // that bound a quoted line above.
  const std::string longRows = Rows([] {
    std::string values;
    for (int k = 0; k < 1000; ++k) values += " 0.1111";
    return values;
  }());
  // If no row was read, the empty-size message appears once in place of the per-symbol ones. A bad
  // row ends the entry, and the lines after it go back to the loader: ">s" is then read normally,
  // while "a 1" is unrecognised and ends the run. An unreadable header ends the load with status 0
  // and an empty export, so the sequence after it is missing.
  struct Case {
    const char* what;
    std::string input;
    std::string messages;
    std::string file;  // the export: which sequences were read after the entry
    int status;
  } cases[] = {
      {"a full entry ended by an empty line", "#12.5 3\n" + Rows("0.1 0.2 0.3 0.4 0.5") + "\n" + after,
       "", ">s\n", 0},
      {"rows in any order, blanks before the symbol, words after the numbers",
       "#1 2 anything\n   - 1 2\nT 1 2\nG 1 2\nC 1 2\nA 1 2 x 3\nt 1 2\ng 1 2\nc 1 2\na 1 2\n" + after,
       "", ">s\n", 0},
      {"Windows line ends", WithWindowsLineEnds("#12.5 3\n" + Rows("0.1 0.2") + "\n" + after), "",
       ">s\n", 0},
      {"row lines of 7000 characters", "#1 1\n" + longRows + "\n" + after, "", ">s\n", 0},
      {"score unreadable", "#x 3\n" + Rows("1") + "\n" + after,
       "Errore nella lettura del punteggio\nErrore nella lettura del numero di regioni\n" + vuota,
       "", 0},
      {"region count unreadable", "#1.5 y\n" + Rows("1") + "\n" + after,
       "Errore nella lettura del numero di regioni\n" + vuota, "", 0},
      {"no rows", "#1 2\n\n" + after, vuota, ">s\n", 0},
      {"an item right after the header", "#1 2\n" + after, vuota, ">s\n", 0},
      {"a row without a valid symbol", "#1 2\nx 1 2\n" + after, riga + "x 1 2\n" + vuota, ">s\n", 0},
      {"a row of another width", "#1 2\na 1 2\nc 1 2 3\n" + after,
       riga + "c 1 2 3\nLa riga ha lunghezza diversa da quelle precedenti!\n" + eightWrong, ">s\n",
       0},
      {"the gap row missing", "#1 2\n" + Rows("1 2").substr(0, 8 * 6) + "\n" + after, sbagliata,
       ">s\n", 0},
      {"a repeated row wins, another missing", "#1 2\na 9 9\n" + Rows("1 2").substr(0, 8 * 6) + after,
       sbagliata, ">s\n", 0},
      {"the lines after a bad row stay for the loader", "#1 2\nx 1\na 1\n" + after,
       riga + "x 1\n" + vuota + kUnrecognised + "a 1\n", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Export result = LoadAndExport(c.input);
    // The saved message is expected only with status 0, since a load that fails ends the run
    // before the export.
    EXPECT_EQ(result.run.out, c.messages + (c.status == 0 ? kSaved : ""));
    EXPECT_EQ(result.run.err, "");
    EXPECT_EQ(result.run.status, c.status);
    EXPECT_EQ(result.file, c.file);
  }
}

}  // namespace
