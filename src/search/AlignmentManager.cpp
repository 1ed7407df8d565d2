// The run object: settings, input loading, the framing of every search, and
// the listing and export of candidate regions.
#include "AlignmentManager.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <unordered_set>
#include <utility>

#include "Alphabet.h"
#include "InputFile.h"
#include "LineReader.h"
#include "Profile.h"
#include "RankOrder.h"
#include "Region.h"
#include "ResultsFileWriter.h"
#include "Sequence.h"
#include "ViennaLib.h"
#include "WorkerPool.h"

AlignmentManager* AlignmentManager::_instance = nullptr;

// ---------------------------------------------------------------------------
// Construction, the single instance and lifecycle

namespace {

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
  if (_instance == nullptr)
    _instance = new AlignmentManager(inputFileName, parametersFileName, maxProfiles, alignAll,
                                     profileSize, maxChildren, minLength, maxLength,
                                     maxLengthDifference, energyThreshold, hairpins,
                                     maxInternalLoops, optimalOnly, randomOrder, seed, verbose);
  return _instance;
}

AlignmentManager* AlignmentManager::GetSharedInstance() { return _instance; }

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
    : AlignmentManager(SettingsOf(inputFileName, parametersFileName, maxProfiles, alignAll,
                                  profileSize, maxChildren, minLength, maxLength,
                                  maxLengthDifference, energyThreshold, hairpins,
                                  maxInternalLoops, optimalOnly, randomOrder, seed, verbose),
                       std::cout, Kind::kShared) {
  // A loading error leaves the constructor through the destructor, which
  // releases what was loaded: the half-built manager never becomes the
  // instance.
  ParseFile(_inputFileName);
}

AlignmentManager::AlignmentManager(const SearchSettings& settings, std::ostream& messages)
    : AlignmentManager(settings, messages, Kind::kOwn) {
  ParseFile(_inputFileName);
}

AlignmentManager::AlignmentManager(const SearchSettings& settings,
                                   const std::vector<SequenceText>& sequences,
                                   std::ostream& messages)
    : AlignmentManager(settings, messages, Kind::kOwn) {
  // As ParseFile reads the same entries.
  if (_verbose) *_messages << "Loading data...";
  for (const SequenceText& sequence : sequences)
    _sequences.push_back(new Sequence(sequence.name, sequence.letters, *_loadingAlphabet));
  if (_verbose) *_messages << " Done.\n";
}

AlignmentManager::AlignmentManager(const SearchSettings& settings, std::ostream& messages,
                                   Kind kind)
    : _kind(kind), _messages(&messages), _settings(settings) {
  const std::string problem = settings.Check();
  if (!problem.empty()) throw FileException(problem);
  if (kind == Kind::kShared) {
    _loadingAlphabet = Alphabet::CreateAlphabet("acgtACGT", '-');
  } else {
    _ownedAlphabet = std::make_unique<Alphabet>("acgtACGT", '-');
    _loadingAlphabet = _ownedAlphabet.get();
  }
  _alphabet = _loadingAlphabet;
  SetWorkerCount(settings.workers);
  if (!_parametersFileName.empty())
    _loadingAlphabet->ParseScoringFile(_parametersFileName, *_messages);
}

AlignmentManager::AlignmentManager(const AlignmentManager& input, int minLength, int maxLength,
                                   const std::vector<std::string>& controlLetters)
    : _kind(Kind::kControl), _silence(std::make_unique<std::ostream>(nullptr)) {
  _messages = _silence.get();
  _settings = input.GetSettings();
  _settings.minLength = minLength;
  _settings.maxLength = maxLength;
  _settings.workers = 1;
  _alphabet = input._alphabet;
  SetWorkerCount(_settings.workers);
  _quiet = true;
  // Motifs of some sequences search their controls with the input's mask
  // and skips, and test them at the end of the search.
  _skipsAllowed = input._skipsAllowed;
  _mask = input._mask;
  _searchEnd = input._searchEnd;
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

void AlignmentManager::ReleaseContents() {
  for (Sequence* sequence : _sequences) delete sequence;
  _sequences.clear();
  // Searches work on copies of the stored profiles; the originals go here.
  for (Profile* profile : _loadedProfiles) delete profile;
  _loadedProfiles.clear();
  if (_kind == Kind::kShared && _loadingAlphabet != nullptr) Alphabet::DestroyInstance();
  _ownedAlphabet.reset();
  _loadingAlphabet = nullptr;
  _alphabet = nullptr;
}

void AlignmentManager::SetWorkerCount(int workers) {
  _pool.reset(new WorkerPool(workers));
  _engines.resize(static_cast<std::size_t>(_pool->CountWorkers()));
  for (std::unique_ptr<ViennaLib>& engine : _engines)
    if (!engine) engine = std::make_unique<ViennaLib>(_noLonelyPairs);
}

std::string AlignmentManager::GetResultsFileName() const {
  return _resultsFileName.empty() ? ResultsFileWriter::GetFileName() : _resultsFileName;
}

int AlignmentManager::CountSequences() const { return static_cast<int>(_sequences.size()); }

Sequence* AlignmentManager::GetSequenceAtIndex(int index) const { return _sequences[index]; }

int AlignmentManager::CountLoadedProfiles() const {
  return static_cast<int>(_loadedProfiles.size());
}


// ---------------------------------------------------------------------------
// Input loading

namespace {

// A quoted input line as the terminal should see it: bytes that are not
// printable (control bytes, and bytes that are not part of well-formed
// UTF-8 text) written as \xNN, so that a binary file given by mistake does
// not send control bytes to the terminal. Tabs and text stay as they are.
std::string PrintableLine(const std::string& line) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string shown;
  std::size_t i = 0;
  while (i < line.size()) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == '\t' || (c >= 0x20 && c < 0x7f)) {
      shown += static_cast<char>(c);
      ++i;
      continue;
    }
    // A UTF-8 sequence: its lead byte tells how many continuation bytes
    // follow; overlong and surrogate forms are not text, and neither are the
    // C1 controls U+0080 to U+009F, which terminals may act on.
    std::size_t length = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3
                        : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
    bool text = length > 0 && i + length <= line.size();
    for (std::size_t k = 1; text && k < length; ++k)
      text = (static_cast<unsigned char>(line[i + k]) & 0xc0) == 0x80;
    if (text && c == 0xc2 && static_cast<unsigned char>(line[i + 1]) < 0xa0) text = false;
    if (text && length >= 3) {
      const unsigned char second = static_cast<unsigned char>(line[i + 1]);
      if ((c == 0xe0 && second < 0xa0) || (c == 0xed && second >= 0xa0) ||
          (c == 0xf0 && second < 0x90) || (c == 0xf4 && second >= 0x90))
        text = false;
    }
    if (text) {
      shown.append(line, i, length);
      i += length;
      continue;
    }
    shown += "\\x";
    shown += kHex[c >> 4];
    shown += kHex[c & 0xf];
    ++i;
  }
  return shown;
}

}  // namespace

void AlignmentManager::ParseFile(const std::string& path) {
  std::unique_ptr<InputFile> input;
  try {
    input = std::make_unique<InputFile>(path);
  } catch (const InputFile::OpenError& error) {
    if (error.IsMissing())
      throw FileException("Could not find file '" + path +
                          "'. Please check the path and try again.\n");
    throw FileException(error.what());
  }
  std::istream& stream = input->GetStream();
  if (_verbose) *_messages << "Loading data...";
  for (;;) {
    const int c = LineReader::ReadChar(stream);
    if (c == std::char_traits<char>::eof()) break;
    if (c == '\n') continue;
    if (c == '>') {
      _sequences.push_back(new Sequence(stream, *_loadingAlphabet));
    } else if (c == '!') {
      AddRegionsToSequence(stream);
    } else if (c == '#') {
      _loadedProfiles.push_back(new Profile(stream, *_alphabet, *_messages));
    } else {
      // The message quotes at most 1023 characters of the line: loading ends
      // here, and a file that is one huge junk line must not be read whole.
      std::string rest;
      for (int next = LineReader::ReadChar(stream);
           next != '\n' && next != std::char_traits<char>::eof() && rest.size() < 1023;
           next = LineReader::ReadChar(stream))
        rest += static_cast<char>(next);
      throw FileException(
          "The following item is of an unrecognised format. Please correct it and retry\n" +
          PrintableLine(std::string(1, static_cast<char>(c)) + rest));
    }
  }
  // A read that failed part way (an I/O error, corrupt or truncated
  // compressed data) is an input error: what was read is not the input.
  if (!input->GetProblem().empty()) throw FileException(input->GetProblem());
  // A stream that broke (a character that could not be put back) stopped
  // reading before the end: the entries after it would be lost unseen.
  if (stream.bad())
    throw FileException("Could not read " +
                        (path == "-" ? std::string("standard input") : "file '" + path + "'") +
                        ": reading stopped before the end of the input.\n");
  if (_verbose) *_messages << " Done.\n";
}

bool AlignmentManager::IsValidInput(std::istream& stream) {
  return LineReader::NextLineContinuesItem(stream);
}

void AlignmentManager::AddRegionsToSequence(std::istream& stream) {
  std::string name;
  if (!LineReader::ReadLine(stream, name)) return;
  for (Sequence* sequence : _sequences) {
    if (sequence->GetName() == name) {
      sequence->AddRegions(stream, _energyThreshold, _optimalOnly, *_engines[0]);
      return;
    }
  }
  std::string message = "The sequence with name '" + name + "' was not found.\n" +
                        "Known sequences have the following names:\n";
  for (const Sequence* sequence : _sequences) message += sequence->GetName() + "\n";
  throw FileException(message);
}

// ---------------------------------------------------------------------------
// Work handed to the workers. Every piece writes its own slot and the
// callers read the slots in input order, so the output is that of one thread.

namespace {

// Regions scored per piece: a piece is one parent and a run of its regions.
// Small enough that 15 workers share a sequence of a few hundred candidates
// against a short best list, large enough that handing out costs nothing.
constexpr std::size_t kRegionsPerPiece = 32;
// Two-region profiles of the first step are built in pieces of
// kPairsPerPiece, a few pieces per worker at a time: only that block is
// held ahead of the best list (a few kilobytes a profile).
constexpr std::size_t kPairsPerPiece = 64;
// With skips allowed, the search starts from the best-fitting two of up to
// kStartCandidates first sequences (at least kLeastStartCandidates), as
// many as kStartPairBudget window pairs allow (see ChooseStartPair).
constexpr std::size_t kStartCandidates = 12;
constexpr std::size_t kLeastStartCandidates = 4;
constexpr std::size_t kStartPairBudget = 200000;
// Pieces handed out per worker in one go, so that uneven pieces even out.
constexpr std::size_t kPiecesPerWorker = 4;

bool ScoreRanksAbove(float a, float b);

}  // namespace

// The candidates of the sequences a search reaches in turn, produced by the
// workers ahead of it, stretch by stretch, as work outside the search's
// jobs. A sequence adopts its own only when reached, so its counts are those
// of producing it right then; what is never reached (a search that stops
// early) is discarded.
class AlignmentManager::RegionsAhead {
 public:
  RegionsAhead(const AlignmentManager& manager, std::vector<Sequence*> order)
      : _manager(manager),
        _pool(*manager._pool),
        _order(std::move(order)),
        _tests(manager.MakeWindowTests()) {}
  ~RegionsAhead() { Drop(); }
  RegionsAhead(const RegionsAhead&) = delete;
  RegionsAhead& operator=(const RegionsAhead&) = delete;

  // Makes the candidates of the index-th sequence its regions.
  void Reach(std::size_t index) {
    if (_ahead.empty() || _ahead.front().index != index) {
      Drop();
      _next = index;
    }
    HandOut();
    Ahead& ahead = _ahead.front();
    for (const std::shared_ptr<WorkerPool::Background>& work : ahead.works) _pool.Wait(*work);
    Sequence* sequence = _order[index];
    _stretchesAhead -= std::max<std::size_t>(ahead.stretches.size(), 1);
    _manager.ApplyMask(sequence, ahead.stretches);
    sequence->AdoptCandidates(ahead.stretches);
    _ahead.pop_front();
    HandOut();
  }

 private:
  // A sequence's stretches, each produced by its own work into its slot.
  struct Ahead {
    std::size_t index;
    std::vector<Sequence::StretchCandidates> stretches;
    std::vector<std::shared_ptr<WorkerPool::Background>> works;
  };

  // Hands out the sequences after those ahead until the stretches ahead
  // give every worker a few (one sequence with one worker, which produces
  // it when it is reached).
  void HandOut() {
    const std::size_t workers = static_cast<std::size_t>(_pool.CountWorkers());
    const std::size_t wanted = workers * kPiecesPerWorker;
    while (_next < _order.size() && (_ahead.empty() || (workers > 1 && _stretchesAhead < wanted))) {
      Sequence* sequence = _order[_next];
      // A slot for every stretch; none is added once the works are out.
      Ahead& ahead = _ahead.emplace_back();
      ahead.index = _next++;
      // As one production: hand-picked or earlier regions are never replaced.
      const int stretches = sequence->CountRegions() > 0 ? 0 : sequence->CountStretches(_tests);
      ahead.stretches.resize(static_cast<std::size_t>(std::max(stretches, 0)));
      // A sequence without stretches still counts as one.
      _stretchesAhead += std::max<std::size_t>(ahead.stretches.size(), 1);
      for (int stretch = 0; stretch < stretches; ++stretch) {
        Sequence::StretchCandidates* slot = &ahead.stretches[static_cast<std::size_t>(stretch)];
        // Each worker folds with its own engine.
        ahead.works.push_back(_pool.Submit([this, sequence, stretch, slot](int worker) {
          *slot = sequence->ProduceStretchCandidates(
              stretch, _tests, *_manager._engines[static_cast<std::size_t>(worker)]);
        }));
      }
    }
  }

  // Withdraws every work ahead and discards what it produced.
  void Drop() {
    for (Ahead& ahead : _ahead) {
      for (const std::shared_ptr<WorkerPool::Background>& work : ahead.works)
        _pool.Withdraw(*work);
      Sequence::DiscardCandidates(ahead.stretches);
    }
    _ahead.clear();
    _stretchesAhead = 0;
  }

  const AlignmentManager& _manager;
  WorkerPool& _pool;
  std::vector<Sequence*> _order;
  const Sequence::WindowTests _tests;
  // The sequences handed out and not yet reached, in order; _next is the
  // one after them.
  std::deque<Ahead> _ahead;
  std::size_t _next = 0;
  std::size_t _stretchesAhead = 0;
};

Sequence::WindowTests AlignmentManager::MakeWindowTests() const {
  return MakeWindowTests(_minLength, _maxLength);
}

Sequence::WindowTests AlignmentManager::MakeWindowTests(int minLength, int maxLength) const {
  return Sequence::WindowTests(minLength, maxLength, _energyThreshold, _hairpins,
                               _maxInternalLoops);
}

void AlignmentManager::ApplyMask(Sequence* sequence,
                                 std::vector<Sequence::StretchCandidates>& candidates) const {
  // Looked up only when there is a mask: a search of many sequences
  // reaches this for every one of them.
  if (_mask.empty()) return;
  const auto at = std::find(_searched.begin(), _searched.end(), sequence);
  if (at == _searched.end()) return;
  const std::size_t index = static_cast<std::size_t>(at - _searched.begin());
  if (index >= _mask.size() || _mask[index].empty()) return;
  for (Sequence::StretchCandidates& stretch : candidates) {
    std::vector<Region*> kept;
    for (Region* region : stretch.regions) {
      bool overlaps = false;
      for (const auto& range : _mask[index])
        overlaps = overlaps || (region->GetStart() < range.second &&
                                region->GetStart() + region->GetSize() > range.first);
      if (overlaps)
        delete region;
      else
        kept.push_back(region);
    }
    stretch.regions.swap(kept);
  }
}

void AlignmentManager::PrepareWorkers() const {
  // The alphabet's background total is a cache that scoring fills on first
  // use: filled here so that the workers only read it.
  _alphabet->GetTotalOccurences(false);
}

std::vector<std::vector<Sequence::StretchCandidates>> AlignmentManager::ProduceCandidates(
    const std::vector<Sequence*>& sequences) const {
  const Sequence::WindowTests tests = MakeWindowTests();
  std::vector<std::vector<Sequence::StretchCandidates>> produced(sequences.size());
  struct Piece {
    std::size_t sequence;
    int stretch;
  };
  std::vector<Piece> pieces;
  for (std::size_t s = 0; s < sequences.size(); ++s) {
    // As one production: hand-picked or earlier regions are never replaced.
    if (sequences[s]->CountRegions() > 0) continue;
    const int stretches = sequences[s]->CountStretches(tests);
    produced[s].resize(static_cast<std::size_t>(stretches));
    for (int stretch = 0; stretch < stretches; ++stretch) pieces.push_back({s, stretch});
  }
  try {
    // Each worker folds with its own engine.
    _pool->Run(pieces.size(), [&](std::size_t index, int worker) {
      const Piece& piece = pieces[index];
      produced[piece.sequence][static_cast<std::size_t>(piece.stretch)] =
          sequences[piece.sequence]->ProduceStretchCandidates(
              piece.stretch, tests, *_engines[static_cast<std::size_t>(worker)]);
    });
  } catch (...) {
    for (auto& candidates : produced) Sequence::DiscardCandidates(candidates);
    throw;
  }
  if (!_mask.empty())
    for (std::size_t s = 0; s < sequences.size(); ++s) ApplyMask(sequences[s], produced[s]);
  return produced;
}

std::vector<std::vector<float>> AlignmentManager::ScoreExtensions(
    const std::vector<Profile*>& parents, const std::vector<std::vector<Region*>>& regions) const {
  std::vector<std::vector<float>> scores(parents.size());
  struct Piece {
    std::size_t group;
    std::size_t first;
    std::size_t count;
  };
  std::vector<Piece> pieces;
  std::vector<Profile*> scored;
  for (std::size_t g = 0; g < parents.size(); ++g) {
    scores[g].resize(regions[g].size());
    if (regions[g].empty()) continue;
    scored.push_back(parents[g]);
    for (std::size_t first = 0; first < regions[g].size(); first += kRegionsPerPiece)
      pieces.push_back({g, first, std::min(kRegionsPerPiece, regions[g].size() - first)});
  }
  // The parents' column costs are a cache filled on first use: filled
  // here, then only read. The selection fills them as it builds the kept
  // profiles, so only a search's first parents have any to fill.
  PrepareWorkers();
  for (Profile* parent : scored) parent->GetColumnCosts();
  _pool->Run(pieces.size(), [&](std::size_t index, int) {
    const Piece& piece = pieces[index];
    Profile::ScoreOfExtensions(*parents[piece.group], regions[piece.group].data() + piece.first,
                               piece.count, scores[piece.group].data() + piece.first);
  });
  return scores;
}

AlignmentManager::Retired::~Retired() {
  for (Profile* profile : profiles) delete profile;
  for (Region* region : regions) delete region;
}

std::vector<std::unique_ptr<Profile>> AlignmentManager::BuildPairProfiles(
    const std::vector<RegionPair>& pairs, std::size_t from, const float* lastScore) const {
  const std::size_t block =
      kPairsPerPiece * kPiecesPerWorker * static_cast<std::size_t>(_pool->CountWorkers());
  const std::size_t count = std::min(block, pairs.size() - from);
  std::vector<std::unique_ptr<Profile>> built(count);
  PrepareWorkers();
  _pool->Run((count + kPairsPerPiece - 1) / kPairsPerPiece, [&](std::size_t piece, int) {
    const std::size_t end = std::min(count, (piece + 1) * kPairsPerPiece);
    for (std::size_t k = piece * kPairsPerPiece; k < end; ++k) {
      const RegionPair& pair = pairs[from + k];
      built[k].reset(new Profile(pair.first, pair.second, *_alphabet));
      // Scored now, by the worker: the list then only reads the score.
      const float score = built[k]->GetScore(false);
      // The last of a full list only ever gives way to a better one: what
      // ranks below it now is refused whenever it is offered.
      if (_maxProfiles <= 0 || (lastScore != nullptr && ScoreRanksAbove(*lastScore, score)))
        built[k].reset();
    }
  });
  return built;
}

// ---------------------------------------------------------------------------
// Searches

void AlignmentManager::FindBestProfiles() {
  ++_searchCount;
  RunSearch();
}

void AlignmentManager::RunSearch() {
  _searched = _sequences;
  if (_alignAll)
    PerformExhaustiveAlignment();
  else
    PerformAlignment();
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
  const int savedMinLength = _minLength, savedMaxLength = _maxLength;
  const std::vector<Sequence*> input = _sequences;
  _minLength = minLength;
  _maxLength = maxLength;
  // Candidates of an earlier range are not this range's.
  for (Sequence* sequence : _sequences) sequence->RemoveCandidates();
  _bestScore.reset();
  FindBestProfiles();
  _sequences = input;
  _minLength = savedMinLength;
  _maxLength = savedMaxLength;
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
      new AlignmentManager(*this, _minLength, _maxLength, controlLetters));
}

void AlignmentManager::AlignmentPreflight() {
  // The engine sizes its arrays for at least one letter; shorter settings
  // give no window at all. No window is longer than the longest sequence,
  // and the arrays grow with the square of their size: a "-L" far beyond
  // the sequences must not claim memory for windows that cannot exist.
  int longest = 1;
  for (const Sequence* sequence : _sequences) longest = std::max(longest, sequence->GetLength());
  _engines[0]->InitializeFold(std::max(std::min(_maxLength, longest), 1));
  // The progressive search produces each sequence's candidates when it
  // reaches that sequence.
  if (!_alignAll) return;
  *_messages << "Producing regions for exhaustive alignment\n";
  const size_t count = _sequences.size();
  RegionsAhead regions(*this, _sequences);
  for (size_t i = 0; i < count; ++i) {
    Sequence& sequence = *_sequences[i];
    *_messages << "Processing sequence: " << sequence.GetName() << " (" << i + 1 << " out of "
              << count << ")\n";
    regions.Reach(i);
    if (_verbose)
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
// Progressive and exhaustive searches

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

}  // namespace

namespace {

// What a search holds between its steps, released when the search ends
// early by an exception (a worker's failed allocation, or the message
// stream's own failure when it is set to throw): the best list and the
// extensions not yet selected. A search that reaches its end has released
// them already.
class HeldProfiles {
 public:
  HeldProfiles(std::vector<Profile*>& best,
               std::vector<AlignmentManager::Extension>& candidates)
      : _best(best), _candidates(candidates) {}
  ~HeldProfiles() {
    for (const AlignmentManager::Extension& candidate : _candidates) delete candidate.built;
    for (Profile* profile : _best) delete profile;
  }
  HeldProfiles(const HeldProfiles&) = delete;
  HeldProfiles& operator=(const HeldProfiles&) = delete;

 private:
  std::vector<Profile*>& _best;
  std::vector<AlignmentManager::Extension>& _candidates;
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

// The sequences whose candidates a progressive search produced. It reaches
// each sequence once: when its step is over, its candidates that no best
// profile holds can never be used again and are released, so that memory
// follows the profiles kept, not the sequences passed. At the search's end
// (every profile gone) their remaining candidates go too, and the next
// search ("-i") produces them afresh, the same ones. Hand-picked regions are
// never released, and nothing is while a search-end handler (--members)
// reads every candidate.
class AlignmentManager::ProducedCandidates {
 public:
  explicit ProducedCandidates(bool releasing) : _releasing(releasing) {}
  ~ProducedCandidates() {
    for (Sequence* sequence : _sequences) sequence->RemoveCandidates();
  }
  ProducedCandidates(const ProducedCandidates&) = delete;
  ProducedCandidates& operator=(const ProducedCandidates&) = delete;

  void Reach(RegionsAhead& regions, std::size_t index, Sequence& sequence) const {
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

void AlignmentManager::PerformAlignment() {
  const int n = static_cast<int>(_sequences.size());
  std::vector<Profile*> best;
  std::vector<Extension> candidates;
  Retired retired;
  const HeldProfiles held(best, candidates);
  if (!StartSearch(best)) return;
  const int startPosition = best.empty() ? 2 : 0;
  AlignmentPreflight();

  long reportedSeed = 0;
  if (_randomOrder) {
    if (_verbose) *_messages << "Randomizing sequences' order...";
    reportedSeed = RandomizeSequences();
    if (_verbose) *_messages << " Done.\n";
  }

  // A motif of some of the sequences starts from two that carry it.
  if (_skipsAllowed && best.empty() && n > 2) ChooseStartPair();
  // Each sequence's candidates become its own when the search reaches it;
  // once its step is over, only those the best profiles hold are kept.
  // Not while a search-end handler reads every candidate.
  const ProducedCandidates produced(!_searchEnd);
  RegionsAhead regions(*this, _sequences);
  int progress = 0;
  if (best.empty()) {
    Sequence& first = *_sequences[0];
    Sequence& second = *_sequences[1];
    *_messages << "Processing sequence: " << first.GetName() << " (1 out of " << n << ")";
    produced.Reach(regions, 0, first);
    if (_verbose) {
      *_messages << "\nRegions (accepted/discarded): " << first.CountRegions() << "/"
                << first.CountRejectedRegions();
    }
    *_messages << "\nProcessing sequence: " << second.GetName() << " (2 out of " << n << ")";
    produced.Reach(regions, 1, second);
    const int total = first.CountRegions() * second.CountRegions();
    if (total == 0) {
      *_messages << "\n\nNo alignments to do.\n";
      return;
    }
    if (_verbose) {
      *_messages << "\nRegions (accepted/discarded): " << second.CountRegions() << "/"
                << second.CountRejectedRegions() << "\nAlignments to perform: " << total << "\n";
    } else {
      *_messages << "\nAligning... ";
    }
    AlignRegionPairs(first, second, total, false, progress, best);
    if (_verbose) *_messages << "\nSelecting profiles... ";
    // No pair passed the length test, or "-P"/"-p" below 1 keep nothing.
    if (best.empty()) {
      *_messages << "\n\nNo alignments to do.\n";
      return;
    }
    *_messages << "Best score: " << best[0]->GetScore(false) << "\n\n";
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
        RunStep(best, replacing ? &candidates : nullptr, &sequence, retired);
    if (k > startPosition) FinishStep(*_sequences[k - 1], best, produced, retired);
    *_messages << "Processing sequence: " << sequence.GetName() << " (" << k + 1 << " out of " << n
              << ")";
    const int total = sequence.CountRegions() * static_cast<int>(best.size());
    if (_verbose) {
      progress = 0;
      *_messages << "\nRegions (accepted/discarded): " << sequence.CountRegions() << "/"
                << sequence.CountRejectedRegions() << "\nAlignments to perform: " << total << "\n";
    } else {
      *_messages << "\nAligning... ";
    }
    const std::size_t count = static_cast<std::size_t>(sequence.CountRegions());
    candidates.reserve(count * best.size() + (_skipsAllowed ? best.size() : 0));
    for (std::size_t r = 0; r < count; ++r) {
      Region* region = sequence.GetRegionAtIndex(static_cast<int>(r));
      for (std::size_t p = 0; p < best.size(); ++p) {
        Profile* profile = best[p];
        if (profile->CanAlign(*region, _maxLengthDifference)) {
          if (profile->GetLength() == 0)
            candidates.push_back(MakeExtension(profile, region));
          else
            candidates.push_back({profile, region, nullptr, scores[p * count + r]});
        }
        if (_verbose) UpdateProgress(total, progress);
      }
    }
    if (_skipsAllowed) OfferSkips(best, sequence, scores, candidates);
    if (_verbose) *_messages << "\nSelecting profiles... ";
    replacing = ChooseExtensions(candidates, best);
    if (replacing && candidates.empty()) {
      *_messages << "\n\nNo alignments to do.\n";
      return;
    }
  }
  if (n > startPosition) {
    RunStep(best, replacing ? &candidates : nullptr, nullptr, retired);
    FinishStep(*_sequences[n - 1], best, produced, retired);
  }

  AlignmentPostflight(reportedSeed, best);
  best.clear();
}

void AlignmentManager::FinishStep(Sequence& sequence, const std::vector<Profile*>& best,
                                  const ProducedCandidates& produced, Retired& retired) const {
  *_messages << "Best score: " << best[0]->GetScore(false) << "\n\n";
  // A best profile that holds a region of this sequence took it last (one
  // that skipped the sequence holds none).
  produced.Release(sequence, best, -1, retired.regions);
}

void AlignmentManager::ChooseStartPair() {
  // The candidates: the first sequences, those that carried an earlier
  // motif (masked) last, as many as the budget of window pairs allows.
  std::vector<Sequence*> ranked = _sequences;
  std::stable_partition(ranked.begin(), ranked.end(), [this](Sequence* sequence) {
    const std::size_t index = static_cast<std::size_t>(
        std::find(_searched.begin(), _searched.end(), sequence) - _searched.begin());
    return index >= _mask.size() || _mask[index].empty();
  });
  std::vector<Sequence*> first;
  std::vector<std::vector<Sequence::StretchCandidates>> produced;
  std::size_t pairs = 0;
  for (std::size_t next = 0; next < ranked.size() && first.size() < kStartCandidates;) {
    // A few at a time: their windows are produced together by the workers.
    std::vector<Sequence*> batch(ranked.begin() + static_cast<std::ptrdiff_t>(next),
                                 ranked.begin() + static_cast<std::ptrdiff_t>(
                                     std::min(ranked.size(), next + 4)));
    next += batch.size();
    produced = ProduceCandidates(batch);
    bool full = false;
    for (std::size_t s = 0; s < batch.size(); ++s) {
      batch[s]->AdoptCandidates(produced[s]);
      if (full) continue;
      std::size_t added = 0;
      for (const Sequence* other : first)
        added += static_cast<std::size_t>(other->CountRegions()) *
                 static_cast<std::size_t>(batch[s]->CountRegions());
      if (first.size() >= kLeastStartCandidates && pairs + added > kStartPairBudget) {
        full = true;
        continue;
      }
      pairs += added;
      first.push_back(batch[s]);
    }
    if (full) break;
  }
  const std::size_t seeds = first.size();
  if (seeds < 2) return;
  // The best pair score of every two of them, one worker per two.
  std::vector<std::pair<std::size_t, std::size_t>> couples;
  for (std::size_t a = 0; a < seeds; ++a)
    for (std::size_t b = a + 1; b < seeds; ++b) couples.push_back({a, b});
  const float none = -std::numeric_limits<float>::infinity();
  std::vector<float> pairScores(couples.size(), none);
  PrepareWorkers();
  _pool->Run(couples.size(), [&](std::size_t k, int) {
    const Sequence& a = *first[couples[k].first];
    const Sequence& b = *first[couples[k].second];
    float top = none;
    for (int i = 0; i < a.CountRegions(); ++i)
      for (int j = 0; j < b.CountRegions(); ++j) {
        Region* x = a.GetRegionAtIndex(i);
        Region* y = b.GetRegionAtIndex(j);
        if (std::abs(x->GetSize() - y->GetSize()) >= _maxLengthDifference) continue;
        const float score = Profile(x, y, *_alphabet).GetScore(false);
        if (!std::isnan(score) && score > top) top = score;
      }
    pairScores[k] = top;
  });
  std::vector<std::vector<float>> matrix(seeds, std::vector<float>(seeds, none));
  for (std::size_t k = 0; k < couples.size(); ++k)
    matrix[couples[k].first][couples[k].second] = matrix[couples[k].second][couples[k].first] =
        pairScores[k];
  // Two sequences that fit each other well and that a third fits as well: a
  // lucky pair of windows alone does not make the start.
  float bestValue = none;
  std::size_t bestA = 0, bestB = 1;
  for (const auto& [a, b] : couples) {
    if (matrix[a][b] == none) continue;
    float third = 0.0f;
    for (std::size_t c = 0; c < seeds; ++c)
      if (c != a && c != b && matrix[a][c] != none && matrix[b][c] != none)
        third = std::max(third, std::min(matrix[a][c], matrix[b][c]));
    const float value = matrix[a][b] + third;
    if (value > bestValue) {
      bestValue = value;
      bestA = a;
      bestB = b;
    }
  }
  // The two move to the front; the others keep their order, those that
  // carried an earlier motif (masked) last.
  Sequence* chosenA = first[bestA];
  Sequence* chosenB = first[bestB];
  _sequences = ranked;
  _sequences.erase(std::remove_if(_sequences.begin(), _sequences.end(),
                                  [&](Sequence* s) { return s == chosenA || s == chosenB; }),
                   _sequences.end());
  _sequences.insert(_sequences.begin(), {chosenA, chosenB});
}

void AlignmentManager::AlignRegionPairs(const Sequence& first, const Sequence& second, int total,
                                        bool restartProgress, int& progress,
                                        std::vector<Profile*>& best) {
  // Strictly less: a difference equal to the setting is refused here,
  // unlike in the extension steps.
  const auto aligned = [this](const Region& a, const Region& b) {
    return std::abs(a.GetSize() - b.GetSize()) < _maxLengthDifference;
  };
  std::vector<RegionPair> pairs;
  for (int a = 0; a < first.CountRegions(); ++a)
    for (int b = 0; b < second.CountRegions(); ++b)
      if (aligned(*first.GetRegionAtIndex(a), *second.GetRegionAtIndex(b)))
        pairs.push_back({first.GetRegionAtIndex(a), second.GetRegionAtIndex(b)});
  // The workers build the profiles a block ahead; the list takes them in
  // the order of one thread, since each offer depends on the ones before.
  std::vector<std::unique_ptr<Profile>> built;
  std::size_t builtFrom = 0;
  std::size_t next = 0;
  for (int a = 0; a < first.CountRegions(); ++a) {
    Region* regionA = first.GetRegionAtIndex(a);
    if (restartProgress) progress = 0;
    for (int b = 0; b < second.CountRegions(); ++b) {
      if (aligned(*regionA, *second.GetRegionAtIndex(b))) {
        if (next == builtFrom + built.size()) {
          const bool full = _maxProfiles > 0 && best.size() >= static_cast<size_t>(_maxProfiles);
          const float lastScore = full ? best[_maxProfiles - 1]->GetScore(false) : 0.0f;
          built = BuildPairProfiles(pairs, next, full ? &lastScore : nullptr);
          builtFrom = next;
        }
        // A profile the workers already refused is one the list would refuse.
        Profile* profile = built[next++ - builtFrom].release();
        if (profile != nullptr && !KeepBestProfile(profile, best)) delete profile;
      }
      if (_verbose) UpdateProgress(total, progress);
    }
  }
}

long AlignmentManager::RandomizeSequences() {
  // The C library's generator as srandom seeds it (its default state of 128
  // bytes), in a state of this search's own: the order is the one random()
  // gives, whatever else in the process draws numbers meanwhile.
  struct random_data generator;
  std::memset(&generator, 0, sizeof generator);
  char state[128];
  initstate_r(static_cast<unsigned>(_seed < 0 ? time(nullptr) : _seed), state, sizeof state,
              &generator);
  const size_t n = _sequences.size();
  for (size_t i = 0; i < n; ++i) {
    std::int32_t value = 0;
    random_r(&generator, &value);
    const size_t other = static_cast<size_t>(value) % n;
    std::swap(_sequences[i], _sequences[other]);
  }
  return _seed;
}

void AlignmentManager::UpdateProgress(int total, int& count) const {
  const int step = total > 10000 ? 100 : 10;
  ++count;
  if (count % (step * step) == 0) {
    *_messages << "|" << std::flush;
  } else if (count % step == 0) {
    *_messages << (step == 10 ? "." : ":") << std::flush;
  }
}

void AlignmentManager::PerformExhaustiveAlignment() {
  const int n = static_cast<int>(_sequences.size());
  std::vector<Profile*> best;
  std::vector<Extension> candidates;
  const HeldProfiles held(best, candidates);
  if (!StartSearch(best)) return;
  AlignmentPreflight();
  const int finalSize = (_profileSize > 0 && _profileSize < n) ? _profileSize : n;

  if (best.empty()) {
    for (int i = 0; i + 1 < n; ++i) {
      Sequence& first = *_sequences[i];
      *_messages << "Aligning " << first.GetName() << " against:\n";
      for (int j = i + 1; j < n; ++j) {
        Sequence& second = *_sequences[j];
        *_messages << second.GetName() << "\n";
        const int total = first.CountRegions() * second.CountRegions();
        if (total == 0) {
          *_messages << "\nNo alignments to do.\n";
          continue;
        }
        int progress = 0;
        // The marks count the pairs of one region of `first` at a time.
        AlignRegionPairs(first, second, total, true, progress, best);
        if (_verbose) *_messages << "\nSelecting profiles... ";
        // Until some pair passes the length test there is no best score.
        if (!best.empty()) *_messages << "Best score: " << best[0]->GetScore(false) << "\n\n";
      }
    }
    if (best.empty()) {
      *_messages << "\nNo alignments to do.\n";
      return;
    }
    DisplayResults(best, 0);
  }

  for (int size = 2; size < finalSize; ++size) {
    *_messages << "Extending " << size << "-region profiles...\n";
    // One group per sequence and best profile: the workers score them all,
    // the walk below offers them in the order of one thread.
    std::vector<Profile*> parents;
    std::vector<std::vector<Region*>> aligned;
    for (int q = 0; q < n; ++q) {
      Sequence& sequence = *_sequences[q];
      for (Profile* profile : best) {
        if (profile->UsesSequence(sequence)) continue;
        parents.push_back(profile);
        aligned.push_back(GetAlignedRegions(*profile, sequence));
      }
    }
    const std::vector<std::vector<float>> scores = ScoreExtensions(parents, aligned);
    std::size_t group = 0;
    for (int q = 0; q < n; ++q) {
      Sequence& sequence = *_sequences[q];
      for (Profile* profile : best) {
        if (profile->UsesSequence(sequence)) continue;
        std::size_t taken = 0;
        for (int r = 0; r < sequence.CountRegions(); ++r) {
          Region* region = sequence.GetRegionAtIndex(r);
          if (profile->CanAlign(*region, _maxLengthDifference))
            candidates.push_back(MakeExtension(profile, region, scores[group], taken));
        }
        ++group;
      }
    }
    if (_verbose) *_messages << "\nSelecting profiles... ";
    KeepBestExtensions(candidates, best);
    if (best.empty()) {
      *_messages << "\nNo alignments to do.\n";
      return;
    }
    DisplayResults(best, 0);
    *_messages << "Best score: " << best[0]->GetScore(false) << "\n\n";
  }

  AlignmentPostflight(0, best);
  best.clear();
}

// ---------------------------------------------------------------------------
// Best-profile selection

namespace {

// True when `first` ranks strictly above `second`. A stored profile with odd
// figures (negative fractions or region counts) can score NaN, which would
// break the strict order that sorting needs; NaN ranks below every other
// score, the lowest (-inf, a profile without columns) included.
bool ScoreRanksAbove(float a, float b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a > b;
}

// A score as a whole number that orders as ScoreRanksAbove does: every
// comparison of two ranks has the outcome of comparing their scores, so a
// sort by rank makes the same moves. The float's bits turned so that they
// count up with the value; both zeros alike; not-a-number below -inf.
std::uint32_t RankOfScore(float score) {
  if (std::isnan(score)) return 0;
  if (score == 0.0f) score = 0.0f;
  std::uint32_t bits;
  std::memcpy(&bits, &score, sizeof bits);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

bool RanksAbove(Profile* first, Profile* second) {
  return ScoreRanksAbove(first->GetScore(false), second->GetScore(false));
}

}  // namespace

// Selection entries: built profiles, and extensions that are built only when kept.
struct AlignmentManager::BuiltEntry {
  BuiltEntry(Profile* built) : profile(built) {}
  float Score() const { return profile->GetScore(false); }
  unsigned Regions() const { return profile->CountRegions(); }
  Profile* Parent() const { return profile->GetParent(); }
  Profile* Build() const { return profile; }
  void Discard() const { delete profile; }
  Profile* profile;
};

struct AlignmentManager::ExtensionEntry {
  ExtensionEntry(const Extension& candidate) : extension(candidate) {}
  float Score() const { return extension.score; }
  unsigned Regions() const {
    return extension.parent->CountRegions() + (extension.region != nullptr ? 1u : 0u);
  }
  Profile* Parent() const { return extension.parent; }
  Profile* Build() const {
    // A parent without columns, the only one with a message, was built
    // already: a build here prints nothing.
    return extension.built != nullptr ? extension.built
                                      : new Profile(*extension.parent, extension.region);
  }
  void Discard() const { delete extension.built; }
  Extension extension;
};

bool AlignmentManager::InverseCompareProfileScore::operator()(Profile* first,
                                                              Profile* second) const {
  return RanksAbove(first, second);
}

void AlignmentManager::DeleteProfile::operator()(Profile* profile) const { delete profile; }

bool AlignmentManager::KeepBestProfile(Profile* candidate, std::vector<Profile*>& best) {
  const int maxProfiles = _maxProfiles;
  const int maxChildren = _maxChildren;
  if (maxProfiles <= 0) return false;
  const size_t n = std::min(best.size(), static_cast<size_t>(maxProfiles));
  const Region* first = candidate->GetRegionAtIndex(0);
  const Region* second = candidate->GetRegionAtIndex(1);

  // A candidate ranks above every listed profile of equal score.
  int countFirst = 0;
  int countSecond = 0;
  size_t k = 0;
  for (; k < n && RanksAbove(best[k], candidate); ++k) {
    if (best[k]->GetRegionAtIndex(0) == first) ++countFirst;
    if (best[k]->GetRegionAtIndex(1) == second) ++countSecond;
  }
  if (k >= static_cast<size_t>(maxProfiles) || countFirst >= maxChildren ||
      countSecond >= maxChildren) {
    return false;
  }

  Profile* setAside = nullptr;
  if (best.size() >= static_cast<size_t>(maxProfiles)) {
    setAside = best.back();
    best.pop_back();
  }
  best.insert(best.begin() + static_cast<std::ptrdiff_t>(k), candidate);

  for (size_t m = k + 1; m < best.size(); ++m) {
    if (best[m]->GetRegionAtIndex(0) == first) ++countFirst;
    if (best[m]->GetRegionAtIndex(1) == second) ++countSecond;
    if (countFirst >= maxChildren || countSecond >= maxChildren) {
      delete best[m];
      best.erase(best.begin() + static_cast<std::ptrdiff_t>(m));
      if (setAside != nullptr) best.push_back(setAside);
      return true;
    }
  }
  delete setAside;
  return true;
}

void AlignmentManager::KeepBestProfiles(std::vector<Profile*>& candidates,
                                        std::vector<Profile*>& best) {
  if (candidates.empty()) return;
  std::vector<BuiltEntry> entries(candidates.begin(), candidates.end());
  candidates.clear();
  ReplaceBest(SelectBest(entries, KeptCount(best)), best);
}

void AlignmentManager::KeepBestExtensions(std::vector<Extension>& candidates,
                                          std::vector<Profile*>& best) {
  if (candidates.empty()) return;
  std::vector<ExtensionEntry> entries(candidates.begin(), candidates.end());
  candidates.clear();
  ReplaceBest(SelectBest(entries, KeptCount(best)), best);
}

bool AlignmentManager::ChooseExtensions(std::vector<Extension>& candidates,
                                        const std::vector<Profile*>& best) const {
  if (candidates.empty()) return false;
  std::vector<ExtensionEntry> entries(candidates.begin(), candidates.end());
  candidates.clear();
  for (const ExtensionEntry* entry : ChooseBest(entries, KeptCount(best)))
    candidates.push_back(entry->extension);
  return true;
}

std::vector<float> AlignmentManager::RunStep(std::vector<Profile*>& best,
                                             std::vector<Extension>* chosen,
                                             const Sequence* sequence, Retired& retired) const {
  const std::size_t count =
      sequence != nullptr ? static_cast<std::size_t>(sequence->CountRegions()) : 0;
  std::vector<Region*> regions(count);
  for (std::size_t r = 0; r < count; ++r)
    regions[r] = sequence->GetRegionAtIndex(static_cast<int>(r));
  // The list the step scores: `best`, or the profiles of `chosen`, each
  // built by a piece that marks it done (1) or failed (2).
  const std::size_t listed = chosen != nullptr ? chosen->size() : best.size();
  std::vector<Profile*> built(chosen != nullptr ? listed : 0, nullptr);
  std::unique_ptr<std::atomic<int>[]> done(new std::atomic<int>[built.size()]);
  for (std::size_t i = 0; i < built.size(); ++i) done[i].store(0, std::memory_order_relaxed);
  std::vector<float> scores(listed * count, 0.0f);
  // The releases first, a profile or a run of regions a piece; then the
  // builds, a profile a piece, each scoring its profile's first run of the
  // sequence's regions while the profile is at hand; then the scoring of
  // the other runs, a profile and a run a piece. A run's scoring takes the
  // regions of the run that the profile can take. A profile has columns
  // when its parent has.
  std::vector<Profile*>& profiles = retired.profiles;
  std::vector<Region*>& dropped = retired.regions;
  const std::size_t releases =
      profiles.size() + (dropped.size() + kRegionsPerPiece - 1) / kRegionsPerPiece;
  const std::size_t scoring = releases + built.size();
  struct Piece {
    std::size_t profile;
    std::size_t first;
  };
  std::vector<Piece> pieces;
  for (std::size_t p = 0; p < listed; ++p) {
    const Profile& profile = chosen != nullptr ? *(*chosen)[p].parent : *best[p];
    if (profile.GetLength() == 0) continue;
    for (std::size_t first = chosen != nullptr ? kRegionsPerPiece : 0; first < count;
         first += kRegionsPerPiece)
      pieces.push_back({p, first});
  }
  const auto scoreRun = [&](std::size_t p, const Profile& profile, std::size_t first) {
    Region* taken[kRegionsPerPiece];
    std::size_t at[kRegionsPerPiece];
    std::size_t n = 0;
    const std::size_t end = std::min(count, first + kRegionsPerPiece);
    for (std::size_t r = first; r < end; ++r)
      if (profile.CanAlign(*regions[r], _maxLengthDifference)) {
        taken[n] = regions[r];
        at[n++] = r;
      }
    if (n == 0) return;
    float scored[kRegionsPerPiece];
    Profile::ScoreOfExtensions(profile, taken, n, scored);
    float* row = scores.data() + p * count;
    for (std::size_t k = 0; k < n; ++k) row[at[k]] = scored[k];
  };
  // Column costs are a cache filled on first use: filled here for what the
  // pieces read (the profiles scored, or the parents the builds align
  // against), then only read.
  PrepareWorkers();
  if (chosen != nullptr) {
    for (const Extension& extension : *chosen)
      if (extension.parent->GetLength() > 0) extension.parent->GetColumnCosts();
  } else {
    for (const Piece& piece : pieces) best[piece.profile]->GetColumnCosts();
  }
  try {
    _pool->Run(scoring + pieces.size(), [&](std::size_t index, int) {
      if (index < profiles.size()) {
        delete std::exchange(profiles[index], nullptr);
        return;
      }
      if (index < releases) {
        const std::size_t first = (index - profiles.size()) * kRegionsPerPiece;
        const std::size_t end = std::min(dropped.size(), first + kRegionsPerPiece);
        for (std::size_t r = first; r < end; ++r) delete std::exchange(dropped[r], nullptr);
        return;
      }
      if (index < scoring) {
        const std::size_t k = index - releases;
        try {
          // Each with the column costs its scoring reads.
          built[k] = ExtensionEntry((*chosen)[k]).Build();
          built[k]->GetScore(false);
          built[k]->GetColumnCosts();
        } catch (...) {
          done[k].store(2, std::memory_order_release);
          throw;
        }
        done[k].store(1, std::memory_order_release);
        if (built[k]->GetLength() > 0) scoreRun(k, *built[k], 0);
        return;
      }
      const Piece& piece = pieces[index - scoring];
      if (chosen != nullptr) {
        // Its build was handed out before it: done soon, or failed.
        int state;
        for (unsigned spins = 0; (state = done[piece.profile].load(std::memory_order_acquire)) == 0;
             ++spins)
          WorkerPool::Pause(spins);
        if (state != 1) return;
      }
      scoreRun(piece.profile,
               chosen != nullptr ? *built[piece.profile] : *best[piece.profile], piece.first);
    });
  } catch (...) {
    // What the pieces released is null: the rest goes with `retired`. The
    // chosen extensions go, built or not; `best` stays for its holder.
    profiles.erase(std::remove(profiles.begin(), profiles.end(), nullptr), profiles.end());
    dropped.erase(std::remove(dropped.begin(), dropped.end(), nullptr), dropped.end());
    for (std::size_t k = 0; k < built.size(); ++k) {
      if (built[k] != nullptr)
        delete built[k];
      else
        ExtensionEntry((*chosen)[k]).Discard();
    }
    if (chosen != nullptr) chosen->clear();
    throw;
  }
  profiles.clear();
  dropped.clear();
  if (chosen != nullptr) {
    // The builds read the parents: only now may they go.
    profiles.insert(profiles.end(), best.begin(), best.end());
    best.swap(built);
    chosen->clear();
  }
  return scores;
}

std::vector<Region*> AlignmentManager::GetAlignedRegions(const Profile& parent,
                                                         const Sequence& sequence) const {
  std::vector<Region*> aligned;
  if (parent.GetLength() == 0) return aligned;
  for (int r = 0; r < sequence.CountRegions(); ++r) {
    Region* region = sequence.GetRegionAtIndex(r);
    if (parent.CanAlign(*region, _maxLengthDifference)) aligned.push_back(region);
  }
  return aligned;
}

AlignmentManager::Extension AlignmentManager::MakeExtension(Profile* parent, Region* region,
                                                            const std::vector<float>& scores,
                                                            std::size_t& taken) {
  // A parent without columns cannot be extended: built now.
  if (parent->GetLength() == 0) return MakeExtension(parent, region);
  return {parent, region, nullptr, scores[taken++]};
}

AlignmentManager::Extension AlignmentManager::MakeExtension(Profile* parent, Region* region) {
  // Building the (empty) profile now writes its message at the moment the
  // search makes it.
  Profile* built = new Profile(*parent, region, *_messages);
  return {parent, region, built, built->GetScore(false)};
}

void AlignmentManager::OfferSkips(const std::vector<Profile*>& best, const Sequence& sequence,
                                  const std::vector<float>& scores,
                                  std::vector<Extension>& candidates) const {
  const std::size_t count = static_cast<std::size_t>(sequence.CountRegions());
  for (std::size_t p = 0; p < best.size(); ++p) {
    Profile* parent = best[p];
    if (parent->GetLength() == 0) continue;
    const float regions = static_cast<float>(parent->CountRegions());
    const float total = parent->GetScore(false) * regions;
    bool fits = false;
    for (std::size_t r = 0; r < count; ++r)
      if (parent->CanAlign(*sequence.GetRegionAtIndex(static_cast<int>(r)), _maxLengthDifference))
        fits = fits || !(scores[p * count + r] * (regions + 1.0f) < total);
    // The sequence adds nothing to this profile: it may go on without it.
    if (!fits) candidates.push_back({parent, nullptr, new Profile(*parent), parent->GetScore(false)});
  }
}

unsigned AlignmentManager::KeptCount(const std::vector<Profile*>& best) const {
  // The bound is the children cap, compared unsigned: a full first list keeps
  // its size and a smaller one grows up to the cap.
  return std::max(static_cast<unsigned>(best.size()), static_cast<unsigned>(_maxChildren));
}

template <typename Entry>
std::vector<Profile*> AlignmentManager::SelectBest(std::vector<Entry>& entries,
                                                   unsigned keptCount) const {
  const std::vector<const Entry*> keptEntries = ChooseBest(entries, keptCount);
  // Only the kept extensions become profiles, built (and scored) by the
  // workers in the list's order.
  std::vector<Profile*> kept(keptEntries.size());
  PrepareWorkers();
  for (const Entry* entry : keptEntries)
    if (entry->Parent() != nullptr && entry->Parent()->GetLength() > 0)
      entry->Parent()->GetColumnCosts();
  // Each with the column costs that the next step's scoring reads.
  _pool->Run(kept.size(), [&](std::size_t k, int) {
    kept[k] = keptEntries[k]->Build();
    kept[k]->GetScore(false);
    kept[k]->GetColumnCosts();
  });
  return kept;
}

template <typename Entry>
std::vector<const Entry*> AlignmentManager::ChooseBest(std::vector<Entry>& entries,
                                                       unsigned keptCount) const {
  // Not stable, no tie-break: candidates of equal score come out in the
  // order std::sort gives them (the same one for the same candidates),
  // worked out only as far as the walk below reads it.
  // With skips, profiles of different sizes compete: ranked by their total
  // information, the score summed over the regions.
  const bool byTotal = _skipsAllowed;
  std::vector<RankOrder::Key> keys(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const Entry& entry = entries[k];
    const float score =
        byTotal ? entry.Score() * static_cast<float>(entry.Regions()) : entry.Score();
    keys[k] = {RankOfScore(score), static_cast<std::uint32_t>(k)};
  }
  RankOrder order(std::move(keys));
  std::vector<const Entry*> keptEntries;
  keptEntries.reserve(std::min<std::size_t>(keptCount, entries.size()));
  std::size_t next = 0;
  for (; next < order.Size() && keptEntries.size() < keptCount; ++next) {
    Entry& entry = entries[order.At(next).entry];
    Profile* parent = entry.Parent();
    if (parent != nullptr && parent->AddChild() > _maxChildren) {
      entry.Discard();
    } else {
      keptEntries.push_back(&entry);
    }
  }
  // The rest in any order: each is only discarded.
  std::vector<bool> reached(entries.size(), false);
  for (std::size_t k = 0; k < next; ++k) reached[order.At(k).entry] = true;
  for (std::size_t k = 0; k < entries.size(); ++k)
    if (!reached[k]) entries[k].Discard();
  return keptEntries;
}

void AlignmentManager::ReplaceBest(std::vector<Profile*> kept, std::vector<Profile*>& best) const {
  // The walk still read the parents: only now may they go. A profile holds
  // a few blocks (its columns; its rows are shared), so this thread
  // releases them faster than a job could hand them out.
  for (Profile* profile : best) delete profile;
  best.swap(kept);
}

// ---------------------------------------------------------------------------
// Results report

ResultsFileWriter AlignmentManager::GetResultsFile() const {
  ResultsFileWriter::Settings settings;
  settings.inputFileName = _inputFileName;
  settings.alignAll = _alignAll;
  settings.profileSize = _profileSize;
  settings.maxProfiles = _maxProfiles;
  settings.maxChildren = _maxChildren;
  settings.minLength = _minLength;
  settings.maxLength = _maxLength;
  settings.energyThreshold = _energyThreshold;
  settings.maxLengthDifference = _maxLengthDifference;
  settings.randomOrder = _randomOrder;
  settings.verbose = _verbose;
  settings.fileName = _resultsFileName;
  return ResultsFileWriter(settings);
}

void AlignmentManager::DisplayResults(std::vector<Profile*>& profiles, long seed) {
  if (_quiet || !_writeResults) return;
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

// ---------------------------------------------------------------------------
// Settings

SearchSettings AlignmentManager::GetSettings() const {
  SearchSettings settings = _settings;
  // SetWorkerCount may have changed the count since.
  settings.workers = _pool->CountWorkers();
  return settings;
}

// ---------------------------------------------------------------------------
// Region listing and export

void AlignmentManager::DisplayRegions() {
  const size_t shown = std::min<size_t>(_sequences.size(), 2);
  *_messages << "Numero sequenze mostrate: " << shown << "\n";
  RegionsAhead regions(*this, std::vector<Sequence*>(_sequences.begin(),
                                                     _sequences.begin() + shown));
  for (size_t j = 0; j < shown; ++j) {
    Sequence& sequence = *_sequences[j];
    *_messages << "Sequenze generate/scartate da " << sequence.GetName() << " (s" << j << "): ";
    regions.Reach(j);
    *_messages << sequence.CountRegions() << "/" << sequence.CountRejectedRegions() << "\n";
    for (int k = 0; k < sequence.CountRegions(); ++k) {
      const Region& region = *sequence.GetRegionAtIndex(k);
      *_messages << region.GetSequence() << "\n"
                << region.GetStructure() << " " << region.GetEnergy() << "\n\n";
    }
  }
}

bool AlignmentManager::SaveRegions(const std::string& path) const {
  const std::string problem = "Problem with export file '" + path + "'. Regions were not saved.\n";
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
  if (!file) {
    std::cerr << problem;
    return false;
  }
  *_messages << "Regions saved to file '" << path << "'.\n";
  return true;
}
