// CYK alignment of a stretch to a consensus model over its guide tree.
#include "ModelAligner.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "Sequence.h"

namespace {

constexpr float kNone = -1e30f;
constexpr float kReachable = -1e29f;

enum class Kind { kEnd, kLeft, kRight, kPair, kSplit };
// How a parent enters a node: directly, or after letters inserted before
// it (left), after it (right), or both.
enum class Entry { kPlain, kLeft, kRight, kBoth };

struct Node {
  Kind kind = Kind::kEnd;
  int a = 0, b = -1;  // the model columns, inclusive (a > b: none)
  int child = -1, second = -1;
  Entry entry = Entry::kPlain;
  int band = 0;       // most letters the node itself takes
  int entryBand = 0;  // most letters its entry takes (its parent's band)
  std::vector<float> node, entered, both;
  // Its ways' costs per letter code (kCodes: A C G T, then no nucleotide),
  // computed once: the programme asks for them at every cell. A single
  // column's letter, or a pair's left letter alone (single) and right letter
  // alone (rightAlone); a pair's two letters; skipping the node's columns.
  std::array<float, 5> single{}, rightAlone{};
  std::array<float, 25> pair{};
  float skip = 0.0f;
};

// The letter each code stands for when the costs are computed.
constexpr char kCodes[] = "ACGTN";

// Cells of finished programmes, kept by each thread for its next one: a
// member test aligns a model to thousands of texts, and cells taken fresh
// every time were mapped and unmapped by the system each time (most of such
// a run's system time). At most kSpareCells floats are kept a thread.
constexpr std::size_t kSpareCells = std::size_t{4} << 20;

std::vector<std::vector<float>>& SpareCells() {
  thread_local std::vector<std::vector<float>> spare;
  return spare;
}

// Cells for `count` floats, all kNone: the spare that was taken in this
// place last time, where there is one.
void TakeCells(std::vector<float>& cells, std::size_t count) {
  std::vector<std::vector<float>>& spare = SpareCells();
  if (!spare.empty()) {
    cells = std::move(spare.back());
    spare.pop_back();
  }
  cells.assign(count, kNone);
}

class Programme {
 public:
  Programme(const ConsensusModel& model, const std::string& text)
      : model_(model), length_(static_cast<int>(text.size())) {
    code_.resize(text.size());
    for (std::size_t k = 0; k < text.size(); ++k) {
      const int base = Sequence::NucleotideIndex(text[k]);
      code_[k] = static_cast<unsigned char>(base < 0 ? 4 : base);
    }
    root_ = Make(0, model.Length() - 1, Entry::kPlain, 0);
    std::size_t cells = 0;
    for (const Node& node : nodes_) {
      const int arrays = node.entry == Entry::kPlain ? 0 : node.entry == Entry::kBoth ? 2 : 1;
      cells += static_cast<std::size_t>(length_ + 1) *
               (node.band + 1 + static_cast<std::size_t>(arrays) * (node.entryBand + 1));
    }
    fits_ = cells <= ModelAligner::kMaxCells;
    if (fits_)
      for (Node& node : nodes_) Fill(node);
  }

  // The cells go back to the thread's spares in the reverse of the order
  // they were taken, so that the next programme of this model finds each
  // node's cells, of about its size, where it takes them.
  ~Programme() {
    std::vector<std::vector<float>>& spare = SpareCells();
    std::size_t kept = 0;
    for (const std::vector<float>& cells : spare) kept += cells.capacity();
    for (auto node = nodes_.rbegin(); node != nodes_.rend(); ++node)
      for (std::vector<float>* cells : {&node->both, &node->entered, &node->node}) {
        if (cells->capacity() == 0 || kept + cells->capacity() > kSpareCells) continue;
        kept += cells->capacity();
        spare.push_back(std::move(*cells));
      }
  }
  Programme(const Programme&) = delete;
  Programme& operator=(const Programme&) = delete;

  bool Fits() const { return fits_; }

  ModelAlignment Best() {
    ModelAlignment result;
    result.aligned = true;
    const Node& root = nodes_[root_];
    float top = kNone;
    int bestStart = 0, bestLength = 0;
    for (int i = 0; i <= length_; ++i)
      for (int d = 0; d <= root.band && i + d <= length_; ++d) {
        const float value = Get(root.node, root.band, i, d);
        if (value > top) {
          top = value;
          bestStart = i;
          bestLength = d;
        }
      }
    result.position.assign(model_.Length(), -1);
    result.start = bestStart;
    result.end = bestStart + bestLength;
    result.score = top;
    TraceNode(root_, bestStart, bestLength, result.position);
    return result;
  }

 private:
  int Make(int a, int b, Entry entry, int parentBand) {
    Node node;
    node.a = a;
    node.b = b;
    node.entry = entry;
    const int width = b - a + 1;
    if (width > 0) {
      const int span = model_.Span(a, b);
      node.band = std::max(width + width / 2, span + span / 4) + ModelAligner::kSlack;
    }
    const std::vector<int>& partner = model_.Partner();
    if (width <= 0) {
      node.kind = Kind::kEnd;
      node.band = 0;
    } else if (partner[a] == b) {
      node.kind = Kind::kPair;
    } else if (partner[a] < 0) {
      node.kind = Kind::kLeft;
    } else if (partner[b] < 0) {
      node.kind = Kind::kRight;
    } else {
      node.kind = Kind::kSplit;
    }
    // The same sums, in the same order, that each way's cost always was.
    for (int x = 0; x < 5; ++x) {
      const char letter = kCodes[x];
      switch (node.kind) {
        case Kind::kLeft:
          node.single[x] = static_cast<float>(model_.Match(a) + model_.Single(a, letter));
          node.skip = static_cast<float>(model_.Delete(a));
          break;
        case Kind::kRight:
          node.single[x] = static_cast<float>(model_.Match(b) + model_.Single(b, letter));
          node.skip = static_cast<float>(model_.Delete(b));
          break;
        case Kind::kPair:
          for (int y = 0; y < 5; ++y)
            node.pair[5 * x + y] = static_cast<float>(model_.Match(a) + model_.Match(b) +
                                                      model_.Pair(a, b, letter, kCodes[y]));
          node.single[x] =
              static_cast<float>(model_.Match(a) + model_.Delete(b) + model_.Single(a, letter));
          node.rightAlone[x] =
              static_cast<float>(model_.Delete(a) + model_.Match(b) + model_.Single(b, letter));
          node.skip = static_cast<float>(model_.Delete(a) + model_.Delete(b));
          break;
        default: break;
      }
    }
    node.band = std::min(node.band, length_);
    node.entryBand = std::min(std::max(parentBand, node.band), length_);
    int child = -1, second = -1;
    switch (node.kind) {
      case Kind::kEnd: break;
      case Kind::kPair: child = Make(a + 1, b - 1, Entry::kBoth, node.band); break;
      case Kind::kLeft: child = Make(a + 1, b, Entry::kLeft, node.band); break;
      case Kind::kRight: child = Make(a, b - 1, Entry::kRight, node.band); break;
      case Kind::kSplit:
        child = Make(a, partner[a], Entry::kPlain, node.band);
        second = Make(partner[a] + 1, b, Entry::kLeft, node.band);
        break;
    }
    node.child = child;
    node.second = second;
    nodes_.push_back(std::move(node));
    return static_cast<int>(nodes_.size()) - 1;
  }

  float Get(const std::vector<float>& cells, int band, int i, int d) const {
    if (d < 0 || d > band || i < 0 || i + d > length_) return kNone;
    return cells[static_cast<std::size_t>(i) * (band + 1) + d];
  }
  float& At(std::vector<float>& cells, int band, int i, int d) {
    return cells[static_cast<std::size_t>(i) * (band + 1) + d];
  }

  // The node `index` as its parent enters it: directly, or after a run of
  // inserted letters on one side (entered: the best with at least one), and
  // for a pair's inside, a run on the left before that (both).
  float Enter(int index, int i, int d) const {
    const Node& node = nodes_[index];
    float value = Get(node.node, node.band, i, d);
    if (node.entry == Entry::kPlain) return value;
    value = std::max(value, Get(node.entered, node.entryBand, i, d));
    if (node.entry == Entry::kBoth) value = std::max(value, Get(node.both, node.entryBand, i, d));
    return value;
  }
  // The node entered after inserts on its right only (a pair's inside).
  float EnterRight(const Node& node, int i, int d) const {
    return std::max(Get(node.node, node.band, i, d), Get(node.entered, node.entryBand, i, d));
  }

  // The ways node `node` takes letters i..i+d-1, in a fixed order; the
  // count is returned.
  int Ways(const Node& node, int i, int d, std::array<float, 4>& ways) const {
    switch (node.kind) {
      case Kind::kEnd:
        ways[0] = d == 0 ? 0.0f : kNone;
        return 1;
      case Kind::kLeft:
        ways[0] = d >= 1 ? node.single[code_[i]] + Enter(node.child, i + 1, d - 1) : kNone;
        ways[1] = node.skip + Enter(node.child, i, d);
        return 2;
      case Kind::kRight:
        ways[0] = d >= 1 ? node.single[code_[i + d - 1]] + Enter(node.child, i, d - 1) : kNone;
        ways[1] = node.skip + Enter(node.child, i, d);
        return 2;
      case Kind::kPair:
        ways[0] = d >= 2 ? node.pair[5 * code_[i] + code_[i + d - 1]] +
                               Enter(node.child, i + 1, d - 2)
                         : kNone;
        ways[1] = d >= 1 ? node.single[code_[i]] + Enter(node.child, i + 1, d - 1) : kNone;
        ways[2] = d >= 1 ? node.rightAlone[code_[i + d - 1]] + Enter(node.child, i, d - 1) : kNone;
        ways[3] = node.skip + Enter(node.child, i, d);
        return 4;
      case Kind::kSplit: break;
    }
    return 0;
  }

  // The split's best first part: the letters its first child takes.
  std::pair<float, int> Split(const Node& node, int i, int d) const {
    const Node& first = nodes_[node.child];
    float top = kNone;
    int taken = 0;
    for (int d1 = 0; d1 <= std::min(d, first.band); ++d1) {
      const float left = Get(first.node, first.band, i, d1);
      if (left < kReachable) continue;
      const float value = left + Enter(node.second, i + d1, d - d1);
      if (value > top) {
        top = value;
        taken = d1;
      }
    }
    return {top, taken};
  }

  void Fill(Node& node) {
    const int band = node.band;
    TakeCells(node.node, static_cast<std::size_t>(length_ + 1) * (band + 1));
    std::array<float, 4> ways{};
    for (int i = 0; i <= length_; ++i)
      for (int d = 0; d <= band && i + d <= length_; ++d) {
        float top = kNone;
        if (node.kind == Kind::kSplit) {
          top = Split(node, i, d).first;
        } else {
          const int count = Ways(node, i, d, ways);
          for (int w = 0; w < count; ++w) top = std::max(top, ways[w]);
        }
        At(node.node, band, i, d) = top < kReachable ? kNone : top;
      }
    if (node.entry == Entry::kPlain) return;
    const int outer = node.entryBand;
    const std::size_t cells = static_cast<std::size_t>(length_ + 1) * (outer + 1);
    TakeCells(node.entered, cells);
    const bool right = node.entry != Entry::kLeft;
    // A run of inserts on the right (the gap after the node's last column)
    // or, entered from the left, on the left (the gap before its first).
    const int gap = right ? node.b + 1 : node.a;
    const float open = -static_cast<float>(model_.Open(gap));
    const float extend = -static_cast<float>(model_.Insert(gap));
    for (int i = length_; i >= 0; --i)
      for (int d = 1; d <= outer && i + d <= length_; ++d) {
        const int inner = right ? i : i + 1;
        const float start = Get(node.node, band, inner, d - 1);
        const float more = Get(node.entered, outer, inner, d - 1);
        const float value = std::max(start > kReachable ? start + open : kNone, more) + extend;
        At(node.entered, outer, i, d) = value < kReachable ? kNone : value;
      }
    if (node.entry != Entry::kBoth) return;
    TakeCells(node.both, cells);
    const float openLeft = -static_cast<float>(model_.Open(node.a));
    const float extendLeft = -static_cast<float>(model_.Insert(node.a));
    for (int i = length_; i >= 0; --i)
      for (int d = 1; d <= outer && i + d <= length_; ++d) {
        const float start = EnterRight(node, i + 1, d - 1);
        const float more = Get(node.both, outer, i + 1, d - 1);
        const float value = std::max(start > kReachable ? start + openLeft : kNone, more) + extendLeft;
        At(node.both, outer, i, d) = value < kReachable ? kNone : value;
      }
  }

  void TraceEntry(int index, int i, int d, std::vector<int>& position) const {
    const Node& node = nodes_[index];
    if (node.entry == Entry::kPlain) return TraceNode(index, i, d, position);
    const int outer = node.entryBand;
    if (node.entry == Entry::kBoth &&
        Get(node.both, outer, i, d) > EnterRight(node, i, d)) {
      // Letters inserted on the left, as long as the run goes on.
      const float openLeft = -static_cast<float>(model_.Open(node.a));
      do {
        const float start = EnterRight(node, i + 1, d - 1);
        const float more = Get(node.both, outer, i + 1, d - 1);
        ++i;
        --d;
        if (!(more > (start > kReachable ? start + openLeft : kNone))) break;
      } while (d > 0);
    }
    if (Get(node.entered, outer, i, d) > Get(node.node, node.band, i, d)) {
      const bool right = node.entry != Entry::kLeft;
      const float open = -static_cast<float>(model_.Open(right ? node.b + 1 : node.a));
      do {
        const int inner = right ? i : i + 1;
        const float start = Get(node.node, node.band, inner, d - 1);
        const float more = Get(node.entered, outer, inner, d - 1);
        i = inner;
        --d;
        if (!(more > (start > kReachable ? start + open : kNone))) break;
      } while (d > 0);
    }
    TraceNode(index, i, d, position);
  }

  void TraceNode(int index, int i, int d, std::vector<int>& position) const {
    const Node& node = nodes_[index];
    if (node.kind == Kind::kEnd) return;
    if (node.kind == Kind::kSplit) {
      const int taken = Split(node, i, d).second;
      TraceNode(node.child, i, taken, position);
      TraceEntry(node.second, i + taken, d - taken, position);
      return;
    }
    std::array<float, 4> ways{};
    const int count = Ways(node, i, d, ways);
    int way = 0;
    for (int w = 1; w < count; ++w)
      if (ways[w] > ways[way]) way = w;
    switch (node.kind) {
      case Kind::kLeft:
        if (way == 0) position[node.a] = i;
        return TraceEntry(node.child, way == 0 ? i + 1 : i, way == 0 ? d - 1 : d, position);
      case Kind::kRight:
        if (way == 0) position[node.b] = i + d - 1;
        return TraceEntry(node.child, i, way == 0 ? d - 1 : d, position);
      case Kind::kPair: {
        const bool left = way == 0 || way == 1, right = way == 0 || way == 2;
        if (left) position[node.a] = i;
        if (right) position[node.b] = i + d - 1;
        return TraceEntry(node.child, left ? i + 1 : i, d - left - right, position);
      }
      default: return;
    }
  }

  const ConsensusModel& model_;
  std::vector<unsigned char> code_;  // per letter of the text, its code (kCodes)
  int length_;
  std::vector<Node> nodes_;
  int root_ = -1;
  bool fits_ = false;
};

}  // namespace

ModelAlignment ModelAligner::Align(const ConsensusModel& model, const std::string& text) {
  if (model.Length() == 0) return ModelAlignment();
  Programme programme(model, text);
  if (!programme.Fits()) return ModelAlignment();
  return programme.Best();
}
