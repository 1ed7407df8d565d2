// Folding as the tool calls it: one window at a time through Fold, with work
// arrays kept between calls like the reference library's, or every window of
// a sequence at once through FoldWindows.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Encoding.h"
#include "FoldEngine.h"
#include "Messages.h"
#include "helixfold/helixfold.h"

namespace helixfold {
namespace {

struct FoldState {
  bool noLonelyPairs = false;
  bool everInitialized = false;
  int capacity = 0;
  EncodedSequence sequence;
  std::vector<int> exterior;
  FoldEngine engine;
};

FoldState& State() {
  static FoldState state;
  return state;
}

}  // namespace

void SetNoLonelyPairs(bool on) { State().noLonelyPairs = on; }
bool GetNoLonelyPairs() { return State().noLonelyPairs; }

bool TryInitializeFold(int length) {
  if (length < 1) return false;
  FoldState& state = State();
  state.engine.Release();
  state.engine.Reserve(length, length);
  state.exterior.assign(length + 1, 0);
  state.capacity = length;
  state.everInitialized = true;
  return true;
}

void InitializeFold(int length) {
  if (!TryInitializeFold(length)) FatalError(kInitializeFoldMessage);
}

void FreeArrays() {
  FoldState& state = State();
  state.engine.Release();
  state.exterior = std::vector<int>();
  state.capacity = 0;
}

int Capacity() { return State().capacity; }

float Fold(const char* sequence, char* structure) {
  FoldState& state = State();
  const int n = static_cast<int>(std::strlen(sequence));
  if (n == 0) {
    // The reference sizes its arrays for the text first, and a size of 0 is
    // an error unless arrays exist already.
    if (!state.everInitialized) FatalError(kInitializeFoldMessage);
    structure[0] = '\0';
    return 0.0f;
  }
  if (n > state.capacity) InitializeFold(n);
  EncodeSequence(sequence, n, &state.sequence);
  state.engine.Fill(state.sequence, n, state.noLonelyPairs);
  state.engine.ExteriorLoop(1, n, state.exterior.data());
  state.engine.Traceback(1, n, state.exterior.data(), structure);
  structure[n] = '\0';
  return EnergyToKcal(state.exterior[n]);
}

void FoldWindows(const std::string& text, int minLength, int maxLength,
                 const std::function<bool(int start, int length)>& skip,
                 const std::function<void(const Window&)>& visit) {
  const int n = static_cast<int>(text.size());
  const int shortest = std::max(minLength, 1);
  const int longest = std::min(maxLength, n);
  if (shortest > longest) return;

  EncodedSequence sequence;
  EncodeSequence(text.c_str(), n, &sequence);
  FoldEngine engine;
  engine.Fill(sequence, longest, State().noLonelyPairs);
  engine.ShareSubstructures(true);

  // The exterior loop of every start serves all window lengths from it.
  const int starts = n - shortest + 1;
  const std::size_t stride = static_cast<std::size_t>(longest) + 1;
  std::vector<int> exterior(static_cast<std::size_t>(starts) * stride);
  for (int start = 0; start < starts; ++start)
    engine.ExteriorLoop(start + 1, std::min(longest, n - start), &exterior[start * stride]);

  std::vector<char> structure(longest + 1);
  for (int length = shortest; length <= longest; ++length) {
    for (int start = 0; start + length <= n; ++start) {
      if (skip && skip(start, length)) continue;
      const int* windowExterior = &exterior[start * stride];
      engine.Traceback(start + 1, length, windowExterior, structure.data());
      structure[length] = '\0';
      visit(Window{start, length, structure.data(), EnergyToKcal(windowExterior[length])});
    }
  }
}

}  // namespace helixfold
