// The run object: the run's settings, the input sequences and stored profiles
// loaded from the input file, the set-up and clean-up around every search, and
// the listing and export of candidate regions.
#ifndef HELIXSIEVE_ALIGNMENTMANAGER_H
#define HELIXSIEVE_ALIGNMENTMANAGER_H

#include <istream>
#include <string>
#include <vector>

class Alphabet;
class Profile;
class Sequence;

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
  void AlignmentPreflight();
  void AlignmentPostflight(long seed, std::vector<Profile*>& profiles);

  // Candidate regions of the first two sequences on standard output, or of
  // every sequence into an export file.
  void DisplayRegions();
  void SaveRegions(const std::string& path) const;

  int CountSequences() const;
  Sequence* GetSequenceAtIndex(int index) const;
  int CountLoadedProfiles() const;
  // Hands the stored profiles over to a search, which then owns them; the
  // manager releases only those that no search took.
  std::vector<Profile*> TakeLoadedProfiles();

 private:
  // Searches; they start from the stored profiles when there are any.
  void PerformAlignment();
  void PerformExhaustiveAlignment();

  void ProduceRegions(Sequence& sequence) const;
  void ReleaseContents();

  static AlignmentManager* _instance;

  Alphabet* _alphabet;
  std::vector<Sequence*> _sequences;
  // Stored profiles; owned here until a search takes them over (it must
  // empty this list, e.g. with TakeLoadedProfiles, or they are released twice).
  std::vector<Profile*> _loadedProfiles;
  std::string _inputFileName;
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
};

#endif
