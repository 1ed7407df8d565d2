// Worker threads on the searches users run: the default search on 160 and
// 1000 sequences of 300 letters and the exhaustive one ("-A") on 20 and 40,
// each input with a planted stem-loop (fixed seeds), every job at --cpu 1
// and at --cpu P (P: the processors this process may run on). Each job is a
// child process: the benchmark prints its wall and user time, its peak
// resident memory and a checksum of its results file, and the speed-up.
// With --baseline, an older helixsieve (one thread, no --cpu) runs the same
// jobs in the same session, for the speed-up against it. Then the fold of
// every window (20 to 40 letters) of a 1,000,000-letter text in a child of
// its own, for its peak memory, and the export of a 200,000-letter sequence.
//
// With --repeat N every search row runs its --cpu 1 and --cpu P jobs N times,
// back to back, and prints the medians and their speed-up with the load
// average before each pair: on a machine shared with other work a single
// pair says little.
//
// usage: bench_threads [--program HELIXSIEVE] [--baseline OLD_HELIXSIEVE]
//                      [--workers P] [--only ROW] [--repeat N]
//   HELIXSIEVE defaults to ../src/helixsieve beside this program's directory;
//   ROW (1 to 6) runs one row only.
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PlantedInput.h"
#include "RandomText.h"
#include "WorkerPool.h"
#include "helixfold/helixfold.h"

namespace {

struct Row {
  const char* name;
  unsigned seed;
  int sequences;
  int length;
  std::vector<std::string> options;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

double LoadAverage() {
  double load[3] = {0, 0, 0};
  return getloadavg(load, 3) < 0 ? -1.0 : load[0];
}

// One job at --cpu 1 and at --cpu P, `repeat` times back to back, and, when
// given, by the baseline program.
void RunRow(const std::filesystem::path& dir, const std::string& program,
            const std::string& baseline, int workers, const std::string& input,
            const std::vector<std::string>& options, const std::string& output, int repeat) {
  std::vector<std::string> arguments = {program, "-f", input};
  arguments.insert(arguments.end(), options.begin(), options.end());
  std::vector<std::string> one = arguments, many = arguments;
  one.insert(one.end(), {"--cpu", "1"});
  many.insert(many.end(), {"--cpu", std::to_string(workers)});
  const std::string label = "--cpu " + std::to_string(workers);
  std::vector<double> singles, parallels;
  bench::Figures single, parallel;
  bool same = true;
  for (int round = 0; round < repeat; ++round) {
    if (repeat > 1) std::printf("  round %d, load average %.2f\n", round + 1, LoadAverage());
    single = bench::RunJob(dir, one, output);
    parallel = bench::RunJob(dir, many, output);
    bench::PrintFigures("--cpu 1", single);
    bench::PrintFigures(label.c_str(), parallel);
    std::fflush(stdout);
    singles.push_back(single.wall);
    parallels.push_back(parallel.wall);
    same = same && single.checksum == parallel.checksum;
  }
  if (repeat > 1)
    std::printf("  medians of %d: --cpu 1 %.2f s, --cpu %d %.2f s\n", repeat, Median(singles),
                workers, Median(parallels));
  std::printf("  speed-up --cpu %d against --cpu 1: %.2f%s\n", workers,
              Median(singles) / Median(parallels), same ? "" : "  (RESULTS DIFFER)");
  if (baseline.empty()) return;
  std::vector<std::string> old = arguments;
  old[0] = baseline;
  const bench::Figures before = bench::RunJob(dir, old, output);
  bench::PrintFigures("baseline", before);
  std::printf("  speed-up against the baseline: --cpu 1 %.2f, --cpu %d %.2f%s\n",
              before.wall / single.wall, workers, before.wall / parallel.wall,
              before.checksum == single.checksum ? "" : "  (RESULTS DIFFER FROM THE BASELINE)");
}

// The fold of every window of a 1,000,000-letter text, in a child process so
// that its peak memory is the fold's alone.
void FoldLongText() {
  constexpr int kLength = 1000000;
  std::fflush(stdout);
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return;
  if (child == 0) {
    const std::string text = RandomSequence(kLength, 20240611);
    long windows = 0;
    double energySum = 0.0;
    helixfold::SetNoLonelyPairs(true);
    helixfold::FoldWindows(text, 20, 40, nullptr, [&](const helixfold::Window& window) {
      ++windows;
      energySum += window.energy;
    });
    std::printf("  %ld windows, energy sum %.2f\n", windows, energySum);
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(child, &status, 0, &usage) != child) return;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("  wall %.2f s  peak %ld KiB (%.1f MB)%s\n", wall, usage.ru_maxrss,
              usage.ru_maxrss / 1024.0, WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "  FAILED");
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = bench::DefaultProgram();
  std::string baseline;
  int workers = WorkerPool::CountUsableProcessors();
  int only = 0;
  int repeat = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--program") == 0) program = argv[i + 1];
    else if (std::strcmp(argv[i], "--baseline") == 0) baseline = argv[i + 1];
    else if (std::strcmp(argv[i], "--workers") == 0) workers = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--only") == 0) only = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[i + 1]));
  }
  program = std::filesystem::absolute(program).string();
  if (!baseline.empty()) baseline = std::filesystem::absolute(baseline).string();

  const std::filesystem::path dir = bench::WorkDirectory("", "/tmp/bench_threads-XXXXXX");
  if (dir.empty()) return 1;
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) < 0) load[0] = -1;
  std::printf("P = %d (processors of this process's affinity mask); load average %.2f\n",
              workers, load[0]);

  const Row kRows[] = {
      {"160 sequences x 300 letters, default search", 160, 160, 300, {}},
      {"1000 sequences x 300 letters, default search", 1000, 1000, 300, {}},
      {"20 sequences x 300 letters, -A", 20, 20, 300, {"-A"}},
      {"40 sequences x 300 letters, -A", 40, 40, 300, {"-A"}},
  };
  int number = 0;
  for (const Row& row : kRows) {
    if (++number != only && only != 0) continue;
    const std::string input = "planted" + std::to_string(row.sequences) + "x300.fa";
    std::ofstream(dir / input, std::ios::binary)
        << planted::InputText(planted::Generate(row.seed, row.sequences, row.length, false));
    std::printf("%d. %s (seed %u)\n", number, row.name, row.seed);
    std::fflush(stdout);
    RunRow(dir, program, baseline, workers, input, row.options, "", repeat);
    std::fflush(stdout);
  }
  if (only == 0 || only == 5) {
    std::printf("5. fold of every window (20 to 40 letters) of a 1,000,000-letter text\n");
    std::fflush(stdout);
    FoldLongText();
  }
  if (only == 0 || only == 6) {
    std::printf("6. export (-o) of the candidates of a 200,000-letter sequence\n");
    std::fflush(stdout);
    std::ofstream(dir / "long200k.fa", std::ios::binary)
        << ">long\n" << RandomSequence(200000, 200000) << "\n";
    RunRow(dir, program, baseline, workers, "long200k.fa", {"-o", "regions.txt"}, "regions.txt",
           repeat);
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return 0;
}
