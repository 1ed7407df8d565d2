// Large inputs through the built program, with the peak memory of the run
// read from the operating system: a file of junk lines is refused at its
// first line without being read whole, and 200 sequences of 5000 letters
// load and list their candidate regions in memory that follows the input,
// not its square; a search with a longest region far beyond the sequences
// needs no memory for it. The inputs are generated here; none is stored.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_front_support.h"

namespace {

using front_test::ReadFile;
using front_test::ScratchDir;

struct MeasuredRun {
  int status = -1;
  long peakKilobytes = 0;
  std::string out;
};

// Runs helixsieve with `arguments` in `dir`; standard output to a file,
// standard error discarded, and the child's peak resident size.
MeasuredRun RunMeasured(const ScratchDir& dir, const std::vector<std::string>& arguments) {
  const std::string outPath = dir / ".stdout";
  std::vector<std::string> words = {HELIXSIEVE_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  MeasuredRun result;
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.Path().c_str()) != 0) _exit(127);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_RDWR);
    if (out < 0 || null < 0) _exit(127);
    dup2(null, 0);
    dup2(out, 1);
    dup2(null, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int raw = 0;
  rusage usage{};
  if (child > 0 && wait4(child, &raw, 0, &usage) == child) {
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.peakKilobytes = usage.ru_maxrss;
  }
  result.out = ReadFile(outPath);
  return result;
}

// Either run needs about 11 MB, three times that with AddressSanitizer's
// shadow memory and quarantine; the faults guarded against need 100 MB.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kMemoryAllowanceKilobytes = 96 * 1024;
#else
constexpr long kMemoryAllowanceKilobytes = 64 * 1024;
#endif

TEST(LargeInput, JunkLinesAreRefusedAtTheFirstLineWithoutReadingTheFile) {
  ScratchDir dir;
  const std::string first = "%% exported table, do not edit %%";
  {
    std::ofstream file(dir / "junk.txt", std::ios::binary);
    file << first << "\n";
    const std::string line = "0x3f 0x2a junk junk junk ;;; (((...))) 1 2 3 4 5 6 7 8 9 0 @@@@\n";
    for (std::size_t written = 0; written < 100u * 1024 * 1024; written += line.size()) file << line;
  }
  const MeasuredRun run = RunMeasured(dir, {"-f", "junk.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "The following item is of an unrecognised format. Please correct it and retry\n" +
                first + "\n");
  // Reading the 100 MB file whole would take at least its size.
  EXPECT_LT(run.peakKilobytes, kMemoryAllowanceKilobytes);
}

TEST(LargeInput, TwoHundredSequencesOfFiveThousandLettersLoadAndList) {
  ScratchDir dir;
  {
    std::ofstream file(dir / "large.fa", std::ios::binary);
    std::uint32_t state = 12345;
    for (int s = 0; s < 200; ++s) {
      file << ">seq" << s << "\n";
      for (int k = 0; k < 5000; ++k) {
        state = state * 1664525u + 1013904223u;
        file << "ACGU"[state >> 30] << ((k + 1) % 60 == 0 ? "\n" : "");
      }
      file << "\n";
    }
  }
  const MeasuredRun run = RunMeasured(dir, {"-f", "large.fa", "-t", "1"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("Numero sequenze mostrate: 2\nSequenze generate/scartate da seq0 (s0): ", 0),
            0u)
      << run.out.substr(0, 200);
  EXPECT_NE(run.out.find("Sequenze generate/scartate da seq1 (s1): "), std::string::npos);
  // One table of 5000 x 5000 energies alone would be 100 MB.
  EXPECT_LT(run.peakKilobytes, kMemoryAllowanceKilobytes);
}

// The search sized the folding arrays for "-L" whatever the sequences held:
// 100000 asked for 40 GB and ended in "Unexpected error.", 20000 took
// 4.7 GB for two sequences of 34 letters.
TEST(LargeInput, LongestRegionFarBeyondTheSequencesClaimsNoMemoryForIt) {
  ScratchDir dir;
  const std::string letters = "GGGGGAAAACCCCCAUAUGCGCGAAAGCGCAUAU\n";
  dir.Write("in.fa", ">a\n" + letters + ">b\n" + letters);
  const MeasuredRun run = RunMeasured(dir, {"-f", "in.fa", "-L", "100000"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Results have been saved to file"), std::string::npos) << run.out;
  EXPECT_LT(run.peakKilobytes, kMemoryAllowanceKilobytes);
}

}  // namespace
