// The run object: the run's settings, its alphabet with the background counts
// of its sequences, the input sequences and stored profiles loaded from the
// input file (or given in memory), the folding engines of its workers, the
// stream its messages go to, the set-up and clean-up around every search,
// and the listing and export of candidate regions.
//
// A run holds all it works with: nothing process-wide is read or written by
// its searches, so several runs may search at once in one process, each in
// its own thread, and each gives exactly what it gives alone.
#ifndef HELIXSIEVE_ALIGNMENTMANAGER_H
#define HELIXSIEVE_ALIGNMENTMANAGER_H

#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CandidateProduction.h"
#include "ProfileExtension.h"
#include "SearchSettings.h"
#include "Sequence.h"

class Alphabet;
class InputReader;
class ProfileSelection;
class ResultsFileWriter;
class ResultsNotice;
class Profile;
class Region;
class ViennaLib;
class WorkerPool;
struct SearchContext;
struct SearchWorkers;

class AlignmentManager {
 public:
  // An input error, with its ready-to-print message.
  class FileException {
   public:
    explicit FileException(const std::string& message) : _message(message) {}
    const std::string& GetMessage() const { return _message; }

   private:
    std::string _message;
  };

  // A sequence given in memory, as an input entry gives it.
  struct SequenceText {
    std::string name;
    std::string letters;
  };

  // A run on the input file `settings.inputFileName`, its messages on
  // `messages`. Throws FileException when the input cannot be loaded, and
  // for settings that SearchSettings::Check refuses, with its message.
  AlignmentManager(const SearchSettings& settings, std::ostream& messages);
  // A run on `sequences`, read as the input file's entries would be;
  // `settings.inputFileName` only names them in the reports.
  AlignmentManager(const SearchSettings& settings, const std::vector<SequenceText>& sequences,
                   std::ostream& messages);

  // The process-wide run of callers that keep one: created on the first
  // call, later calls return it and ignore their arguments; throws
  // FileException when the input cannot be loaded, leaving no instance.
  // It is made by the constructor below.
  static AlignmentManager* CreateAlignmentManager(
      const std::string& inputFileName, const std::string& parametersFileName, int maxProfiles,
      bool alignAll, int profileSize, int maxChildren, int minLength, int maxLength,
      int maxLengthDifference, float energyThreshold, int hairpins, int maxInternalLoops,
      bool optimalOnly, bool randomOrder, long seed, bool verbose);
  static AlignmentManager* GetSharedInstance();
  static void DestroyInstance();

  // A run whose alphabet is the shared one (Alphabet::GetSharedInstance),
  // released with the run, with the engine's shared isolated-pair switch
  // as it is now, its messages on standard output.
  AlignmentManager(const std::string& inputFileName, const std::string& parametersFileName,
                   int maxProfiles, bool alignAll, int profileSize, int maxChildren,
                   int minLength, int maxLength, int maxLengthDifference, float energyThreshold,
                   int hairpins, int maxInternalLoops, bool optimalOnly, bool randomOrder,
                   long seed, bool verbose);
  virtual ~AlignmentManager();
  AlignmentManager(const AlignmentManager&) = delete;
  AlignmentManager& operator=(const AlignmentManager&) = delete;

  // Input loading; a path of "-" reads standard input.
  void ParseFile(const std::string& path);
  static bool IsValidInput(std::istream& stream);
  void AddRegionsToSequence(std::istream& stream);

  // One search: the exhaustive one with "-A", else the progressive one.
  void FindBestProfiles();
  // One search of --auto, with every setting of the run but the window
  // lengths. On the input (`controlLetters` null) it is a search as
  // FindBestProfiles runs it: messages, reports, findings, starting from the
  // input order and from fresh candidates. Given one text of letters per
  // input sequence (in input order), it is SearchControl. Returns the best
  // profile's score, none when the search found no profile.
  std::optional<double> SearchRange(int minLength, int maxLength,
                                    const std::vector<std::string>* controlLetters);
  // The search of sequences of `controlLetters` instead of the input, with
  // the input's names, stored profiles and background, quietly: no
  // message, no report, no findings. The mask, the skips and the search-end
  // handler of this run apply to it too (the handler called in the calling
  // thread). It runs in the calling thread alone, in a run of its own, and
  // changes nothing of this one: several may run at once, in different
  // threads, on the same run (not while this run searches or loads, and
  // once the background total is counted: GetAlphabet().GetTotalOccurences).
  std::optional<double> SearchControl(int minLength, int maxLength,
                                      const std::vector<std::string>& controlLetters) const;
  // The run SearchControl searches in, for several searches of the same
  // control set (SearchRange with no letters): quiet, one worker, the
  // input's settings, background, stored profiles and, as they are now, its
  // mask, skips and search-end handler. It reads this run's alphabet: this
  // run must outlive it.
  std::unique_ptr<AlignmentManager> MakeControlRun(
      const std::vector<std::string>& controlLetters) const;
  int GetSearchCount() const { return _searchCount; }
  // True when the input holds hand-picked regions or stored profiles, which
  // the searches of --auto cannot vary with the lengths or shuffle.
  bool HasHandPickedInput() const;
  void AlignmentPreflight();
  void AlignmentPostflight(long seed, std::vector<Profile*>& profiles);

  // Candidate regions of the first two sequences on the message stream, or
  // of every sequence into an export file (false, said on standard error,
  // when it could not be written).
  void DisplayRegions();
  bool SaveRegions(const std::string& path) const;

  // Called with the final best profiles of every search that is not a
  // control search (for "-A", those of its last report), best first, before
  // they are destroyed: the run's findings are built from them.
  using FinalProfilesHandler =
      std::function<void(const std::vector<Profile*>& profiles, int search)>;
  void SetFinalProfilesHandler(FinalProfilesHandler handler) {
    _finalProfiles = std::move(handler);
  }
  // The run's settings as loaded.
  SearchSettings GetSettings() const;

  // --- Motifs carried by some of the sequences (--members, --motifs) ---
  // With skips allowed, a profile of the progressive search may leave out a
  // sequence where none of its regions fits: where every extension would
  // lower the profile's total information (score times regions), the
  // profile is also carried on without that sequence, and profiles are
  // ranked by that total. Off (the default) the search is as it always was.
  void SetSkipsAllowed(bool allowed) { _skipsAllowed = allowed; }
  // Letters taken out of the searches: per sequence in input order, 0-based
  // half-open ranges; a candidate window overlapping one is dropped when
  // produced. Empty: nothing masked.
  using Mask = CandidateMask;
  void SetMask(Mask mask) { _mask = std::move(mask); }
  // Called at the end of every search that reached it, control searches
  // included, with its final best profiles (best first) and the searched
  // sequences in input order, while their candidates still exist.
  using SearchEndHandler = std::function<void(const std::vector<Profile*>& profiles,
                                              const std::vector<Sequence*>& sequences)>;
  void SetSearchEndHandler(SearchEndHandler handler) { _searchEnd = std::move(handler); }
  // The candidate tests of the run for windows of minLength..maxLength.
  Sequence::WindowTests MakeWindowTests(int minLength, int maxLength) const;
  // Worker threads of the searches and of candidate production (1, the
  // default, starts none). Every output is the same for every count.
  void SetWorkerCount(int workers);
  // The run's workers, for work of the run's own beside its searches (the
  // control searches of --auto, the member test); not while a search runs.
  WorkerPool& GetWorkerPool() const { return *_pool; }
  // Where the run's messages go, and the file its reports go to.
  std::ostream& GetMessageStream() const { return *_messages; }
  void SetMessageStream(std::ostream& messages) { _messages = &messages; }
  std::string GetResultsFileName() const;
  // False when the run writes no results file (SearchSettings::writeResults).
  bool WritesResults() const { return _settings.writeResults; }
  // While set, each report's "saved" line is held in `notice` for the
  // caller to say once; null (the default): each report says it.
  void HoldResultsNotice(ResultsNotice* notice) { _heldNotice = notice; }
  // The run's alphabet, with the background counts of its sequences.
  const Alphabet& GetAlphabet() const { return *_alphabet; }
  // The folding engine of worker `worker` of GetWorkerPool().
  const ViennaLib& GetEngine(int worker) const {
    return *_engines[static_cast<std::size_t>(worker)];
  }

  int CountSequences() const;
  Sequence* GetSequenceAtIndex(int index) const;
  int CountLoadedProfiles() const;

  // Best-profile selection. A profile leaving a best list is destroyed.
  struct InverseCompareProfileScore {
    bool operator()(Profile* first, Profile* second) const;
  };
  struct DeleteProfile {
    void operator()(Profile* profile) const;
  };
  // Offers a new two-region profile; false when rejected (the caller then
  // destroys it), true when the list now owns it.
  bool KeepBestProfile(Profile* candidate, std::vector<Profile*>& best);
  // Replaces `best` by the best of `candidates` under the children cap;
  // destroys every other profile of both lists. No candidates: no change.
  void KeepBestProfiles(std::vector<Profile*>& candidates, std::vector<Profile*>& best);

  // An extension of a best profile by one region, scored but not built
  // (see ProfileExtension).
  using Extension = ProfileExtension;
  // The regions of `sequence` that `parent` can take, in their order, for
  // the workers to score; none for a parent without columns.
  std::vector<Region*> GetAlignedRegions(const Profile& parent, const Sequence& sequence) const;
  // The candidate extension of `parent` by `region`: its score is the next
  // of `scores` (the workers' scores of GetAlignedRegions, `taken` of them
  // used so far), or for a parent without columns its profile is built now.
  Extension MakeExtension(Profile* parent, Region* region, const std::vector<float>& scores,
                          std::size_t& taken);
  // The extension of a parent without columns, built now.
  Extension MakeExtension(Profile* parent, Region* region);
  // KeepBestProfiles for extensions: same selection, same result.
  void KeepBestExtensions(std::vector<Extension>& candidates, std::vector<Profile*>& best);
  // With skips allowed: for every best profile that no region of
  // `sequence` fits (scores: the workers' extension scores, as
  // RunProgressiveStep gives them), a copy of it carried on without the
  // sequence.
  void OfferSkips(const std::vector<Profile*>& best, const Sequence& sequence,
                  const std::vector<float>& scores, std::vector<Extension>& candidates) const;

  // Appends the report of `profiles` to results_<pid>.hxs (or standard
  // output when the file cannot be opened); see ResultsFileWriter.
  void DisplayResults(std::vector<Profile*>& profiles, long seed);
  // The report itself: the header of the run's settings, then every profile.
  void WriteReport(std::vector<Profile*>& profiles, long seed, std::ostream& out) const;

 private:
  // The search of the run's kind, without numbering it: its opening and
  // close here, its steps in ProgressiveSearch or ExhaustiveSearch.
  void RunSearch();
  // Opening of both searches: `best` gets copies of the stored profiles;
  // false, after its message, when there are no sequences, or one sequence
  // and no stored profile.
  bool StartSearch(std::vector<Profile*>& best) const;

  // What the searches work with, for the run's settings as they are now.
  Sequence::WindowTests MakeWindowTests() const;
  SearchWorkers Workers() const;
  ProfileSelection Selection() const;
  CandidateProduction Production() const;
  SearchContext Context() const;
  // The candidates of the sequences a walk reaches in turn (see
  // CandidatesAhead), produced as the run's searches produce them.
  class RegionsAhead;
  // The reader of the input into this run.
  InputReader Reader();

  void ReleaseContents();
  // Every profile's reported fitness, kept for the report and the findings.
  void KeepReportedFitness(const std::vector<Profile*>& profiles) const;
  ResultsFileWriter GetResultsFile() const;

  // How the run came to be: its alphabet and messages are its own, or the
  // shared alphabet and standard output of the old single instance, or it
  // is a control search, reading the alphabet of the run it serves.
  enum class Kind { kOwn, kShared, kControl };
  AlignmentManager(const SearchSettings& settings, std::ostream& messages, Kind kind);
  // The control run of SearchControl: the input's settings with the given
  // lengths, sequences of the given letters.
  AlignmentManager(const AlignmentManager& input, int minLength, int maxLength,
                   const std::vector<std::string>& controlLetters);

  static AlignmentManager* _instance;

  // The alphabet the run scores with, and the one its loading counts the
  // background into (its own or the shared one; none for a control run).
  const Alphabet* _alphabet = nullptr;
  Alphabet* _loadingAlphabet = nullptr;
  std::unique_ptr<Alphabet> _ownedAlphabet;
  Kind _kind;
  std::ostream* _messages;
  // Where a control run's messages go: nowhere.
  std::unique_ptr<std::ostream> _silence;
  std::vector<Sequence*> _sequences;
  // Stored profiles, owned here for the whole run: every search starts from
  // fresh copies of them, so that repeated searches ("-i") start alike.
  std::vector<Profile*> _loadedProfiles;
  // The settings as given, taken whole; their worker count is the pool's
  // (GetSettings), and a search of --auto sets its own lengths for its time.
  SearchSettings _settings;
  ResultsNotice* _heldNotice = nullptr;

  FinalProfilesHandler _finalProfiles;
  int _searchCount = 0;  // searches started, numbering the findings' motifs
  // A control search of --auto: it writes no report and adds no findings.
  bool _quiet = false;
  // The best score of the last search that reached its end.
  std::optional<double> _bestScore;
  std::unique_ptr<WorkerPool> _pool;
  // One folding engine per worker, by the worker's number.
  std::vector<std::unique_ptr<ViennaLib>> _engines;

  // Motifs of some sequences (see SetSkipsAllowed).
  bool _skipsAllowed = false;
  Mask _mask;
  SearchEndHandler _searchEnd;
  // The searched sequences in input order, for the handler and the mask.
  std::vector<Sequence*> _searched;
};

#endif
