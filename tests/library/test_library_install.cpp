// The library as a user installs it: `cmake --install` places the header,
// libhelixsieve.a with its CMake package and the Python module, and a
// program of the user's own, built against them alone (by hand or through
// find_package), finds what a run in this process finds, as does the module
// imported from the prefix.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "helixsieve/helixsieve.h"
#include "test_front_support.h"

namespace {

using front_test::ReadFile;
using front_test::ScratchDir;
using front_test::ShellQuote;

// Two sequences sharing a stem-loop, in C++ and in Python.
const char* const kFirst = "GGGGAAAACCCCAGGGAUAAAUCCCUAAA";
const char* const kSecond = "GGCGAAAGCCAGGGAUAAAUCCCUAAAGGG";

std::string Expected() {
  helixsieve::Settings settings;
  settings.minLength = 10;
  settings.maxLength = 20;
  return helixsieve::FindMotifs({{"a", kFirst}, {"b", kSecond}}, settings).Table();
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

// This build installed into `prefix`.
void Install(const ScratchDir& prefix) {
  ASSERT_EQ(Shell(ShellQuote(HELIXSIEVE_CMAKE) + " --install " + ShellQuote(HELIXSIEVE_BUILD_DIR) +
                  " --prefix " + ShellQuote(prefix.Path().string()) + " >" +
                  ShellQuote(prefix / "install.log") + " 2>&1"),
            0)
      << ReadFile(prefix / "install.log");
}

TEST(LibraryInstall, ProgramsBuildAgainstTheHeaderAndArchive) {
  ScratchDir prefix;
  ASSERT_NO_FATAL_FAILURE(Install(prefix));
  const std::filesystem::path root = prefix.Path();
  const std::filesystem::path include = root / HELIXSIEVE_INSTALL_INCLUDEDIR;
  const std::filesystem::path archive = root / HELIXSIEVE_INSTALL_LIBDIR / "libhelixsieve.a";
  ASSERT_TRUE(std::filesystem::is_regular_file(include / "helixsieve" / "helixsieve.h"));
  ASSERT_TRUE(std::filesystem::is_regular_file(archive));
  ASSERT_TRUE(std::filesystem::is_regular_file(root / HELIXSIEVE_INSTALL_LIBDIR / "cmake" /
                                               "helixsieve" / "helixsieveConfig.cmake"));

  ScratchDir dir;
  dir.Write("motifs.cpp", std::string("#include <helixsieve/helixsieve.h>\n#include <iostream>\n") +
                              "int main() {\n  helixsieve::Settings settings;\n"
                              "  settings.minLength = 10;\n  settings.maxLength = 20;\n"
                              "  std::cout << helixsieve::FindMotifs({{\"a\", \"" + kFirst +
                              "\"}, {\"b\", \"" + kSecond + "\"}}, settings).Table();\n}\n");
  const std::string flags = HELIXSIEVE_USER_FLAGS;
  const std::string in = "cd " + ShellQuote(dir.Path().string()) + " && ";
  // By hand: the header, the one archive, zlib and the threads library.
  ASSERT_EQ(Shell(in + ShellQuote(HELIXSIEVE_CXX) + " -std=c++17 " + flags + " -I" +
                ShellQuote(include.string()) + " motifs.cpp " + ShellQuote(archive.string()) +
                " -lz -pthread -o by-hand >build.log 2>&1 && ./by-hand >by-hand.txt"),
            0)
      << ReadFile(dir / "build.log");
  EXPECT_EQ(ReadFile(dir / "by-hand.txt"), Expected());
  // Through the CMake package.
  dir.Write("CMakeLists.txt",
            "cmake_minimum_required(VERSION 3.16)\nproject(motifs CXX)\n"
            "set(CMAKE_CXX_STANDARD 17)\nfind_package(helixsieve 0.1 REQUIRED)\n"
            "add_executable(motifs motifs.cpp)\n"
            "target_link_libraries(motifs PRIVATE helixsieve::helixsieve)\n");
  ASSERT_EQ(Shell(in + ShellQuote(HELIXSIEVE_CMAKE) + " -S . -B out -DCMAKE_PREFIX_PATH=" +
                ShellQuote(root.string()) + " -DCMAKE_CXX_COMPILER=" + ShellQuote(HELIXSIEVE_CXX) +
                  " -DCMAKE_CXX_FLAGS=" + ShellQuote(flags) +
                " >cmake.log 2>&1 && " + ShellQuote(HELIXSIEVE_CMAKE) +
                " --build out >>cmake.log 2>&1 && out/motifs >package.txt"),
            0)
      << ReadFile(dir / "cmake.log");
  EXPECT_EQ(ReadFile(dir / "package.txt"), Expected());
}

// The module, imported from where it was placed (not from the build).
TEST(LibraryInstall, ModuleImportsFromThePrefix) {
  const std::string python = HELIXSIEVE_PYTHON;
  if (python.empty()) GTEST_SKIP() << "the Python module is not built in this build";
  ScratchDir prefix;
  ASSERT_NO_FATAL_FAILURE(Install(prefix));
  const std::filesystem::path root = prefix.Path();
  ScratchDir dir;
  const std::string in = "cd " + ShellQuote(dir.Path().string()) + " && ";
  dir.Write("motifs.py",
            std::string("import helixsieve\nassert helixsieve.__file__.startswith(") +
                "'" + root.string() + "'), helixsieve.__file__\n" +
                "import sys\nsys.stdout.write(helixsieve.find_motifs({'a': '" + kFirst +
                "', 'b': '" + kSecond + "'}, min_length=10, max_length=20).to_table())\n");
  ASSERT_EQ(Shell(in + "PYTHONPATH=" + ShellQuote((root / HELIXSIEVE_PYTHON_DIR).string()) + " " +
                ShellQuote(python) + " motifs.py >module.txt 2>module.err"),
            0)
      << ReadFile(dir / "module.err");
  EXPECT_EQ(ReadFile(dir / "module.txt"), Expected());
}

}  // namespace
