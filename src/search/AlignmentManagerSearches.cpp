// The run's searches: their opening and close around the steps of
// ProgressiveSearch and ExhaustiveSearch, what those steps work with, the
// searches of --auto, the selection and extensions as the searches make
// them, and the results report.
#include "AlignmentManager.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "CandidatesAhead.h"
#include "ExhaustiveSearch.h"
#include "Profile.h"
#include "ProgressiveSearch.h"
#include "ResultsFileWriter.h"
#include "SearchContext.h"
#include "Sequence.h"
#include "ViennaLib.h"
#include "WorkerPool.h"

// ---------------------------------------------------------------------------
// What the searches work with

Sequence::WindowTests AlignmentManager::MakeWindowTests() const {
  return MakeWindowTests(_settings.minLength, _settings.maxLength);
}

Sequence::WindowTests AlignmentManager::MakeWindowTests(int minLength, int maxLength) const {
  return Sequence::WindowTests(minLength, maxLength, _settings.energyThreshold, _settings.hairpins,
                               _settings.maxInternalLoops);
}

SearchWorkers AlignmentManager::Workers() const { return {*_pool, *_alphabet}; }

ProfileSelection AlignmentManager::Selection() const {
  return ProfileSelection({_settings.maxProfiles, _settings.maxChildren, _skipsAllowed}, Workers());
}

CandidateProduction AlignmentManager::Production() const {
  return CandidateProduction(*_pool, _engines, MakeWindowTests(), _mask, _searched);
}

SearchContext AlignmentManager::Context() const {
  return {Workers(), Selection(), Production(), *_messages, _settings.verbose,
          _settings.maxLengthDifference};
}

// ---------------------------------------------------------------------------
// Searches

namespace {

// Starting profiles of a search: fresh copies of the stored ones, so that
// every search of the run (see "-i") starts from the profiles of the input
// file while the originals stay with the manager.
std::vector<Profile*> CopyProfiles(const std::vector<Profile*>& profiles) {
  std::vector<Profile*> copies;
  copies.reserve(profiles.size());
  for (const Profile* profile : profiles) copies.push_back(new Profile(*profile));
  return copies;
}

// A search's best list, released when the search ends early by an
// exception (a worker's failed allocation, or the message stream's own
// failure when it is set to throw). A search that reaches its end has
// released it already.
class HeldProfiles {
 public:
  explicit HeldProfiles(std::vector<Profile*>& best) : _best(best) {}
  ~HeldProfiles() {
    for (Profile* profile : _best) delete profile;
  }
  HeldProfiles(const HeldProfiles&) = delete;
  HeldProfiles& operator=(const HeldProfiles&) = delete;

 private:
  std::vector<Profile*>& _best;
};

}  // namespace

bool AlignmentManager::StartSearch(std::vector<Profile*>& best) const {
  if (_sequences.empty()) {
    *_messages << "No sequences or regions in the input file. Cannot continue\n";
    return false;
  }
  best = CopyProfiles(_loadedProfiles);
  if (best.empty() && _sequences.size() == 1) {
    *_messages << "[AlignmentManager::FindBestProfiles] There is only one sequence. Cannot continue.";
    return false;
  }
  return true;
}

void AlignmentManager::FindBestProfiles() {
  ++_searchCount;
  RunSearch();
}

void AlignmentManager::RunSearch() {
  _searched = _sequences;
  std::vector<Profile*> best;
  const HeldProfiles held(best);
  if (!StartSearch(best)) return;
  AlignmentPreflight();
  const SearchContext context = Context();
  const SearchClose close = [this](long seed, std::vector<Profile*>& profiles) {
    AlignmentPostflight(seed, profiles);
    // The postflight destroyed them: nothing is left for `held`.
    profiles.clear();
  };
  if (_settings.alignAll) {
    const auto report = [this](std::vector<Profile*>& profiles) { DisplayResults(profiles, 0); };
    ExhaustiveSearch(context, _settings.profileSize, _sequences).Run(best, report, close);
  } else {
    const ProgressiveSearch::Settings order{_settings.randomOrder, _settings.seed, _skipsAllowed,
                                            !_searchEnd};
    ProgressiveSearch(context, order, _sequences).Run(best, close);
  }
}

bool AlignmentManager::HasHandPickedInput() const {
  if (!_loadedProfiles.empty()) return true;
  for (const Sequence* sequence : _sequences)
    if (sequence->CountRegions() > 0) return true;
  return false;
}

std::optional<double> AlignmentManager::SearchRange(
    int minLength, int maxLength, const std::vector<std::string>* controlLetters) {
  if (controlLetters != nullptr) return SearchControl(minLength, maxLength, *controlLetters);
  // The lengths and the order of the sequences (which "-r" shuffles) are
  // this search's only: every range starts alike.
  const int savedMinLength = _settings.minLength, savedMaxLength = _settings.maxLength;
  const std::vector<Sequence*> input = _sequences;
  _settings.minLength = minLength;
  _settings.maxLength = maxLength;
  // Candidates of an earlier range are not this range's.
  for (Sequence* sequence : _sequences) sequence->RemoveCandidates();
  _bestScore.reset();
  FindBestProfiles();
  _sequences = input;
  _settings.minLength = savedMinLength;
  _settings.maxLength = savedMaxLength;
  return _bestScore;
}

std::optional<double> AlignmentManager::SearchControl(
    int minLength, int maxLength, const std::vector<std::string>& controlLetters) const {
  AlignmentManager control(*this, minLength, maxLength, controlLetters);
  control.RunSearch();
  return control._bestScore;
}

std::unique_ptr<AlignmentManager> AlignmentManager::MakeControlRun(
    const std::vector<std::string>& controlLetters) const {
  return std::unique_ptr<AlignmentManager>(
      new AlignmentManager(*this, _settings.minLength, _settings.maxLength, controlLetters));
}

void AlignmentManager::AlignmentPreflight() {
  // The engine sizes its arrays for at least one letter; shorter settings
  // give no window at all. No window is longer than the longest sequence,
  // and the arrays grow with the square of their size: a "-L" far beyond
  // the sequences must not claim memory for windows that cannot exist.
  int longest = 1;
  for (const Sequence* sequence : _sequences) longest = std::max(longest, sequence->GetLength());
  _engines[0]->InitializeFold(std::max(std::min(_settings.maxLength, longest), 1));
  // The progressive search produces each sequence's candidates when it
  // reaches that sequence.
  if (!_settings.alignAll) return;
  *_messages << "Producing regions for exhaustive alignment\n";
  const size_t count = _sequences.size();
  CandidatesAhead regions(Production(), _sequences);
  for (size_t i = 0; i < count; ++i) {
    Sequence& sequence = *_sequences[i];
    *_messages << "Processing sequence: " << sequence.GetName() << " (" << i + 1 << " out of "
              << count << ")\n";
    regions.Reach(i);
    if (_settings.verbose)
      *_messages << "Regions (accepted/discarded): " << sequence.CountRegions() << "/"
                << sequence.CountRejectedRegions() << "\n";
  }
  *_messages << "\n";
}

void AlignmentManager::AlignmentPostflight(long seed, std::vector<Profile*>& profiles) {
  if (!profiles.empty()) _bestScore = profiles[0]->GetScore(false);
  DisplayResults(profiles, seed);
  // The search's last report: what the output writers carry on.
  if (!_quiet && _finalProfiles) {
    KeepReportedFitness(profiles);
    _finalProfiles(profiles, _searchCount);
  }
  if (_searchEnd) _searchEnd(profiles, _searched);
  // The list keeps its dangling entries; the caller discards it.
  std::for_each(profiles.begin(), profiles.end(), DeleteProfile());
  _engines[0]->FreeArrays();
}

// ---------------------------------------------------------------------------
// Best-profile selection and extensions, as the searches make them

bool AlignmentManager::InverseCompareProfileScore::operator()(Profile* first,
                                                              Profile* second) const {
  return ProfileSelection::RanksAbove(first, second);
}

void AlignmentManager::DeleteProfile::operator()(Profile* profile) const { delete profile; }

bool AlignmentManager::KeepBestProfile(Profile* candidate, std::vector<Profile*>& best) {
  return Selection().KeepBestProfile(candidate, best);
}

void AlignmentManager::KeepBestProfiles(std::vector<Profile*>& candidates,
                                        std::vector<Profile*>& best) {
  Selection().KeepBestProfiles(candidates, best);
}

void AlignmentManager::KeepBestExtensions(std::vector<Extension>& candidates,
                                          std::vector<Profile*>& best) {
  Selection().KeepBestExtensions(candidates, best);
}

std::vector<Region*> AlignmentManager::GetAlignedRegions(const Profile& parent,
                                                         const Sequence& sequence) const {
  return ::GetAlignedRegions(parent, sequence, _settings.maxLengthDifference);
}

AlignmentManager::Extension AlignmentManager::MakeExtension(Profile* parent, Region* region,
                                                            const std::vector<float>& scores,
                                                            std::size_t& taken) {
  return ::MakeExtension(parent, region, scores, taken, *_messages);
}

AlignmentManager::Extension AlignmentManager::MakeExtension(Profile* parent, Region* region) {
  return ::MakeExtension(parent, region, *_messages);
}

void AlignmentManager::OfferSkips(const std::vector<Profile*>& best, const Sequence& sequence,
                                  const std::vector<float>& scores,
                                  std::vector<Extension>& candidates) const {
  ::OfferSkips(best, sequence, scores, _settings.maxLengthDifference, candidates);
}

// ---------------------------------------------------------------------------
// Results report

ResultsFileWriter AlignmentManager::GetResultsFile() const {
  ResultsFileWriter::Settings settings;
  settings.inputFileName = _settings.inputFileName;
  settings.alignAll = _settings.alignAll;
  settings.profileSize = _settings.profileSize;
  settings.maxProfiles = _settings.maxProfiles;
  settings.maxChildren = _settings.maxChildren;
  settings.minLength = _settings.minLength;
  settings.maxLength = _settings.maxLength;
  settings.energyThreshold = _settings.energyThreshold;
  settings.maxLengthDifference = _settings.maxLengthDifference;
  settings.randomOrder = _settings.randomOrder;
  settings.verbose = _settings.verbose;
  settings.fileName = _settings.resultsFileName;
  return ResultsFileWriter(settings);
}

void AlignmentManager::DisplayResults(std::vector<Profile*>& profiles, long seed) {
  if (_quiet || !_settings.writeResults) return;
  KeepReportedFitness(profiles);
  GetResultsFile().DisplayResults(profiles, seed, *_messages, _pool.get(), _heldNotice);
}

void AlignmentManager::KeepReportedFitness(const std::vector<Profile*>& profiles) const {
  // The regions' fitness, a table per region of every profile, is most of
  // a report's work: computed by the workers first, a profile each.
  _pool->Run(profiles.size(), [&profiles](std::size_t k, int) {
    profiles[k]->KeepReportedFitness();
  });
}

void AlignmentManager::WriteReport(std::vector<Profile*>& profiles, long seed,
                                   std::ostream& out) const {
  GetResultsFile().WriteReport(profiles, seed, out);
}
