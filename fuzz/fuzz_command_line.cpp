// Fuzz target: the command line. The input is an argument vector, the
// arguments separated by zero bytes; the program name comes first as in a
// real run. The vector has no terminating null entry, so that a read past
// the last argument shows as an out-of-bounds read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words = {"helixsieve"};
  std::string word;
  for (size_t k = 0; k < size; ++k) {
    if (data[k] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[k]);
    }
  }
  if (size > 0) words.push_back(word);

  // Each argument in its own allocation, exactly as long as it is.
  std::vector<std::unique_ptr<char[]>> storage;
  std::unique_ptr<const char*[]> argv(new const char*[words.size()]);
  for (size_t k = 0; k < words.size(); ++k) {
    storage.emplace_back(new char[words[k].size() + 1]);
    std::copy(words[k].begin(), words[k].end(), storage.back().get());
    storage.back()[words[k].size()] = '\0';
    argv[k] = storage.back().get();
  }
  const CommandLine options(static_cast<int>(words.size()), argv.get());
  if (options.IsHelpRequested()) CommandLine::PrintHelp();
  return 0;
}
