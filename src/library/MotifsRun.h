// Motifs carried by some of the sequences (--members, --member-q, --motifs,
// --background): every motif's search may leave sequences out, its members
// are tested against null forms of each sequence, and after each motif its
// members' regions are masked and the search runs again. With --auto every
// motif's best score is judged against control sets searched the same way
// (the same masking, the same search), each for as many motifs.
#ifndef HELIXSIEVE_MOTIFSRUN_H
#define HELIXSIEVE_MOTIFSRUN_H

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MemberTest.h"
#include "Motif.h"
#include "Significance.h"

class AlignmentManager;
class Background;
class NullForms;

class MotifsRun {
 public:
  struct Settings {
    int motifs = 1;           // --motifs
    double memberQ = 0.05;    // --member-q
    // --member-fit: how a window's fit is measured.
    MemberTest::Fit fit = MemberTest::Fit::kExtension;
    int nullForms = 20;       // null forms per sequence of the member test
    long seed = 1;            // --seed
    const Background* background = nullptr;  // --background, or shuffles
    std::string backgroundName;
    bool autoMode = false;    // --auto: controls, p-values
    int controls = 20;        // --controls
    std::vector<LengthRange> ranges;  // with --auto the ladder, else -l..-L
    // The longest window an element may reach: each motif's members'
    // elements (refined as --refine does) are masked for the next search.
    // 0: their windows only.
    int elementReach = 0;
    bool refine = false;  // --refine: the elements are reported too
  };

  MotifsRun(AlignmentManager& manager, RunFindings& findings, Settings settings);

  // The settings of the member test (and of --auto) in the findings.
  void DescribeSettings() const;
  // Searches, tests and (with --auto) judges the motifs; returns the
  // summary that ends standard output (also appended to the results file).
  std::string Run() const;

  // Whether a motif at this adjusted p-value is reported with --auto.
  static constexpr double kSignificance = 0.05;
  // Whether a member of `motif` lies on a window of a member of one of
  // `reported` (a member of unknown place counts as lying there), or on its
  // refined element where either has one: a motif of another range's
  // search may not take a region of one reported.
  static bool SharesWindow(const Motif& motif, const std::vector<Motif>& reported);
  // The sum of -ln p over the `count` smallest of `p` (each at least
  // 1e-300), or 0 when `count` is below 2: a motif's members' evidence.
  static double Evidence(std::vector<double> p, std::size_t count);
  // The range whose first motif is reported: `chosen` (the smallest
  // tail), or where its first motif lies beyond every control (empirical p
  // at 1 / (controls + 1), fitted, adjusted p at most 0.05, not passed
  // over) the range of that kind whose first motif has the most evidence.
  // Its p-value is then its own tail times the ranges, never less.
  static int PreferEvidence(const std::vector<RangeSignificance>& first,
                            const std::vector<double>& evidence,
                            const std::vector<bool>& passedOver, int chosen, int controls);

 private:
  struct Step {
    double score = 0.0;
    unsigned members = 0;
    // What every motif is judged by: its members' evidence, the sum of
    // -ln member_p over its members (0 with fewer than two). Each member's
    // p-value weighs its fit against its own sequence's null forms, so the
    // figure says how far beyond chance the members lie, where the search's
    // best profile, which may have taken in sequences that are not members,
    // says little about a motif of a few. On a control set: the same sum
    // over as many of its rows as the input's motif has members, its
    // smallest p-values, since a control set rarely has members.
    double evidence = 0.0;
    // The windows masked for this motif's search (on the input only).
    std::vector<std::vector<std::pair<int, int>>> mask;
    unsigned tested = 0;
    Motif motif;  // on the input only
  };
  // The figure every motif is judged by against the control sets:
  // evidence (a motif of a few sequences barely moves the search's best
  // score). A control set's search is masked where the input's was (its
  // sequences are the input's, shuffled, of the same lengths), so that
  // every set's k-th search runs on the same stretches.
  static double Judged(const Step& step);
  // Up to `motifs` motifs of one range, on the input (letters null) or on a
  // control set; stops early when a search finds no profile or a motif has
  // fewer than 3 members (the input only: a control set goes on). The
  // input masks its members' windows after each motif; a control set
  // (masks and members given) searches its k-th motif with
  // (*masks)[k - 1] and sums its evidence over (*members)[k - 1] rows.
  std::vector<Step> Chain(const LengthRange& range, const std::vector<std::string>* letters,
                          const NullForms& forms, int motifs,
                          const std::vector<std::vector<std::vector<std::pair<int, int>>>>* masks =
                              nullptr,
                          const std::vector<unsigned>* members = nullptr) const;
  // Per range, per motif: the figure of the input, then of every control
  // set (none: no profile).
  using SetScores = std::vector<std::vector<std::vector<std::optional<double>>>>;
  // With --auto, when the chosen range's chain ends short of --motifs:
  // further motifs from the other ranges' chains, each carried by at least
  // 3 members on none of the windows of the motifs reported, the most
  // significant first while its p-value over every chain's motifs
  // (Significance::PermutationPOf) is at most 0.05. Returns their summary.
  std::string AddOtherRanges(int chosen, std::vector<std::vector<Step>>& chains,
                             const std::vector<std::vector<RangeSignificance>>& figures,
                             const SetScores& setScores) const;
  std::string FormatMotifs(const LengthRange& range, const std::vector<Step>& steps,
                           const std::vector<RangeSignificance>* figures) const;
  std::string DescribeControls() const;

  AlignmentManager& _manager;
  RunFindings& _findings;
  Settings _settings;
};

#endif
