// The reading of a run's input file: its sequences (">" entries), the
// hand-picked regions of a sequence given before ("!") and its stored
// profiles ("#"). An input error throws AlignmentManager::FileException,
// with its ready-to-print message.
#ifndef HELIXSIEVE_INPUTREADER_H
#define HELIXSIEVE_INPUTREADER_H

#include <istream>
#include <ostream>
#include <string>
#include <vector>

class Alphabet;
class Profile;
class Sequence;
class ViennaLib;

class InputReader {
 public:
  struct Settings {
    float energyThreshold;  // what hand-picked regions must fold to
    bool optimalOnly;
    bool verbose;
  };
  // Sequences count their letters into `loadingAlphabet`; stored profiles
  // score with `alphabet`; hand-picked regions fold with `engine`. The
  // entries read are appended to `sequences` and `profiles` as they come,
  // so that what was read before an error stays with their owner.
  InputReader(const Settings& settings, Alphabet* loadingAlphabet, const Alphabet* alphabet,
              const ViennaLib& engine, std::ostream& messages, std::vector<Sequence*>& sequences,
              std::vector<Profile*>& profiles)
      : _settings(settings),
        _loadingAlphabet(loadingAlphabet),
        _alphabet(alphabet),
        _engine(engine),
        _messages(messages),
        _sequences(sequences),
        _profiles(profiles) {}

  // Reads the file at `path`; "-" reads standard input.
  void ParseFile(const std::string& path) const;
  static bool IsValidInput(std::istream& stream);
  // The "!" entry at `stream`: a sequence name, then that sequence's regions.
  void AddRegionsToSequence(std::istream& stream) const;

 private:
  const Settings _settings;
  Alphabet* _loadingAlphabet;
  const Alphabet* _alphabet;
  const ViennaLib& _engine;
  std::ostream& _messages;
  std::vector<Sequence*>& _sequences;
  std::vector<Profile*>& _profiles;
};

#endif
