// A library run's findings: the plain motifs made from the run's own, and
// the outputs' texts rendered by the writers that write the files.
#include <utility>

#include "FindingsData.h"
#include "HtmlWriter.h"
#include "StockholmWriter.h"
#include "TableWriter.h"

namespace helixsieve {

namespace {

RefinedRow MakeRefinedRow(const MotifRow& row) {
  RefinedRow refined;
  refined.start = row.start;
  refined.end = row.end;
  refined.letters = row.letters;
  refined.structure = row.structure;
  refined.energy = row.energy;
  refined.aligned = row.aligned;
  refined.alignedStructure = row.alignedStructure;
  return refined;
}

// The has-flags decide whether fitness and membership are assigned at all, so a row the run never
// tested stays without them. The refined part is left to MakeMotif, which has the matching refined
// row.
Row MakeRow(const MotifRow& row) {
  Row made;
  made.name = row.sequenceName;
  made.start = row.start;
  made.end = row.end;
  made.letters = row.letters;
  made.structure = row.structure;
  made.energy = row.energy;
  if (row.hasFitness) made.fitness = row.fitness;
  made.aligned = row.aligned;
  made.alignedStructure = row.alignedStructure;
  if (row.hasMembership) made.membership = Membership{row.member, row.memberP, row.memberQ};
  return made;
}

// The z-score and the fitted p-value are set only where the run flagged them as present; the other
// figures are copied as they stand.
helixsieve::Significance MakeSignificance(const MotifSignificance& figures) {
  helixsieve::Significance made;
  made.minLength = figures.minLength;
  made.maxLength = figures.maxLength;
  if (figures.hasZ) made.z = figures.z;
  made.empiricalP = figures.empiricalP;
  if (figures.fitted) made.fittedP = figures.fittedP;
  made.adjustedP = figures.adjustedP;
  made.gumbelMu = figures.gumbelMu;
  made.gumbelLambda = figures.gumbelLambda;
  made.controls = figures.controls;
  made.ranges = figures.ranges;
  made.chosen = figures.chosen;
  made.controlsKind = figures.controlsKind;
  return made;
}

helixsieve::Motif MakeMotif(const ::Motif& motif) {
  helixsieve::Motif made;
  made.search = motif.search;
  made.rank = motif.rank;
  made.score = motif.score;
  made.scoreText = motif.scoreText;
  made.unknownRegions = motif.unknownRegions;
  made.consensus = motif.consensus;
  if (motif.significance.present) made.significance = MakeSignificance(motif.significance);
  // Only the first refined motif is used; null means the motif was not refined, and then no
  // refined consensus, covariation or row is set.
  const ::Motif* refined = motif.refined.empty() ? nullptr : &motif.refined[0];
  if (refined != nullptr) {
    made.refinedConsensus = refined->consensus;
    made.covariation = refined->covariation;
  }
  for (std::size_t k = 0; k < motif.rows.size(); ++k) {
    made.rows.push_back(MakeRow(motif.rows[k]));
    // Rows pair up by position: row k of the refined motif belongs to row k of the motif. If the
    // refined list is shorter, the rows past its end have no refined part.
    if (refined != nullptr && k < refined->rows.size())
      made.rows.back().refined = MakeRefinedRow(refined->rows[k]);
  }
  made.motifNumber = motif.motifNumber;
  for (const MotifRow& row : motif.nonMembers) made.nonMembers.push_back(MakeRow(row));
  return made;
}

// The findings with only their index-th motif (the others not copied).
RunFindings OneMotif(const RunFindings& findings, std::size_t index) {
  // An index past the last motif makes at() throw std::out_of_range, which passes through
  // Stockholm(motif) and Table(motif) to their caller.
  const ::Motif& motif = findings.motifs.at(index);
  RunFindings one;
  // The assignment goes through the base class, so it copies the description alone and not the
  // list of motifs.
  static_cast<RunDescription&>(one) = findings;
  one.motifs = {motif};
  return one;
}

}  // namespace

Findings::Data::Data(RunFindings found, std::string summary, std::vector<std::string> warnings,
                     int stockholmTop, bool refined)
    : run(std::move(found)),
      summary(std::move(summary)),
      warnings(std::move(warnings)),
      stockholmTop(stockholmTop),
      refined(refined) {}

const std::vector<Motif>& Findings::Data::Motifs() const {
  // Callers on several threads may ask at once: one of them fills the list and the rest wait for
  // it. The returned reference is good for as long as the Data lives.
  std::call_once(_motifsMade, [this] {
    for (const ::Motif& motif : run.motifs) _motifs.push_back(MakeMotif(motif));
  });
  return _motifs;
}

// Default findings hold an empty Data rather than a null pointer, because the accessors
// dereference _data unchecked.
Findings::Findings() : _data(std::make_shared<const Data>()) {}
Findings::Findings(std::shared_ptr<const Data> data) : _data(std::move(data)) {}
Findings::~Findings() = default;
// A copy shares the same Data, so the plain motifs are made once for all copies.
Findings::Findings(const Findings&) = default;
Findings::Findings(Findings&&) noexcept = default;
Findings& Findings::operator=(const Findings&) = default;
Findings& Findings::operator=(Findings&&) noexcept = default;

const std::vector<Motif>& Findings::Motifs() const { return _data->Motifs(); }

std::string Findings::Stockholm() const {
  return StockholmWriter::Text(_data->run, _data->stockholmTop);
}

std::string Findings::Table() const { return TableWriter::Text(_data->run, _data->refined); }

std::string Findings::Page() const { return HtmlWriter::Text(_data->run, _data->stockholmTop); }

// One motif is left in the findings rendered, hence a top of 1 whatever stockholmTop says.
std::string Findings::Stockholm(std::size_t motif) const {
  return StockholmWriter::Text(OneMotif(_data->run, motif), 1);
}

std::string Findings::Table(std::size_t motif) const {
  return TableWriter::Text(OneMotif(_data->run, motif), _data->refined);
}

const std::string& Findings::Summary() const { return _data->summary; }

const std::vector<std::string>& Findings::Warnings() const { return _data->warnings; }

bool Findings::TestsMembers() const { return _data->run.membersMode; }

}  // namespace helixsieve
