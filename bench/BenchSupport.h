// What the benchmarks that run helixsieve as a child process share: where the
// built program is, the directory they work in, reading an output back, and a
// checksum that shows two runs' outputs to be byte-identical.
#ifndef HELIXSIEVE_BENCH_BENCHSUPPORT_H
#define HELIXSIEVE_BENCH_BENCHSUPPORT_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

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

}  // namespace bench

#endif
