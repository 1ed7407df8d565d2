// The --auto run: the search once for each window-length range of the
// ladder, then, for every range that found a profile, the same search on
// control sets (every sequence shuffled, its dinucleotide counts kept), and
// the significance of each range's best score against its controls.
//
// The searches themselves are the run's own (AlignmentManager), handed in
// as functions, so that this order of work, the control sets and the
// figures do not depend on how a search is run.
#ifndef HELIXSIEVE_AUTOSEARCH_H
#define HELIXSIEVE_AUTOSEARCH_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Significance.h"

class AutoSearch {
 public:
  // The best score of a search, none when it found no profile.
  using BestScore = std::optional<double>;
  // The search on the input itself, with its usual messages and report.
  using InputSearch = std::function<BestScore(const LengthRange& range)>;
  // The same search, quiet, on other letters for every input sequence (in
  // input order).
  using ControlSearch =
      std::function<BestScore(const LengthRange& range, const std::vector<std::string>& letters)>;

  AutoSearch(std::vector<LengthRange> ranges, int controls, std::uint64_t seed);

  // Control set `index` (from 0) of `letters`: every sequence shuffled with
  // its own stream of the run seed, so that a set is the same whichever
  // range, order or thread asks for it.
  static std::vector<std::string> MakeControlSet(const std::vector<std::string>& letters,
                                                 std::uint64_t seed, int index);

  // Runs every range and its controls in ladder order, saying on `progress`
  // what is being done; returns one figure set per range.
  std::vector<RangeSignificance> Run(const std::vector<std::string>& letters,
                                     const InputSearch& searchInput,
                                     const ControlSearch& searchControl,
                                     std::ostream& progress) const;

  // The input search of a range writing its messages to the given stream.
  using InputSearchTo =
      std::function<BestScore(const LengthRange& range, std::ostream& messages)>;
  // Calls task(k) for every k in [0, count), in any order and as many at
  // once as it likes; returns when all have run.
  using Parallel =
      std::function<void(std::size_t count, const std::function<void(std::size_t)>& task)>;
  // The same figures, every byte on `progress` the same as Run's, with the
  // control searches run side by side: every range's input search first,
  // then the control searches of all ranges at once through `parallel`
  // (searchControl must then allow calls from several threads at once).
  // Until the first range that needs controls, everything is said as it
  // happens; what later ranges' input searches say is held back and said
  // in its place, once the controls before it are done.
  std::vector<RangeSignificance> RunSideBySide(const std::vector<std::string>& letters,
                                               const InputSearchTo& searchInput,
                                               const ControlSearch& searchControl,
                                               const Parallel& parallel,
                                               std::ostream& progress) const;

  // Gives every motif of range r's search (search number searchOfRange[r])
  // its range's figures, and puts the chosen range's motifs before the
  // other ranges' (each range's keep their order).
  static void AttachSignificance(RunFindings& findings, const std::vector<int>& searchOfRange,
                                 const std::vector<RangeSignificance>& figures, int chosen);

  const std::vector<LengthRange>& GetRanges() const { return _ranges; }

 private:
  // What Run says of range r before its input search, and before its
  // controls; the mark after control set c.
  std::string RangeHeading(int r) const;
  std::string ControlsHeading(int r) const;
  static char ControlMark(int c);

  std::vector<LengthRange> _ranges;
  int _controls;
  std::uint64_t _seed;
};

#endif
