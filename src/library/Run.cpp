// A library run: the settings checked and resolved as the command line
// resolves its options, the input loaded by the run object, every search
// the settings ask for, and the findings built from their profiles.
#include <algorithm>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "AlignmentManager.h"
#include "AutoRun.h"
#include "Background.h"
#include "ElementRefiner.h"
#include "FindingsData.h"
#include "MotifBuilder.h"
#include "MotifsRun.h"
#include "ResultsNotice.h"
#include "Sequence.h"
#include "Significance.h"
#include "ViennaLib.h"
#include "WorkerPool.h"

namespace helixsieve {

namespace {

// The run object's errors as the library's.
template <typename Work>
auto Translated(Work work) -> decltype(work()) {
  // Only these two exception types are converted. Any other, including an Error already thrown by
  // the library, passes through unchanged. Returning the call directly lets the same wrapper serve
  // work that returns a value and work that returns nothing.
  try {
    return work();
  } catch (const AlignmentManager::FileException& error) {
    throw Error(Error::Kind::Input, error.GetMessage());
  } catch (const ViennaLib::MalformedStructureException& error) {
    throw Error(Error::Kind::Engine, error.GetMessage());
  }
}

SearchSettings ResolveSettings(const Settings& settings, const std::string& inputName) {
  SearchSettings resolved;
  resolved.workers = settings.workers.value_or(WorkerPool::CountUsableProcessors());
  resolved.resultsFileName = settings.resultsFile;
  // The file name alone decides whether results are written: an empty resultsFile turns the
  // writing off.
  resolved.writeResults = !settings.resultsFile.empty();
  resolved.inputFileName = inputName;
  resolved.parametersFileName = settings.parametersFile;
  resolved.maxProfiles = settings.maxProfiles;
  resolved.alignAll = settings.alignAll;
  resolved.profileSize = settings.profileSize;
  resolved.maxChildren = settings.maxChildren;
  // Giving either length switches off the derivation from the hairpin count for both. With only
  // minLength set to 15, maxLength keeps the SearchSettings default, however many hairpins are
  // asked for.
  if (settings.minLength || settings.maxLength) {
    resolved.minLength = settings.minLength.value_or(resolved.minLength);
    resolved.maxLength = settings.maxLength.value_or(resolved.maxLength);
  } else {
    resolved.minLength = SearchSettings::DerivedLength(10, settings.hairpins);
    resolved.maxLength = SearchSettings::DerivedLength(20, settings.hairpins);
  }
  resolved.maxLengthDifference = settings.maxLengthDifference;
  resolved.energyThreshold = settings.energyThreshold;
  resolved.hairpins = settings.hairpins;
  resolved.maxInternalLoops = settings.maxInternalLoops;
  resolved.optimalOnly = settings.optimalOnly;
  resolved.randomOrder = settings.randomOrder;
  resolved.seed = settings.randomSeed;
  resolved.verbose = settings.verbose;
  return resolved;
}

// Applied to sequences handed over in memory, before the run object sees them. The count in the
// message starts at 1, and when both the name and the letters hold a break, the name is the one
// reported.
void CheckSequences(const std::vector<Sequence>& sequences) {
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    const Sequence& sequence = sequences[i];
    const bool inName = sequence.name.find_first_of("\r\n") != std::string::npos;
    if (inName || sequence.letters.find_first_of("\r\n") != std::string::npos)
      throw Error(Error::Kind::Input,
                  "Sequence " + std::to_string(i + 1) + " holds a line break in its " +
                      (inName ? "name" : "letters") +
                      ", which a FASTA entry cannot: give each name and each sequence's "
                      "letters as one line.");
  }
}

// How far a refined element may reach: the longest window the run folds,
// with --auto the top of its length ladder.
int LongestWindow(const Settings& settings, const SearchSettings& resolved) {
  // Starts from the resolved maximum, so the ladder can raise the result but never lower it.
  int longest = resolved.maxLength;
  if (settings.autoSearch)
    for (const LengthRange& range : ::Significance::GetLengthRanges(
             settings.hairpins, settings.minLength || settings.maxLength, resolved.minLength,
             resolved.maxLength))
      longest = std::max(longest, range.maxLength);
  return longest;
}

}  // namespace

std::string Version() { return HELIXSIEVE_VERSION; }

// Describes the model under the default noLonelyPairs setting, using an engine built for this
// call, so it needs no run and no input.
std::string FoldingModel() { return ViennaLib(SearchSettings().noLonelyPairs).DescribeModel(); }

Error::Error(Kind kind, const std::string& message) : std::runtime_error(message), _kind(kind) {}

// Returns the first problem found, in the order tested, or an empty string when the settings pass.
// It does not throw: the State constructor turns the text into an Error of kind Settings.
std::string CheckSettings(const Settings& settings) {
  if (settings.stockholmTop < 1 || settings.stockholmTop > 1000000)
    return "Option --stockholm-top needs a whole number from 1 to 1000000.";
  if (settings.controls < 1 || settings.controls > 10000)
    return "Option --controls needs a whole number from 1 to 10000.";
  if (settings.workers && (*settings.workers < 1 || *settings.workers > SearchSettings::kMaxWorkers))
    return SearchSettings::WorkersProblem(std::to_string(*settings.workers).c_str());
  // The range is written as a negated test so that NaN is refused too: both comparisons are false
  // for it, while a plain test for being out of range would let it through. 0 is refused and 1
  // accepted.
  if (settings.memberQ && !(*settings.memberQ > 0.0 && *settings.memberQ <= 1.0))
    return "Option --member-q needs a number above 0 and at most 1.";
  if (!settings.memberFit.empty() && settings.memberFit != "extension" &&
      settings.memberFit != "alignment" && settings.memberFit != "model")
    return "Option --member-fit needs 'alignment', 'extension' or 'model'.";
  if (settings.motifs && (*settings.motifs < 1 || *settings.motifs > 50))
    return "Option --motifs needs a whole number from 1 to 50.";
  return "";
}

struct Run::State {
  // The settings are copied and checked before any input is loaded, so a bad option is reported
  // ahead of a bad file or sequence. Later code relies on the ranges checked here.
  explicit State(const Settings& given) : settings(given) {
    const std::string problem = CheckSettings(settings);
    if (!problem.empty()) throw Error(Error::Kind::Settings, problem);
  }

  // Any one of these options turns the member test on, even at its default value: motifs set to 1
  // is enough. Check and Search both ask here, so that what is refused and what is run follow the
  // same rule.
  bool TestsMembers() const {
    return settings.members || settings.memberQ || settings.motifs || !settings.memberFit.empty() ||
           !settings.backgroundFile.empty();
  }

  // A null sequences pointer means that inputName is a path for the run object to read. Otherwise
  // the sequences come from the list and inputName serves as the input's name.
  void Load(const std::string& inputName,
            const std::vector<AlignmentManager::SequenceText>* sequences) {
    input = inputName;
    // The manager is handed this stream by reference, so a message stream from the caller has to
    // outlive the run. The fallback belongs to State, which stays at one heap address when a Run
    // is moved.
    std::ostream& out = settings.messages != nullptr ? *settings.messages : nowhere;
    const SearchSettings resolved = ResolveSettings(settings, inputName);
    Translated([&] {
      manager = sequences == nullptr
                    ? std::make_unique<AlignmentManager>(resolved, out)
                    : std::make_unique<AlignmentManager>(resolved, *sequences, out);
    });
  }

  Settings settings;
  std::string input;
  // Where the messages go without a message stream: a stream with no
  // buffer takes every write and keeps nothing. Declared before the run,
  // which writes to it until it is released.
  std::ostream nowhere{nullptr};
  std::unique_ptr<AlignmentManager> manager;
  bool checked = false;
  // Owned here because MotifsRun gets a bare pointer to it. It stays null when no background file
  // is given.
  std::unique_ptr<Background> background;  // --background, loaded by Check
};

Run::Run(std::unique_ptr<State> state) : _state(std::move(state)) {}

Run::Run(const std::vector<Sequence>& sequences, const Settings& settings,
         const std::string& inputName)
    : _state(std::make_unique<State>(settings)) {
  // The initialiser list has already checked the settings, so a settings problem is thrown before
  // a sequence problem.
  CheckSequences(sequences);
  std::vector<AlignmentManager::SequenceText> given;
  given.reserve(sequences.size());
  for (const Sequence& sequence : sequences) given.push_back({sequence.name, sequence.letters});
  _state->Load(inputName, &given);
}

Run Run::FromFile(const std::string& path, const Settings& settings) {
  auto state = std::make_unique<State>(settings);
  state->Load(path, nullptr);
  return Run(std::move(state));
}

// The destructor and the move constructor are defaulted here, where State is a complete type, as
// the unique_ptr needs in order to delete it. A Run that has been moved from holds no state, and
// its other methods must not be called.
Run::~Run() = default;
Run::Run(Run&&) noexcept = default;

std::size_t Run::CountSequences() const {
  return static_cast<std::size_t>(_state->manager->CountSequences());
}

// May be called ahead of Search, which calls it anyway. The flag is set only at the very end, so a
// check that threw is done again on the next call, while one that passed is not repeated and its
// loaded background serves later searches.
void Run::Check() {
  if (_state->checked) return;
  const Settings& settings = _state->settings;
  AlignmentManager& manager = *_state->manager;
  if (_state->TestsMembers()) {
    if (manager.HasHandPickedInput())
      throw Error(Error::Kind::Settings,
                  "Options --members, --member-q, --motifs and --background search candidate "
                  "regions of the sequences themselves: they cannot be used with hand-picked "
                  "regions or stored profiles in the input.");
    if (!settings.backgroundFile.empty()) {
      if (settings.backgroundFile == "-" && _state->input == "-")
        throw Error(Error::Kind::Settings,
                    "Standard input cannot be both the input (-f -) and the background "
                    "(--background -).");
      // Loading the background takes the length of each input sequence, in the run's order, so it
      // has to wait until the input is loaded.
      std::vector<int> lengths;
      for (int i = 0; i < manager.CountSequences(); ++i)
        lengths.push_back(manager.GetSequenceAtIndex(i)->GetLength());
      try {
        _state->background =
            std::make_unique<Background>(Background::Load(settings.backgroundFile, lengths));
      } catch (const Background::Error& error) {
        throw Error(Error::Kind::Background, error.what());
      }
    }
  }
  // Stands outside the member test's branch because --auto can be used without it. When both
  // apply, the member test's message is the one thrown.
  if (settings.autoSearch && manager.HasHandPickedInput())
    throw Error(Error::Kind::Settings,
                "Option --auto searches candidate regions of every length range and of "
                "shuffled sequences: it cannot be used with hand-picked regions or stored "
                "profiles in the input.");
  _state->checked = true;
}

Findings Run::Search() {
  Check();
  const Settings& settings = _state->settings;
  AlignmentManager& manager = *_state->manager;
  std::vector<std::pair<std::string, int>> sequences;
  for (int i = 0; i < manager.CountSequences(); ++i) {
    const ::Sequence* sequence = manager.GetSequenceAtIndex(i);
    sequences.emplace_back(sequence->GetName(), sequence->GetLength());
  }
  // Must be declared before the handler's scope below: locals are destroyed in reverse order, so
  // the handler, which refers to these findings, is removed while they still exist.
  RunFindings findings = MotifBuilder::DescribeRun(manager.GetSettings(), sequences, Version());
  const bool members = _state->TestsMembers();
  // With --members the motifs come from the member test instead; --auto
  // reads them. The handler holds this call's findings: it goes with them,
  // however the call ends.
  struct HandlerScope {
    AlignmentManager& manager;
    ~HandlerScope() { manager.SetFinalProfilesHandler(nullptr); }
  } handlerScope{manager};
  // The largest size means no limit. The limit applies only when neither --auto nor refinement is
  // on. With motifsPerSearch at 3, a search giving 8 profiles has its first 3 built into motifs; a
  // negative value counts as 0.
  std::size_t kept = std::numeric_limits<std::size_t>::max();
  if (settings.motifsPerSearch && !settings.autoSearch && !settings.refine)
    kept = static_cast<std::size_t>(std::max(0, *settings.motifsPerSearch));
  if (!members && (settings.keepMotifs || settings.autoSearch))
    manager.SetFinalProfilesHandler(
        [&findings, kept](const std::vector<Profile*>& profiles, int search) {
          const std::vector<Profile*> read(
              profiles.begin(), profiles.begin() + std::min(kept, profiles.size()));
          for (::Motif& motif : MotifBuilder::BuildMotifs(read, search))
            findings.motifs.push_back(std::move(motif));
        });
  // A run of many searches says where their reports went once, after the
  // last; a single search says it after its report, as it always has.
  ResultsNotice notice;
  const bool manySearches =
      settings.autoSearch || settings.motifs.has_value() || settings.iterations > 1;
  // Declared after the notice it guards, so the manager lets go of its pointer before the notice
  // is destroyed, also when a search throws.
  struct NoticeScope {
    AlignmentManager& manager;
    ~NoticeScope() { manager.HoldResultsNotice(nullptr); }
  } noticeScope{manager};
  if (manySearches) manager.HoldResultsNotice(&notice);
  std::string summaries;
  Translated([&] {
    const SearchSettings resolved = manager.GetSettings();
    const bool lengthsGiven = settings.minLength || settings.maxLength;
    std::unique_ptr<AutoRun> autoRun;
    if (settings.autoSearch) {
      autoRun = std::make_unique<AutoRun>(
          manager, findings,
          ::Significance::GetLengthRanges(settings.hairpins, lengthsGiven, resolved.minLength,
                                          resolved.maxLength),
          settings.controls, settings.shuffleSeed);
      autoRun->DescribeSettings();
    }
    std::unique_ptr<MotifsRun> motifsRun;
    if (members) {
      MotifsRun::Settings test;
      test.motifs = settings.motifs.value_or(test.motifs);
      test.memberQ = settings.memberQ.value_or(test.memberQ);
      // CheckSettings has let through only the three names or an empty string, and the last branch
      // takes both "alignment" and the empty string.
      test.fit = settings.memberFit == "extension" ? MemberTest::Fit::kExtension
                 : settings.memberFit == "model"   ? MemberTest::Fit::kModel
                                                   : MemberTest::Fit::kAlignment;
      test.seed = settings.shuffleSeed;
      test.background = _state->background.get();
      test.backgroundName = settings.backgroundFile;
      test.autoMode = settings.autoSearch;
      test.controls = settings.controls;
      test.elementReach = LongestWindow(settings, resolved);
      test.refine = settings.refine;
      // Without --auto the lengths are passed as given, which yields the run's own length range
      // instead of the ladder.
      test.ranges = ::Significance::GetLengthRanges(settings.hairpins,
                                                    lengthsGiven || !settings.autoSearch,
                                                    resolved.minLength, resolved.maxLength);
      motifsRun = std::make_unique<MotifsRun>(manager, findings, test);
      motifsRun->DescribeSettings();
    }
    for (int j = 1; j <= settings.iterations; ++j) {
      if (settings.iterations > 1) manager.GetMessageStream() << "\nITERATION " << j << "\n";
      // With both --auto and the member test, MotifsRun does the searching and AutoRun has only
      // described its settings. In the last branch nothing is returned: the motifs reach the
      // findings through the handler, if one was set.
      if (motifsRun)
        summaries += motifsRun->Run();
      else if (autoRun)
        summaries += autoRun->Run();
      else
        manager.FindBestProfiles();
    }
    // Reached only when all iterations have ended without an exception.
    if (manySearches) notice.Tell(manager.GetMessageStream());
  });
  std::vector<std::string> warnings;
  if (settings.refine) {
    // Refinement comes after the last iteration, so it covers the motifs of all of them together,
    // and before the findings are moved away below.
    warnings = ElementRefiner::RefineAll(findings, LongestWindow(settings, manager.GetSettings()),
                                         manager.GetSettings().workers);
  }
  // The handler still refers to the findings moved from here, which is harmless since no search
  // runs before its scope ends.
  return Findings(std::make_shared<const Findings::Data>(
      std::move(findings), summaries, std::move(warnings), settings.stockholmTop,
      settings.refine));
}

bool Run::ExportRegions(const std::string& path) {
  // Does not call Check, so options that Search would refuse for this input do not stop an export.
  return Translated([&] { return _state->manager->SaveRegions(path); });
}

void Run::ListRegions() {
  Translated([&] { _state->manager->DisplayRegions(); });
}

Findings FindMotifs(const std::vector<Sequence>& sequences, const Settings& settings) {
  // The Run is a temporary, released with its loaded input when the statement ends. To search the
  // same input again without loading it twice, keep a Run instead.
  return Run(sequences, settings).Search();
}

Findings FindMotifsInFile(const std::string& path, const Settings& settings) {
  return Run::FromFile(path, settings).Search();
}

}  // namespace helixsieve
