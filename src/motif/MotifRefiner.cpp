// Refinement of a found motif: the stem grown into the regions' flanks, the
// consensus rebuilt from what the regions can pair, every region given its
// share of it.
#include "MotifRefiner.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "ElementRefiner.h"
#include "MotifBuilder.h"
#include "Sequence.h"
#include "ViennaLib.h"
#include "WorkerPool.h"

namespace {

constexpr char kGap = '-';
// Fewest unpaired letters a hairpin loop holds, as the folding engine wants.
constexpr int kMinHairpin = 3;

bool IsNucleotide(char letter) {
  return letter == 'A' || letter == 'C' || letter == 'G' || letter == 'T';
}

// Upper case, U read as T: the letters as the tool keeps its sequences.
std::string Normalized(std::string letters) {
  Sequence::UpperCaseLetters(letters);
  Sequence::ConvertLettersToDNA(letters);
  return letters;
}

// Partner of every position of a dot-bracket text, -1 where unpaired; empty
// when the brackets do not balance.
std::vector<int> PairTable(const std::string& structure) {
  std::vector<int> partner(structure.size(), -1);
  std::vector<int> open;
  for (int index = 0; index < static_cast<int>(structure.size()); ++index) {
    if (structure[index] == '(') {
      open.push_back(index);
    } else if (structure[index] == ')') {
      if (open.empty()) return {};
      partner[open.back()] = index;
      partner[index] = open.back();
      open.pop_back();
    }
  }
  if (!open.empty()) return {};
  return partner;
}

using ColumnPair = std::pair<int, int>;

std::vector<ColumnPair> PairsOf(const std::vector<int>& partner) {
  std::vector<ColumnPair> pairs;
  for (int index = 0; index < static_cast<int>(partner.size()); ++index)
    if (partner[index] > index) pairs.emplace_back(index, partner[index]);
  return pairs;
}

std::string DotBracket(int length, const std::vector<ColumnPair>& pairs) {
  std::string structure(length, '.');
  for (const ColumnPair& pair : pairs) {
    structure[pair.first] = '(';
    structure[pair.second] = ')';
  }
  return structure;
}

// A region as the refiner sees it: its whole sequence and, when its place
// is known and its letters are there, the sequence position of every column.
struct Frame {
  std::string name;  // the region's sequence, for the engine's warnings
  std::string sequence;
  std::string columnLetters;  // the aligned letters, normalized ('-' at gaps)
  std::vector<int> position;  // per column: 0-based sequence index, -1 at gaps
  bool anchored = false;
  // Where the engine's warnings go, each naming the sequence and letters.
  std::vector<std::string>* warnings = nullptr;
};

// The engine's energy of `structure` on the frame's letters from `first`
// (0-based); a warning of the engine's is kept, naming the region.
float Energy(const Frame& frame, int first, const std::string& structure) {
  std::string warnings;
  const float energy = ViennaLib::CalcEnergy(
      frame.sequence.substr(first, structure.size()), structure, &warnings);
  if (!warnings.empty() && frame.warnings != nullptr) {
    const std::string region = "Refinement (--refine), sequence '" + frame.name + "', letters " +
                               std::to_string(first + 1) + "-" +
                               std::to_string(first + static_cast<int>(structure.size())) + ": ";
    for (std::size_t at = 0; at < warnings.size();) {
      const std::size_t end = warnings.find('\n', at);
      frame.warnings->push_back(region + warnings.substr(at, end - at));
      at = end == std::string::npos ? warnings.size() : end + 1;
    }
  }
  return energy;
}

Frame MakeFrame(const MotifRow& row, int columns, std::vector<std::string>* warnings) {
  Frame frame;
  frame.name = row.sequenceName;
  frame.warnings = warnings;
  frame.sequence = Normalized(row.sequenceLetters);
  frame.position.assign(columns, -1);
  if (static_cast<int>(row.aligned.size()) != columns) return frame;
  frame.columnLetters = Normalized(row.aligned);
  const std::string letters = Normalized(row.letters);
  std::string alignedLetters;
  for (char letter : frame.columnLetters)
    if (letter != kGap) alignedLetters += letter;
  const int length = static_cast<int>(letters.size());
  if (!row.HasPosition() || length == 0 || row.end - row.start + 1 != length ||
      row.end > static_cast<int>(frame.sequence.size()) || alignedLetters != letters ||
      frame.sequence.compare(row.start - 1, length, letters) != 0)
    return frame;
  int next = row.start - 1;
  for (int column = 0; column < columns; ++column)
    if (frame.columnLetters[column] != kGap) frame.position[column] = next++;
  frame.anchored = true;
  return frame;
}

// The letters a stem step advances on each side: 1 and 1 for a stacked
// pair, 2 where a bulged or mismatched letter sits before the new pair.
struct Step {
  int left;
  int right;
};
// Order of preference among equally supported steps.
constexpr Step kSteps[] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};

// How many regions pair at a column pair (or step), and whether two of them
// differ in both letters while pairing: covariation.
struct Support {
  int pairing = 0;
  bool covaries = false;
  double Score() const { return pairing + (covaries ? 0.5 : 0.0); }
};

// The pair kinds seen so far at one column pair or step, by letter.
class PairKinds {
 public:
  // Counts a pair of `support`; marks covariation when an earlier pair
  // differs from it in both letters.
  void Add(char left, char right, Support& support) {
    ++support.pairing;
    const int first = Index(left), second = Index(right);
    for (int other = 0; other < 4; ++other)
      for (int partner = 0; partner < 4; ++partner)
        if (_seen[other][partner] && other != first && partner != second) support.covaries = true;
    _seen[first][second] = true;
  }

 private:
  static int Index(char letter) {
    return letter == 'A' ? 0 : letter == 'C' ? 1 : letter == 'G' ? 2 : 3;
  }
  bool _seen[4][4] = {};
};

bool IsMajority(int count, int rows) { return 2 * count > rows; }

// One region's letters along the grown stem: the pair positions of every
// step, the anchor first.
struct Thread {
  bool live = false;
  std::vector<int> left;
  std::vector<int> right;
  // The outermost pair the region forms so far (the anchor at first).
  int pairedLeft = 0;
  int pairedRight = 0;
};

// True when every letter the step takes from `thread`'s current ends lies
// in its sequence and is a nucleotide.
bool Reaches(const std::string& sequence, int left, int right, const Step& step) {
  if (left - step.left < 0 || right + step.right >= static_cast<int>(sequence.size()))
    return false;
  for (int index = left - step.left; index < left; ++index)
    if (!IsNucleotide(sequence[index])) return false;
  for (int index = right + 1; index <= right + step.right; ++index)
    if (!IsNucleotide(sequence[index])) return false;
  return true;
}

// The part of the motif the stem grows from: a block of columns with its
// consensus pairs, the letters each region has there, and where they lie.
struct Core {
  int width = 0;
  std::vector<ColumnPair> pairs;  // in the block's columns
  // Per row: the block's text ('-' at gaps) and the sequence positions of
  // its first and last letters, for the regions that take part ({-1, -1}
  // for the others).
  std::vector<std::string> text;
  std::vector<std::pair<int, int>> anchor;
  // Per row: the region's own letters before, in and after the block, for
  // a region that keeps what it has.
  std::vector<std::string> keptLeft, keptInner, keptRight;
};

// The stem grown outward from a core.
struct Growth {
  std::vector<Step> steps;
  std::vector<Thread> threads;  // per row; live rows take part to the end
};

bool PairsAfter(const std::string& sequence, int left, int right, const Step& step) {
  return Reaches(sequence, left, right, step) &&
         MotifRefiner::CanPair(sequence[left - step.left], sequence[right + step.right]);
}

// True when `count` stacked pairs follow the pair at (left, right).
bool StacksFollow(const std::string& sequence, int left, int right, int count) {
  for (int stacked = 0; stacked < count; ++stacked, --left, ++right)
    if (!PairsAfter(sequence, left, right, kSteps[0])) return false;
  return true;
}

// One possible step of the stem, and how each region would take it.
struct StepChoice {
  const Step* step = nullptr;
  Support support;          // regions pairing at the step itself
  std::vector<int> own;     // per row: its own step (index into kSteps), or -1
  std::vector<bool> pairs;  // per row: whether it pairs (at the step or its own)
};

StepChoice Evaluate(const std::vector<Frame>& frames, const std::vector<Thread>& threads,
                    const Step& step) {
  StepChoice choice;
  choice.step = &step;
  choice.own.assign(threads.size(), -1);
  choice.pairs.assign(threads.size(), false);
  const bool stacked = step.left == 1 && step.right == 1;
  PairKinds seen;
  int followed = 0;
  for (std::size_t row = 0; row < threads.size(); ++row) {
    const Thread& thread = threads[row];
    if (!thread.live) continue;
    const std::string& sequence = frames[row].sequence;
    const int left = thread.left.back();
    const int right = thread.right.back();
    if (PairsAfter(sequence, left, right, step)) {
      seen.Add(sequence[left - step.left], sequence[right + step.right], choice.support);
      choice.pairs[row] = true;
      if (stacked || StacksFollow(sequence, left - step.left, right + step.right, 1)) ++followed;
      continue;
    }
    // A region with a bulge or a mismatch of its own where the others stack
    // (or the reverse) joins the step when its helix goes on for two more
    // stacked pairs: a chance pairing rarely does.
    for (int other = 0; other < static_cast<int>(std::size(kSteps)); ++other) {
      const Step& own = kSteps[other];
      if (&own == &step || !PairsAfter(sequence, left, right, own) ||
          !StacksFollow(sequence, left - own.left, right + own.right, 2))
        continue;
      choice.own[row] = other;
      choice.pairs[row] = true;
      break;
    }
  }
  // A bulge or a mismatch belongs to a helix only when the helix goes on.
  if (!stacked && !IsMajority(followed, static_cast<int>(threads.size()))) return StepChoice();
  return choice;
}

// Moves every live region one step on; a region whose sequence cannot hold
// the grown stem drops out and keeps what it has.
void Advance(const std::vector<Frame>& frames, const StepChoice& choice,
             std::vector<Thread>& threads) {
  for (std::size_t row = 0; row < threads.size(); ++row) {
    Thread& thread = threads[row];
    if (!thread.live) continue;
    const Step& step = choice.own[row] >= 0 ? kSteps[choice.own[row]] : *choice.step;
    if (!Reaches(frames[row].sequence, thread.left.back(), thread.right.back(), step)) {
      thread.live = false;
      continue;
    }
    thread.left.push_back(thread.left.back() - step.left);
    thread.right.push_back(thread.right.back() + step.right);
    if (choice.pairs[row]) {
      thread.pairedLeft = thread.left.back();
      thread.pairedRight = thread.right.back();
    }
  }
}

// The step most regions pair at, with the step after it weighed in (a
// bulge may sit before or after an ambiguous pair; the helix beyond tells
// which), ties to the earlier of kSteps; none when no step has a majority.
StepChoice BestStep(const std::vector<Frame>& frames, const std::vector<Thread>& threads,
                    bool lookAhead) {
  StepChoice best;
  double bestScore = 0.0;
  const int rows = static_cast<int>(threads.size());
  for (const Step& step : kSteps) {
    StepChoice choice = Evaluate(frames, threads, step);
    if (!IsMajority(choice.support.pairing, rows)) continue;
    double score = choice.support.Score();
    if (lookAhead) {
      std::vector<Thread> next = threads;
      Advance(frames, choice, next);
      double following = 0.0;
      for (const Step& nextStep : kSteps)
        following = std::max(following, Evaluate(frames, next, nextStep).support.Score());
      score += following;
    }
    if (score <= bestScore) continue;
    best = std::move(choice);
    bestScore = score;
  }
  return best;
}

// Free energy the region gains by closing its stem with the pair at
// (left, right), and at (left - 1, right + 1) too when `stacked`: the
// engine's energy of the new loops (the inside of the region's outermost
// pair so far is the same either way and left unpaired). The engine is given
// only pairs the region can form: an anchor at the aligned core's end
// columns whose letters do not pair stays unpaired.
float PairGain(const Frame& frame, const Thread& thread, int left, int right, bool stacked) {
  const std::string& sequence = frame.sequence;
  const int innerLeft = thread.pairedLeft;
  const int innerRight = thread.pairedRight;
  const std::string inside(innerRight - innerLeft - 1, '.');
  const bool innerPairs = MotifRefiner::CanPair(sequence[innerLeft], sequence[innerRight]);
  const std::string inner = innerPairs ? "(" + inside + ")" : "." + inside + ".";
  int outerLeft = left, outerRight = right;
  std::string outer = std::string(innerLeft - left - 1, '.') + inner +
                      std::string(right - innerRight - 1, '.');
  outer = "(" + outer + ")";
  if (stacked) {
    outer = "(" + outer + ")";
    --outerLeft;
    ++outerRight;
  }
  return Energy(frame, outerLeft, outer) - Energy(frame, innerLeft, inner);
}

// The gain of a step summed over the regions pairing at it; a bulge or a
// mismatch is weighed with the stacked pair that follows it.
float StepGain(const std::vector<Frame>& frames, const std::vector<Thread>& threads,
               const StepChoice& choice) {
  float gain = 0.0f;
  for (std::size_t row = 0; row < threads.size(); ++row) {
    if (!choice.pairs[row]) continue;
    const Thread& thread = threads[row];
    const std::string& sequence = frames[row].sequence;
    const Step& step = choice.own[row] >= 0 ? kSteps[choice.own[row]] : *choice.step;
    const int left = thread.left.back() - step.left;
    const int right = thread.right.back() + step.right;
    const bool bulged = step.left > 1 || step.right > 1;
    gain += PairGain(frames[row], thread, left, right,
                     bulged && StacksFollow(sequence, left, right, 1));
  }
  return gain;
}

Growth GrowStem(const std::vector<Frame>& frames, const Core& core) {
  Growth growth;
  const int rows = static_cast<int>(frames.size());
  growth.threads.resize(frames.size());
  for (int row = 0; row < rows; ++row) {
    Thread& thread = growth.threads[row];
    const auto [left, right] = core.anchor[row];
    if (left < 0) continue;
    thread.live = true;
    thread.left.push_back(left);
    thread.right.push_back(right);
    thread.pairedLeft = left;
    thread.pairedRight = right;
  }
  for (int grown = 0; grown < MotifRefiner::kMaxGrowth; ++grown) {
    const StepChoice choice = BestStep(frames, growth.threads, true);
    if (choice.step == nullptr) break;
    std::vector<Thread> next = growth.threads;
    Advance(frames, choice, next);
    // A pair that only a bare majority forms must be stacked on by a pair
    // that a majority of regions forms together with it: chance pairs in
    // the flanks are common, two in a row in the same regions are not.
    if (4 * choice.support.pairing < 3 * rows) {
      std::vector<Thread> pairing = next;
      for (int row = 0; row < rows; ++row)
        if (!choice.pairs[row]) pairing[row].live = false;
      if (BestStep(frames, pairing, false).step == nullptr) break;
      if (StepGain(frames, growth.threads, choice) >= 0.0f) break;
    }
    growth.steps.push_back(*choice.step);
    growth.threads = std::move(next);
  }
  return growth;
}

// Column pairs of `consensus` whose letters a row pairs canonically, as
// pairs of its letter indices, without hairpins the engine cannot close.
std::vector<ColumnPair> RowPairs(const std::string& aligned,
                                 const std::vector<ColumnPair>& consensus) {
  std::vector<int> letterIndex(aligned.size(), -1);
  int letters = 0;
  for (std::size_t column = 0; column < aligned.size(); ++column)
    if (aligned[column] != kGap) letterIndex[column] = letters++;
  std::vector<int> partner(letters, -1);
  for (const ColumnPair& pair : consensus) {
    const int left = letterIndex[pair.first];
    const int right = letterIndex[pair.second];
    if (left < 0 || right < 0 || !MotifRefiner::CanPair(aligned[pair.first], aligned[pair.second]))
      continue;
    partner[left] = right;
    partner[right] = left;
  }
  // A pair closing fewer than kMinHairpin letters goes; the pair around it
  // may then close a hairpin in its turn.
  for (bool removed = true; removed;) {
    removed = false;
    for (int left = 0; left < letters; ++left) {
      const int right = partner[left];
      if (right <= left) continue;
      bool inner = false;
      for (int index = left + 1; index < right && !inner; ++index) inner = partner[index] >= 0;
      if (!inner && right - left - 1 < kMinHairpin) {
        partner[left] = partner[right] = -1;
        removed = true;
      }
    }
  }
  return PairsOf(partner);
}

// Regions pairing at a column pair; with `hairpin`, only those holding at
// least kMinHairpin letters between its columns.
Support ColumnSupport(const std::vector<std::string>& aligned, int left, int right,
                      bool hairpin) {
  Support support;
  PairKinds seen;
  for (const std::string& row : aligned) {
    if (!MotifRefiner::CanPair(row[left], row[right])) continue;
    if (hairpin && std::count_if(row.begin() + left + 1, row.begin() + right,
                                 [](char letter) { return letter != kGap; }) < kMinHairpin)
      continue;
    seen.Add(row[left], row[right], support);
  }
  return support;
}

// One more pair inside every hairpin loop where most regions close it.
void CloseHairpins(const std::vector<std::string>& aligned, std::vector<ColumnPair>& consensus) {
  const int columns = static_cast<int>(aligned.front().size());
  const int rows = static_cast<int>(aligned.size());
  std::vector<int> partner(columns, -1);
  for (const ColumnPair& pair : consensus) {
    partner[pair.first] = pair.second;
    partner[pair.second] = pair.first;
  }
  std::vector<ColumnPair> added;
  for (const ColumnPair& pair : consensus) {
    bool inner = false;
    for (int column = pair.first + 1; column < pair.second && !inner; ++column)
      inner = partner[column] >= 0;
    if (inner) continue;
    ColumnPair best{-1, -1};
    double bestScore = 0.0;
    for (const Step& step : kSteps) {
      const ColumnPair candidate{pair.first + step.left, pair.second - step.right};
      if (candidate.second - candidate.first - 1 < kMinHairpin) continue;
      const Support support = ColumnSupport(aligned, candidate.first, candidate.second, true);
      if (!IsMajority(support.pairing, rows) || support.Score() <= bestScore) continue;
      best = candidate;
      bestScore = support.Score();
    }
    if (best.first >= 0) added.push_back(best);
  }
  consensus.insert(consensus.end(), added.begin(), added.end());
  std::sort(consensus.begin(), consensus.end());
}

// Per column, the share of each symbol a c g t A C G T - (upper case where
// the row pairs the letter).
std::vector<std::vector<float>> Frequencies(const std::vector<MotifRow>& rows, int columns) {
  static const std::string kLetters = "ACGT";
  std::vector<std::vector<float>> shares(9, std::vector<float>(columns, 0.0f));
  if (rows.empty()) return shares;
  const float weight = 1.0f / static_cast<float>(rows.size());
  for (const MotifRow& row : rows) {
    for (int column = 0; column < columns; ++column) {
      const char letter = row.aligned[column];
      if (letter == kGap) {
        shares[8][column] += weight;
        continue;
      }
      const std::size_t symbol = kLetters.find(letter);
      if (symbol == std::string::npos) continue;
      const bool paired = row.alignedStructure[column] != '.';
      shares[symbol + (paired ? 4 : 0)][column] += weight;
    }
  }
  return shares;
}

struct Candidate {
  Motif motif;
  int evidence = 0;  // base pairs the taking-part regions hold
};

Candidate Build(const Motif& motif, const std::vector<Frame>& frames, const Core& core,
                const Growth& growth) {
  const int rows = static_cast<int>(motif.rows.size());
  const int steps = static_cast<int>(growth.steps.size());
  // Letters between consecutive pairs of the stem, as wide as the widest row.
  std::vector<int> leftInserts(steps + 1, 0), rightInserts(steps + 1, 0);
  for (const Thread& thread : growth.threads) {
    if (!thread.live) continue;
    for (int step = 1; step <= steps; ++step) {
      leftInserts[step] =
          std::max(leftInserts[step], thread.left[step - 1] - thread.left[step] - 1);
      rightInserts[step] =
          std::max(rightInserts[step], thread.right[step] - thread.right[step - 1] - 1);
    }
  }
  int leftArm = 0, rightArm = 0;
  for (int step = 1; step <= steps; ++step) {
    leftArm += 1 + leftInserts[step];
    rightArm += 1 + rightInserts[step];
  }
  // Regions that keep what they have need room beside the block.
  int lead = leftArm, trail = rightArm;
  for (int row = 0; row < rows; ++row) {
    if (growth.threads[row].live) continue;
    lead = std::max(lead, static_cast<int>(core.keptLeft[row].size()));
    trail = std::max(trail, static_cast<int>(core.keptRight[row].size()));
  }

  Candidate candidate;
  Motif& refined = candidate.motif;
  refined.search = motif.search;
  refined.rank = motif.rank;
  refined.score = motif.score;
  refined.scoreText = motif.scoreText;
  refined.unknownRegions = motif.unknownRegions;
  refined.significance = motif.significance;
  refined.isRefined = true;

  const int innerStart = lead;
  const int innerWidth = core.width;
  const int columns = lead + innerWidth + trail;
  std::vector<std::string> aligned(rows);
  for (int row = 0; row < rows; ++row) {
    const Thread& thread = growth.threads[row];
    std::string& text = aligned[row];
    if (!thread.live) {
      text = std::string(lead - core.keptLeft[row].size(), kGap) + core.keptLeft[row] +
             core.keptInner[row] + core.keptRight[row] +
             std::string(trail - core.keptRight[row].size(), kGap);
      continue;
    }
    const std::string& sequence = frames[row].sequence;
    text.assign(lead - leftArm, kGap);
    for (int step = steps; step >= 1; --step) {
      text += sequence[thread.left[step]];
      const int inserted = thread.left[step - 1] - thread.left[step] - 1;
      text += sequence.substr(thread.left[step] + 1, inserted);
      text.append(leftInserts[step] - inserted, kGap);
    }
    text += core.text[row];
    for (int step = 1; step <= steps; ++step) {
      const int inserted = thread.right[step] - thread.right[step - 1] - 1;
      text += sequence.substr(thread.right[step - 1] + 1, inserted);
      text.append(rightInserts[step] - inserted, kGap);
      text += sequence[thread.right[step]];
    }
    text.append(trail - rightArm, kGap);
  }

  // The consensus: the stem's pairs, then the anchor span's own.
  std::vector<ColumnPair> consensus;
  int leftColumn = innerStart, rightColumn = innerStart + innerWidth - 1;
  for (int step = 1; step <= steps; ++step) {
    leftColumn -= 1 + leftInserts[step];
    rightColumn += 1 + rightInserts[step];
    consensus.emplace_back(leftColumn, rightColumn);
  }
  for (const ColumnPair& pair : core.pairs)
    consensus.emplace_back(pair.first + innerStart, pair.second + innerStart);
  std::sort(consensus.begin(), consensus.end());
  if (rows > 0 && columns > 0) CloseHairpins(aligned, consensus);
  refined.consensus = DotBracket(columns, consensus);

  refined.covariation = MotifRefiner::Covariation(aligned, refined.consensus);

  for (int row = 0; row < rows; ++row) {
    const MotifRow& original = motif.rows[row];
    // A region that does not take part keeps what it has, on the new columns.
    MotifRow refinedRow = original;
    refinedRow.aligned = aligned[row];
    if (growth.threads[row].live) {
      const Thread& thread = growth.threads[row];
      refinedRow.start = thread.left.back() + 1;
      refinedRow.end = thread.right.back() + 1;
      refinedRow.letters =
          frames[row].sequence.substr(thread.left.back(), refinedRow.end - refinedRow.start + 1);
      const std::vector<ColumnPair> pairs = RowPairs(aligned[row], consensus);
      refinedRow.structure = DotBracket(static_cast<int>(refinedRow.letters.size()), pairs);
      refinedRow.energy = Energy(frames[row], thread.left.back(), refinedRow.structure);
      // Its fitness was against the found profile, not this element.
      refinedRow.hasFitness = false;
      refinedRow.fitness = 0.0f;
      candidate.evidence += static_cast<int>(pairs.size());
    } else {
      candidate.evidence += static_cast<int>(PairsOf(PairTable(original.structure)).size());
    }
    refinedRow.alignedStructure = MotifBuilder::AlignStructure(aligned[row], refinedRow.structure);
    refined.rows.push_back(std::move(refinedRow));
  }
  refined.frequencies = Frequencies(refined.rows, columns);
  return candidate;
}

// True when every pair encloses the next: one stem-loop, one hairpin.
bool IsSingleStem(const std::vector<ColumnPair>& pairs) {
  for (std::size_t index = 1; index < pairs.size(); ++index)
    if (pairs[index].second >= pairs[index - 1].second) return false;
  return !pairs.empty();
}

int CountPairs(const std::string& structure) {
  return static_cast<int>(std::count(structure.begin(), structure.end(), '('));
}

// Pairs of a region's structure, in sequence positions from 0.
std::vector<ColumnPair> SequencePairs(const MotifRow& row) {
  std::vector<ColumnPair> pairs = PairsOf(PairTable(row.structure));
  for (ColumnPair& pair : pairs) {
    pair.first += row.start - 1;
    pair.second += row.start - 1;
  }
  return pairs;
}

// True when the refined region forms at least half of the consensus pairs
// and keeps at least half of the pairs of its own fold: a region whose
// letters lie out of step with the others' does neither.
bool FitsConsensus(const MotifRow& original, const MotifRow& refined, int consensusPairs) {
  const std::vector<ColumnPair> own = SequencePairs(original);
  const std::vector<ColumnPair> kept = SequencePairs(refined);
  const auto shared = std::count_if(own.begin(), own.end(), [&kept](const ColumnPair& pair) {
    return std::find(kept.begin(), kept.end(), pair) != kept.end();
  });
  return 2 * static_cast<int>(kept.size()) >= consensusPairs &&
         2 * static_cast<std::size_t>(shared) >= own.size();
}

// The refined motif of a grown stem in which every region taking part fits
// the consensus; one that does not keeps what it has.
Candidate Settle(const Motif& motif, const std::vector<Frame>& frames, const Core& core,
                 Growth growth) {
  for (;;) {
    Candidate candidate = Build(motif, frames, core, growth);
    const int consensusPairs = CountPairs(candidate.motif.consensus);
    bool settled = true;
    for (std::size_t row = 0; row < growth.threads.size(); ++row) {
      Thread& thread = growth.threads[row];
      if (!thread.live ||
          FitsConsensus(motif.rows[row], candidate.motif.rows[row], consensusPairs))
        continue;
      thread.live = false;
      settled = false;
    }
    if (settled) return candidate;
  }
}

// The found core as aligned: the columns from the motif's first to its last
// consensus-paired column. A region with a gap at an end column starts from
// its letter nearest to it inside.
Core AlignedCore(const Motif& motif, const std::vector<Frame>& frames,
                 const std::vector<ColumnPair>& pairs) {
  const int columns = static_cast<int>(motif.CountColumns());
  const int first = pairs.front().first;
  int last = 0;
  for (const ColumnPair& pair : pairs) last = std::max(last, pair.second);
  Core core;
  core.width = last - first + 1;
  // A pair enters the consensus only where most regions can pair canonically
  // (hand-picked structures may hold other pairs).
  for (const ColumnPair& pair : pairs) {
    int pairing = 0;
    for (const Frame& frame : frames)
      pairing += !frame.columnLetters.empty() &&
                 MotifRefiner::CanPair(frame.columnLetters[pair.first], frame.columnLetters[pair.second]);
    if (IsMajority(pairing, static_cast<int>(frames.size())))
      core.pairs.emplace_back(pair.first - first, pair.second - first);
  }
  for (std::size_t row = 0; row < frames.size(); ++row) {
    const Frame& frame = frames[row];
    int left = -1, right = -1;
    for (int column = first; column <= last && left < 0; ++column) left = frame.position[column];
    for (int column = last; column >= first && right < 0; --column) right = frame.position[column];
    const bool takesPart = frame.anchored && left >= 0 && right - left - 1 >= kMinHairpin;
    core.anchor.emplace_back(takesPart ? left : -1, takesPart ? right : -1);
    core.text.push_back(takesPart ? frame.columnLetters.substr(first, core.width) : "");
    std::string before, inside, after;
    const std::string& letters = frame.columnLetters;
    for (int column = 0; column < columns; ++column) {
      if (column >= first && column <= last)
        inside += letters[column];
      else if (letters[column] != kGap)
        (column < first ? before : after) += letters[column];
    }
    core.keptLeft.push_back(before);
    core.keptInner.push_back(inside);
    core.keptRight.push_back(after);
  }
  return core;
}

// Every region's own hairpin: the pair closing the loop of its own single
// stem-loop, its loop letters split between both ends of the block so that
// loops of other lengths line up at the pair. A region whose fold closes its
// loop a pair further in or out than most regions' (folds of a conserved
// loop often pair into it) is anchored at the pair that gives it the common
// loop length, so that its stem steps with the others'. A region whose own
// structure is not one stem-loop does not take part. False when fewer than
// half of the regions take part.
bool HairpinCore(const Motif& motif, const std::vector<Frame>& frames, Core& core) {
  const int rows = static_cast<int>(motif.rows.size());
  std::vector<std::pair<int, int>> hairpins(rows, {-1, -1});
  std::vector<std::vector<ColumnPair>> ownPairs(rows);
  int taking = 0;
  for (int row = 0; row < rows; ++row) {
    const MotifRow& region = motif.rows[row];
    if (!frames[row].anchored || region.structure.size() != region.letters.size()) continue;
    std::vector<ColumnPair> own = PairsOf(PairTable(region.structure));
    if (own.empty() || !IsSingleStem(own) || own.back().second - own.back().first - 1 < kMinHairpin)
      continue;
    hairpins[row] = own.back();
    ownPairs[row] = std::move(own);
    ++taking;
  }
  if (!IsMajority(taking, rows)) return false;
  std::vector<int> loops;
  for (const auto& hairpin : hairpins)
    if (hairpin.first >= 0) loops.push_back(hairpin.second - hairpin.first - 1);
  std::sort(loops.begin(), loops.end());
  int common = loops.front(), commonCount = 0;
  for (std::size_t index = 0; index < loops.size();) {
    std::size_t next = index;
    while (next < loops.size() && loops[next] == loops[index]) ++next;
    if (static_cast<int>(next - index) > commonCount) {
      common = loops[index];
      commonCount = static_cast<int>(next - index);
    }
    index = next;
  }
  for (int row = 0; row < rows; ++row) {
    auto& hairpin = hairpins[row];
    if (hairpin.first < 0) continue;
    const int loop = hairpin.second - hairpin.first - 1;
    if (loop > common && (loop - common) % 2 == 0) {
      hairpin.first += (loop - common) / 2;
      hairpin.second -= (loop - common) / 2;
    } else if (loop < common) {
      for (const ColumnPair& pair : ownPairs[row])
        if (pair.second - pair.first - 1 == common) hairpin = pair;
    }
    core.width = std::max(core.width, hairpin.second - hairpin.first + 1);
  }
  for (int row = 0; row < rows; ++row) {
    const MotifRow& region = motif.rows[row];
    const std::string letters = Normalized(region.letters);
    const auto [open, close] = hairpins[row];
    if (open < 0) {
      core.anchor.emplace_back(-1, -1);
      core.text.emplace_back();
      const std::size_t half = (letters.size() + 1) / 2;
      core.keptLeft.push_back(letters.substr(0, half));
      core.keptInner.emplace_back(core.width, kGap);
      core.keptRight.push_back(letters.substr(half));
      continue;
    }
    const int loop = close - open - 1;
    const int head = (loop + 1) / 2;
    core.anchor.emplace_back(region.start - 1 + open, region.start - 1 + close);
    core.text.push_back(letters.substr(open, 1 + head) + std::string(core.width - 2 - loop, kGap) +
                        letters.substr(open + 1 + head, loop - head + 1));
    core.keptLeft.push_back(letters.substr(0, open));
    core.keptInner.push_back(core.text.back());
    core.keptRight.push_back(letters.substr(close + 1));
  }
  // The hairpins' pair is a consensus pair only where most regions can
  // pair canonically there.
  int pairing = 0;
  for (const std::string& text : core.text)
    pairing += !text.empty() && MotifRefiner::CanPair(text.front(), text.back());
  if (IsMajority(pairing, rows)) core.pairs.emplace_back(0, core.width - 1);
  return true;
}

// The motif's own consensus pairs: its consensus line when it has one that
// fits, else the column pairs more than half of its regions pair.
std::vector<ColumnPair> MotifPairs(const Motif& motif, int columns) {
  if (static_cast<int>(motif.consensus.size()) == columns) {
    const std::vector<int> partner = PairTable(motif.consensus);
    if (!partner.empty() || columns == 0) return PairsOf(partner);
  }
  std::map<ColumnPair, int> counts;
  for (const MotifRow& row : motif.rows) {
    if (static_cast<int>(row.alignedStructure.size()) != columns) continue;
    for (const ColumnPair& pair : PairsOf(PairTable(row.alignedStructure))) ++counts[pair];
  }
  std::vector<ColumnPair> pairs;
  for (const auto& [pair, count] : counts)
    if (IsMajority(count, static_cast<int>(motif.rows.size()))) pairs.push_back(pair);
  return pairs;
}

// The motif as it is, marked refined; its consensus line, when it has none
// that fits, made from `pairs`.
Motif Unchanged(const Motif& motif, const std::vector<ColumnPair>& pairs) {
  Motif refined = motif;
  refined.refined.clear();
  refined.isRefined = true;
  const int columns = static_cast<int>(motif.CountColumns());
  if (static_cast<int>(refined.consensus.size()) != columns)
    refined.consensus = DotBracket(columns, pairs);
  refined.covariation.assign(columns, '.');
  return refined;
}

}  // namespace

std::vector<std::string> MotifRefiner::RefineAll(RunFindings& findings, int longestWindow,
                                                int workers) {
  // Each motif's warnings in a slot of its own, joined in motif order.
  std::vector<std::vector<std::string>> own(findings.motifs.size());
  WorkerPool pool(workers);
  pool.Run(findings.motifs.size(), [&findings, &own, longestWindow](std::size_t piece, int) {
    Motif& motif = findings.motifs[piece];
    // The first profile of each search, the one reported and read, is
    // refined in every way; the others in the first way only, so that
    // refining a search's whole list of best profiles costs about what the
    // search did.
    motif.refined = {ElementRefiner::Refine(motif, longestWindow, &own[piece], motif.rank == 1)};
  });
  std::vector<std::string> warnings;
  for (std::size_t index = 0; index < own.size(); ++index)
    for (const std::string& warning : own[index])
      warnings.push_back("Search " + std::to_string(findings.motifs[index].search) +
                         ", profile " + std::to_string(findings.motifs[index].rank) + ": " +
                         warning);
  return warnings;
}

std::string MotifRefiner::RowStructure(const std::string& aligned, const std::string& consensus) {
  const int letters = static_cast<int>(
      std::count_if(aligned.begin(), aligned.end(), [](char letter) { return letter != kGap; }));
  if (consensus.size() != aligned.size()) return std::string(letters, '.');
  return DotBracket(letters, ::RowPairs(aligned, PairsOf(PairTable(consensus))));
}

std::string MotifRefiner::Covariation(const std::vector<std::string>& aligned,
                                      const std::string& consensus) {
  std::string marks(consensus.size(), '.');
  for (const ColumnPair& pair : PairsOf(PairTable(consensus))) {
    if (!ColumnSupport(aligned, pair.first, pair.second, false).covaries) continue;
    marks[pair.first] = '(';
    marks[pair.second] = ')';
  }
  return marks;
}

std::vector<std::vector<float>> MotifRefiner::Frequencies(const std::vector<MotifRow>& rows,
                                                          int columns) {
  return ::Frequencies(rows, columns);
}

bool MotifRefiner::CanPair(char first, char second) {
  auto canonical = [](char letter) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    return letter == 'U' ? 'T' : letter;
  };
  const char left = canonical(first);
  const char right = canonical(second);
  return (left == 'A' && right == 'T') || (left == 'T' && right == 'A') ||
         (left == 'G' && right == 'C') || (left == 'C' && right == 'G') ||
         (left == 'G' && right == 'T') || (left == 'T' && right == 'G');
}

Motif MotifRefiner::Refine(const Motif& motif, std::vector<std::string>* warnings) {
  const int columns = static_cast<int>(motif.CountColumns());
  if (motif.rows.empty() || columns == 0) return Unchanged(motif, {});
  for (const MotifRow& row : motif.rows)
    if (static_cast<int>(row.aligned.size()) != columns) return Unchanged(motif, {});
  const std::vector<ColumnPair> pairs = MotifPairs(motif, columns);
  if (pairs.empty()) return Unchanged(motif, pairs);

  std::vector<Frame> frames;
  for (const MotifRow& row : motif.rows) frames.push_back(MakeFrame(row, columns, warnings));

  // The found core kept as aligned, its outermost pairs grown outward.
  const Core aligned = AlignedCore(motif, frames, pairs);
  Candidate best = Settle(motif, frames, aligned, GrowStem(frames, aligned));
  // Every region's own stem-loop grown from its hairpin: the whole stem
  // rebuilt from the sequences.
  Core hairpin;
  if (HairpinCore(motif, frames, hairpin)) {
    Candidate rebuilt = Settle(motif, frames, hairpin, GrowStem(frames, hairpin));
    if (rebuilt.evidence > best.evidence) best = std::move(rebuilt);
  }
  return best.motif;
}
