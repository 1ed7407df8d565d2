// Inputs as users have them: plain or gzip-compressed files (told by their
// first bytes), standard input, and what cannot be read (a directory, an
// I/O error, corrupt or truncated compressed data), which ends the run as
// an input error; and the unrecognised-line message of a binary file.
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_front_support.h"

namespace {

using front_test::ReadFile;
using front_test::RunProgram;
using front_test::RunResult;
using front_test::ScratchDir;

// `text` compressed as one gzip member.
std::string Gzip(const std::string& text) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&stream, text.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Many short sequences (no window fits them, so an export lists only their
// names), Windows line ends and multi-line entries: several read buffers'
// worth, with line ends falling across their borders.
std::string LargeInput() {
  std::string text;
  for (int s = 0; s < 20000; ++s)
    text += ">seq " + std::to_string(s) + "\r\nACGU\r\nacg\r\n\r\n";
  return text;
}

TEST(InputFile, CompressedAndStandardInputReadLikeThePlainFile) {
  ScratchDir dir;
  const std::string plain = LargeInput();
  const std::string compressed = Gzip(plain);
  dir.Write("in.fa", plain);
  // The name says nothing: the first bytes tell.
  dir.Write("in.txt", compressed);
  // Two members, as `cat a.gz b.gz` makes: gzip reads both.
  const std::size_t half = plain.find(">seq 10000\r\n");
  dir.Write("two.gz", Gzip(plain.substr(0, half)) + Gzip(plain.substr(half)));

  const RunResult reference = RunProgram(dir, {"-f", "in.fa", "-o", "plain.out"});
  ASSERT_EQ(reference.status, 0) << reference.out;
  const std::string expected = ReadFile(dir / "plain.out");
  ASSERT_EQ(expected.substr(0, 16), ">seq 0\n>seq 1\n>s");

  struct Case {
    const char* what;
    std::string file;  // given with -f, or on standard input with "-f -"
    bool onStandardInput;
  } cases[] = {
      {"compressed file", "in.txt", false},
      {"two compressed members", "two.gz", false},
      {"plain standard input", "in.fa", true},
      {"compressed standard input", "in.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult run =
        c.onStandardInput
            ? RunProgram(dir, {"-f", "-", "-o", "case.out"}, dir / c.file)
            : RunProgram(dir, {"-f", c.file, "-o", "case.out"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "Regions saved to file 'case.out'.\n");
    EXPECT_EQ(ReadFile(dir / "case.out"), expected);
  }
}

TEST(InputFile, EmptyInputsLoadNothing) {
  ScratchDir dir;
  dir.Write("empty.fa", "");
  dir.Write("empty.gz", Gzip(""));
  for (const char* file : {"empty.fa", "empty.gz"}) {
    SCOPED_TRACE(file);
    const RunResult run = RunProgram(dir, {"-f", file});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "No sequences or regions in the input file. Cannot continue\n");
  }
}

TEST(InputFile, WhatCannotBeReadIsAnInputErrorAndNoRun) {
  ScratchDir dir;
  const std::string compressed = Gzip(">s1\nGGGGCGCAAAAGCGCCCCAAAAAAAAAAAAAAAAAAAA\n>s2\nACGU\n");
  std::string corrupt = compressed;
  corrupt[corrupt.size() / 2] = static_cast<char>(corrupt[corrupt.size() / 2] ^ 0x55);
  corrupt[corrupt.size() / 2 + 1] = static_cast<char>(corrupt[corrupt.size() / 2 + 1] ^ 0x55);
  std::string badCheck = compressed;
  badCheck[badCheck.size() - 6] = static_cast<char>(badCheck[badCheck.size() - 6] ^ 0x01);
  dir.Write("corrupt.gz", corrupt);
  dir.Write("check.gz", badCheck);
  dir.Write("truncated.gz", compressed.substr(0, compressed.size() - 12));
  dir.Write("magic.gz", compressed.substr(0, 2));
  dir.Write("trailing.gz", compressed + "junk after the data");
  std::filesystem::create_directory(dir.Path() / "folder");

  const std::string corruptStart = "Could not read file 'X': the compressed data are corrupt (";
  const std::string truncated =
      "Could not read file 'X': the compressed data end early (the file is truncated).\n";
  struct Case {
    const char* file;
    std::string out;  // 'X' stands for the file; "(" ending: the start of it
  } cases[] = {
      {"corrupt.gz", corruptStart},
      {"check.gz", corruptStart + "incorrect data check).\n"},
      {"truncated.gz", truncated},
      {"magic.gz", truncated},
      {"trailing.gz", corruptStart + "incorrect header check).\n"},
      {"folder", "Could not read file 'X': it is a directory. Please check the path and try "
                 "again.\n"},
      {"/proc/self/mem", "Could not read file 'X': Input/output error.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string out = c.out;
    out.replace(out.find('X'), 1, c.file);
    const RunResult run = RunProgram(dir, {"-f", c.file, "-v"});
    EXPECT_EQ(run.status, 1);
    const std::string loading = "Loading data...";
    if (out.back() == '(') {
      EXPECT_EQ(run.out.substr(0, loading.size() + out.size()), loading + out) << run.out;
      EXPECT_EQ(run.out.substr(run.out.size() - 4), ").\n\n");
    } else if (c.file[0] != '/' && std::string(c.file) != "folder") {
      EXPECT_EQ(run.out, loading + out + "\n");
    } else {
      // Found at opening, before loading starts.
      EXPECT_EQ(run.out, out + "\n");
    }
    EXPECT_EQ(run.out.find("Processing"), std::string::npos) << "no search";
    EXPECT_EQ(run.out.find("Done"), std::string::npos);
  }
}

TEST(InputFile, UnrecognisedLineShowsItsNonPrintableBytesEscaped) {
  const std::string message =
      "The following item is of an unrecognised format. Please correct it and retry\n";
  struct Case {
    const char* what;
    std::string line;
    std::string shown;
  } cases[] = {
      {"control bytes and a stray carriage return", std::string("\x01\x02" "ab\rc\x7f", 7),
       "\\x01\\x02ab\\x0Dc\\x7F"},
      {"a NUL byte", std::string("x\0y", 3), "x\\x00y"},
      {"bytes that are no UTF-8 text", "\x89PNG\x1a\xff\xc3", "\\x89PNG\\x1A\\xFF\\xC3"},
      {"UTF-8 text and tabs stay as they are", "caf\xc3\xa9\tna\xc3\xafve \xe2\x9c\x93",
       "caf\xc3\xa9\tna\xc3\xafve \xe2\x9c\x93"},
      {"C1 control characters in UTF-8 form (a terminal's CSI among them)",
       "a\xc2\x9b" "31mb\xc2\x85", "a\\xC2\\x9B31mb\\xC2\\x85"},
      {"printable text and backslashes stay as they are", "a\\x41 b", "a\\x41 b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("in.bin", c.line + "\nmore\n");
    const RunResult run = RunProgram(dir, {"-f", "in.bin"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, message + c.shown + "\n");
  }
}

// A line starting with a lone carriage return, the return being the last
// byte of the first read buffer (64 KiB): peeking past it refills the
// buffer, and putting it back must still work. Every entry is read; input
// that stops being read part way is never a run that succeeds.
TEST(InputFile, LoneCarriageReturnAtABufferBorderKeepsEveryEntry) {
  ScratchDir dir;
  const std::string longName(65533, 'n');
  std::string text = ">" + longName + "\n";
  ASSERT_EQ(text.size(), 64u * 1024u - 1u);
  text += "\rACGUACGU\n>second\nACGU\n>third\nACGU\n";
  dir.Write("in.fa", text);
  const RunResult run = RunProgram(dir, {"-f", "in.fa", "-o", "out.txt"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string exported = ReadFile(dir / "out.txt");
  EXPECT_EQ(front_test::Count(exported, "\n>") + (exported.rfind(">", 0) == 0 ? 1 : 0), 3u);
  EXPECT_EQ(exported.rfind(">" + longName + "\n", 0), 0u);
  EXPECT_NE(exported.find(">second\n"), std::string::npos);
  EXPECT_NE(exported.find(">third\n"), std::string::npos);
}

// A gzip stream on standard input whose first byte comes alone, the rest a
// moment later (a slow pipe): the two magic bytes are waited for.
TEST(InputFile, CompressedStandardInputArrivingByteByByteIsRecognised) {
  ScratchDir dir;
  const std::string plain = ">one\nACGU\n>two\nACGU\n";
  dir.Write("in.fa", plain);
  dir.Write("in.gz", Gzip(plain));
  const RunResult reference = RunProgram(dir, {"-f", "in.fa", "-o", "plain.out"});
  ASSERT_EQ(reference.status, 0) << reference.out;
  const std::string command = "cd " + front_test::ShellQuote(dir.Path().string()) +
                              " && (head -c 1 in.gz; sleep 1; tail -c +2 in.gz) | " +
                              front_test::ShellQuote(HELIXSIEVE_BINARY) +
                              " -f - -o piped.out >piped.stdout 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << ReadFile(dir / "piped.stdout");
  EXPECT_EQ(ReadFile(dir / "piped.out"), ReadFile(dir / "plain.out"));
}

}  // namespace
