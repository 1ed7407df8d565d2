// The run object: settings, input loading, the framing of every search, and
// the listing and export of candidate regions.
#include "AlignmentManager.h"

#include <algorithm>
#include <fstream>
#include <iostream>

#include "Alphabet.h"
#include "LineReader.h"
#include "Profile.h"
#include "Region.h"
#include "Sequence.h"
#include "ViennaLib.h"

// Holds one run's settings and its loaded input behind a single shared instance, and produces
// candidate regions from them. Creating the instance stores the settings, sets up the alphabet and
// then parses the input, whose items become sequences, regions added to a sequence already loaded,
// or stored profiles. AlignmentPreflight sizes the folding engine for the longest window and
// AlignmentPostflight releases its arrays, so a search belongs between the two. Listing and export
// go through the same ProduceRegions step as the preflight, so all three apply the same limits.
// The manager owns its sequences, and its stored profiles until TakeLoadedProfiles hands them
// over.
AlignmentManager* AlignmentManager::_instance = nullptr;

// ---------------------------------------------------------------------------
// Single instance and lifecycle

AlignmentManager* AlignmentManager::CreateAlignmentManager(
    const std::string& inputFileName, const std::string& parametersFileName, int maxProfiles,
    bool alignAll, int profileSize, int maxChildren, int minLength, int maxLength,
    int maxLengthDifference, float energyThreshold, int hairpins, int maxInternalLoops,
    bool optimalOnly, bool randomOrder, long seed, bool verbose) {
  // While an instance exists the arguments are ignored and the existing one is returned; new
  // settings take effect only after DestroyInstance. If the constructor throws, the assignment
  // does not happen and _instance stays null, so a later call can try again.
  if (_instance == nullptr)
    _instance = new AlignmentManager(inputFileName, parametersFileName, maxProfiles, alignAll,
                                     profileSize, maxChildren, minLength, maxLength,
                                     maxLengthDifference, energyThreshold, hairpins,
                                     maxInternalLoops, optimalOnly, randomOrder, seed, verbose);
  return _instance;
}

// Null before the first successful creation and after DestroyInstance.
AlignmentManager* AlignmentManager::GetSharedInstance() { return _instance; }

// Deleting null does nothing, so this may be called without an instance. The pointer is reset so
// that CreateAlignmentManager builds a new manager next time.
void AlignmentManager::DestroyInstance() {
  delete _instance;
  _instance = nullptr;
}

AlignmentManager::AlignmentManager(const std::string& inputFileName,
                                   const std::string& parametersFileName, int maxProfiles,
                                   bool alignAll, int profileSize, int maxChildren,
                                   int minLength, int maxLength, int maxLengthDifference,
                                   float energyThreshold, int hairpins, int maxInternalLoops,
                                   bool optimalOnly, bool randomOrder, long seed, bool verbose)
    : _alphabet(nullptr),
      _maxProfiles(maxProfiles),
      _alignAll(alignAll),
      _profileSize(profileSize),
      _maxChildren(maxChildren),
      _minLength(minLength),
      _maxLength(maxLength),
      _energyThreshold(energyThreshold),
      _hairpins(hairpins),
      _maxInternalLoops(maxInternalLoops),
      _maxLengthDifference(maxLengthDifference),
      _optimalOnly(optimalOnly),
      _randomOrder(randomOrder),
      _seed(seed),
      _verbose(verbose) {
  // The settings are in place before loading: the loader reads the
  // threshold, the optimal-only flag and the verbose flag.
  _alphabet = Alphabet::CreateAlphabet("acgtACGT", '-');
  // Read before the input; with an empty name the alphabet keeps the scoring it was created with.
  if (!parametersFileName.empty()) _alphabet->ParseScoringFile(parametersFileName);
  _inputFileName = inputFileName;
  try {
    ParseFile(_inputFileName);
  } catch (...) {
    // The half-built manager never becomes the instance; release what it holds.
    ReleaseContents();
    // C++ does not run the destructor of an object whose constructor throws, hence the explicit
    // release; the loader's error then goes on to the caller.
    throw;
  }
}

AlignmentManager::~AlignmentManager() { ReleaseContents(); }

void AlignmentManager::ReleaseContents() {
  // Clearing the lists after the deletes leaves no dangling pointers in them.
  for (Sequence* sequence : _sequences) delete sequence;
  _sequences.clear();
  // Stored profiles that no search took over (listing, export, no search).
  for (Profile* profile : _loadedProfiles) delete profile;
  _loadedProfiles.clear();
  // Goes last, in reverse of the constructor's order, which creates the alphabet before any
  // sequence or profile.
  Alphabet::DestroyInstance();
  _alphabet = nullptr;
}

int AlignmentManager::CountSequences() const { return static_cast<int>(_sequences.size()); }

// Expects an index from 0 to CountSequences() - 1. The manager keeps ownership, so the caller must
// not delete the sequence.
Sequence* AlignmentManager::GetSequenceAtIndex(int index) const { return _sequences[index]; }

int AlignmentManager::CountLoadedProfiles() const {
  return static_cast<int>(_loadedProfiles.size());
}

std::vector<Profile*> AlignmentManager::TakeLoadedProfiles() {
  std::vector<Profile*> taken;
  // The swap leaves the manager's list empty, so ReleaseContents no longer deletes these profiles
  // and the caller has to. A second call returns an empty vector.
  taken.swap(_loadedProfiles);
  return taken;
}

// ---------------------------------------------------------------------------
// Input loading

void AlignmentManager::ParseFile(const std::string& path) {
  std::ifstream stream(path);
  if (!stream.is_open())
    throw FileException("Could not find file '" + path +
                        "'. Please check the path and try again.\n");
  if (_verbose) std::cout << "Loading data...";
  // Each pass begins at the start of an item: its first character picks the kind, and the reader
  // of that kind takes the stream on from there. Blank lines between items are skipped.
  for (;;) {
    const int c = LineReader::ReadChar(stream);
    if (c == std::char_traits<char>::eof()) break;
    if (c == '\n') continue;
    if (c == '>') {
      _sequences.push_back(new Sequence(stream));
    } else if (c == '!') {
      // Searches the sequences loaded so far, so a region item has to come after the sequence it
      // names.
      AddRegionsToSequence(stream);
    } else if (c == '#') {
      _loadedProfiles.push_back(new Profile(stream));
    } else {
      // The first character is already consumed, so it is put back in front of the rest of the
      // line: for "ACGT", c is 'A', rest is "CGT", and the message ends with "ACGT".
      std::string rest;
      LineReader::ReadLine(stream, rest);
      throw FileException(
          "The following item is of an unrecognised format. Please correct it and retry\n" +
          std::string(1, static_cast<char>(c)) + rest);
    }
  }
  if (_verbose) std::cout << " Done.\n";
}

// Decides by the first character that is not a newline: true when it is none of '>', '!' and '#',
// false for those three and for a stream without any such character. So ">s1" gives false and
// "ACGT" gives true.
bool AlignmentManager::IsValidInput(std::istream& stream) {
  for (;;) {
    const int c = LineReader::ReadChar(stream);
    if (c == std::char_traits<char>::eof()) return false;
    if (c == '\n') continue;
    // Puts the character back so that a later reader sees it; newlines before it stay consumed.
    stream.unget();
    return c != '>' && c != '!' && c != '#';
  }
}

void AlignmentManager::AddRegionsToSequence(std::istream& stream) {
  std::string name;
  if (!LineReader::ReadLine(stream, name)) return;
  // The name has to match exactly, and when two sequences share a name the first one loaded
  // receives the regions.
  for (Sequence* sequence : _sequences) {
    if (sequence->GetName() == name) {
      sequence->AddRegions(stream, _energyThreshold, _optimalOnly);
      return;
    }
  }
  std::string message = "The sequence with name '" + name + "' was not found.\n" +
                        "Known sequences have the following names:\n";
  for (const Sequence* sequence : _sequences) message += sequence->GetName() + "\n";
  throw FileException(message);
}

// ---------------------------------------------------------------------------
// Searches

void AlignmentManager::FindBestProfiles() {
  if (_alignAll)
    PerformExhaustiveAlignment();
  else
    PerformAlignment();
}

// Progressive search: one sequence after another.
void AlignmentManager::PerformAlignment() {}

// Exhaustive search: all pairs of sequences, then extension by any sequence
// that a profile does not yet contain.
void AlignmentManager::PerformExhaustiveAlignment() {}

// Run before a search. With _alignAll all sequences get their regions here, since pairs are formed
// across the whole set.
void AlignmentManager::AlignmentPreflight() {
  // The engine sizes its arrays for at least one letter; shorter settings
  // give no window at all.
  ViennaLib::GetSharedInstance()->InitializeFold(std::max(_maxLength, 1));
  // The progressive search produces each sequence's candidates when it
  // reaches that sequence.
  if (!_alignAll) return;
  std::cout << "Producing regions for exhaustive alignment\n";
  const size_t count = _sequences.size();
  for (size_t i = 0; i < count; ++i) {
    Sequence& sequence = *_sequences[i];
    std::cout << "Processing sequence: " << sequence.GetName() << " (" << i + 1 << " out of "
              << count << ")\n";
    // Has to come before the counts below, which report what this call accepted and discarded.
    ProduceRegions(sequence);
    if (_verbose)
      std::cout << "Regions (accepted/discarded): " << sequence.CountRegions() << "/"
                << sequence.CountRejectedRegions() << "\n";
  }
  std::cout << "\n";
}

void AlignmentManager::AlignmentPostflight(long seed, std::vector<Profile*>& profiles) {
  // The report of `profiles` under `seed` and their destruction come with
  // the searches; the folding arrays are released last, after them.
  (void)seed;
  (void)profiles;
  ViennaLib::GetSharedInstance()->FreeArrays();
}

// ---------------------------------------------------------------------------
// Region listing and export

void AlignmentManager::ProduceRegions(Sequence& sequence) const {
  // The manager itself stays unchanged, which lets the const SaveRegions call this; the regions
  // are stored in the sequence.
  sequence.ProduceRegionsInRange(_minLength, _maxLength, _energyThreshold, _hairpins,
                                 _maxInternalLoops);
}

void AlignmentManager::DisplayRegions() {
  // At most two sequences are listed: five loaded give 2, one gives 1, none gives 0 and an empty
  // loop.
  const size_t shown = std::min<size_t>(_sequences.size(), 2);
  std::cout << "Numero sequenze mostrate: " << shown << "\n";
  for (size_t j = 0; j < shown; ++j) {
    Sequence& sequence = *_sequences[j];
    std::cout << "Sequenze generate/scartate da " << sequence.GetName() << " (s" << j << "): ";
    ProduceRegions(sequence);
    std::cout << sequence.CountRegions() << "/" << sequence.CountRejectedRegions() << "\n";
    for (int k = 0; k < sequence.CountRegions(); ++k) {
      const Region& region = *sequence.GetRegionAtIndex(k);
      std::cout << region.GetSequence() << "\n"
                << region.GetStructure() << " " << region.GetEnergy() << "\n\n";
    }
  }
}

void AlignmentManager::SaveRegions(const std::string& path) const {
  std::ofstream file(path, std::ios::out | std::ios::trunc);
  // Reported without throwing, so the caller goes on as after a successful export. The check comes
  // before any region is produced, which spares that work.
  if (!file.is_open()) {
    std::cerr << "Problem with export file '" << path << "'. Regions were not saved.\n";
    return;
  }
  // A sequence without accepted regions still gets its name line; every region adds two lines,
  // letters and then structure.
  for (Sequence* sequence : _sequences) {
    file << ">" << sequence->GetName() << "\n";
    ProduceRegions(*sequence);
    for (int k = 0; k < sequence->CountRegions(); ++k) {
      const Region& region = *sequence->GetRegionAtIndex(k);
      file << region.GetSequence() << "\n" << region.GetStructure() << "\n";
    }
  }
  std::cout << "Regions saved to file '" << path << "'.\n";
  file.close();
}
