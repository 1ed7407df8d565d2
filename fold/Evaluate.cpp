// Free energy of a given structure on given letters: the sum of its loop
// energies, with dangles on the helix ends of the exterior loop and of every
// multiloop. Pairs whose bases cannot pair are scored as non-standard pairs
// and reported, as the reference library does.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Encoding.h"
#include "LoopEnergy.h"
#include "Messages.h"
#include "Parameters.h"
#include "helixfold/helixfold.h"

namespace helixfold {
namespace {

// A base between two helix ends stacks on the better one; two or more give
// each end its own dangle.
int GapDangles(int unpaired, int dangle3, int dangle5) {
  if (unpaired == 0) return 0;
  if (unpaired == 1) return dangle3 < dangle5 ? dangle3 : dangle5;
  return dangle3 + dangle5;
}

class StructureEvaluator {
 public:
  StructureEvaluator(const EncodedSequence& sequence, const std::vector<int>& partner,
                     std::string* warnings)
      : _sequence(sequence), _partner(partner), _warnings(warnings) {}

  int Energy() {
    const int n = _sequence.length;
    int energy = ExteriorLoop();
    // Substructures in the order of their 5' ends, so warnings come out in
    // the reference's order: outer pairs before inner, 5' branches first.
    std::vector<int> pending;
    for (int x = 1; x <= n; ++x) {
      if (_partner[x] > x) {
        pending.push_back(x);
        x = _partner[x];
      }
    }
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
      const int i = pending.back();
      pending.pop_back();
      energy += Substructure(i, &pending);
    }
    return energy;
  }

 private:
  int Type(int i, int j) const { return PairType(_sequence.code[i], _sequence.code[j]); }
  int Index(int x) const { return _sequence.index[x]; }

  // Type of the given pair i.j read from i, non-standard when the bases
  // cannot pair; `warn` reports such a pair once, when it is first met.
  int GivenType(int i, int j, bool warn) {
    const int type = Type(i, j);
    if (type != 0) return type;
    if (warn) {
      const int first = i < j ? i : j;
      const int second = i < j ? j : i;
      char line[96];
      std::snprintf(line, sizeof line, "WARNING: bases %d and %d (%c%c) can't pair!\n", first,
                    second, _sequence.letters[first - 1], _sequence.letters[second - 1]);
      if (_warnings != nullptr)
        _warnings->append(line);
      else
        std::fputs(line, stderr);
    }
    return kPairTypeNonStandard;
  }

  int ExteriorLoop() {
    const int n = _sequence.length;
    int energy = 0;
    int previousEnd = 0;  // 0: the virtual pair before position 1
    int previousType = 0;
    for (int x = 1; x <= n; ++x) {
      if (_partner[x] <= x) continue;
      const int end = _partner[x];
      const int type = GivenType(x, end, false);
      energy += TerminalAU(type);
      energy += GapDangles(x - previousEnd - 1, Dangle3(previousType, Index(previousEnd + 1)),
                           Dangle5(type, Index(x - 1)));
      previousEnd = end;
      previousType = type;
      x = end;
    }
    return energy + GapDangles(n - previousEnd, Dangle3(previousType, Index(previousEnd + 1)), 0);
  }

  // Multiloop closed by i.j of type `type`: the closing pair is seen from
  // inside as j.i. Branches are pushed on `pending` for their own loops.
  int Multiloop(int i, int j, int type, std::vector<int>* pending) {
    const int closing = ReversePairType(type);
    int energy = kMultiloopClosing + MultiloopBranch(closing);
    int previousEnd = i;
    int previousType = closing;
    std::vector<int> branches;
    for (int x = i + 1; x < j; ++x) {
      if (_partner[x] <= x) continue;
      const int end = _partner[x];
      const int branch = GivenType(x, end, false);
      energy += MultiloopBranch(branch);
      energy += GapDangles(x - previousEnd - 1, Dangle3(previousType, Index(previousEnd + 1)),
                           Dangle5(branch, Index(x - 1)));
      branches.push_back(x);
      previousEnd = end;
      previousType = branch;
      x = end;
    }
    energy += GapDangles(j - previousEnd - 1, Dangle3(previousType, Index(previousEnd + 1)),
                         Dangle5(closing, Index(j - 1)));
    for (auto branch = branches.rbegin(); branch != branches.rend(); ++branch)
      pending->push_back(*branch);
    return energy;
  }

  // The loops closed by i.j and by the pairs stacked or looped inside it,
  // down to a hairpin or a multiloop.
  int Substructure(int i, std::vector<int>* pending) {
    int j = _partner[i];
    int type = GivenType(i, j, true);
    int energy = 0;
    for (;;) {
      int p = i + 1;
      while (p < j && _partner[p] == 0) ++p;
      int q = j - 1;
      while (q > i && _partner[q] == 0) --q;
      if (p > q) return energy + HairpinEnergy(type, i, j, _sequence);
      if (_partner[p] != q) return energy + Multiloop(i, j, type, pending);
      const int inner = GivenType(q, p, true);
      energy += TwoPairLoopEnergy(p - i - 1, j - q - 1, type, inner, Index(i + 1), Index(j - 1),
                                  Index(p - 1), Index(q + 1));
      i = p;
      j = q;
      type = ReversePairType(inner);
    }
  }

  const EncodedSequence& _sequence;
  const std::vector<int>& _partner;
  std::string* _warnings;
};

}  // namespace

EvalStatus TryEnergyOfStructure(const std::string& sequence, const std::string& structure,
                                int* energyDcal, std::string* warnings) {
  if (sequence.size() != structure.size()) return EvalStatus::UnequalLength;
  std::vector<int> partner;
  if (!BuildPairTable(structure, &partner)) return EvalStatus::UnbalancedBrackets;
  EncodedSequence encoded;
  EncodeSequence(sequence.c_str(), static_cast<int>(sequence.size()), &encoded);
  const int energy = StructureEvaluator(encoded, partner, warnings).Energy();
  if (energyDcal != nullptr) *energyDcal = energy;
  return EvalStatus::Ok;
}

std::string EvalFailureMessage(EvalStatus status, const std::string& structure) {
  switch (status) {
    case EvalStatus::UnequalLength:
      return std::string("\n") + kUnequalLengthMessage + "\n";
    case EvalStatus::UnbalancedBrackets:
      return structure + "\n\n" + kUnbalancedBracketsMessage + "\n";
    case EvalStatus::Ok:
      break;
  }
  return std::string();
}

float EnergyOfStructure(const char* sequence, const char* structure) {
  int energy = 0;
  const EvalStatus status = TryEnergyOfStructure(sequence, structure, &energy, nullptr);
  if (status != EvalStatus::Ok) {
    std::fputs(EvalFailureMessage(status, structure).c_str(), stderr);
    std::exit(EXIT_FAILURE);
  }
  return EnergyToKcal(energy);
}

}  // namespace helixfold
