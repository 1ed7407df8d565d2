// The settings' checks, with the command line's messages.
#include "SearchSettings.h"

#include <string>

std::string SearchSettings::WorkersProblem(const char* text) {
  // The std::string around ", not '" is needed because two char pointers cannot be added; text "0"
  // ends the message with "1024, not '0'."
  return std::string("--cpu needs a whole number of worker threads from 1 to ") +
         std::to_string(kMaxWorkers) +
         (text == nullptr ? "." : std::string(", not '") + text + "'.");
}

std::string SearchSettings::Check() const {
  // Both bounds are usable: 1 and 1024 pass, 0 and 1025 are refused.
  if (workers < 1 || workers > kMaxWorkers) return WorkersProblem(std::to_string(workers).c_str());
  return "";
}
