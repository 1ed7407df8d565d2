#include "ProgressiveSearch.h"

#include <unordered_set>
#include <utility>

#include "CandidatesAhead.h"
#include "Profile.h"
#include "ProgressiveStep.h"
#include "Region.h"
#include "RegionPairStep.h"
#include "Sequence.h"
#include "SequenceOrder.h"

// The sequences whose candidates a progressive search produced. It reaches
// each sequence once: when its step is over, its candidates that no best
// profile holds can never be used again and are released, so that memory
// follows the profiles kept, not the sequences passed. At the search's end
// (every profile gone) their remaining candidates go too, and the next
// search ("-i") produces them afresh, the same ones. Hand-picked regions are
// never released, and nothing is while a search-end handler (--members)
// reads every candidate.
class ProgressiveSearch::ProducedCandidates {
 public:
  explicit ProducedCandidates(bool releasing) : _releasing(releasing) {}
  ~ProducedCandidates() {
    for (Sequence* sequence : _sequences) sequence->RemoveCandidates();
  }
  ProducedCandidates(const ProducedCandidates&) = delete;
  ProducedCandidates& operator=(const ProducedCandidates&) = delete;

  void Reach(CandidatesAhead& regions, std::size_t index, Sequence& sequence) const {
    const bool producing = _releasing && sequence.CountRegions() == 0;
    regions.Reach(index);
    if (producing && sequence.CountRegions() > 0) {
      _sequences.push_back(&sequence);
      _produced.insert(&sequence);
    }
  }
  // Keeps only the regions of `sequence` that `best` hold at row `row`
  // (-1: the last), when this search produced them; the others are
  // appended to `dropped`.
  void Release(Sequence& sequence, const std::vector<Profile*>& best, int row,
               std::vector<Region*>& dropped) const {
    if (_produced.count(&sequence) == 0) return;
    std::vector<const Region*> held;
    for (const Profile* profile : best) {
      const int count = static_cast<int>(profile->CountKnownRegions());
      const int index = row < 0 ? count - 1 : row;
      if (index < 0 || index >= count) continue;
      const Region* region = profile->GetRegionAtIndex(index);
      if (region->GetParent() == &sequence) held.push_back(region);
    }
    sequence.KeepOnlyRegions(std::move(held), dropped);
  }

 private:
  const bool _releasing;
  mutable std::vector<Sequence*> _sequences;
  mutable std::unordered_set<const Sequence*> _produced;
};

void ProgressiveSearch::Run(std::vector<Profile*>& best, const SearchClose& close) {
  std::ostream& messages = _context.messages;
  const bool verbose = _context.verbose;
  const int n = static_cast<int>(_sequences.size());
  std::vector<ProfileExtension> candidates;
  Retired retired;
  const HeldExtensions held(candidates);
  const int startPosition = best.empty() ? 2 : 0;

  long reportedSeed = 0;
  if (_settings.randomOrder) {
    if (verbose) messages << "Randomizing sequences' order...";
    reportedSeed = RandomizeSequences(_sequences, _settings.seed);
    if (verbose) messages << " Done.\n";
  }

  // A motif of some of the sequences starts from two that carry it.
  if (_settings.skipsAllowed && best.empty() && n > 2) ChooseStartPair(_context, _sequences);
  // Each sequence's candidates become its own when the search reaches it;
  // once its step is over, only those the best profiles hold are kept.
  // Not while a search-end handler reads every candidate.
  const ProducedCandidates produced(_settings.releasing);
  CandidatesAhead regions(_context.production, _sequences);
  int progress = 0;
  if (best.empty()) {
    Sequence& first = *_sequences[0];
    Sequence& second = *_sequences[1];
    messages << "Processing sequence: " << first.GetName() << " (1 out of " << n << ")";
    produced.Reach(regions, 0, first);
    if (verbose) {
      messages << "\nRegions (accepted/discarded): " << first.CountRegions() << "/"
               << first.CountRejectedRegions();
    }
    messages << "\nProcessing sequence: " << second.GetName() << " (2 out of " << n << ")";
    produced.Reach(regions, 1, second);
    const int total = first.CountRegions() * second.CountRegions();
    if (total == 0) {
      messages << "\n\nNo alignments to do.\n";
      return;
    }
    if (verbose) {
      messages << "\nRegions (accepted/discarded): " << second.CountRegions() << "/"
               << second.CountRejectedRegions() << "\nAlignments to perform: " << total << "\n";
    } else {
      messages << "\nAligning... ";
    }
    RegionPairStep(_context).AlignRegionPairs(first, second, total, false, progress, best);
    if (verbose) messages << "\nSelecting profiles... ";
    // No pair passed the length test, or "-P"/"-p" below 1 keep nothing.
    if (best.empty()) {
      messages << "\n\nNo alignments to do.\n";
      return;
    }
    messages << "Best score: " << best[0]->GetScore(false) << "\n\n";
    produced.Release(first, best, 0, retired.regions);
    produced.Release(second, best, 1, retired.regions);
  }

  // Each step's job builds the extensions the step before chose (the list
  // it leaves in `candidates`), then scores the extensions of the new list.
  bool replacing = false;
  for (int k = startPosition; k < n; ++k) {
    Sequence& sequence = *_sequences[k];
    produced.Reach(regions, static_cast<std::size_t>(k), sequence);
    // The workers also release what the step before is done with; the walk
    // below then offers the extensions in the order of one thread, region
    // by region.
    const std::vector<float> scores =
        RunProgressiveStep(_context, best, replacing ? &candidates : nullptr, &sequence, retired);
    if (k > startPosition) FinishStep(*_sequences[k - 1], best, produced, retired);
    messages << "Processing sequence: " << sequence.GetName() << " (" << k + 1 << " out of " << n
             << ")";
    const int total = sequence.CountRegions() * static_cast<int>(best.size());
    if (verbose) {
      progress = 0;
      messages << "\nRegions (accepted/discarded): " << sequence.CountRegions() << "/"
               << sequence.CountRejectedRegions() << "\nAlignments to perform: " << total << "\n";
    } else {
      messages << "\nAligning... ";
    }
    const std::size_t count = static_cast<std::size_t>(sequence.CountRegions());
    candidates.reserve(count * best.size() + (_settings.skipsAllowed ? best.size() : 0));
    for (std::size_t r = 0; r < count; ++r) {
      Region* region = sequence.GetRegionAtIndex(static_cast<int>(r));
      for (std::size_t p = 0; p < best.size(); ++p) {
        Profile* profile = best[p];
        if (profile->CanAlign(*region, _context.maxLengthDifference)) {
          if (profile->GetLength() == 0)
            candidates.push_back(MakeExtension(profile, region, messages));
          else
            candidates.push_back({profile, region, nullptr, scores[p * count + r]});
        }
        if (verbose) _context.UpdateProgress(total, progress);
      }
    }
    if (_settings.skipsAllowed)
      OfferSkips(best, sequence, scores, _context.maxLengthDifference, candidates);
    if (verbose) messages << "\nSelecting profiles... ";
    replacing = _context.selection.ChooseExtensions(candidates, best);
    if (replacing && candidates.empty()) {
      messages << "\n\nNo alignments to do.\n";
      return;
    }
  }
  if (n > startPosition) {
    RunProgressiveStep(_context, best, replacing ? &candidates : nullptr, nullptr, retired);
    FinishStep(*_sequences[n - 1], best, produced, retired);
  }

  close(reportedSeed, best);
}

void ProgressiveSearch::FinishStep(Sequence& sequence, const std::vector<Profile*>& best,
                                   const ProducedCandidates& produced, Retired& retired) const {
  _context.messages << "Best score: " << best[0]->GetScore(false) << "\n\n";
  // A best profile that holds a region of this sequence took it last (one
  // that skipped the sequence holds none).
  produced.Release(sequence, best, -1, retired.regions);
}

void OfferSkips(const std::vector<Profile*>& best, const Sequence& sequence,
                const std::vector<float>& scores, int maxLengthDifference,
                std::vector<ProfileExtension>& candidates) {
  const std::size_t count = static_cast<std::size_t>(sequence.CountRegions());
  for (std::size_t p = 0; p < best.size(); ++p) {
    Profile* parent = best[p];
    if (parent->GetLength() == 0) continue;
    const float regions = static_cast<float>(parent->CountRegions());
    const float total = parent->GetScore(false) * regions;
    bool fits = false;
    for (std::size_t r = 0; r < count; ++r)
      if (parent->CanAlign(*sequence.GetRegionAtIndex(static_cast<int>(r)), maxLengthDifference))
        fits = fits || !(scores[p * count + r] * (regions + 1.0f) < total);
    // The sequence adds nothing to this profile: it may go on without it.
    if (!fits) candidates.push_back({parent, nullptr, new Profile(*parent), parent->GetScore(false)});
  }
}
