// Folding as the tool calls it: one window at a time through Fold, with work
// arrays kept between calls like the reference library's, or every window of
// a sequence at once through FoldWindows. A FoldContext holds a switch and
// work arrays of its own; the free functions use one process-wide context.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Encoding.h"
#include "FoldEngine.h"
#include "Messages.h"
#include "helixfold/helixfold.h"

namespace helixfold {
namespace {

// Work arrays of the multi-window fold, kept between stretches so that a
// long text does not allocate them stretch by stretch.
struct WindowScratch {
  EncodedSequence sequence;
  FoldEngine engine;
  std::vector<int> exterior;
  std::vector<char> structure;
};

}  // namespace

struct FoldContext::State {
  bool noLonelyPairs = false;
  bool everInitialized = false;
  int capacity = 0;
  EncodedSequence sequence;
  std::vector<int> exterior;
  FoldEngine engine;
  WindowScratch windows;
};

namespace {

// The free functions' context. Its multi-window fold uses a scratch per
// thread instead of the context's own, so that several threads may fold
// stretches through the free functions at once.
FoldContext& SharedContext() {
  static FoldContext context;
  return context;
}

WindowScratch& ThreadScratch() {
  thread_local WindowScratch scratch;
  return scratch;
}

bool InitializeState(FoldContext::State& state, int length) {
  if (length < 1) return false;
  state.engine.Release();
  state.engine.Reserve(length, length);
  state.exterior.assign(length + 1, 0);
  state.capacity = length;
  state.everInitialized = true;
  return true;
}

void FreeState(FoldContext::State& state) {
  state.engine.Release();
  state.exterior = std::vector<int>();
  state.capacity = 0;
}

float FoldWith(FoldContext::State& state, const char* sequence, char* structure) {
  const int n = static_cast<int>(std::strlen(sequence));
  if (n == 0) {
    // The reference sizes its arrays for the text first, and a size of 0 is
    // an error unless arrays exist already.
    if (!state.everInitialized) FatalError(kInitializeFoldMessage);
    structure[0] = '\0';
    return 0.0f;
  }
  if (n > state.capacity && !InitializeState(state, n)) FatalError(kInitializeFoldMessage);
  EncodeSequence(sequence, n, &state.sequence);
  state.engine.Fill(state.sequence, n, state.noLonelyPairs);
  state.engine.ExteriorLoop(1, n, state.exterior.data());
  state.engine.Traceback(1, n, state.exterior.data(), structure);
  structure[n] = '\0';
  return EnergyToKcal(state.exterior[n]);
}

// The window starts of a stretch, [first, end).
struct StretchStarts {
  int first;
  int end;
};

int CountStarts(int textLength, int shortest, int longest) {
  return shortest > longest ? 0 : textLength - shortest + 1;
}

void FoldStretchWith(WindowScratch& scratch, bool noLonelyPairs, const std::string& text,
                     int stretch, int minLength, int maxLength,
                     const std::function<bool(int start, int length)>& skip,
                     const std::function<void(const Window&)>& visit, int stretchStarts) {
  const int n = static_cast<int>(text.size());
  const int shortest = std::max(minLength, 1);
  const int longest = std::min(maxLength, n);
  const int size = std::max(stretchStarts, 1);
  const StretchStarts starts{stretch * size,
                             std::min((stretch + 1) * size, CountStarts(n, shortest, longest))};
  if (starts.first >= starts.end) return;
  // Every window of the stretch lies within these letters; each window's
  // fold depends on its own letters only, so the cut changes no result.
  const int first = starts.first;
  const int letters = std::min(n, starts.end - 1 + longest) - first;

  EncodeSequence(text.c_str() + first, letters, &scratch.sequence);
  FoldEngine& engine = scratch.engine;
  engine.Fill(scratch.sequence, longest, noLonelyPairs);
  engine.ShareSubstructures(true);

  // The exterior loop of every start serves all window lengths from it.
  const int count = starts.end - starts.first;
  const std::size_t stride = static_cast<std::size_t>(longest) + 1;
  scratch.exterior.resize(static_cast<std::size_t>(count) * stride);
  for (int local = 0; local < count; ++local)
    engine.ExteriorLoop(local + 1, std::min(longest, letters - local),
                        &scratch.exterior[local * stride]);

  scratch.structure.resize(longest + 1);
  char* structure = scratch.structure.data();
  for (int length = shortest; length <= longest; ++length) {
    for (int local = 0; local < count && local + length <= letters; ++local) {
      const int start = first + local;
      if (skip && skip(start, length)) continue;
      const int* windowExterior = &scratch.exterior[local * stride];
      engine.Traceback(local + 1, length, windowExterior, structure);
      structure[length] = '\0';
      visit(Window{start, length, structure, EnergyToKcal(windowExterior[length])});
    }
  }
}

}  // namespace

FoldContext::FoldContext(bool noLonelyPairs) : _state(new State) {
  _state->noLonelyPairs = noLonelyPairs;
}

FoldContext::~FoldContext() = default;

void FoldContext::SetNoLonelyPairs(bool on) { _state->noLonelyPairs = on; }
bool FoldContext::GetNoLonelyPairs() const { return _state->noLonelyPairs; }

std::string FoldContext::DescribeModel() const {
  std::string model = "Turner 1999 parameters, 37 C, dangles 1, GU pairs, special tetraloops";
  if (GetNoLonelyPairs()) model += ", no isolated base pairs";
  return model;
}

bool FoldContext::TryInitializeFold(int length) { return InitializeState(*_state, length); }

void FoldContext::InitializeFold(int length) {
  if (!TryInitializeFold(length)) FatalError(kInitializeFoldMessage);
}

void FoldContext::FreeArrays() { FreeState(*_state); }

int FoldContext::Capacity() const { return _state->capacity; }

float FoldContext::Fold(const char* sequence, char* structure) {
  return FoldWith(*_state, sequence, structure);
}

void FoldContext::FoldWindowStretch(const std::string& text, int stretch, int minLength,
                                    int maxLength,
                                    const std::function<bool(int start, int length)>& skip,
                                    const std::function<void(const Window&)>& visit,
                                    int stretchStarts) {
  FoldStretchWith(_state->windows, _state->noLonelyPairs, text, stretch, minLength, maxLength,
                  skip, visit, stretchStarts);
}

void FoldContext::FoldWindows(const std::string& text, int minLength, int maxLength,
                              const std::function<bool(int start, int length)>& skip,
                              const std::function<void(const Window&)>& visit,
                              int stretchStarts) {
  const int stretches =
      CountWindowStretches(static_cast<int>(text.size()), minLength, maxLength, stretchStarts);
  for (int stretch = 0; stretch < stretches; ++stretch)
    FoldWindowStretch(text, stretch, minLength, maxLength, skip, visit, stretchStarts);
}

void SetNoLonelyPairs(bool on) { SharedContext().SetNoLonelyPairs(on); }
bool GetNoLonelyPairs() { return SharedContext().GetNoLonelyPairs(); }

std::string DescribeModel() { return SharedContext().DescribeModel(); }

bool TryInitializeFold(int length) { return SharedContext().TryInitializeFold(length); }

void InitializeFold(int length) { SharedContext().InitializeFold(length); }

void FreeArrays() { SharedContext().FreeArrays(); }

int Capacity() { return SharedContext().Capacity(); }

float Fold(const char* sequence, char* structure) {
  return SharedContext().Fold(sequence, structure);
}

int CountWindowStretches(int textLength, int minLength, int maxLength, int stretchStarts) {
  const int starts =
      CountStarts(textLength, std::max(minLength, 1), std::min(maxLength, textLength));
  const int size = std::max(stretchStarts, 1);
  return starts <= 0 ? 0 : (starts - 1) / size + 1;
}

void FoldWindowStretch(const std::string& text, int stretch, int minLength, int maxLength,
                       const std::function<bool(int start, int length)>& skip,
                       const std::function<void(const Window&)>& visit, int stretchStarts) {
  FoldStretchWith(ThreadScratch(), GetNoLonelyPairs(), text, stretch, minLength, maxLength, skip,
                  visit, stretchStarts);
}

void FoldWindows(const std::string& text, int minLength, int maxLength,
                 const std::function<bool(int start, int length)>& skip,
                 const std::function<void(const Window&)>& visit, int stretchStarts) {
  const int stretches =
      CountWindowStretches(static_cast<int>(text.size()), minLength, maxLength, stretchStarts);
  for (int stretch = 0; stretch < stretches; ++stretch)
    FoldWindowStretch(text, stretch, minLength, maxLength, skip, visit, stretchStarts);
}

}  // namespace helixfold
