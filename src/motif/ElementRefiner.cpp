// The whole element by its stages: the regions' stretches, their alignment
// and fold round after round (StretchAlignment), the thorough realignment
// to the element's model (ModelRealignment), the members beyond those
// aligned placed on their own (RowPlacement), and the refined motif made
// of it (RefinedMotif).
#include "ElementRefiner.h"

#include <algorithm>
#include <utility>

#include "ElementAlignment.h"
#include "ModelRealignment.h"
#include "RefinedMotif.h"
#include "RegionStretch.h"
#include "RowPlacement.h"
#include "StretchAlignment.h"
#include "WorkerPool.h"

std::string ElementRefiner::OwnFoldMajority(const std::vector<std::string>& aligned,
                                            const std::vector<std::string>& ownFolds) {
  return PairSupport::OwnFoldMajority(aligned, ownFolds);
}

std::vector<std::string> ElementRefiner::SharedRowPairs(
    const std::vector<std::string>& aligned, const std::vector<std::string>& alignedStructures) {
  return PairSupport::SharedRowPairs(aligned, alignedStructures);
}

std::string ElementRefiner::SharedPairs(const std::vector<std::string>& aligned,
                                        const std::string& structure) {
  return PairSupport::SharedPairs(aligned, structure);
}

Motif ElementRefiner::Refine(const Motif& motif, int longestWindow,
                             std::vector<std::string>* warnings, bool thorough, WorkerPool* pool) {
  const int columns = static_cast<int>(motif.CountColumns());
  if (motif.rows.empty() || columns == 0) return RefinedMotif::Unchanged(motif);
  for (const MotifRow& row : motif.rows)
    if (static_cast<int>(row.aligned.size()) != columns) return RefinedMotif::Unchanged(motif);

  std::vector<RegionStretch> stretches;
  std::vector<int> members;
  for (const MotifRow& row : motif.rows) {
    // Only the sequences that carry the motif shape its element.
    stretches.push_back(row.hasMembership && !row.member
                            ? RegionStretch()
                            : RegionStretch::Of(row, longestWindow, false));
    if (stretches.back().usable) members.push_back(static_cast<int>(stretches.size()) - 1);
  }
  if (members.empty()) return RefinedMotif::Unchanged(motif);
  // Aligning rows to each other costs the square of their number: the
  // element is found from the kMaxAligned regions that fit the found
  // profile best (in their order), and every other region's stretch is
  // then aligned to the element's model alone.
  std::vector<int> rest;
  if (members.size() > kMaxAligned) {
    std::vector<int> byFit = members;
    std::stable_sort(byFit.begin(), byFit.end(), [&motif](int a, int b) {
      const MotifRow& x = motif.rows[a];
      const MotifRow& y = motif.rows[b];
      return x.hasFitness && (!y.hasFitness || x.fitness > y.fitness);
    });
    std::vector<bool> chosen(motif.rows.size(), false);
    for (std::size_t k = 0; k < kMaxAligned; ++k) chosen[byFit[k]] = true;
    std::vector<int> sample;
    for (int row : members) (chosen[row] ? sample : rest).push_back(row);
    members = std::move(sample);
  }
  if (thorough)
    for (int row : members)
      stretches[row] = RegionStretch::Of(motif.rows[row], longestWindow, true);

  ElementAlignment found = StretchAlignment::Found(motif, members, stretches, thorough, pool);
  // The stretches realigned to a consensus model of the element, letters
  // and pairs together, the model taken over the element's columns alone or
  // with the columns beside it too (so that a helix the alignment above left
  // out of line can be pulled in). A realigned element replaces the one
  // above only where it folds clearly lower.
  if (thorough) ModelRealignment::Refine(found, members, longestWindow, stretches);
  if (!rest.empty()) RowPlacement::AddMembers(found, rest, stretches, thorough, members);
  return RefinedMotif::Of(motif, found, members, stretches, thorough, warnings);
}

std::vector<std::string> ElementRefiner::RefineAll(RunFindings& findings, int longestWindow,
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
    motif.refined = {Refine(motif, longestWindow, &own[piece], motif.rank == 1)};
  });
  std::vector<std::string> warnings;
  for (std::size_t index = 0; index < own.size(); ++index)
    for (const std::string& warning : own[index])
      warnings.push_back("Search " + std::to_string(findings.motifs[index].search) +
                         ", profile " + std::to_string(findings.motifs[index].rank) + ": " +
                         warning);
  return warnings;
}
