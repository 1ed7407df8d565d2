// The run object: the run's settings, the input sequences and stored profiles
// loaded from the input file, the set-up and clean-up around every search, and
// the listing and export of candidate regions.
#ifndef HELIXSIEVE_ALIGNMENTMANAGER_H
#define HELIXSIEVE_ALIGNMENTMANAGER_H

#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "SearchSettings.h"
#include "Sequence.h"

class Alphabet;
class ResultsFileWriter;
class Profile;
class Region;
class WorkerPool;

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

  // Creates the single instance on the first call; later calls return it and
  // ignore their arguments. Throws FileException when the input cannot be
  // loaded, leaving no instance.
  static AlignmentManager* CreateAlignmentManager(
      const std::string& inputFileName, const std::string& parametersFileName, int maxProfiles,
      bool alignAll, int profileSize, int maxChildren, int minLength, int maxLength,
      int maxLengthDifference, float energyThreshold, int hairpins, int maxInternalLoops,
      bool optimalOnly, bool randomOrder, long seed, bool verbose);
  static AlignmentManager* GetSharedInstance();
  static void DestroyInstance();

  AlignmentManager(const std::string& inputFileName, const std::string& parametersFileName,
                   int maxProfiles, bool alignAll, int profileSize, int maxChildren,
                   int minLength, int maxLength, int maxLengthDifference, float energyThreshold,
                   int hairpins, int maxInternalLoops, bool optimalOnly, bool randomOrder,
                   long seed, bool verbose);
  virtual ~AlignmentManager();
  AlignmentManager(const AlignmentManager&) = delete;
  AlignmentManager& operator=(const AlignmentManager&) = delete;

  // Input loading.
  void ParseFile(const std::string& path);
  static bool IsValidInput(std::istream& stream);
  void AddRegionsToSequence(std::istream& stream);

  // One search: the exhaustive one with "-A", else the progressive one.
  void FindBestProfiles();
  // One search of --auto, with every setting of the run but the window
  // lengths. On the input (`controlLetters` null) it is a search as
  // FindBestProfiles runs it: messages, reports, findings, starting from the
  // input order and from fresh candidates. Given one text of letters per
  // input sequence (in input order), it searches sequences of those letters
  // instead, quietly: no message, no report, no findings. Returns the best
  // profile's score, none when the search found no profile.
  std::optional<double> SearchRange(int minLength, int maxLength,
                                    const std::vector<std::string>* controlLetters);
  int GetSearchCount() const { return _searchCount; }
  // True when the input holds hand-picked regions or stored profiles, which
  // the searches of --auto cannot vary with the lengths or shuffle.
  bool HasHandPickedInput() const;
  void AlignmentPreflight();
  void AlignmentPostflight(long seed, std::vector<Profile*>& profiles);

  // Candidate regions of the first two sequences on standard output, or of
  // every sequence into an export file.
  void DisplayRegions();
  void SaveRegions(const std::string& path) const;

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
  // Worker threads of the searches and of candidate production (1, the
  // default, starts none). Every output is the same for every count.
  void SetWorkerCount(int workers);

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

  // An extension of a best profile by one region, scored but not built: the
  // searches make far more extensions than the selection keeps, so only the
  // kept ones become profiles, with the same scores and the same order.
  struct Extension {
    Profile* parent;
    Region* region;
    Profile* built;  // already built (a parent without columns), else null
    float score;
  };
  // The regions of `sequence` that `parent` can take, in their order, for
  // the workers to score; none for a parent without columns.
  std::vector<Region*> GetAlignedRegions(const Profile& parent, const Sequence& sequence) const;
  // The candidate extension of `parent` by `region`: its score is the next
  // of `scores` (the workers' scores of GetAlignedRegions, `taken` of them
  // used so far), or for a parent without columns its profile is built now.
  Extension MakeExtension(Profile* parent, Region* region, const std::vector<float>& scores,
                          std::size_t& taken);
  // KeepBestProfiles for extensions: same selection, same result.
  void KeepBestExtensions(std::vector<Extension>& candidates, std::vector<Profile*>& best);

  // Appends the report of `profiles` to results_<pid>.hxs (or standard
  // output when the file cannot be opened); see ResultsFileWriter.
  void DisplayResults(std::vector<Profile*>& profiles, long seed);
  // The report itself: the header of the run's settings, then every profile.
  void WriteReport(std::vector<Profile*>& profiles, long seed, std::ostream& out) const;

 private:
  // The search of the run's kind, without numbering it.
  void RunSearch();
  // Searches; they start from copies of the stored profiles when there are any.
  void PerformAlignment();
  void PerformExhaustiveAlignment();
  // Opening of both searches: `best` gets copies of the stored profiles;
  // false, after its message, when there are no sequences, or one sequence
  // and no stored profile.
  bool StartSearch(std::vector<Profile*>& best) const;
  // First step: offers every pair of a region of `first` and a region of
  // `second` close enough in length to the best list. With `restartProgress`
  // the progress count restarts for every region of `first`.
  void AlignRegionPairs(const Sequence& first, const Sequence& second, int total,
                        bool restartProgress, int& progress, std::vector<Profile*>& best);
  // Shuffles the sequence order with srandom/random; returns the seed.
  long RandomizeSequences();
  // Counts one alignment and prints a progress mark when due.
  void UpdateProgress(int total, int& count) const;

  struct BuiltEntry;
  struct ExtensionEntry;
  unsigned KeptCount(const std::vector<Profile*>& best) const;
  // Sorts the entries best first and keeps up to `keptCount` of them, at
  // most the children cap per parent; discards the others.
  template <typename Entry>
  std::vector<Profile*> SelectBest(std::vector<Entry>& entries, unsigned keptCount) const;
  void ReplaceBest(std::vector<Profile*> kept, std::vector<Profile*>& best) const;

  Sequence::WindowTests MakeWindowTests() const;
  // Candidate production by the workers: the candidates of each of
  // `sequences` (none for a sequence that has regions), stretch by stretch,
  // not yet adopted by their sequence.
  std::vector<std::vector<Sequence::StretchCandidates>> ProduceCandidates(
      const std::vector<Sequence*>& sequences) const;
  // The candidates of the sequences a search reaches in turn, produced a
  // batch ahead and adopted by each sequence when it is reached.
  class RegionsAhead;
  // The candidates a progressive search produced, released as it goes.
  class ProducedCandidates;
  // Fills the shared caches the workers read; called before they start.
  static void PrepareWorkers();
  // The scores of the extensions of parents[g] by each of regions[g], by
  // the workers, one list per g in the order of its regions.
  std::vector<std::vector<float>> ScoreExtensions(
      const std::vector<Profile*>& parents,
      const std::vector<std::vector<Region*>>& regions) const;
  // The two-region profiles of pairs[from ..] for the first step, built and
  // scored by the workers, a block of them at a time; null for those that
  // KeepBestProfile would refuse for ranking below `lastScore`, the score
  // of the last of a full best list (all of them when "-P" keeps none).
  struct RegionPair {
    Region* first;
    Region* second;
  };
  std::vector<std::unique_ptr<Profile>> BuildPairProfiles(const std::vector<RegionPair>& pairs,
                                                          std::size_t from,
                                                          const float* lastScore) const;
  void ReleaseContents();
  ResultsFileWriter GetResultsFile() const;

  static AlignmentManager* _instance;

  Alphabet* _alphabet;
  std::vector<Sequence*> _sequences;
  // Stored profiles, owned here for the whole run: every search starts from
  // fresh copies of them, so that repeated searches ("-i") start alike.
  std::vector<Profile*> _loadedProfiles;
  std::string _inputFileName;
  std::string _parametersFileName;
  int _maxProfiles;
  bool _alignAll;
  int _profileSize;
  int _maxChildren;
  int _minLength;
  int _maxLength;
  float _energyThreshold;
  int _hairpins;
  int _maxInternalLoops;
  int _maxLengthDifference;
  bool _optimalOnly;
  bool _randomOrder;
  long _seed;
  bool _verbose;

  FinalProfilesHandler _finalProfiles;
  int _searchCount = 0;  // searches started, numbering the findings' motifs
  // A control search of --auto: it writes no report and adds no findings.
  bool _quiet = false;
  // The best score of the last search that reached its end.
  std::optional<double> _bestScore;
  std::unique_ptr<WorkerPool> _pool;
};

#endif
