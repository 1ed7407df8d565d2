// The tool as a user installs it: its version line, its manual page, the
// files `cmake --install` places (the program, the page, the folding library
// and its header, which a program of the user's own builds against), and
// the conda recipe, which must name the version the build names.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "test_front_support.h"

namespace {

using front_test::ReadFile;
using front_test::RunProgram;
using front_test::RunResult;
using front_test::ScratchDir;
using front_test::ShellQuote;

const std::string kSource = std::string(HELIXSIEVE_TEST_DATA) + "/../..";

// The project's version as the build sets it.
std::string ProjectVersion() {
  const std::string cmake = ReadFile(kSource + "/src/CMakeLists.txt");
  std::smatch match;
  if (!std::regex_search(cmake, match, std::regex("set\\(HELIXSIEVE_VERSION ([0-9.]+)\\)")))
    return "";
  return match[1];
}

TEST(Version, OneLineWithTheVersionAndTheFoldingModel) {
  ScratchDir dir;
  const std::string expected = "helixsieve " + ProjectVersion() +
                               " (folding: Turner 1999 parameters, 37 C, dangles 1, GU pairs, "
                               "special tetraloops, no isolated base pairs)\n";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--version"}, std::vector<std::string>{"-P", "5", "--version"},
        std::vector<std::string>{"--version", "-f", "missing.fa"}}) {
    const RunResult run = RunProgram(dir, arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
  }
  // Neither the help text nor a run mentions it.
  const RunResult help = RunProgram(dir, {"--help"});
  EXPECT_EQ(help.out.find("version"), std::string::npos);
  EXPECT_EQ(front_test::FileNames(dir), std::vector<std::string>{});
}

// Every option the help text and the README name, in the manual page; the
// page reads without a warning where groff is at hand.
TEST(ManualPage, NamesEveryOptionAndFormatsCleanly) {
  const std::string page = ReadFile(kSource + "/doc/helixsieve.1");
  ASSERT_FALSE(page.empty());
  ScratchDir dir;
  // The help text's options, and those of the README's table of options.
  std::string texts = RunProgram(dir, {"--help"}).out;
  const std::string readme = ReadFile(kSource + "/README.md");
  for (std::size_t at = readme.find("\n| `-"); at != std::string::npos;
       at = readme.find("\n| `-", at + 1))
    texts += readme.substr(at, readme.find('\n', at + 1) - at);
  std::set<std::string> options;
  const std::regex option("(^|[ `\\[|])(--?[a-zA-Z][a-zA-Z-]*)");
  for (auto it = std::sregex_iterator(texts.begin(), texts.end(), option);
       it != std::sregex_iterator(); ++it)
    options.insert((*it)[2]);
  // "-d" stands in the help text's synopsis line alone: no option reads it.
  options.erase("-d");
  EXPECT_GT(options.size(), 25u);
  for (const std::string& name : options) {
    std::string escaped;
    for (char c : name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(page.find(escaped), std::string::npos) << name << " is not in the manual page";
  }
  if (!front_test::HasProgram("groff")) GTEST_SKIP() << "groff is not installed";
  const std::string command = "groff -man -ww -z " + ShellQuote(kSource + "/doc/helixsieve.1") +
                              " 2>" + ShellQuote(dir / "groff.err");
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadFile(dir / "groff.err"), "");
}

TEST(Install, PlacesTheProgramItsPageAndTheFoldingLibraryUnderThePrefix) {
  ScratchDir prefix;
  const std::string command = ShellQuote(HELIXSIEVE_CMAKE) + " --install " +
                              ShellQuote(HELIXSIEVE_BUILD_DIR) + " --prefix " +
                              ShellQuote(prefix.Path().string()) + " >" +
                              ShellQuote(prefix / "install.log") + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(prefix / "install.log");
  const std::filesystem::path root = prefix.Path();
  const std::filesystem::path program = root / HELIXSIEVE_INSTALL_BINDIR / "helixsieve";
  for (const std::filesystem::path& file :
       {program, root / HELIXSIEVE_INSTALL_MANDIR / "man1" / "helixsieve.1",
        root / HELIXSIEVE_INSTALL_LIBDIR / "libhelixfold.a",
        root / HELIXSIEVE_INSTALL_INCLUDEDIR / "helixfold" / "helixfold.h",
        root / HELIXSIEVE_INSTALL_INCLUDEDIR / "helixfold" / "alifold.h"})
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
  EXPECT_EQ(ReadFile(root / HELIXSIEVE_INSTALL_MANDIR / "man1" / "helixsieve.1"),
            ReadFile(kSource + "/doc/helixsieve.1"));
  // The installed program runs from where it lies.
  ScratchDir dir;
  const std::string version = "cd " + ShellQuote(dir.Path().string()) + " && " +
                              ShellQuote(program.string()) + " --version >version.txt";
  ASSERT_EQ(std::system(version.c_str()), 0);
  EXPECT_EQ(ReadFile(dir / "version.txt").rfind("helixsieve " + ProjectVersion() + " (", 0), 0u);
  // A program of the user's own builds against the installed header and
  // library alone.
  dir.Write("fold.cpp",
            "#include <helixfold/helixfold.h>\n#include <cstdio>\n"
            "int main() { char s[12]; float e = helixfold::Fold(\"GGGGAAACCCC\", s);\n"
            "  std::printf(\"%s %.2f\\n\", s, e); return 0; }\n");
  const std::string build =
      "cd " + ShellQuote(dir.Path().string()) + " && " + ShellQuote(HELIXSIEVE_CXX) +
      " -std=c++17 " + HELIXSIEVE_USER_FLAGS + " -I" + ShellQuote((root / HELIXSIEVE_INSTALL_INCLUDEDIR).string()) +
      " fold.cpp " + ShellQuote((root / HELIXSIEVE_INSTALL_LIBDIR / "libhelixfold.a").string()) +
      " -o fold >build.log 2>&1 && ./fold >fold.txt";
  ASSERT_EQ(std::system(build.c_str()), 0) << ReadFile(dir / "build.log");
  EXPECT_EQ(ReadFile(dir / "fold.txt"), "(((....))). -7.20\n");
}

// The conda recipe builds the version the build names, from this source
// tree, and runs the tests; conda-build itself runs it in tools/test-all.sh
// where it is installed.
TEST(CondaRecipe, NamesTheProjectVersionAndBuildsFromTheSourceTree) {
  const std::string recipe = ReadFile(kSource + "/packaging/conda/meta.yaml");
  const std::string script = ReadFile(kSource + "/packaging/conda/build.sh");
  ASSERT_FALSE(recipe.empty());
  ASSERT_FALSE(script.empty());
  EXPECT_NE(recipe.find("{% set version = \"" + ProjectVersion() + "\" %}"), std::string::npos);
  EXPECT_NE(recipe.find("path: ../.."), std::string::npos);
  for (const char* step : {"cmake -S", "ctest", "cmake --install"})
    EXPECT_NE(script.find(step), std::string::npos) << step;
  struct stat status;
  ASSERT_EQ(stat((kSource + "/packaging/conda/build.sh").c_str(), &status), 0);
  EXPECT_NE(status.st_mode & S_IXUSR, 0u) << "build.sh is not executable";
}

}  // namespace
