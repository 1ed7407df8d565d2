// --motifs 3 --auto as a user runs it: 200 sequences of 300 letters, three
// planted families (fixed stem-loops, a letter changed in every third copy)
// at 20% each and 40% without any (fixed seed). Prints the wall time and
// the motif summary of the run, with the processor time it took (user and
// system: a run that maps and unmaps memory shows in the latter); the input
// and outputs stay in a scratch folder that is removed at the end.
//
// usage: bench_motifs [HELIXSIEVE] [--controls N] [--cpu N] [--member-fit NAME]
//   HELIXSIEVE defaults to ../src/helixsieve beside this program's directory;
//   --controls (default 5), --cpu (default: the processors) and --member-fit
//   (default: the program's own) are passed on.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

namespace {

const char* const kFamilies[] = {"GGCCAGUCUCCGAGCAUUCGCUCGGAGACUGGCC",
                                 "GAUCGCAAGUGCCAUAGAAAUAUGGCACUUGCGAUC",
                                 "CUGAGGCUUACGGAUUCGCCGUAAGCCUCAG"};

std::string Letters(std::mt19937& rng, int length) {
  std::string letters;
  for (int k = 0; k < length; ++k) letters += "ACGU"[rng() % 4];
  return letters;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program =
      (std::filesystem::path(argv[0]).parent_path() / ".." / "src" / "helixsieve").string();
  std::string controls = "5";
  std::string cpu = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
  std::string fit;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--controls" && i + 1 < argc)
      controls = argv[++i];
    else if (argument == "--member-fit" && i + 1 < argc)
      fit = argv[++i];
    else if (argument == "--cpu" && i + 1 < argc)
      cpu = argv[++i];
    else
      program = argument;
  }
  program = std::filesystem::absolute(program).string();
  char pattern[] = "/tmp/bench-motifs-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) return 1;
  const std::filesystem::path dir = made;
  std::mt19937 rng(2026);
  std::ofstream input(dir / "in.fa");
  for (int s = 0; s < 200; ++s) {
    const int family = s < 120 ? s / 40 : -1;
    std::string element = family >= 0 ? kFamilies[family] : "";
    if (!element.empty() && s % 3 == 1) element[rng() % 5] = "ACGU"[rng() % 4];
    const int start = 10 + static_cast<int>(rng() % (280 - element.size()));
    input << ">s" << s << (family >= 0 ? "_f" + std::to_string(family + 1) : "_none") << "\n"
          << Letters(rng, start) << element
          << Letters(rng, 300 - start - static_cast<int>(element.size())) << "\n";
  }
  input.close();
  const std::string command = "cd '" + dir.string() + "' && '" + program +
                              "' -f in.fa --motifs 3 --auto --controls " + controls + " --cpu " +
                              cpu + (fit.empty() ? "" : " --member-fit " + fit) +
                              " --tsv motifs.tsv > out.txt 2>&1";
  const auto begin = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::ifstream out(dir / "out.txt");
  std::stringstream text;
  text << out.rdbuf();
  const std::string all = text.str();
  const std::size_t at = all.find("Motifs of length range");
  rusage used{};
  getrusage(RUSAGE_CHILDREN, &used);
  const auto inSeconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  std::printf("bench_motifs: 200 x 300, 3 families at 20%%, --motifs 3 --auto --controls %s "
              "--cpu %s%s%s: %.1f s (processor time: user %.1f s, system %.1f s), status %d\n",
              controls.c_str(), cpu.c_str(), fit.empty() ? "" : " --member-fit ", fit.c_str(),
              seconds, inSeconds(used.ru_utime), inSeconds(used.ru_stime), status);
  if (at != std::string::npos) std::cout << all.substr(at);
  std::filesystem::remove_all(dir);
  return status == 0 ? 0 : 1;
}
