// Motifs of some sequences on the run's AlignmentManager: searches with
// skips and masks, the member test on the workers, the findings and the
// summary.
#include "MotifsRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <utility>

#include "AlignmentManager.h"
#include "AutoSearch.h"
#include "Background.h"
#include "ElementRefiner.h"
#include "MemberTest.h"
#include "MotifBuilder.h"
#include "NullForms.h"
#include "Profile.h"
#include "Region.h"
#include "ResultsFileWriter.h"
#include "Sequence.h"
#include "WorkerPool.h"

namespace {

// Fewer members than this leave nothing worth masking and searching again.
constexpr unsigned kLeastMembers = 3;

// The format must take exactly one double. Text longer than 63 characters is cut, as snprintf is
// bounded by the buffer; "%.4f" turns 12.34567 into 12.3457.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

const char* FitName(MemberTest::Fit fit) {
  switch (fit) {
    case MemberTest::Fit::kAlignment: return "alignment";
    case MemberTest::Fit::kModel: return "model";
    case MemberTest::Fit::kExtension: break;
  }
  return "extension";
}

// The end of the motif table's heading: which fit judged the members.
const char* FitHeading(MemberTest::Fit fit) {
  switch (fit) {
    case MemberTest::Fit::kAlignment: return ", fit by aligned log-odds score";
    case MemberTest::Fit::kModel: return ", fit by consensus model score";
    case MemberTest::Fit::kExtension: break;
  }
  return "";
}

MotifRow DescribeWindow(const Region& region, const MemberTest::Row& tested) {
  MotifRow row;
  const Sequence& sequence = *region.GetParent();
  row.sequence = &sequence;
  row.sequenceName = sequence.GetName();
  row.sequenceLetters = sequence.GetSharedLetters();
  row.rna = sequence.IsRna();
  if (region.HasPosition()) {
    // Region starts count from 0, rows from 1 with the end included: start 9 and size 20 become 10
    // to 29. A region without a position leaves the row's start and end untouched.
    row.start = region.GetStart() + 1;
    row.end = region.GetStart() + region.GetSize();
  }
  std::string letters = region.GetSequence();
  Sequence::UpperCaseLetters(letters);
  row.letters = std::move(letters);
  row.structure = region.GetStructure();
  row.energy = region.GetEnergy();
  row.hasMembership = true;
  row.member = tested.member;
  row.memberP = tested.p;
  row.memberQ = tested.q;
  return row;
}

}  // namespace

// True as soon as a row of the motif and a row of a reported motif, on the same sequence, overlap
// in any of their spans. Sequences are compared by pointer, so both motifs must come from the same
// run's sequences.
bool MotifsRun::SharesWindow(const Motif& motif, const std::vector<Motif>& reported) {
  // A row's spans: its window, and its refined element where it has one.
  auto spans = [](const Motif& of, std::size_t index) {
    // Refined rows are paired with the motif's rows by index, and a refined row without a position
    // adds no span.
    std::vector<std::pair<int, int>> out{{of.rows[index].start, of.rows[index].end}};
    if (!of.refined.empty() && index < of.refined[0].rows.size() &&
        of.refined[0].rows[index].HasPosition())
      out.emplace_back(of.refined[0].rows[index].start, of.refined[0].rows[index].end);
    return out;
  };
  for (std::size_t r = 0; r < motif.rows.size(); ++r)
    for (const Motif& other : reported)
      for (std::size_t t = 0; t < other.rows.size(); ++t) {
        if (other.rows[t].sequence != motif.rows[r].sequence) continue;
        // A start of 0 marks a row without a position. Overlap cannot be ruled out there, so the
        // motif counts as sharing a window.
        if (motif.rows[r].start == 0 || other.rows[t].start == 0) return true;
        // Both ends are included: 10-29 and 29-50 share position 29 and overlap, 10-29 and 30-50
        // do not, since 30 <= 29 fails.
        for (const auto& [start, end] : spans(motif, r))
          for (const auto& [takenStart, takenEnd] : spans(other, t))
            if (start <= takenEnd && takenStart <= end) return true;
      }
  return false;
}

// Fills the findings up to the number of motifs asked for from the ranges not chosen. Each turn
// takes the eligible motif with the smallest permutation p-value, until one is not significant or
// none is left. The motifs taken are moved out of chains. Returns the table of candidates, empty
// when there was none.
std::string MotifsRun::AddOtherRanges(int chosen, std::vector<std::vector<Step>>& chains,
                                      const std::vector<std::vector<RangeSignificance>>& figures,
                                      const SetScores& setScores) const {
  // Every motif of every range's chain is a column. The chosen chain
  // offers none: its reported motifs are taken and it ends where a motif is
  // not significant; its other columns still count for the control sets.
  std::vector<std::vector<std::optional<double>>> columns;
  std::vector<std::pair<std::size_t, std::size_t>> at;  // range, position
  for (std::size_t r = 0; r < setScores.size(); ++r)
    for (std::size_t k = 0; k < setScores[r].size() && k < chains[r].size(); ++k) {
      columns.push_back(setScores[r][k]);
      at.emplace_back(r, k);
    }
  std::vector<bool> taken(columns.size(), false);
  for (std::size_t c = 0; c < columns.size(); ++c)
    taken[c] = at[c].first == static_cast<std::size_t>(chosen);
  std::ostringstream out;
  bool any = false;
  while (_findings.motifs.size() < static_cast<std::size_t>(_settings.motifs)) {
    std::size_t best = columns.size();
    // Above any p-value, so the first eligible column is accepted. The strict comparison below
    // leaves a tie with the earlier column, that is the earlier range, then the earlier position.
    double bestP = 2.0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const Step& step = chains[at[c].first][at[c].second];
      // The overlap test is repeated each turn because the list of reported motifs grows. taken is
      // tested first, so a motif already moved out is not looked at again.
      if (taken[c] || step.members < kLeastMembers || SharesWindow(step.motif, _findings.motifs))
        continue;
      const double p = Significance::PermutationPOf(columns, c);
      if (p < bestP) {
        best = c;
        bestP = p;
      }
    }
    if (best == columns.size()) break;
    const auto [r, k] = at[best];
    Step& step = chains[r][k];
    const bool reportedHere = bestP <= kSignificance;
    if (!any)
      out << "\nFurther motifs of the other searches (of any range; members on none of the "
             "windows of the motifs reported), judged against every control set's motifs of "
             "every range and position:\n\nmotif\tlengths\tmotif_of_range\tmembers\t"
             "evidence\tadjusted_p\treported\n";
    any = true;
    const LengthRange& range = _settings.ranges[r];
    out << (reportedHere ? std::to_string(_findings.motifs.size() + 1) : "-") << "\t"
        << range.minLength << "-" << range.maxLength << "\t" << k + 1 << "\t" << step.members
        << "/" << step.tested << "\t" << Format("%.4f", step.evidence) << "\t"
        << Significance::FormatP(bestP) << "\t" << (reportedHere ? "yes" : "no") << "\n";
    // The columns do not change between turns, so every candidate left has a p-value at least as
    // large; the failing one is listed with a dash and ends the search.
    if (!reportedHere) break;
    taken[best] = true;
    Motif motif = std::move(step.motif);
    motif.motifNumber = static_cast<int>(_findings.motifs.size()) + 1;
    // A copy, so that the figures of the range itself keep their p-value while the reported motif
    // carries the one it was judged by here.
    RangeSignificance figure = figures[r][k];
    figure.adjustedP = bestP;
    motif.significance = Significance::Summarise(figure);
    if (_settings.background != nullptr)
      motif.significance.controlsKind = "background-window (" + _settings.backgroundName + ")";
    _findings.motifs.push_back(std::move(motif));
  }
  return out.str();
}

double MotifsRun::Judged(const Step& step) { return step.evidence; }

// Returns the range to report: chosen, unless it and other ranges lie beyond every control, when
// the one with the most evidence wins. On equal evidence chosen stays.
int MotifsRun::PreferEvidence(const std::vector<RangeSignificance>& first,
                              const std::vector<double>& evidence,
                              const std::vector<bool>& passedOver, int chosen, int controls) {
  // Where first motifs of several ranges lie beyond every control, their
  // fitted tails, far out, hardly tell them apart; -ln p of each member
  // against its own sequence's null forms is on the same scale in every
  // range.
  const auto beyond = [&](std::size_t r) {
    // The product asks for an empirical p-value of at most 1 / (controls + 1): with 99 controls
    // 0.01 * 100 = 1 passes and 0.02 * 100 = 2 does not. The 1e-9 absorbs rounding.
    const RangeSignificance& f = first[r];
    return r < evidence.size() && !(r < passedOver.size() && passedOver[r]) && f.hasProfile &&
           f.fitted && f.empiricalP * (controls + 1) <= 1.0 + 1e-9 && f.adjustedP <= kSignificance;
  };
  if (chosen < 0 || !beyond(static_cast<std::size_t>(chosen))) return chosen;
  int best = chosen;
  for (std::size_t r = 0; r < first.size(); ++r)
    if (beyond(r) && evidence[r] > evidence[static_cast<std::size_t>(best)])
      best = static_cast<int>(r);
  return best;
}

// Sum of -ln p over the count smallest p-values. For 0.5, 0.01 and 0.1 with a count of 2 it is
// 4.605 + 2.303 = 6.908. A count below two gives no evidence. The vector is taken by value because
// it is sorted here.
double MotifsRun::Evidence(std::vector<double> p, std::size_t count) {
  if (count < 2) return 0.0;
  std::sort(p.begin(), p.end());
  double sum = 0.0;
  // The floor of 1e-300 keeps the logarithm finite for a p-value of 0, which then adds about
  // 690.8.
  for (std::size_t i = 0; i < count && i < p.size(); ++i) sum -= std::log(std::max(p[i], 1e-300));
  return sum;
}

MotifsRun::MotifsRun(AlignmentManager& manager, RunFindings& findings, Settings settings)
    : _manager(manager), _findings(findings), _settings(std::move(settings)) {}

void MotifsRun::DescribeSettings() const {
  _findings.membersMode = true;
  _findings.settings.emplace_back("motifs searched (--motifs)", std::to_string(_settings.motifs));
  _findings.settings.emplace_back("member q-value (--member-q)",
                                  Significance::FormatP(_settings.memberQ));
  _findings.settings.emplace_back("member fit (--member-fit)", FitName(_settings.fit));
  _findings.settings.emplace_back("null forms per sequence", std::to_string(_settings.nullForms) +
                                                                 ", " + DescribeControls());
}

std::string MotifsRun::DescribeControls() const {
  if (_settings.background != nullptr)
    return "windows of background file '" + _settings.backgroundName + "'";
  return "dinucleotide-shuffled";
}

// Searches the range up to motifs times, each search with the windows of the motifs before it
// masked. With letters null it works on the run's own manager, builds the reported motifs and
// records the masks; otherwise it searches the control set in letters, and masks and members must
// hold an entry for each of the motifs asked for.
std::vector<MotifsRun::Step> MotifsRun::Chain(const LengthRange& range,
                                              const std::vector<std::string>* letters,
                                              const NullForms& forms, int motifs,
                                              const std::vector<AlignmentManager::Mask>* masks,
                                              const std::vector<unsigned>* members) const {
  // A control set's chain runs in a quiet run of its own, in the calling
  // thread: several may run at once.
  std::unique_ptr<AlignmentManager> control;
  if (letters != nullptr) control = _manager.MakeControlRun(*letters);
  AlignmentManager& run = letters != nullptr ? *control : _manager;
  const SearchSettings search = run.GetSettings();
  const MemberTest test(run.GetWorkerPool(), search.maxLengthDifference, _settings.memberQ,
                        Significance::MemberPValues, _settings.fit);
  std::vector<Step> steps;
  AlignmentManager::Mask mask(forms.CountSequences());
  for (int k = 1; k <= motifs; ++k) {
    // A control set takes the input's mask for the same position in the chain instead of one grown
    // from its own finds, so both are searched with the same stretches hidden.
    if (masks != nullptr) mask = (*masks)[static_cast<std::size_t>(k) - 1];
    run.SetMask(mask);
    bool tested = false;
    Step step;
    std::vector<std::pair<std::size_t, std::pair<int, int>>> taken;
    std::vector<const Sequence*> searched;  // the mask's order
    // The handler gets the profiles during SearchRange. It captures step, taken and other locals
    // by reference, so it has to be removed before they go out of scope.
    run.SetSearchEndHandler([&](const std::vector<Profile*>& profiles,
                                const std::vector<Sequence*>& sequences) {
      if (profiles.empty()) return;
      searched.assign(sequences.begin(), sequences.end());
      std::vector<MemberTest::Subject> subjects;
      // Index i stands for the same sequence in sequences, forms and mask; a sequence beyond the
      // mask's end has nothing masked.
      for (std::size_t i = 0; i < sequences.size(); ++i)
        subjects.push_back({sequences[i], forms.GetForms(i),
                            i < mask.size() ? mask[i] : std::vector<std::pair<int, int>>()});
      const MemberTest::Result result = test.Run(*profiles[0], subjects);
      tested = true;
      step.members = result.CountMembers();
      step.tested = static_cast<unsigned>(result.rows.size());
      std::vector<double> p;
      for (const MemberTest::Row& row : result.rows) p.push_back(row.p);
      // A control set is judged on as many rows as the input's motif has
      // members, its smallest p-values, so that every set has the figure.
      step.evidence = Evidence(
          p, letters != nullptr ? (*members)[static_cast<std::size_t>(k) - 1] : step.members);
      if (letters != nullptr) return;
      // Member windows are kept as a 0-based start and an end past the last letter, the form the
      // masks use: start 9 and size 20 give (9, 29).
      for (const MemberTest::Row& row : result.rows)
        if (row.member)
          taken.push_back({row.subject,
                           {row.window->GetStart(), row.window->GetStart() + row.window->GetSize()}});
      // The findings' motif: its members aligned among themselves, then
      // every other sequence's best window.
      Motif& motif = step.motif;
      // Without a profile of the members the motif gets no aligned rows; it keeps just the score
      // of the search's first profile.
      if (result.profile) motif = MotifBuilder::BuildMotif(*result.profile, 0, 1);
      else {
        motif.score = profiles[0]->GetScore(false);
        motif.scoreText = MotifBuilder::FormatScore(motif.score);
      }
      motif.search = _manager.GetSearchCount();
      motif.rank = 1;
      motif.motifNumber = k;
      // Rows built from the member profile are all members; the tested row of the same sequence
      // supplies their p- and q-values.
      for (MotifRow& row : motif.rows)
        for (const MemberTest::Row& tested : result.rows)
          if (subjects[tested.subject].sequence == row.sequence) {
            row.hasMembership = true;
            row.member = true;
            row.memberP = tested.p;
            row.memberQ = tested.q;
          }
      for (const MemberTest::Row& tested : result.rows)
        if (!tested.member) motif.nonMembers.push_back(DescribeWindow(*tested.window, tested));
    });
    const std::optional<double> best = run.SearchRange(range.minLength, range.maxLength, nullptr);
    // Handler and mask are taken off before the loop can be left, so neither outlives this search.
    run.SetSearchEndHandler(nullptr);
    run.SetMask({});
    if (!best || !tested) break;
    step.score = *best;
    // Stored before this motif's own windows are added below: the control sets must be searched
    // under the mask this search had.
    if (letters == nullptr) step.mask = mask;
    steps.push_back(std::move(step));
    // The input stops at a motif of too few members; a control set goes on
    // to as many motifs as the input has, so that each has its null.
    if (letters == nullptr && steps.back().members < kLeastMembers) break;
    for (const auto& [subject, window] : taken) mask[subject].push_back(window);
    if (letters == nullptr && _settings.elementReach > 0 && _settings.motifs > 1) {
      // A motif's members hold whole elements: masked so, an element's
      // other hairpins do not come back as a motif of their own (nor, in
      // another range's search, as a further motif). The control sets are
      // masked where the input is. A single motif needs no mask.
      Motif& motif = steps.back().motif;
      // The refined motif stays with the step: SharesWindow reads its spans later, and Run clears
      // it from the findings at the end unless refinement was asked for.
      motif.refined = {ElementRefiner::Refine(motif, _settings.elementReach, nullptr, true,
                                              &run.GetWorkerPool())};
      // Refined rows count from 1 with the end included, masks from 0 with the end past the last
      // letter, so 10 to 29 becomes (9, 29): only the start is shifted.
      for (const MotifRow& row : motif.refined[0].rows)
        for (std::size_t i = 0; i < searched.size() && i < mask.size(); ++i)
          if (row.HasPosition() && searched[i] == row.sequence)
            mask[i].emplace_back(row.start - 1, row.end);
    }
  }
  return steps;
}

// figures is null when no control sets were searched; otherwise it needs one entry for each step,
// in the same order.
std::string MotifsRun::FormatMotifs(const LengthRange& range, const std::vector<Step>& steps,
                                    const std::vector<RangeSignificance>* figures) const {
  std::ostringstream out;
  out << "\nMotifs of length range " << range.minLength << "-" << range.maxLength
      << ": members are sequences whose q-value is at most "
      << Significance::FormatP(_settings.memberQ) << " against " << _settings.nullForms
      << " null forms each (" << DescribeControls() << ")"
      << FitHeading(_settings.fit) << "\n\n";
  out << "motif\tmembers\tbest_score\tevidence";
  if (figures != nullptr) out << "\tz\tempirical_p\tfitted_p\tadjusted_p\treported";
  out << "\n";
  for (std::size_t k = 0; k < steps.size(); ++k) {
    out << k + 1 << "\t" << steps[k].members << "/" << steps[k].tested << "\t"
        << Format("%.4f", steps[k].score) << "\t" << Format("%.4f", steps[k].evidence);
    if (figures != nullptr) {
      const RangeSignificance& f = (*figures)[k];
      out << "\t" << (f.hasZ ? Significance::FormatZ(f.z) : "NA") << "\t"
          << Significance::FormatP(f.empiricalP) << "\t"
          << (f.fitted ? Significance::FormatP(f.fittedP) : "NA") << "\t"
          << Significance::FormatP(f.adjustedP) << "\t"
          << (f.adjustedP <= kSignificance && steps[k].members >= kLeastMembers ? "yes" : "no");
    }
    out << "\n";
  }
  if (steps.empty()) out << "(no profile)\n";
  if (figures != nullptr && steps.size() > 1)
    out << "Every motif is judged by its evidence, the sum of -ln member_p over its members, "
           "against the same figure of every control set, searched with the input's windows of "
           "the motifs before masked and summed over as many of its smallest member p-values.\n";
  return out.str();
}

// Works in a fixed order: every range's chain on the input and, in auto mode, its control sets;
// then the choice of the range, the final p-values, and the summary and findings. An empty string
// is returned when no range can be chosen.
std::string MotifsRun::Run() const {
  std::vector<std::string> letters;
  std::vector<int> lengths;
  for (int i = 0; i < _manager.CountSequences(); ++i) {
    letters.push_back(_manager.GetSequenceAtIndex(i)->GetLetters());
    lengths.push_back(_manager.GetSequenceAtIndex(i)->GetLength());
  }
  const std::uint64_t seed = static_cast<std::uint64_t>(_settings.seed);
  NullForms forms(letters, _settings.nullForms, seed, _settings.background,
                  _manager.GetAlphabet());
  _manager.SetSkipsAllowed(true);
  const int rangeCount = static_cast<int>(_settings.ranges.size());
  std::ostream& messages = _manager.GetMessageStream();
  std::vector<std::vector<Step>> chains;
  std::vector<std::vector<RangeSignificance>> figures;
  SetScores setScores(rangeCount);
  for (int r = 0; r < rangeCount; ++r) {
    const LengthRange& range = _settings.ranges[r];
    if (rangeCount > 1)
      messages << "\nLength range " << r + 1 << " of " << rangeCount << ": " << range.minLength
                << "-" << range.maxLength << "\n\n" << std::flush;
    // The null forms are prepared for this range's window lengths before Chain reads them.
    forms.Produce(_manager.MakeWindowTests(range.minLength, range.maxLength), _manager);
    chains.push_back(Chain(range, nullptr, forms, _settings.motifs));
    // Pushed before the continue, so that figures has an entry for each range even when no
    // controls are searched.
    figures.emplace_back();
    if (!_settings.autoMode) continue;
    const std::vector<Step>& input = chains.back();
    std::vector<std::vector<std::optional<double>>> control(input.size());
    std::vector<AlignmentManager::Mask> masks;
    std::vector<unsigned> members;
    for (const Step& step : input) {
      masks.push_back(step.mask);
      members.push_back(step.members);
    }
    if (!input.empty()) {
      messages << "Control searches (" << _settings.controls << " sets, up to " << input.size()
                << " motif" << (input.size() == 1 ? "" : "s") << " each): " << std::flush;
      // The control sets' chains side by side, each on one worker; the marks
      // count the sets done, whichever they are.
      std::vector<std::vector<Step>> chainOfSet(static_cast<std::size_t>(_settings.controls));
      std::mutex telling;
      int done = 0;
      _manager.GetWorkerPool().Run(chainOfSet.size(), [&](std::size_t c, int) {
        const int set = static_cast<int>(c);
        // The set is made from the letters, the seed and its number, not from the range. Set 5 is
        // therefore the same sequences in every range, which is what lets its figures be compared
        // across ranges.
        const std::vector<std::string> controlSet =
            _settings.background != nullptr
                ? _settings.background->MakeControlSet(letters, seed, set)
                : AutoSearch::MakeControlSet(letters, seed, set);
        chainOfSet[c] =
            Chain(range, &controlSet, forms, static_cast<int>(input.size()), &masks, &members);
        const std::lock_guard<std::mutex> lock(telling);
        messages << ((done + 1) % 10 == 0 ? '|' : '.') << std::flush;
        ++done;
      });
      // Collected by set number after all are done, not in order of finishing, so control[k][c]
      // belongs to set c in every range. A chain that ended before motif k gives an empty value,
      // keeping the columns equally long.
      for (const std::vector<Step>& steps : chainOfSet)
        for (std::size_t k = 0; k < input.size(); ++k)
          control[k].push_back(k < steps.size() ? std::optional<double>(Judged(steps[k]))
                                                : std::nullopt);
      messages << " done\n";
    }
    for (std::size_t k = 0; k < input.size(); ++k) {
      figures.back().push_back(
          Significance::AssessRange(range, Judged(input[k]), control[k], rangeCount));
      // The input goes first: index 0 is the input's figure and index c + 1 that of control set c.
      // The choice of the range below relies on this when it clears entry 0.
      std::vector<std::optional<double>> sets{Judged(input[k])};
      sets.insert(sets.end(), control[k].begin(), control[k].end());
      setScores[r].push_back(sets);
    }
  }
  _manager.SetSkipsAllowed(false);

  // The range reported: with --auto the one whose first motif is the most
  // significant, as without --members.
  int chosen = 0;
  std::string summary;
  if (_settings.autoMode) {
    // Has one entry per range; a range without a motif is assessed with no score, so that indices
    // still match the ranges.
    std::vector<RangeSignificance> first;
    for (int r = 0; r < rangeCount; ++r)
      first.push_back(figures[r].empty()
                          ? Significance::AssessRange(_settings.ranges[r], std::nullopt, {}, rangeCount)
                          : figures[r][0]);
    // A range whose first motif has too few members to mask and report is
    // passed over while another range has one; for the p-value its input
    // score then counts as missing, which can only raise it.
    std::vector<unsigned> firstMembers;
    for (int r = 0; r < rangeCount; ++r)
      firstMembers.push_back(chains[r].empty() ? 0u : chains[r][0].members);
    std::vector<bool> passedOver;
    chosen = Significance::ChooseCarriedRange(first, firstMembers, kLeastMembers, passedOver);
    if (chosen < 0) return "";
    const int smallestTail = chosen;
    std::vector<double> evidence;
    for (int r = 0; r < rangeCount; ++r)
      evidence.push_back(chains[r].empty() ? 0.0 : chains[r][0].evidence);
    chosen = PreferEvidence(first, evidence, passedOver, chosen, _settings.controls);
    // Read before first[chosen] is overwritten with the permutation figure.
    const double ownTail = first[static_cast<std::size_t>(chosen)].adjustedP;
    // The adjusted p-values that decide: the first motif's over every
    // range (ranges without a profile count as no motif), a further one's
    // on the chosen range, whose chain it belongs to.
    for (std::size_t k = 0; k < figures[chosen].size(); ++k) {
      std::vector<std::vector<std::optional<double>>> judged;
      if (k == 0) {
        // One place for the input and one for each control set: a range without motifs joins with
        // as many empty values, so that all columns have the same length.
        const std::size_t sets = static_cast<std::size_t>(_settings.controls) + 1;
        for (int r = 0; r < rangeCount; ++r) {
          judged.push_back(setScores[r].empty() ? std::vector<std::optional<double>>(sets)
                                                : setScores[r][0]);
          // Drops the input's score of a range passed over; its control scores still compete.
          if (passedOver[r]) judged.back()[0].reset();
        }
      } else {
        judged.push_back(setScores[chosen][k]);
      }
      figures[chosen][k].adjustedP = Significance::PermutationP(judged);
      // When evidence moved the choice, the p-value may not fall below the chosen range's own
      // adjusted one: 0.01 from the permutation with 0.03 before gives 0.03.
      if (k == 0 && chosen != smallestTail)
        figures[chosen][k].adjustedP = std::max(figures[chosen][k].adjustedP, ownTail);
    }
    first[chosen] = figures[chosen][0];
    summary = Significance::FormatSummary(
        first, chosen, _settings.controls, _settings.seed,
        "the range with the smallest fitted p-value (ties: the higher z); among ranges whose "
        "first motif lies beyond every control, the one with the most evidence.");
    // The figure judged is the first motif's evidence, not the search's
    // best score.
    const std::string lead = "its best score against the best scores of";
    // These replacements match wording that FormatSummary produces. If that wording changes, find
    // returns npos and the sentence stays as it was, so both have to be edited together.
    const std::size_t leadAt = summary.find(lead);
    if (leadAt != std::string::npos)
      summary.replace(leadAt, lead.size(),
                      "its first motif's evidence (the sum of -ln member_p over its members; "
                      "column best_score) against the same figure of");
    const std::string tail = "give a best score at least this high";
    const std::size_t tailAt = summary.find(tail);
    if (tailAt != std::string::npos)
      summary.replace(tailAt, tail.size(), "give a figure at least this high");
    if (_settings.background != nullptr) {
      const std::string shuffled = "(every sequence shuffled, its dinucleotide counts kept; seed ";
      const std::size_t at = summary.find(shuffled);
      if (at != std::string::npos)
        summary.replace(at, shuffled.size(),
                        "(for every sequence a window of its length from background file '" +
                            _settings.backgroundName + "'; seed ");
    }
  }
  // A reference, as the motifs are moved out of it below; the counts and scores in each step stay
  // usable.
  std::vector<Step>& reported = chains[static_cast<std::size_t>(chosen)];
  summary += FormatMotifs(_settings.ranges[chosen], reported,
                          _settings.autoMode ? &figures[chosen] : nullptr);
  for (std::size_t k = 0; k < reported.size(); ++k) {
    if (_settings.autoMode) {
      const RangeSignificance& f = figures[chosen][k];
      // Motifs are reported while they are significant and carried by
      // enough sequences to be a motif of some of them at all.
      if (f.adjustedP > kSignificance || reported[k].members < kLeastMembers) break;
      reported[k].motif.significance = Significance::Summarise(f);
      reported[k].motif.significance.chosen = true;
      if (_settings.background != nullptr)
        reported[k].motif.significance.controlsKind =
            "background-window (" + _settings.backgroundName + ")";
    }
    _findings.motifs.push_back(std::move(reported[k].motif));
  }
  // Other ranges are tried when the chosen one gave at least one motif and room is left. The
  // chosen chain's reported motifs are moved out by now; AddOtherRanges counts its columns as
  // taken and does not read them.
  if (_settings.autoMode && !_findings.motifs.empty() &&
      _findings.motifs.size() < static_cast<std::size_t>(_settings.motifs))
    summary += AddOtherRanges(chosen, chains, figures, setScores);
  // The elements masked are reported with --refine only (refined then
  // with the rest of the findings).
  if (!_settings.refine)
    for (Motif& motif : _findings.motifs) motif.refined.clear();
  if (_findings.motifs.empty() && _settings.autoMode) {
    _findings.noSignificantMotif = true;
    summary += "\nNo significant motif.\n";
  } else if (_findings.motifs.empty()) {
    summary += "\nNo motif found.\n";
  } else {
    // With 12 rows and 8 non-members the line reads 12 of 20 sequences: rows hold the members,
    // nonMembers the others that were tested.
    for (const Motif& motif : _findings.motifs)
      summary += "Motif " + std::to_string(motif.motifNumber) + ": carried by " +
                 std::to_string(motif.rows.size()) + " of " +
                 std::to_string(motif.rows.size() + motif.nonMembers.size()) + " sequences.\n";
  }
  if (!_manager.WritesResults()) return summary;
  const std::string fileName = _manager.GetResultsFileName();
  // A failed write is told in the messages and does not end the run; the summary is returned
  // either way.
  if (ResultsFileWriter::AppendText(summary, fileName))
    messages << "\nMotif summary has been saved to file '" << fileName << "'.\n";
  else
    messages << "\nMotif summary could not be saved to file '" << fileName << "'.\n";
  return summary;
}
