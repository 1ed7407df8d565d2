// The default search on large inputs, as CLIP-seq peak sets bring them:
// 10,000 and 20,000 sequences of 200 letters (and, with --huge, 100,000),
// each with a planted stem-loop (fixed seeds), at --cpu P (P: the processors
// this process may run on). Each job is a child process: the benchmark
// prints its wall and user time, its peak resident memory and a checksum of
// its results file, and how the figures grow with the input. With
// --stockholm the jobs also write a Stockholm file, so that the run keeps
// its findings (the rows of the profiles it writes) for the writer; with
// --writers they write Stockholm, the table and the page, for which the run
// keeps every row of every final profile.
//
// usage: bench_scale [--program HELIXSIEVE] [--workers P] [--huge] [--stockholm]
//                    [--writers] [--baseline OLD_HELIXSIEVE]
//   HELIXSIEVE defaults to ../src/helixsieve beside this program's directory;
//   the baseline, when given, runs the same jobs for comparison.
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PlantedInput.h"
#include "WorkerPool.h"

namespace {

// The writers' files of the last job, as one checksum; then removed.
std::uint64_t WrittenChecksum(const std::filesystem::path& dir) {
  std::string all;
  for (const char* name : {"found.sto", "found.tsv", "found.html"}) {
    all += bench::ReadAll(dir / name);
    std::error_code ignored;
    std::filesystem::remove(dir / name, ignored);
  }
  return bench::Checksum(all);
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = bench::DefaultProgram();
  std::string baseline;
  int workers = WorkerPool::CountUsableProcessors();
  bool huge = false;
  bool stockholm = false;
  bool writers = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc) program = argv[++i];
    else if (std::strcmp(argv[i], "--baseline") == 0 && i + 1 < argc) baseline = argv[++i];
    else if (std::strcmp(argv[i], "--workers") == 0 && i + 1 < argc) workers = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--huge") == 0) huge = true;
    else if (std::strcmp(argv[i], "--stockholm") == 0) stockholm = true;
    else if (std::strcmp(argv[i], "--writers") == 0) writers = true;
  }
  program = std::filesystem::absolute(program).string();
  if (!baseline.empty()) baseline = std::filesystem::absolute(baseline).string();

  const std::filesystem::path dir = bench::WorkDirectory("", "/tmp/bench_scale-XXXXXX");
  if (dir.empty()) return 1;
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) < 0) load[0] = -1;
  std::printf("P = %d (processors of this process's affinity mask); load average %.2f\n",
              workers, load[0]);

  std::vector<int> counts = {10000, 20000};
  if (huge) counts.push_back(100000);
  bench::Figures first;
  for (int count : counts) {
    constexpr int kLength = 200;
    const std::string input = "planted" + std::to_string(count) + "x200.fa";
    std::ofstream(dir / input, std::ios::binary)
        << planted::InputText(planted::Generate(static_cast<unsigned>(count), count, kLength,
                                                false));
    std::vector<std::string> arguments = {program, "-f", input, "--cpu",
                                          std::to_string(workers)};
    if (writers)
      arguments.insert(arguments.end(),
                       {"--stockholm", "found.sto", "--tsv", "found.tsv", "--html", "found.html"});
    else if (stockholm)
      arguments.insert(arguments.end(), {"--stockholm", "found.sto"});
    std::printf("%d sequences x %d letters, default search%s (seed %d)\n", count, kLength,
                writers     ? " with --stockholm, --tsv and --html"
                : stockholm ? " with --stockholm"
                            : "",
                count);
    std::fflush(stdout);
    const bench::Figures figures = bench::RunJob(dir, arguments, "");
    const std::string label = "--cpu " + std::to_string(workers);
    bench::PrintFigures(label.c_str(), figures);
    const std::uint64_t written = writers ? WrittenChecksum(dir) : 0;
    if (writers)
      std::printf("  %-14s checksum of the written files %016llx\n", "",
                  static_cast<unsigned long long>(written));
    if (count == counts.front()) {
      first = figures;
    } else if (first.wall > 0 && first.peakKiB > 0) {
      std::printf("  against %d sequences: %.2f times the time, %.2f times the memory\n",
                  counts.front(), figures.wall / first.wall,
                  static_cast<double>(figures.peakKiB) / first.peakKiB);
    }
    if (!baseline.empty()) {
      arguments[0] = baseline;
      const bench::Figures before = bench::RunJob(dir, arguments, "");
      bench::PrintFigures("baseline", before);
      const bool filesDiffer = writers && WrittenChecksum(dir) != written;
      std::printf("  against the baseline: %.2f times faster, %.2f times less memory%s%s\n",
                  before.wall / figures.wall,
                  static_cast<double>(before.peakKiB) / figures.peakKiB,
                  before.checksum == figures.checksum ? "" : "  (RESULTS DIFFER)",
                  filesDiffer ? "  (WRITTEN FILES DIFFER)" : "");
    }
    std::fflush(stdout);
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return 0;
}
