// The user's own control sequences (--background FILE): sequences known to
// carry no motif, from which every control form of an input sequence is a
// random window of the same length, instead of a shuffle of its letters.
#ifndef HELIXSIEVE_BACKGROUND_H
#define HELIXSIEVE_BACKGROUND_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class DinucleotideShuffle;

class Background {
 public:
  // The file cannot be used; the message is ready for standard error.
  class Error : public std::runtime_error {
   public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
  };

  // Reads a FASTA file (plain, gzip or "-"): letters upper case, U read as
  // T. Throws Error when it cannot be read or holds no sequence, or when
  // every sequence is shorter than every one of `inputLengths`.
  static Background Load(const std::string& path, const std::vector<int>& inputLengths);
  explicit Background(std::vector<std::string> sequences);

  // A window of `length` letters drawn uniformly among all such windows of
  // the background; `letters` shuffled (dinucleotides kept) when no
  // background sequence is that long.
  std::string DrawLike(const std::string& letters, DinucleotideShuffle& random) const;
  bool Covers(int length) const { return length <= _longest; }

  // Control set `index` of `letters` (--auto): one window per input
  // sequence, from its own stream of `seed`, like the shuffled sets.
  std::vector<std::string> MakeControlSet(const std::vector<std::string>& letters,
                                          std::uint64_t seed, int index) const;

  std::size_t CountSequences() const { return _sequences.size(); }

 private:
  std::vector<std::string> _sequences;
  int _longest = 0;
};

#endif
