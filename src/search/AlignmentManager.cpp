// The run object: settings, input loading, and the listing and export of
// candidate regions. Its searches are in AlignmentManagerSearches.cpp.
#include "AlignmentManager.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>
#include <utility>

#include "Alphabet.h"
#include "CandidatesAhead.h"
#include "InputReader.h"
#include "Profile.h"
#include "Region.h"
#include "ResultsFileWriter.h"
#include "Sequence.h"
#include "ViennaLib.h"
#include "WorkerPool.h"

// Builds a run from its settings and input, owns what it loads, and lists or exports candidate
// regions. The loading constructors first delegate to one that checks the settings, chooses the
// alphabet and creates the worker engines, and read sequences only afterwards, because the reader
// needs both the alphabet and engine 0. A control run is built from an existing run instead: it
// borrows that run's alphabet and owns new sequences and profile copies. Listing and export walk
// the sequences in order and have each one's candidates produced before reading them.
// ReleaseContents frees the owned data, whether the run ends normally or its construction fails.
AlignmentManager* AlignmentManager::_instance = nullptr;

// ---------------------------------------------------------------------------
// Construction, the single instance and lifecycle

namespace {

// Settings without a parameter here, such as the worker count and the results file name, keep the
// defaults of SearchSettings. Several neighbouring parameters are plain ints or bools, so two
// swapped arguments would still compile; keep the order equal to that of the callers.
SearchSettings SettingsOf(const std::string& inputFileName, const std::string& parametersFileName,
                          int maxProfiles, bool alignAll, int profileSize, int maxChildren,
                          int minLength, int maxLength, int maxLengthDifference,
                          float energyThreshold, int hairpins, int maxInternalLoops,
                          bool optimalOnly, bool randomOrder, long seed, bool verbose) {
  SearchSettings settings;
  settings.inputFileName = inputFileName;
  settings.parametersFileName = parametersFileName;
  settings.maxProfiles = maxProfiles;
  settings.alignAll = alignAll;
  settings.profileSize = profileSize;
  settings.maxChildren = maxChildren;
  settings.minLength = minLength;
  settings.maxLength = maxLength;
  settings.maxLengthDifference = maxLengthDifference;
  settings.energyThreshold = energyThreshold;
  settings.hairpins = hairpins;
  settings.maxInternalLoops = maxInternalLoops;
  settings.optimalOnly = optimalOnly;
  settings.randomOrder = randomOrder;
  settings.seed = seed;
  settings.verbose = verbose;
  // The old single instance folds as the engine's shared switch says.
  settings.noLonelyPairs = ViennaLib::GetSharedInstance()->GetNoLonelyPairs();
  return settings;
}

}  // namespace

AlignmentManager* AlignmentManager::CreateAlignmentManager(
    const std::string& inputFileName, const std::string& parametersFileName, int maxProfiles,
    bool alignAll, int profileSize, int maxChildren, int minLength, int maxLength,
    int maxLengthDifference, float energyThreshold, int hairpins, int maxInternalLoops,
    bool optimalOnly, bool randomOrder, long seed, bool verbose) {
  // The pointer is assigned only once the constructor has returned. If loading throws, it stays
  // null and the next call builds a run from its own arguments.
  if (_instance == nullptr)
    _instance = new AlignmentManager(inputFileName, parametersFileName, maxProfiles, alignAll,
                                     profileSize, maxChildren, minLength, maxLength,
                                     maxLengthDifference, energyThreshold, hairpins,
                                     maxInternalLoops, optimalOnly, randomOrder, seed, verbose);
  return _instance;
}

// Null before the first successful CreateAlignmentManager and again after DestroyInstance.
AlignmentManager* AlignmentManager::GetSharedInstance() { return _instance; }

void AlignmentManager::DestroyInstance() {
  // Deleting null does nothing, so this may be called without an instance. Resetting the pointer
  // afterwards lets a later CreateAlignmentManager build a new run; pointers handed out earlier
  // are no longer valid.
  delete _instance;
  _instance = nullptr;
}

AlignmentManager::AlignmentManager(const std::string& inputFileName,
                                   const std::string& parametersFileName, int maxProfiles,
                                   bool alignAll, int profileSize, int maxChildren,
                                   int minLength, int maxLength, int maxLengthDifference,
                                   float energyThreshold, int hairpins, int maxInternalLoops,
                                   bool optimalOnly, bool randomOrder, long seed, bool verbose)
    : AlignmentManager(SettingsOf(inputFileName, parametersFileName, maxProfiles, alignAll,
                                  profileSize, maxChildren, minLength, maxLength,
                                  maxLengthDifference, energyThreshold, hairpins,
                                  maxInternalLoops, optimalOnly, randomOrder, seed, verbose),
                       std::cout, Kind::kShared) {
  // A loading error leaves the constructor through the destructor, which
  // releases what was loaded: the half-built manager never becomes the
  // instance.
  ParseFile(_settings.inputFileName);
}

AlignmentManager::AlignmentManager(const SearchSettings& settings, std::ostream& messages)
    : AlignmentManager(settings, messages, Kind::kOwn) {
  // The delegated constructor has completed by now, so an exception from loading runs the
  // destructor, which frees the sequences and profiles read so far.
  ParseFile(_settings.inputFileName);
}

AlignmentManager::AlignmentManager(const SearchSettings& settings,
                                   const std::vector<SequenceText>& sequences,
                                   std::ostream& messages)
    : AlignmentManager(settings, messages, Kind::kOwn) {
  // As ParseFile reads the same entries.
  if (_settings.verbose) *_messages << "Loading data...";
  // The sequences are owned by the run from here on. They get the loading alphabet rather than the
  // const _alphabet because loading counts the background into it.
  for (const SequenceText& sequence : sequences)
    _sequences.push_back(new Sequence(sequence.name, sequence.letters, *_loadingAlphabet));
  if (_settings.verbose) *_messages << " Done.\n";
}

AlignmentManager::AlignmentManager(const SearchSettings& settings, std::ostream& messages,
                                   Kind kind)
    : _kind(kind), _messages(&messages), _settings(settings) {
  // Checked before any alphabet or engine exists: a throw here does not run the destructor, as no
  // constructor has completed yet, so nothing may be held that only ReleaseContents would free.
  const std::string problem = settings.Check();
  if (!problem.empty()) throw FileException(problem);
  if (kind == Kind::kShared) {
    // Both branches build the alphabet from the same arguments and differ in ownership: the shared
    // one is ended through Alphabet::DestroyInstance, the run's own by its unique_ptr.
    _loadingAlphabet = Alphabet::CreateAlphabet("acgtACGT", '-');
  } else {
    _ownedAlphabet = std::make_unique<Alphabet>("acgtACGT", '-');
    _loadingAlphabet = _ownedAlphabet.get();
  }
  _alphabet = _loadingAlphabet;
  // Must follow the setting of _settings, since new engines take noLonelyPairs from it.
  SetWorkerCount(settings.workers);
  if (!_settings.parametersFileName.empty())
    _loadingAlphabet->ParseScoringFile(_settings.parametersFileName, *_messages);
}

// Needs one text in controlLetters for each sequence of the input, in the same order, as they are
// paired by index without a check. _loadingAlphabet stays null, so such a run cannot load further
// input.
AlignmentManager::AlignmentManager(const AlignmentManager& input, int minLength, int maxLength,
                                   const std::vector<std::string>& controlLetters)
    : _kind(Kind::kControl), _silence(std::make_unique<std::ostream>(nullptr)) {
  // A stream without a buffer discards whatever is written, so code that prints messages needs no
  // special case for control runs.
  _messages = _silence.get();
  _settings = input.GetSettings();
  _settings.minLength = minLength;
  _settings.maxLength = maxLength;
  // Replaces the input's pool size, which GetSettings has just filled in.
  _settings.workers = 1;
  _alphabet = input._alphabet;
  SetWorkerCount(_settings.workers);
  _quiet = true;
  // Motifs of some sequences search their controls with the input's mask
  // and skips, and test them at the end of the search.
  _skipsAllowed = input._skipsAllowed;
  _mask = input._mask;
  _searchEnd = input._searchEnd;
  // This constructor delegates to no other, so an exception would not run the destructor; the raw
  // pointers stored so far have to be released by hand before it is passed on.
  try {
    for (std::size_t i = 0; i < input._sequences.size(); ++i)
      _sequences.push_back(
          Sequence::CreateControl(input._sequences[i]->GetName(), controlLetters[i], *_alphabet));
    for (const Profile* profile : input._loadedProfiles)
      _loadedProfiles.push_back(new Profile(*profile));
  } catch (...) {
    ReleaseContents();
    throw;
  }
}

AlignmentManager::~AlignmentManager() { ReleaseContents(); }

// Lists are cleared and pointers nulled as they are released, so a second call finds nothing left
// to free. The alphabet goes after the sequences built with it.
void AlignmentManager::ReleaseContents() {
  for (Sequence* sequence : _sequences) delete sequence;
  _sequences.clear();
  // Searches work on copies of the stored profiles; the originals go here.
  for (Profile* profile : _loadedProfiles) delete profile;
  _loadedProfiles.clear();
  // A control run never gets here with a true condition, which leaves the borrowed alphabet to the
  // run that owns it.
  if (_kind == Kind::kShared && _loadingAlphabet != nullptr) Alphabet::DestroyInstance();
  _ownedAlphabet.reset();
  _loadingAlphabet = nullptr;
  _alphabet = nullptr;
}

void AlignmentManager::SetWorkerCount(int workers) {
  _pool.reset(new WorkerPool(workers));
  // Engines are matched to the pool's own count. Going from 2 workers to 4 keeps two engines and
  // fills two empty slots below; going from 4 to 1 destroys three.
  _engines.resize(static_cast<std::size_t>(_pool->CountWorkers()));
  for (std::unique_ptr<ViennaLib>& engine : _engines)
    if (!engine) engine = std::make_unique<ViennaLib>(_settings.noLonelyPairs);
}

std::string AlignmentManager::GetResultsFileName() const {
  return _settings.resultsFileName.empty() ? ResultsFileWriter::GetFileName()
                                          : _settings.resultsFileName;
}

int AlignmentManager::CountSequences() const { return static_cast<int>(_sequences.size()); }

// The index is not checked, and the run keeps ownership of the sequence.
Sequence* AlignmentManager::GetSequenceAtIndex(int index) const { return _sequences[index]; }

int AlignmentManager::CountLoadedProfiles() const {
  return static_cast<int>(_loadedProfiles.size());
}


// ---------------------------------------------------------------------------
// Input loading

InputReader AlignmentManager::Reader() {
  // Callers use the reader as a temporary, so what it loads must end up in the two lists passed
  // here. Engine 0 exists only after SetWorkerCount.
  return InputReader({_settings.energyThreshold, _settings.optimalOnly, _settings.verbose},
                     _loadingAlphabet, _alphabet, *_engines[0], *_messages, _sequences,
                     _loadedProfiles);
}

void AlignmentManager::ParseFile(const std::string& path) { Reader().ParseFile(path); }

bool AlignmentManager::IsValidInput(std::istream& stream) {
  return InputReader::IsValidInput(stream);
}

void AlignmentManager::AddRegionsToSequence(std::istream& stream) {
  Reader().AddRegionsToSequence(stream);
}

// ---------------------------------------------------------------------------
// Settings

SearchSettings AlignmentManager::GetSettings() const {
  // Works on a copy: after loading with 1 worker and a SetWorkerCount(4), the result says 4 while
  // _settings still says 1.
  SearchSettings settings = _settings;
  // SetWorkerCount may have changed the count since.
  settings.workers = _pool->CountWorkers();
  return settings;
}

// ---------------------------------------------------------------------------
// Region listing and export

// The candidates ahead of a walk over the run's sequences, produced as its
// searches produce them.
class AlignmentManager::RegionsAhead : public CandidatesAhead {
 public:
  // Reach takes positions in `order`, so a caller must index its own sequences in that same order.
  RegionsAhead(const AlignmentManager& manager, std::vector<Sequence*> order)
      : CandidatesAhead(manager.Production(), std::move(order)) {}
};

void AlignmentManager::DisplayRegions() {
  // Gives 0, 1 or 2; with no sequences just the line with the count is printed.
  const size_t shown = std::min<size_t>(_sequences.size(), 2);
  *_messages << "Numero sequenze mostrate: " << shown << "\n";
  RegionsAhead regions(*this, std::vector<Sequence*>(_sequences.begin(),
                                                     _sequences.begin() + shown));
  for (size_t j = 0; j < shown; ++j) {
    Sequence& sequence = *_sequences[j];
    *_messages << "Sequenze generate/scartate da " << sequence.GetName() << " (s" << j << "): ";
    // Has to come before the counts and regions are read, as the candidates of sequence j are
    // produced for this walk.
    regions.Reach(j);
    *_messages << sequence.CountRegions() << "/" << sequence.CountRejectedRegions() << "\n";
    for (int k = 0; k < sequence.CountRegions(); ++k) {
      const Region& region = *sequence.GetRegionAtIndex(k);
      *_messages << region.GetSequence() << "\n"
                << region.GetStructure() << " " << region.GetEnergy() << "\n\n";
    }
  }
}

// Each sequence gives a ">" line with its name, then two lines per region, letters and structure,
// without the energy. Three regions make 7 lines; a sequence with none still has its name line.
bool AlignmentManager::SaveRegions(const std::string& path) const {
  const std::string problem = "Problem with export file '" + path + "'. Regions were not saved.\n";
  // Opened before any candidates are asked for, so a path that cannot be opened fails early. An
  // existing file is emptied at this point.
  std::ofstream file(path, std::ios::out | std::ios::trunc);
  if (!file.is_open()) {
    std::cerr << problem;
    return false;
  }
  RegionsAhead regions(*this, _sequences);
  for (std::size_t s = 0; s < _sequences.size(); ++s) {
    Sequence* sequence = _sequences[s];
    file << ">" << sequence->GetName() << "\n";
    regions.Reach(s);
    for (int k = 0; k < sequence->CountRegions(); ++k) {
      const Region& region = *sequence->GetRegionAtIndex(k);
      file << region.GetSequence() << "\n" << region.GetStructure() << "\n";
    }
  }
  // A write that failed (a full disk) must not be reported as saved.
  file.close();
  // Closing flushes the buffered text, and stream errors persist, so this one test covers the
  // earlier writes as well as the final flush.
  if (!file) {
    std::cerr << problem;
    return false;
  }
  *_messages << "Regions saved to file '" << path << "'.\n";
  return true;
}
