// A whole default search, as a user runs it: helixsieve -f on 20 sequences
// of 300 letters, each with a planted stem-loop (fixed seed). The program
// runs as a child process; the benchmark prints its wall time and its peak
// resident memory, and a checksum of its results file so that a later run
// (after a speed change) can show that the results stayed byte-identical.
//
// usage: bench_search [HELIXSIEVE] [--keep DIR]
//   HELIXSIEVE defaults to ../src/helixsieve beside this program's directory;
//   with --keep the input and the results file are left in DIR.
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "PlantedInput.h"

namespace {

constexpr unsigned kSeed = 20;
constexpr int kSequences = 20;
constexpr int kLength = 300;

}  // namespace

int main(int argc, char** argv) {
  std::string program = bench::DefaultProgram();
  std::string keep;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) {
      keep = argv[++i];
    } else {
      program = argv[i];
    }
  }

  const std::filesystem::path dir = bench::WorkDirectory(keep, "/tmp/bench_search-XXXXXX");
  if (dir.empty()) return 1;
  const std::string input =
      planted::InputText(planted::Generate(kSeed, kSequences, kLength, false));
  {
    std::ofstream file(dir / "planted20x300.fa", std::ios::binary | std::ios::trunc);
    file << input;
  }

  const auto started = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 1;
  }
  if (child == 0) {
    // The results file lands in the working directory; progress goes away.
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
    execl(program.c_str(), program.c_str(), "-f", "planted20x300.fa", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(child, &status, 0, &usage) != child) {
    std::perror("wait4");
    return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", program.c_str(), status);
    return 1;
  }

  const std::string resultsName = "results_" + std::to_string(child) + ".hxs";
  const std::string results = bench::ReadAll(dir / resultsName);
  std::printf("input: %d sequences of %d letters, planted stem-loop, seed %u (%zu bytes)\n",
              kSequences, kLength, kSeed, input.size());
  std::printf("wall time: %.3f s\n", seconds);
  std::printf("user time: %.3f s, system time: %.3f s\n",
              usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6,
              usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6);
  std::printf("peak memory (max RSS): %ld KiB\n", usage.ru_maxrss);
  std::printf("results: %zu bytes, checksum %016llx\n", results.size(),
              static_cast<unsigned long long>(bench::Checksum(results)));

  if (keep.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  } else {
    std::printf("kept: %s, %s\n", (dir / "planted20x300.fa").c_str(), (dir / resultsName).c_str());
  }
  return 0;
}
