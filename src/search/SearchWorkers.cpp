#include "SearchWorkers.h"

#include "Alphabet.h"

void SearchWorkers::Prepare() const {
  // The alphabet's background total is a cache that scoring fills on first
  // use: filled here so that the workers only read it.
  alphabet.GetTotalOccurences(false);
}
