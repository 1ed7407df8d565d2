// Which sequences carry a motif: for every sequence, its best window's fit
// to the motif built without that sequence (so that no region judges
// itself), against the best fit that the sequence's null forms (shuffled
// letters or background windows, which carry nothing) reach; the p-values
// are turned into Benjamini-Hochberg q-values, and the members (q at most
// the threshold) are re-aligned among themselves and tested again until
// the set of members stays the same.
#ifndef HELIXSIEVE_MEMBERTEST_H
#define HELIXSIEVE_MEMBERTEST_H

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class Profile;
class Region;
class Sequence;
class WorkerPool;

class MemberTest {
 public:
  // A sequence to judge, with its candidate windows produced, and its null
  // forms with theirs.
  struct Subject {
    Sequence* sequence = nullptr;
    std::vector<Sequence*> nullForms;
    // Stretches of the sequence (0-based, end exclusive) taken by earlier
    // motifs, where the model fit never places the motif.
    std::vector<std::pair<int, int>> masked;
  };
  // The p-values of every subject's observed best fit at once, given the
  // best fits of every subject's null forms (a form without any window is
  // missing from its list), so that a law can be fitted to them together;
  // `forms` is each subject's number of null forms.
  using PValues = std::function<std::vector<double>(const std::vector<double>& observed,
                                                    const std::vector<std::vector<double>>& null,
                                                    const std::vector<int>& forms)>;

  struct Row {
    std::size_t subject = 0;    // index into the subjects
    const Region* window = nullptr;  // its best-fitting window
    double fit = 0.0;
    double p = 1.0;
    double q = 1.0;
    bool member = false;
  };
  struct Result {
    // The members' profile, aligned among themselves; null with fewer than
    // two members.
    std::unique_ptr<Profile> profile;
    // One row per subject that has a window the motif can take, in subject
    // order.
    std::vector<Row> rows;
    int rounds = 0;
    unsigned CountMembers() const;
  };

  // How a window's fit to a motif is measured. kExtension: the score the
  // motif would have with the window added (the search's own measure).
  // kAlignment: the window's log-odds score aligned to the motif's columns,
  // letters and paired or unpaired state together; it separates a copy of
  // the element from a random stem-loop far better.
  // kModel: the motif as a consensus model (its rows' letters, the pairs most
  // of them fold, pair letters emitted together) aligned to the whole
  // sequence outside earlier motifs' stretches; the window is the one that
  // covers most of the best place. It sees an element that covaries, or that
  // no single window folds cleanly.
  enum class Fit { kExtension, kAlignment, kModel };

  // tolerance: the search's "-s", which windows a profile can take.
  MemberTest(WorkerPool& pool, int tolerance, double memberQ, PValues pValues,
             Fit fit = Fit::kExtension);
  // The aligned log-odds fit of one window to `motif` (for kAlignment).
  static double AlignedFit(const Profile& motif, const Region& window);

  // Judges every subject against the motif `found` (a profile of some of
  // the subjects' windows): the test starts from a core of the sequences
  // it holds, and again from its first two regions (where the search
  // began), and keeps the start that ends with more members.
  Result Run(const Profile& found, const std::vector<Subject>& subjects) const;

  // Benjamini-Hochberg step-up q-values of `p`, in the same order:
  // q_(i) = min over j >= i of p_(j) n / j, at most 1.
  static std::vector<double> AdjustBenjaminiHochberg(const std::vector<double>& p);
  // The profile of `regions` aligned progressively in their order: for one
  // region the region against itself; null for none.
  static std::unique_ptr<Profile> BuildProfile(const std::vector<const Region*>& regions);

 private:
  // Of the motif's regions (one per subject, null where none), the few
  // that fit each other best, as the members to start from.
  std::vector<const Region*> ChooseCore(const std::vector<const Region*>& members) const;
  // Rounds of testing every subject against the members (one window per
  // subject, null where none) and taking the new members, until they
  // settle; the result without its profile.
  Result Rounds(std::vector<const Region*> members, const std::vector<Subject>& subjects) const;

  WorkerPool& _pool;
  int _tolerance;
  double _memberQ;
  PValues _pValues;
  Fit _fit;
};

#endif
