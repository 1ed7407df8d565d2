// Whether a found motif is more than what shuffled sequences give: the
// ladder of window-length ranges searched with --auto, the significance of
// each range's best score against the best scores of the same search on
// control sets (every sequence shuffled with its dinucleotide counts kept),
// the choice of the range to report first, and the summary table.
#ifndef HELIXSIEVE_SIGNIFICANCE_H
#define HELIXSIEVE_SIGNIFICANCE_H

#include <optional>
#include <string>
#include <vector>

#include "Motif.h"

struct LengthRange {
  int minLength = 0;
  int maxLength = 0;
};

// One range's figures. Control figures (mean, sd, fit) count only the
// control searches that found a profile; the empirical p-value counts the
// others as scoring below the observed one.
struct RangeSignificance {
  LengthRange range;
  bool hasProfile = false;
  double bestScore = 0.0;
  int controls = 0;
  int controlsWithProfile = 0;
  double controlMean = 0.0;
  double controlSd = 0.0;  // sample standard deviation (n - 1)
  bool hasZ = false;       // false without two controls that differ
  double z = 0.0;
  double empiricalP = 1.0;  // (1 + controls scoring at least as well) / (N + 1)
  bool fitted = false;      // false: fewer than 3 distinct control scores
  double mu = 0.0;
  double lambda = 0.0;
  double fittedP = 1.0;
  // The fitted p-value (the empirical one where there is no fit) times the
  // number of ranges searched, at most 1.
  double adjustedP = 1.0;
  int rangeCount = 1;  // ranges searched: the Bonferroni factor

  // The p-value the ranges are compared by.
  double GetRankingP() const { return fitted ? fittedP : empiricalP; }
};

class Significance {
 public:
  // The ranges of --auto: 16-30, 20-40, 30-60 and 45-90 for one hairpin,
  // scaled with the hairpin count as the default lengths are (10 H + 10 to
  // 20 H + 20, that is by (H + 1) / 2; a scaled length that is not whole is
  // rounded outwards). Lengths given on the command line replace the ladder
  // by their one range.
  static std::vector<LengthRange> GetLengthRanges(int hairpins, bool lengthsGiven, int minLength,
                                                  int maxLength);

  // A range's figures from its best score (none: no profile) and the best
  // score of each control search (none: that search found no profile).
  static RangeSignificance AssessRange(const LengthRange& range,
                                       const std::optional<double>& bestScore,
                                       const std::vector<std::optional<double>>& controlScores,
                                       int rangeCount);

  // The range whose motif is reported first: a profile, the smallest
  // p-value, ties to the higher z, then to the earlier range; -1 when no
  // range found a profile.
  static int ChooseRange(const std::vector<RangeSignificance>& ranges);
  // The range reported with --members: as ChooseRange, passing over a range
  // whose first motif has fewer than leastMembers members (firstMembers[r])
  // while another range has one; passedOver says which ranges were (their
  // input score then counts as missing in the p-value, which can only
  // raise it).
  static int ChooseCarriedRange(const std::vector<RangeSignificance>& first,
                                const std::vector<unsigned>& firstMembers, unsigned leastMembers,
                                std::vector<bool>& passedOver);

  // The adjusted p-value of a motif of --members, valid by construction: scores[r] holds
  // range r's best score of the input (first) and of every control set
  // (none: no profile). Each set's smallest tail over the ranges against
  // the other sets ranks the input among the controls, (1 + k) / (1 + n);
  // where it beats them all, the fitted tail times the ranges where that
  // is smaller. With n controls no motif is significant at the 5% level in
  // more than 1 / (n + 1) of inputs without one.
  static double PermutationP(const std::vector<std::vector<std::optional<double>>>& scores);
  // The same for one column of `scores` picked after the fact among all of
  // them (a motif of any range and position): every control set's
  // smallest tail over every column, the input's over `column` alone, so
  // that choosing among the columns is paid for.
  static double PermutationPOf(std::vector<std::vector<std::optional<double>>> scores,
                               std::size_t column);

  // The member test's p-values: each observed fit's tail under a Gumbel law
  // (the best of many windows) fitted to its sequence's null forms' best
  // fits, the scale shared by all sequences: a sequence's own 20 fits place
  // its law, but say little of its spread, and a scale misjudged by chance
  // sways the far tail where members are told. Where a null form has no
  // window at all, the empirical share (1 + k) / (1 + forms), k the forms
  // fitting at least as well or without a window: a sequence that folds
  // windows its shuffles do not has a structure they lack, and its best fit
  // among more windows is no sign of the motif (such sequences, their
  // windowless forms counted as fitting worse, joined motifs they do not
  // carry). Also the empirical share where no law can be fitted.
  static std::vector<double> MemberPValues(const std::vector<double>& observed,
                                           const std::vector<std::vector<double>>& null,
                                           const std::vector<int>& forms);

  // The figures the motif's writers carry.
  static MotifSignificance Summarise(const RangeSignificance& range);

  // Numbers as every output writes them: p-values to 3 significant digits,
  // z to 2 decimals.
  static std::string FormatP(double p);
  static std::string FormatZ(double z);

  // The table that ends standard output: one line per range, the chosen one
  // marked, and what its columns mean; `rule` says how the chosen range
  // was picked.
  static constexpr const char* kSmallestTailRule =
      "the range with the smallest fitted p-value (ties: the higher z).";
  static std::string FormatSummary(const std::vector<RangeSignificance>& ranges, int chosen,
                                   int controls, long seed,
                                   const std::string& rule = kSmallestTailRule);
};

#endif
