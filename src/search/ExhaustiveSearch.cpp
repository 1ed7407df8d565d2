/*
 * Grows profiles one region per round, starting from the pairs of every two sequences, or straight
 * from `best` when the caller supplies profiles. Each round scores all extensions on the workers,
 * builds them on this thread in a fixed order, and lets the selection settle the next `best`. A
 * round that leaves `best` empty ends the search without calling `close`.
 */
#include "ExhaustiveSearch.h"

#include "Profile.h"
#include "ProfileExtension.h"
#include "RegionPairStep.h"
#include "Sequence.h"

void ExhaustiveSearch::Run(std::vector<Profile*>& best, const Report& report,
                           const SearchClose& close) const {
  std::ostream& messages = _context.messages;
  const bool verbose = _context.verbose;
  const int n = static_cast<int>(_sequences.size());
  std::vector<ProfileExtension> candidates;
  const HeldExtensions held(candidates);
  // With 5 sequences, a profile size of 3 stays 3, while 0 or 7 gives 5.
  const int finalSize = (_profileSize > 0 && _profileSize < n) ? _profileSize : n;

  if (best.empty()) {
    for (int i = 0; i + 1 < n; ++i) {
      Sequence& first = *_sequences[i];
      messages << "Aligning " << first.GetName() << " against:\n";
      for (int j = i + 1; j < n; ++j) {
        Sequence& second = *_sequences[j];
        messages << second.GetName() << "\n";
        const int total = first.CountRegions() * second.CountRegions();
        if (total == 0) {
          messages << "\nNo alignments to do.\n";
          continue;
        }
        int progress = 0;
        // The marks count the pairs of one region of `first` at a time.
        RegionPairStep(_context).AlignRegionPairs(first, second, total, true, progress, best);
        if (verbose) messages << "\nSelecting profiles... ";
        // Until some pair passes the length test there is no best score.
        if (!best.empty()) messages << "Best score: " << best[0]->GetScore(false) << "\n\n";
      }
    }
    // Also reached with fewer than two sequences, as no pair was tried.
    if (best.empty()) {
      messages << "\nNo alignments to do.\n";
      return;
    }
    report(best);
  }

  // `size` is what the parents hold: a final size of 4 runs rounds 2 and 3.
  for (int size = 2; size < finalSize; ++size) {
    messages << "Extending " << size << "-region profiles...\n";
    // One group per sequence and best profile: the workers score them all,
    // the walk below offers them in the order of one thread.
    std::vector<Profile*> parents;
    std::vector<std::vector<Region*>> aligned;
    for (int q = 0; q < n; ++q) {
      Sequence& sequence = *_sequences[q];
      for (Profile* profile : best) {
        if (profile->UsesSequence(sequence)) continue;
        parents.push_back(profile);
        aligned.push_back(GetAlignedRegions(*profile, sequence, _context.maxLengthDifference));
      }
    }
    const std::vector<std::vector<float>> scores =
        ScoreExtensions(_context.workers, parents, aligned);
    // Counts the groups as they were collected, so both walks must skip the same profiles and
    // `best` must not change in between. With three sequences and best profiles over {0,1} and
    // {0,2}, group 0 is sequence 1 with the second profile, group 1 sequence 2 with the first.
    std::size_t group = 0;
    for (int q = 0; q < n; ++q) {
      Sequence& sequence = *_sequences[q];
      for (Profile* profile : best) {
        if (profile->UsesSequence(sequence)) continue;
        // Position in this group's scores, which cover only the regions that can align, so it can
        // lag behind `r`.
        std::size_t taken = 0;
        for (int r = 0; r < sequence.CountRegions(); ++r) {
          Region* region = sequence.GetRegionAtIndex(r);
          if (profile->CanAlign(*region, _context.maxLengthDifference))
            candidates.push_back(MakeExtension(profile, region, scores[group], taken, messages));
        }
        ++group;
      }
    }
    if (verbose) messages << "\nSelecting profiles... ";
    _context.selection.KeepBestExtensions(candidates, best);
    if (best.empty()) {
      messages << "\nNo alignments to do.\n";
      return;
    }
    report(best);
    messages << "Best score: " << best[0]->GetScore(false) << "\n\n";
  }

  // Seed 0, as nothing here is shuffled. `close` may destroy the profiles, so they are not used
  // after it.
  close(0, best);
}
