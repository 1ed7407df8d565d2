/*
 * Turns the caller's running count into flushed progress marks.
 */
#include "SearchContext.h"

void SearchContext::UpdateProgress(int total, int& count) const {
  const int step = total > 10000 ? 100 : 10;
  ++count;
  // Tested first: at step 10, count 100 prints a bar, no dot.
  if (count % (step * step) == 0) {
    messages << "|" << std::flush;
  } else if (count % step == 0) {
    messages << (step == 10 ? "." : ":") << std::flush;
  }
}
