// What the benchmarks that run helixsieve as a child process share: where the
// built program is, the directory they work in, reading an output back, and a
// checksum that shows two runs' outputs to be byte-identical, and one run of
// it as a child process with its figures.
#ifndef HELIXSIEVE_BENCH_BENCHSUPPORT_H
#define HELIXSIEVE_BENCH_BENCHSUPPORT_H

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace bench {

// ../src/helixsieve beside this program's directory (the build tree's
// layout); "helixsieve" from the PATH when that cannot be told.
inline std::string DefaultProgram() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "helixsieve";
  return (self.parent_path().parent_path() / "src" / "helixsieve").string();
}

// The directory a benchmark works in: `keep`, created where missing, or when
// `keep` is empty a fresh one made from `pattern` (ending in XXXXXX). Empty,
// with the reason printed, when none could be made.
inline std::filesystem::path WorkDirectory(const std::string& keep, std::string pattern) {
  if (!keep.empty()) {
    std::filesystem::create_directories(keep);
    return keep;
  }
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return {};
  }
  return pattern;
}

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// FNV-1a, 64 bits: enough to tell two outputs apart.
inline std::uint64_t Checksum(const std::string& text) {
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// What one child run of helixsieve took, and the checksum of its output.
struct Figures {
  double wall = 0.0;
  double user = 0.0;
  long peakKiB = 0;
  std::uint64_t checksum = 0;
  bool ok = false;
};

inline double Seconds(const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; }

// Runs `arguments` in `dir` with standard output thrown away; `output` names
// the file whose checksum is taken ("" for the results file of the child).
inline Figures RunJob(const std::filesystem::path& dir, const std::vector<std::string>& arguments,
                      const std::string& output) {
  Figures figures;
  // A child must not inherit (and print again) what is still buffered.
  std::fflush(stdout);
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return figures;
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(child, &status, 0, &usage) != child) return figures;
  figures.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  figures.user = Seconds(usage.ru_utime);
  figures.peakKiB = usage.ru_maxrss;
  const std::filesystem::path file =
      dir / (output.empty() ? "results_" + std::to_string(child) + ".hxs" : output);
  figures.checksum = Checksum(ReadAll(file));
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  figures.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return figures;
}

inline void PrintFigures(const char* label, const Figures& figures) {
  std::printf("  %-14s wall %8.2f s  user %8.2f s  peak %8ld KiB  checksum %016llx%s\n", label,
              figures.wall, figures.user, figures.peakKiB,
              static_cast<unsigned long long>(figures.checksum), figures.ok ? "" : "  FAILED");
}

}  // namespace bench

#endif
