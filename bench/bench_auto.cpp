// --auto as a user runs it: helixsieve -f --auto on sets of sequences with a
// planted stem-loop each (fixed seed), by default 15 x 200 (a set like the
// public examples) and 200 x 300 letters, at one worker thread and at the
// processor count P. Each run is a child process; the benchmark prints its
// wall time, its processor time (user and system: on a machine shared with
// other work, the wall time alone cannot tell extra work from waiting), its
// peak resident memory, a checksum of its standard output and results file,
// which must agree between the runs, and the speed-up against the aim of
// 0.6 P.
//
// usage: bench_auto [HELIXSIEVE] [--input COUNTxLENGTH]... [--controls N]
//                   [--keep DIR]
//   HELIXSIEVE defaults to ../src/helixsieve beside this program's directory;
//   each --input replaces the default sets; --controls is passed on
//   (default: the program's own, 20); with --keep the inputs and the
//   outputs are left in DIR.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "PlantedInput.h"

namespace {

constexpr unsigned kSeed = 20;

struct InputSize {
  int sequences;
  int length;
};

struct Run {
  int status = -1;
  double seconds = 0.0;
  double cpuSeconds = 0.0;  // user and system time of the child
  long peakKiB = 0;
  std::string out;
  std::string results;
};

// Runs the program in `dir` with `arguments`, standard output to a file.
Run RunProgram(const std::string& program, const std::filesystem::path& dir,
               const std::vector<std::string>& arguments) {
  Run run;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // What is printed so far must not be printed again by the child.
  std::fflush(stdout);
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (std::freopen("stdout.txt", "w", stdout) == nullptr) _exit(126);
    if (std::freopen("/dev/null", "w", stderr) == nullptr) _exit(126);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  struct rusage usage {};
  if (wait4(child, &run.status, 0, &usage) != child) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  run.peakKiB = usage.ru_maxrss;
  run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  // The results file is named after the process: its name, in the messages,
  // is the one thing two runs may not share.
  const std::string name = "results_" + std::to_string(child) + ".hxs";
  run.out = bench::ReadAll(dir / "stdout.txt");
  for (std::size_t at = run.out.find(name); at != std::string::npos; at = run.out.find(name, at))
    run.out.replace(at, name.size(), "results_PID.hxs");
  const std::filesystem::path results = dir / name;
  run.results = bench::ReadAll(results);
  std::error_code ignored;
  std::filesystem::remove(results, ignored);
  return run;
}

// The program takes --cpu when it refuses --cpu 0 (status 1); a program
// without the option ignores it and prints its help (status 0).
bool HasCpuOption(const std::string& program, const std::filesystem::path& dir) {
  const Run probe = RunProgram(program, dir, {"--cpu", "0"});
  return WIFEXITED(probe.status) && WEXITSTATUS(probe.status) == 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = bench::DefaultProgram();
  std::string keep;
  std::string controls;
  std::vector<InputSize> sizes;
  for (int i = 1; i < argc; ++i) {
    InputSize size{};
    if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) {
      keep = argv[++i];
    } else if (std::strcmp(argv[i], "--controls") == 0 && i + 1 < argc) {
      controls = argv[++i];
    } else if (std::strcmp(argv[i], "--input") == 0 && i + 1 < argc &&
               std::sscanf(argv[i + 1], "%dx%d", &size.sequences, &size.length) == 2 &&
               size.sequences > 0 && size.length > 0) {
      sizes.push_back(size);
      ++i;
    } else {
      program = argv[i];
    }
  }
  if (sizes.empty()) sizes = {{15, 200}, {200, 300}};
  program = std::filesystem::absolute(program).string();

  const std::filesystem::path dir = bench::WorkDirectory(keep, "/tmp/bench_auto-XXXXXX");
  if (dir.empty()) return 1;
  const bool hasCpu = HasCpuOption(program, dir);
  const int processors = static_cast<int>(std::thread::hardware_concurrency());
  std::vector<int> threadCounts = {1};
  if (hasCpu && processors > 1) threadCounts.push_back(processors);
  if (!hasCpu) std::printf("(this helixsieve has no --cpu option: one run, one thread)\n");
  std::printf("P = %d processors; aim: --cpu %d at least %.1f times faster than --cpu 1\n",
              processors, processors, 0.6 * processors);

  for (const InputSize& size : sizes) {
    const std::string input =
        planted::InputText(planted::Generate(kSeed, size.sequences, size.length, false));
    const std::string name =
        "planted" + std::to_string(size.sequences) + "x" + std::to_string(size.length) + ".fa";
    {
      std::ofstream file(dir / name, std::ios::binary | std::ios::trunc);
      file << input;
    }
    std::printf("\ninput: %d sequences of %d letters, planted stem-loop, seed %u (%zu bytes)\n",
                size.sequences, size.length, kSeed, input.size());

    std::vector<std::string> base = {"-f", name, "--auto"};
    if (!controls.empty()) {
      base.push_back("--controls");
      base.push_back(controls);
    }
    std::uint64_t firstChecksum = 0;
    double firstSeconds = 0.0;
    for (int threads : threadCounts) {
      std::vector<std::string> arguments = base;
      if (hasCpu) {
        arguments.push_back("--cpu");
        arguments.push_back(std::to_string(threads));
      }
      const Run run = RunProgram(program, dir, arguments);
      if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", program.c_str(), run.status);
        return 1;
      }
      const std::uint64_t checksum = bench::Checksum(run.out + run.results);
      std::printf(
          "--cpu %d: wall time %.3f s, processor time %.3f s, peak memory (max RSS) %ld KiB, "
          "outputs checksum %016llx",
          threads, run.seconds, run.cpuSeconds, run.peakKiB,
          static_cast<unsigned long long>(checksum));
      if (threads == 1) {
        firstChecksum = checksum;
        firstSeconds = run.seconds;
        std::printf("\n");
      } else {
        std::printf(", speed-up %.2f (aim %.1f), %s\n", firstSeconds / run.seconds,
                    0.6 * threads, checksum == firstChecksum ? "outputs identical" : "OUTPUTS DIFFER");
      }
      std::fflush(stdout);
    }
  }

  if (keep.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  return 0;
}
