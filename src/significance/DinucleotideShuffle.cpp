// Dinucleotide shuffle as an Eulerian path: the sequence is a walk through
// the graph whose vertices are letters and whose edges are its neighbouring
// letter pairs; any other walk that uses every edge once from the same first
// letter is a sequence with the same pair counts. A uniformly random
// spanning tree of last exits towards the final letter (Wilson's loop-erased
// walks), then a uniform order of every other exit, gives every such walk
// the same chance (Kandel et al. 1996; as in Easel and uShuffle).
#include "DinucleotideShuffle.h"

#include <array>
#include <utility>
#include <vector>

DinucleotideShuffle::DinucleotideShuffle(std::uint64_t seed) : _generator(seed) {}

std::uint64_t DinucleotideShuffle::GetStreamSeed(std::uint64_t runSeed, std::uint64_t stream) {
  // SplitMix64 of the run seed advanced by the stream number: neighbouring
  // streams get unrelated seeds.
  std::uint64_t z = runSeed + (stream + 1) * 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint64_t DinucleotideShuffle::DrawBelow(std::uint64_t bound) {
  // 2^64 mod bound: words below it are the surplus of the last, incomplete
  // round of remainders.
  const std::uint64_t surplus = (0 - bound) % bound;
  for (;;) {
    const std::uint64_t word = _generator();
    if (word >= surplus) return word % bound;
  }
}

std::string DinucleotideShuffle::Shuffle(const std::string& letters) {
  const std::size_t length = letters.size();
  if (length < 3) return letters;
  auto vertex = [](char c) { return static_cast<unsigned char>(c); };

  // Exits of every letter, one per occurrence that has a successor.
  std::array<std::vector<char>, 256> exits;
  for (std::size_t i = 0; i + 1 < length; ++i) exits[vertex(letters[i])].push_back(letters[i + 1]);

  // Last exits: a spanning tree directed towards the final letter, grown by
  // walks that remember only the latest exit taken from each vertex (which
  // erases their loops).
  std::array<bool, 256> inTree{};
  std::array<std::size_t, 256> lastExit{};
  const unsigned finalLetter = vertex(letters[length - 1]);
  inTree[finalLetter] = true;
  for (unsigned start = 0; start < 256; ++start) {
    if (exits[start].empty()) continue;
    for (unsigned at = start; !inTree[at]; at = vertex(exits[at][lastExit[at]]))
      lastExit[at] = DrawBelow(exits[at].size());
    for (unsigned at = start; !inTree[at]; at = vertex(exits[at][lastExit[at]])) inTree[at] = true;
  }

  // Every other exit in a uniform order (Fisher-Yates), the tree's exit last.
  for (unsigned at = 0; at < 256; ++at) {
    std::vector<char>& out = exits[at];
    if (out.empty()) continue;
    std::size_t free = out.size();
    if (at != finalLetter) {
      std::swap(out[lastExit[at]], out.back());
      --free;
    }
    for (std::size_t i = free; i > 1; --i) std::swap(out[i - 1], out[DrawBelow(i)]);
  }

  std::string shuffled(length, letters[0]);
  std::array<std::size_t, 256> used{};
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned from = vertex(shuffled[i - 1]);
    shuffled[i] = exits[from][used[from]++];
  }
  return shuffled;
}
