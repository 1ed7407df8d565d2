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
  // Starts task(k) for every k in [0, count) on workers beside the calling
  // thread, as many at once as there are, and returns at once; the function
  // it returns waits until every task has run (running them itself where no
  // worker is beside the caller) and rethrows a task's failure.
  using Start = std::function<std::function<void()>(
      std::size_t count, const std::function<void(std::size_t)>& task)>;
  // The same figures, every byte on `progress` the same as Run's, with the
  // control searches side by side: the control sets of all ranges are
  // started through `start` (searchControl must then allow calls from
  // several threads at once) while the calling thread runs the input
  // searches in ladder order. What cannot be said yet, because the marks of
  // an earlier range are still to come, is held back and said in its place.
  // A range's control searches are only used, and only started where they
  // have not begun, once its input search found a profile.
  std::vector<RangeSignificance> RunSideBySide(const std::vector<std::string>& letters,
                                               const InputSearchTo& searchInput,
                                               const ControlSearch& searchControl,
                                               const Start& start,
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
