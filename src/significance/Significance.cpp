// Significance of a range's best score: z-score and empirical p-value against
// the control searches, p-value from their fitted Gumbel law, and the
// Bonferroni adjustment for having picked the best of several ranges.
#include "Significance.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "GumbelFit.h"

namespace {

// The ladder for one hairpin, whose default lengths are 20 to 40: a short
// stem-loop, the default, and two larger elements.
constexpr LengthRange kLadder[] = {{16, 30}, {20, 40}, {30, 60}, {45, 90}};

// length x (hairpins + 1) / 2, rounded down or up, held in int.
int ScaledLength(int length, int hairpins, bool roundUp) {
  // The product is formed in long long, since a large length times the hairpin count could
  // overflow int.
  const long long twice = static_cast<long long>(length) * (static_cast<long long>(hairpins) + 1);
  // The remainder of the halving is 0 or 1, so rounding up adds it back: 45 with 2 hairpins gives
  // 135, hence 67 rounded down and 68 rounded up.
  const long long scaled = twice / 2 + (roundUp ? twice % 2 : 0);
  return static_cast<int>(std::min<long long>(scaled, INT_MAX));
}

// The format must take exactly one double; snprintf cuts text beyond 63 characters instead of
// overrunning the buffer.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The table's columns: name and width; the first is left-aligned.
struct Column {
  const char* name;
  int width;
};
constexpr Column kColumns[] = {
    {"lengths", 9},      {"best_score", 10}, {"controls", 8},       {"controls_mean", 13},
    {"controls_sd", 11}, {"gumbel_mu", 10},  {"gumbel_lambda", 13}, {"z", 8},
    {"empirical_p", 11}, {"fitted_p", 10},   {"adjusted_p", 10}};

// Pads each cell to its column's width without ending the line, so that the caller can add a mark
// or a note after it. A row may have fewer cells than kColumns but not more, as the cell's index
// selects the column.
void WriteRow(std::ostream& out, const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int width = kColumns[i].width;
    // A cell wider than its column gets no padding and is written whole, which pushes the rest of
    // the row to the right.
    const int pad = std::max(0, width - static_cast<int>(cells[i].size()));
    if (i == 0)
      line += cells[i] + std::string(pad, ' ');
    else
      line += "  " + std::string(pad, ' ') + cells[i];
  }
  out << line;
}

}  // namespace

std::vector<LengthRange> Significance::GetLengthRanges(int hairpins, bool lengthsGiven,
                                                       int minLength, int maxLength) {
  if (lengthsGiven) return {{minLength, maxLength}};
  std::vector<LengthRange> ranges;
  // Lower ends are rounded down and upper ends up, so scaling never narrows a range: with 2
  // hairpins 45-90 becomes 67-135 and 16-30 becomes 24-45.
  for (const LengthRange& range : kLadder)
    ranges.push_back({ScaledLength(range.minLength, hairpins, false),
                      ScaledLength(range.maxLength, hairpins, true)});
  return ranges;
}

RangeSignificance Significance::AssessRange(const LengthRange& range,
                                            const std::optional<double>& bestScore,
                                            const std::vector<std::optional<double>>& controlScores,
                                            int rangeCount) {
  RangeSignificance result;
  result.range = range;
  result.rangeCount = rangeCount;
  // Counts the controls without a profile too, because the empirical p-value divides by all the
  // searches made.
  result.controls = static_cast<int>(controlScores.size());
  std::vector<double> found;
  for (const std::optional<double>& score : controlScores)
    if (score) found.push_back(*score);
  result.controlsWithProfile = static_cast<int>(found.size());

  if (!found.empty()) {
    double sum = 0.0;
    for (double score : found) sum += score;
    result.controlMean = sum / static_cast<double>(found.size());
    double squares = 0.0;
    for (double score : found)
      squares += (score - result.controlMean) * (score - result.controlMean);
    // One score has no sample deviation (n - 1 would be 0), so controlSd stays 0 and no z is
    // computed below.
    if (found.size() > 1)
      result.controlSd = std::sqrt(squares / static_cast<double>(found.size() - 1));
  }
  // With too few distinct scores, or none, the fit comes back unfitted with mu and lambda 0;
  // fitted must be read before either.
  const GumbelFit fit = GumbelFit::FitScores(found);
  result.fitted = fit.IsFitted();
  result.mu = fit.GetMu();
  result.lambda = fit.GetLambda();

  result.hasProfile = bestScore.has_value();
  // The control figures are already filled in here; z stays absent and the p-values keep their
  // default of 1.
  if (!result.hasProfile) return result;
  const double score = *bestScore;
  result.bestScore = score;
  if (result.controlSd > 0.0) {
    result.hasZ = true;
    result.z = (score - result.controlMean) / result.controlSd;
  }
  const auto atLeast =
      std::count_if(found.begin(), found.end(), [&](double s) { return s >= score; });
  // The observed search counts as one of the sets, so p cannot be 0. With 99 controls, 60 of them
  // with a profile and 4 scoring at least as high, it is 5 / 100.
  result.empiricalP = static_cast<double>(1 + atLeast) / static_cast<double>(result.controls + 1);
  if (result.fitted) result.fittedP = fit.GetSurvival(score);
  // GetRankingP reads fitted, fittedP and empiricalP, so this comes after all three are set. Over
  // 4 ranges 0.02 becomes 0.08, while 0.4 is capped at 1.
  result.adjustedP = std::min(1.0, result.GetRankingP() * rangeCount);
  return result;
}

int Significance::ChooseRange(const std::vector<RangeSignificance>& ranges) {
  int chosen = -1;
  for (int i = 0; i < static_cast<int>(ranges.size()); ++i) {
    const RangeSignificance& range = ranges[i];
    if (!range.hasProfile) continue;
    if (chosen < 0) {
      chosen = i;
      continue;
    }
    const RangeSignificance& best = ranges[chosen];
    // The unadjusted p-values are compared, since the cap would make ties: over 4 ranges 0.3 and
    // 0.4 both adjust to 1.
    const double p = range.GetRankingP(), bestP = best.GetRankingP();
    // A missing z (controls without spread) ranks below any z.
    const double z = range.hasZ ? range.z : -HUGE_VAL, bestZ = best.hasZ ? best.z : -HUGE_VAL;
    // Both comparisons are strict, so a full tie, including two missing z, keeps the earlier
    // range.
    if (p < bestP || (p == bestP && z > bestZ)) chosen = i;
  }
  return chosen;
}

int Significance::ChooseCarriedRange(const std::vector<RangeSignificance>& first,
                                     const std::vector<unsigned>& firstMembers,
                                     unsigned leastMembers, std::vector<bool>& passedOver) {
  passedOver.assign(first.size(), false);
  // Ranges are passed over by clearing hasProfile in this copy, which ChooseRange skips; the
  // caller's figures stay intact and the returned index fits both vectors.
  std::vector<RangeSignificance> carried = first;
  bool anyCarried = false;
  for (std::size_t r = 0; r < first.size(); ++r) {
    // A range with no entry in firstMembers counts as having too few. With members 2 and 5 and a
    // least of 3, only the first range is passed over, even if its p-value is smaller.
    passedOver[r] = r >= firstMembers.size() || firstMembers[r] < leastMembers;
    anyCarried = anyCarried || !passedOver[r];
    if (passedOver[r]) carried[r].hasProfile = false;
  }
  const int chosen = ChooseRange(anyCarried ? carried : first);
  // With no range reaching leastMembers the choice was made among all of them, so none is reported
  // as passed over.
  if (!anyCarried) passedOver.assign(passedOver.size(), false);
  return chosen;
}

std::vector<double> Significance::MemberPValues(const std::vector<double>& observed,
                                                const std::vector<std::vector<double>>& null,
                                                const std::vector<int>& forms) {
  // A sequence lacking a score for some form keeps an empty group here: the indices stay aligned
  // with the fits, and the shared scale is estimated from complete sequences alone.
  std::vector<std::vector<double>> full(null.size());
  for (std::size_t s = 0; s < null.size(); ++s)
    if (null[s].size() == static_cast<std::size_t>(forms[s])) full[s] = null[s];
  const std::vector<GumbelFit> fits = GumbelFit::FitSharedScale(full);
  std::vector<double> p(observed.size());
  for (std::size_t s = 0; s < observed.size(); ++s) {
    // Forms without a window start the count, as if they fitted at least as well. With 20 forms,
    // 18 scores and 3 of those reaching the observed fit, the count is 5 and the share 6 / 21.
    int atLeast = forms[s] - static_cast<int>(null[s].size());
    for (double score : null[s]) atLeast += score >= observed[s] ? 1 : 0;
    const double empirical = (1.0 + atLeast) / (forms[s] + 1.0);
    p[s] = !full[s].empty() && fits[s].IsFitted() ? fits[s].GetSurvival(observed[s]) : empirical;
  }
  return p;
}

// The hasZ and fitted flags travel with the figures, because z, mu and lambda are plain zeros
// where they could not be computed.
MotifSignificance Significance::Summarise(const RangeSignificance& range) {
  MotifSignificance significance;
  significance.present = true;
  significance.minLength = range.range.minLength;
  significance.maxLength = range.range.maxLength;
  significance.hasZ = range.hasZ;
  significance.z = range.z;
  significance.empiricalP = range.empiricalP;
  significance.fitted = range.fitted;
  significance.fittedP = range.fittedP;
  significance.gumbelMu = range.mu;
  significance.gumbelLambda = range.lambda;
  significance.adjustedP = range.adjustedP;
  significance.controls = range.controls;
  significance.ranges = range.rangeCount;
  return significance;
}

std::string Significance::FormatP(double p) { return Format("%.3g", p); }

std::string Significance::FormatZ(double z) { return Format("%.2f", z); }

std::string Significance::FormatSummary(const std::vector<RangeSignificance>& ranges, int chosen,
                                        int controls, long seed, const std::string& rule) {
  std::ostringstream out;
  out << "\nSignificance of each length range: its best score against the best scores of "
      << controls << " control set" << (controls == 1 ? "" : "s")
      << " (every sequence shuffled, its dinucleotide counts kept; seed " << seed << ")\n\n";
  std::vector<std::string> header;
  for (const Column& column : kColumns) header.push_back(column.name);
  WriteRow(out, header);
  out << "\n";

  // These flags gather what the rows show, so that the notes under the table appear only when a
  // row needs them.
  bool anyUnfitted = false, anyControlMissing = false;
  for (int i = 0; i < static_cast<int>(ranges.size()); ++i) {
    const RangeSignificance& range = ranges[i];
    const std::string lengths =
        std::to_string(range.range.minLength) + "-" + std::to_string(range.range.maxLength);
    if (!range.hasProfile) {
      // A row with only its lengths; skipping the rest also keeps this range from raising the
      // flags for the notes.
      WriteRow(out, {lengths});
      out << "  no profile\n";
      continue;
    }
    const bool haveControls = range.controlsWithProfile > 0;
    anyUnfitted = anyUnfitted || !range.fitted;
    anyControlMissing = anyControlMissing || range.controlsWithProfile < range.controls;
    WriteRow(out, {lengths, Format("%.4f", range.bestScore),
                   std::to_string(range.controlsWithProfile) + "/" + std::to_string(range.controls),
                   haveControls ? Format("%.4f", range.controlMean) : "NA",
                   range.controlsWithProfile > 1 ? Format("%.4f", range.controlSd) : "NA",
                   range.fitted ? Format("%.4f", range.mu) : "NA",
                   range.fitted ? Format("%.4g", range.lambda) : "NA",
                   range.hasZ ? FormatZ(range.z) : "NA", FormatP(range.empiricalP),
                   range.fitted ? FormatP(range.fittedP) : "NA", FormatP(range.adjustedP)});
    // A chosen of -1 matches no row, so nothing is marked and the line explaining the mark is left
    // out below.
    out << (i == chosen ? "  *\n" : "\n");
  }

  out << "\n";
  if (chosen >= 0)
    out << "* the motif reported first: " << rule << "\n";
  const std::size_t count = ranges.size();
  out << "adjusted_p: the fitted p-value times the " << count << " range" << (count == 1 ? "" : "s")
      << " searched (Bonferroni), at most 1.\n";
  out << "p-values: the chance that shuffled sequences of the same dinucleotide composition give "
         "a best score at least this high.\n";
  if (anyControlMissing)
    out << "controls: the control sets whose search found a profile; the others count as "
           "scoring lower.\n";
  if (anyUnfitted)
    out << "NA fitted_p: the fit cannot be made (fewer than " << GumbelFit::kMinDistinctScores
        << " distinct control scores); the empirical p-value only, and adjusted_p adjusts it.\n";
  return out.str();
}

namespace {

// The p-value of one searched set's best score at one range against the
// other sets' (missing: that search found no profile, which counts as
// scoring lower): the Gumbel tail where a fit can be made, else the
// empirical share.
double TailAgainstOthers(const std::vector<std::optional<double>>& scores, std::size_t self) {
  // A set without a profile gets the largest possible p-value, so it cannot look extreme at this
  // range.
  if (!scores[self]) return 1.0;
  const double observed = *scores[self];
  std::vector<double> others;
  int atLeast = 0;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    if (i == self || !scores[i]) continue;
    others.push_back(*scores[i]);
    atLeast += *scores[i] >= observed ? 1 : 0;
  }
  const GumbelFit fit = GumbelFit::FitScores(others);
  if (fit.IsFitted()) return fit.GetSurvival(observed);
  // The divisor counts the set itself and the missing ones: among 5 sets, one missing and one
  // scoring at least as high, the share is 2 / 5.
  return (1.0 + atLeast) / static_cast<double>(scores.size());
}

}  // namespace

double Significance::PermutationP(const std::vector<std::vector<std::optional<double>>>& scores) {
  // Every set, the input (0) and each control, is judged as the input is:
  // its smallest tail over the ranges, against the other sets. Under no
  // motif the input is one more control, so its rank among the sets is
  // uniform: (1 + k) / (1 + n) is a valid p-value whatever the true law of
  // the scores. Only where the input beats every control does the fitted
  // tail (times the ranges) say how far beyond them it lies.
  if (scores.empty() || scores[0].empty()) return 1.0;
  // The first range gives the number of sets; the other ranges must hold as many entries, in the
  // same order, since one index means the same set throughout.
  const std::size_t sets = scores[0].size();
  std::vector<double> least(sets, 1.0);
  // A law is fitted anew for each set at each range, so 4 ranges of 100 sets take up to 400 fits
  // and the work grows faster than the number of controls.
  for (const std::vector<std::optional<double>>& range : scores)
    for (std::size_t i = 0; i < sets; ++i)
      least[i] = std::min(least[i], TailAgainstOthers(range, i));
  int asExtreme = 0;
  // A tie counts against the input. An input with no score anywhere has a least tail of 1, which
  // each control reaches, so its rank is 1.
  for (std::size_t i = 1; i < sets; ++i) asExtreme += least[i] <= least[0] ? 1 : 0;
  const double rank = (1.0 + asExtreme) / static_cast<double>(sets);
  bool anyScore = false;
  for (const std::vector<std::optional<double>>& range : scores)
    anyScore = anyScore || range.front().has_value();
  if (asExtreme > 0 || !anyScore) return rank;
  // With 19 controls all beaten the rank is 1 / 20. Over 4 ranges a least tail of 0.002 lowers
  // that to 0.008, while 0.03 would give 0.12 and the rank of 0.05 stands.
  return std::min(rank, std::min(1.0, least[0] * static_cast<double>(scores.size())));
}

// Takes the scores by value because it erases the input's entries in the other columns. Those then
// give the input a tail of 1, leaving `column` to decide its least tail, while the number of
// columns still multiplies the fitted tail in PermutationP.
double Significance::PermutationPOf(std::vector<std::vector<std::optional<double>>> scores,
                                    std::size_t column) {
  for (std::size_t c = 0; c < scores.size(); ++c)
    if (c != column && !scores[c].empty()) scores[c][0].reset();
  return PermutationP(scores);
}
