// Helpers for the front-end tests: scratch directories, fixture files and
// runs of the built helixsieve program with their output captured.
#ifndef HELIXSIEVE_TEST_FRONT_SUPPORT_H
#define HELIXSIEVE_TEST_FRONT_SUPPORT_H

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace front_test {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << content;
}

inline std::string FixturePath(const std::string& name) {
  return std::string(HELIXSIEVE_TEST_DATA) + "/front/" + name;
}

inline std::string Fixture(const std::string& name) { return ReadFile(FixturePath(name)); }

// Every "\n" of `text` written as "\r\n".
inline std::string WithWindowsLineEnds(const std::string& text) {
  std::string converted;
  for (char c : text) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

// A fresh directory, removed with everything in it at the end of the test.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "helixsieve-front-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    if (made == nullptr) ADD_FAILURE() << "cannot create a scratch directory";
    _path = made != nullptr ? made : ".";
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return _path; }
  std::string operator/(const std::string& name) const { return (_path / name).string(); }
  std::string Write(const std::string& name, const std::string& content) const {
    WriteFile(_path / name, content);
    return (_path / name).string();
  }

 private:
  std::filesystem::path _path;
};

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;
};

inline std::string ShellQuote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

// Runs helixsieve with `arguments` in `dir`, capturing both streams;
// standard input is read from `stdinPath`.
inline RunResult RunProgram(const ScratchDir& dir, const std::vector<std::string>& arguments,
                            const std::string& stdinPath = "/dev/null") {
  std::string command = "cd " + ShellQuote(dir.Path().string()) + " && " +
                        ShellQuote(HELIXSIEVE_BINARY);
  for (const std::string& argument : arguments) command += " " + ShellQuote(argument);
  command += " >.stdout 2>.stderr <" + ShellQuote(stdinPath);
  const int raw = std::system(command.c_str());
  RunResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = ReadFile(dir.Path() / ".stdout");
  result.err = ReadFile(dir.Path() / ".stderr");
  std::filesystem::remove(dir.Path() / ".stdout");
  std::filesystem::remove(dir.Path() / ".stderr");
  return result;
}

// Whether `name` is a program on the PATH (outside programs a test runs for
// real, or skips without).
inline bool HasProgram(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// How many times `piece` stands in `text`, overlaps counted.
inline std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}

// Files in `dir` other than those the test wrote itself.
inline std::vector<std::string> FileNames(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace front_test

#endif
