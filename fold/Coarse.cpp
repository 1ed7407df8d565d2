// The coarse-grained structure string: one group per helix, nested as the
// helices are, each naming the loop its innermost pair closes (H hairpin,
// B bulge, I interior loop, M multiloop), inside the exterior loop R. The
// tool counts hairpins and interior loops in it.
#include <string>
#include <vector>

#include "Messages.h"
#include "helixfold/helixfold.h"

namespace helixfold {
namespace {

// Partners of a dot-bracket text, 0-based, -1 for unpaired positions. A
// bracket without partner is read as unpaired (the reference leaves such
// texts undefined).
std::vector<int> PartnersOf(const std::string& structure) {
  std::vector<int> partner(structure.size(), -1);
  std::vector<int> open;
  for (int x = 0; x < static_cast<int>(structure.size()); ++x) {
    if (structure[x] == '(') {
      open.push_back(x);
    } else if (structure[x] == ')' && !open.empty()) {
      partner[x] = open.back();
      partner[open.back()] = x;
      open.pop_back();
    }
  }
  return partner;
}

// A loop being written: the exterior loop, or the loop closed by the
// innermost pair inner5.inner3 of a helix of `pairs` pairs.
struct OpenLoop {
  int next;    // next position to scan for helices in this loop
  int end;     // first position past the loop
  int inner5;  // innermost pair of the helix closing it (-1 for the exterior)
  int inner3;
  int pairs;
  int children = 0;
  int child5 = 0;  // outermost pair of the first helix inside
  int child3 = 0;
};

char LoopLetter(const OpenLoop& loop) {
  if (loop.children == 0) return 'H';
  if (loop.children >= 2) return 'M';
  // One helix inside: a bulge when it ends right before the closing pair, or
  // starts right after it on a helix of two or more pairs. The reference
  // writes a bulge after a single-pair helix as an interior loop.
  if (loop.child3 == loop.inner3 - 1) return 'B';
  if (loop.child5 == loop.inner5 + 1 && loop.pairs >= 2) return 'B';
  return 'I';
}

}  // namespace

bool TryCoarseGrained(const std::string& structure, std::string* coarse) {
  for (char c : structure)
    if (c != '.' && c != '(' && c != ')') return false;
  const std::vector<int> partner = PartnersOf(structure);
  std::string out = "(";
  // An explicit stack: nesting may be as deep as the structure is long.
  std::vector<OpenLoop> loops;
  loops.push_back({0, static_cast<int>(structure.size()), -1, -1, 0});
  while (!loops.empty()) {
    OpenLoop& loop = loops.back();
    while (loop.next < loop.end && partner[loop.next] < loop.next) ++loop.next;
    if (loop.next >= loop.end) {
      if (loop.inner5 < 0) {
        out += "R)";
      } else {
        out += LoopLetter(loop);
        out += ')';
      }
      loops.pop_back();
      continue;
    }
    const int first5 = loop.next;
    const int first3 = partner[first5];
    loop.next = first3 + 1;
    if (loop.children++ == 0) {
      loop.child5 = first5;
      loop.child3 = first3;
    }
    int pairs = 1;
    while (first5 + pairs < first3 - pairs && partner[first5 + pairs] == first3 - pairs) ++pairs;
    const int inner5 = first5 + pairs - 1;
    const int inner3 = first3 - pairs + 1;
    out += '(';
    loops.push_back({inner5 + 1, inner3, inner5, inner3, pairs});
  }
  *coarse = out;
  return true;
}

std::string CoarseGrained(const std::string& structure) {
  std::string coarse;
  if (!TryCoarseGrained(structure, &coarse)) FatalError(kJunkInStructureMessage);
  return coarse;
}

}  // namespace helixfold
