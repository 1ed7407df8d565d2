// The reference library's fatal errors: the message on stderr, framed by
// newlines, then the end of the process with status 1.
#ifndef HELIXFOLD_MESSAGES_H
#define HELIXFOLD_MESSAGES_H

namespace helixfold {

[[noreturn]] void FatalError(const char* message);

extern const char kUnequalLengthMessage[];
extern const char kUnbalancedBracketsMessage[];
extern const char kJunkInStructureMessage[];
extern const char kInitializeFoldMessage[];

}  // namespace helixfold

#endif
