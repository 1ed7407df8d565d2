// Shared pieces of the fuzz targets: a sink for the tool's standard output,
// a scratch file for the readers that take a file name, and the checks that
// end a run with a finding.
#ifndef HELIXSIEVE_FUZZ_SUPPORT_H
#define HELIXSIEVE_FUZZ_SUPPORT_H

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

namespace fuzz {

// Discards everything, so that the tool's messages cost no system calls and
// the stream never enters a failed state that would change later output.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

inline std::ostream& NullStream() {
  static NullBuffer buffer;
  static std::ostream stream(&buffer);
  return stream;
}

// Standard output goes to the sink for the whole run.
inline void SilenceStandardOutput() { std::cout.rdbuf(NullStream().rdbuf()); }

// One scratch file per fuzzing process, rewritten for every input and
// removed when the process ends normally. Kept on the heap so that it
// outlives the static objects that the removal at exit would otherwise race.
inline const std::string& ScratchFile() {
  static const std::string* path = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "helixsieve-fuzz-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0) {
      std::perror("helixsieve fuzz: scratch file");
      std::abort();
    }
    close(fd);
    return new std::string(buffer.data());
  }();
  static const bool removedAtExit = std::atexit([] { std::remove(ScratchFile().c_str()); }) == 0;
  (void)removedAtExit;
  return *path;
}

inline const std::string& WriteScratchFile(const uint8_t* data, size_t size) {
  const std::string& path = ScratchFile();
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  file.close();
  if (!file) {
    std::perror("helixsieve fuzz: writing the scratch file");
    std::abort();
  }
  return path;
}

// A broken expectation is a finding: say which and stop with a crash report.
#define FUZZ_CHECK(condition)                                                        \
  do {                                                                               \
    if (!(condition)) {                                                              \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                  \
    }                                                                                \
  } while (0)

}  // namespace fuzz

#endif
