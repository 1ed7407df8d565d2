// The engine's re-entrant entry: a fold context folds as the free functions
// do under the same isolated-pair switch, whatever the process-wide switch
// says, and contexts in different threads never meet.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "helixfold/helixfold.h"

namespace {

// The standard fixes the sequence mt19937 yields for a seed, so the same arguments give the same
// texts on every run.
std::vector<std::string> RandomTexts(int count, int length, unsigned seed) {
  std::mt19937 generator(seed);
  std::vector<std::string> texts;
  for (int k = 0; k < count; ++k) {
    std::string text;
    for (int i = 0; i < length; ++i) text += "ACGU"[generator() % 4];
    texts.push_back(text);
  }
  return texts;
}

// Every fold of `texts` and of their windows, as one string.
std::string FoldsOf(const std::vector<std::string>& texts,
                    const std::function<float(const char*, char*)>& fold,
                    const std::function<void(const std::string&,
                                             const std::function<void(const helixfold::Window&)>&)>&
                        windows) {
  std::string folds;
  for (const std::string& text : texts) {
    // One place more than the letters, for the null that ends the structure when it is appended as
    // a C string.
    std::vector<char> structure(text.size() + 1);
    folds += std::to_string(fold(text.c_str(), structure.data())) + structure.data() + "\n";
    windows(text, [&folds](const helixfold::Window& window) {
      folds += std::to_string(window.start) + " " + window.structure + " " +
               std::to_string(window.energy) + "\n";
    });
  }
  return folds;
}

// Folds under whatever the process-wide switch says at the time of the call, so the caller must
// set it first.
std::string SharedFolds(const std::vector<std::string>& texts) {
  return FoldsOf(texts, helixfold::Fold, [](const std::string& text, const auto& visit) {
    helixfold::FoldWindows(text, 20, 40, nullptr, visit);
  });
}

// Takes the context by reference because the folds change its work arrays, and the caller looks at
// their capacity afterwards.
std::string ContextFolds(helixfold::FoldContext& context, const std::vector<std::string>& texts) {
  return FoldsOf(
      texts,
      [&context](const char* letters, char* structure) {
        return context.Fold(letters, structure);
      },
      [&context](const std::string& text, const auto& visit) {
        context.FoldWindows(text, 20, 40, nullptr, visit);
      });
}

TEST(FoldContext, FoldsAsTheSharedEngineUnderItsOwnSwitch) {
  const std::vector<std::string> texts = RandomTexts(12, 90, 7);
  const bool saved = helixfold::GetNoLonelyPairs();
  helixfold::SetNoLonelyPairs(true);
  const std::string withoutLonely = SharedFolds(texts);
  helixfold::SetNoLonelyPairs(false);
  const std::string withLonely = SharedFolds(texts);
  // If both settings gave the same folds, the comparisons below could not tell which switch a
  // context had followed.
  ASSERT_NE(withoutLonely, withLonely);

  // The shared switch, now off, does not reach a context.
  helixfold::FoldContext context(true);
  EXPECT_TRUE(context.GetNoLonelyPairs());
  EXPECT_EQ(ContextFolds(context, texts), withoutLonely);
  context.SetNoLonelyPairs(false);
  EXPECT_EQ(ContextFolds(context, texts), withLonely);
  // The context was built with its switch on; the shared one must still be off, as set above.
  EXPECT_FALSE(helixfold::GetNoLonelyPairs());

  // Work arrays of its own: sized, released and grown again as Fold's.
  EXPECT_EQ(context.Capacity(), 90);
  context.FreeArrays();
  EXPECT_EQ(context.Capacity(), 0);
  EXPECT_FALSE(context.TryInitializeFold(0));
  EXPECT_TRUE(context.TryInitializeFold(30));
  EXPECT_EQ(context.Capacity(), 30);
  // Room was made for 30 letters and the texts have 90, so this fold has to grow the arrays again.
  // The switch must also have outlasted their release.
  EXPECT_EQ(ContextFolds(context, texts), withLonely);
  helixfold::SetNoLonelyPairs(saved);
}

TEST(FoldContext, ContextsInSeveralThreadsFoldAsEachAlone) {
  const std::vector<std::string> texts = RandomTexts(8, 120, 11);
  std::vector<std::string> alone;
  // The order matters: the threads below use k % 2 == 0, which gives true for 0 and 2 and false
  // for 1 and 3, matching this list.
  for (bool noLonelyPairs : {true, false, true, false}) {
    helixfold::FoldContext context(noLonelyPairs);
    alone.push_back(ContextFolds(context, texts));
  }
  // Sized before any thread starts, so each thread writes only its own element and needs no lock.
  std::vector<std::string> together(alone.size());
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < alone.size(); ++k)
    threads.emplace_back([&, k] {
      helixfold::FoldContext context(k % 2 == 0);
      together[k] = ContextFolds(context, texts);
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(together, alone);
}

}  // namespace
