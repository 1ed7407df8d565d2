// Fatal errors worded and framed as the reference library writes them.
#include "Messages.h"

#include <cstdio>
#include <cstdlib>

namespace helixfold {

const char kUnequalLengthMessage[] = "energy_of_struct: string and structure have unequal length";
const char kUnbalancedBracketsMessage[] = "unbalanced brackets in make_pair_table";
// The library's own text ends in a newline, so two follow it on stderr.
const char kJunkInStructureMessage[] = "Junk in structure at aux_structure\n";
const char kInitializeFoldMessage[] = "initialize_fold: argument must be greater 0";

void FatalError(const char* message) {
  std::fprintf(stderr, "\n%s\n", message);
  std::exit(EXIT_FAILURE);
}

}  // namespace helixfold
