// Motifs from profiles: rows, positions, consensus structure.
#include "MotifBuilder.h"

#include <cmath>
#include <map>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "Profile.h"
#include "Region.h"
#include "Sequence.h"

namespace {

// Letter case marks unpaired against paired in a profile's symbols; rows drop it here because
// their structure text carries the pairing. The argument is a copy, so the region's own letters
// stay as they are.
std::string UpperCased(std::string letters) {
  Sequence::UpperCaseLetters(letters);
  return letters;
}

}  // namespace

// The final profiles of a search mostly hold the same regions, aligned
// alike: ten thousand sequences' regions in a hundred profiles are a million
// rows but some ten thousand distinct texts of each kind.
class MotifBuilder::TextPool {
 public:
  // Looks the text up by content and returns the copy already held, or stores this one first.
  // Equal texts passed to the same pool therefore share one storage across rows and motifs.
  SharedText Share(std::string text) {
    const auto found = _texts.find(text);
    if (found != _texts.end()) return found->second;
    // The move has to come after the lookup, which still reads `text`. The key must then view the
    // shared copy, since a view of the parameter would dangle once this call returns.
    SharedText shared(std::move(text));
    // The key views the shared text itself, which never moves.
    _texts.emplace(std::string_view(shared.Get()), shared);
    return shared;
  }

 private:
  std::unordered_map<std::string_view, SharedText> _texts;
};

// With a pool of its own, this motif shares texts only among its own rows; BuildMotifs passes one
// pool through all its profiles instead.
Motif MotifBuilder::BuildMotif(Profile& profile, int search, int rank) {
  TextPool texts;
  return BuildMotif(profile, search, rank, texts);
}

Motif MotifBuilder::BuildMotif(Profile& profile, int search, int rank, TextPool& texts) {
  Motif motif;
  motif.search = search;
  motif.rank = rank;
  motif.score = profile.GetScore(false);
  motif.scoreText = FormatScore(motif.score);
  motif.unknownRegions = profile.CountLostRegions();

  const unsigned known = profile.CountKnownRegions();
  float mean = 0.0f;
  const std::vector<float> fitness =
      known > 0 ? profile.CalcReportedFitness(&mean) : std::vector<float>();
  std::vector<std::string> alignedStructures;
  // The loop below reads the regions, the aligned strings and the fitness values by one index, so
  // all three must hold the known regions first and in the same order.
  const std::vector<const Region*> regions = profile.GetRegions();
  const std::vector<std::string> alignedStrings = profile.GetAlignedStrings();
  for (unsigned i = 0; i < known; ++i) {
    const Region& region = *regions[i];
    const Sequence& sequence = *region.GetParent();
    MotifRow row;
    row.sequence = &sequence;
    row.sequenceName = texts.Share(sequence.GetName());
    row.sequenceLetters = sequence.GetSharedLetters();
    row.rna = sequence.IsRna();
    // Turns a 0-based start into 1-based inclusive ends: start 4 with 10 letters gives 5 to 14.
    // Without a position both stay 0, which MotifRow::HasPosition reads as unknown.
    if (region.HasPosition()) {
      row.start = region.GetStart() + 1;
      row.end = region.GetStart() + region.GetSize();
    }
    row.letters = texts.Share(UpperCased(region.GetSequence()));
    row.structure = texts.Share(region.GetStructure());
    row.energy = region.GetEnergy();
    // An infinite or NaN fitness is stored as 0 with the flag off, so readers must check
    // hasFitness before using the number.
    row.hasFitness = std::isfinite(fitness[i]);
    row.fitness = row.hasFitness ? fitness[i] : 0.0f;
    const std::string& aligned = alignedStrings[i];
    row.aligned = texts.Share(UpperCased(aligned));
    row.alignedStructure = texts.Share(AlignStructure(aligned, region.GetStructure()));
    alignedStructures.push_back(row.alignedStructure);
    motif.rows.push_back(std::move(row));
  }
  // With no known regions there are no structures to count, and the consensus is all dots over the
  // profile's columns.
  motif.consensus = ConsensusStructure(alignedStructures, profile.GetLength());

  motif.frequencies.assign(profile.GetHeight(), std::vector<float>(profile.GetLength()));
  for (unsigned r = 0; r < profile.GetHeight(); ++r)
    for (unsigned c = 0; c < profile.GetLength(); ++c)
      motif.frequencies[r][c] = profile.GetFrequency(r, c);
  return motif;
}

std::vector<Motif> MotifBuilder::BuildMotifs(const std::vector<Profile*>& profiles, int search) {
  std::vector<Motif> motifs;
  TextPool texts;
  int rank = 1;
  for (Profile* profile : profiles) motifs.push_back(BuildMotif(*profile, search, rank++, texts));
  return motifs;
}

// Spreads a region's structure over its aligned columns, moving on one structure character per
// letter and none per gap: "GA-C" with "(.)" gives "(..)". Letters beyond the end of the structure
// stay unpaired.
std::string MotifBuilder::AlignStructure(const std::string& aligned,
                                         const std::string& structure) {
  std::string result(aligned.size(), '.');
  std::size_t next = 0;
  for (std::size_t c = 0; c < aligned.size(); ++c) {
    if (aligned[c] == '-') continue;
    if (next < structure.size()) result[c] = structure[next];
    ++next;
  }
  return result;
}

// Counts, for every pair of columns, the rows that pair exactly those two, then keeps the pairs
// held by a strict majority. A pair shifted by one column in some rows counts as a different pair
// there.
std::string MotifBuilder::ConsensusStructure(const std::vector<std::string>& alignedStructures,
                                             unsigned columns) {
  std::map<std::pair<unsigned, unsigned>, unsigned> support;
  for (const std::string& structure : alignedStructures) {
    std::vector<unsigned> open;
    // Columns past the profile's length are ignored, as are a closing bracket without an opener
    // and an opener never closed.
    for (unsigned c = 0; c < structure.size() && c < columns; ++c) {
      if (structure[c] == '(') {
        open.push_back(c);
      } else if (structure[c] == ')' && !open.empty()) {
        ++support[{open.back(), c}];
        open.pop_back();
      }
    }
  }
  std::string consensus(columns, '.');
  const std::size_t rows = alignedStructures.size();
  // Two pairs that each hold in more than half of the rows must occur together in at least one
  // row, and pairs within one row neither cross nor share a column. The brackets written here
  // therefore never overwrite each other and stay balanced. Of 3 rows, 2 are enough; of 4 rows, 3
  // are needed.
  for (const auto& [pair, count] : support) {
    // Strictly more than half: a pair held by exactly half the rows is out.
    if (2 * static_cast<std::size_t>(count) <= rows) continue;
    consensus[pair.first] = '(';
    consensus[pair.second] = ')';
  }
  return consensus;
}

// NaN is spelled out because streams may print it differently from one platform to another, sign
// included.
std::string MotifBuilder::FormatScore(float score) {
  if (std::isnan(score)) return "nan";
  std::ostringstream text;
  text.setf(std::ios::fixed, std::ios::floatfield);
  text.precision(4);
  text << score;
  return text.str();
}

// ---------------------------------------------------------------------------
// The run's description

namespace {

// The input's file name without folders, without a compression suffix and
// then without its last extension: "data/ire.fa.gz" gives "ire".
std::string FileStem(const std::string& path) {
  if (path == "-") return "stdin";
  // Without a slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole path is kept.
  std::string name = path.substr(path.find_last_of('/') + 1);
  const std::string compressed = ".gz";
  if (name.size() > compressed.size() &&
      name.compare(name.size() - compressed.size(), compressed.size(), compressed) == 0)
    name.erase(name.size() - compressed.size());
  const std::size_t dot = name.find_last_of('.');
  // A dot in first place is no extension: ".fa" stays whole, while "a.b.fa" becomes "a.b".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name.empty() ? "helixsieve" : name;
}

std::string Text(long value) { return std::to_string(value); }

// Needed beside the long and float overloads: an int converts equally well to either, so the call
// would be ambiguous.
std::string Text(int value) { return std::to_string(value); }

// A stream drops trailing zeros, so 0.5 reads "0.5", where std::to_string would give "0.500000".
std::string Text(float value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace

// Fills in only the run's description; the motifs stay empty and the members flags keep their
// defaults.
RunFindings MotifBuilder::DescribeRun(const SearchSettings& settings,
                                      const std::vector<std::pair<std::string, int>>& sequences,
                                      const std::string& version) {
  RunFindings findings;
  findings.version = version;
  findings.inputName = settings.inputFileName;
  findings.stem = FileStem(settings.inputFileName);
  findings.sequences = sequences;
  std::string search = settings.alignAll ? "exhaustive (-A)" : "progressive";
  if (settings.alignAll && settings.profileSize > 0)
    search += ", profiles of " + Text(settings.profileSize) + " regions";
  const std::string none = "none";
  // The vector keeps this order for whoever prints the settings. Special values appear as words:
  // an energy threshold of exactly 1 as "default", a negative loop limit as "no limit".
  findings.settings = {
      {"input file (-f)", settings.inputFileName},
      {"scoring parameters file (-params)",
       settings.parametersFileName.empty() ? none : settings.parametersFileName},
      {"search", search},
      {"best profiles kept at each step (-P)", Text(settings.maxProfiles)},
      {"profiles kept per parent profile or region (-p)", Text(settings.maxChildren)},
      {"region minimum length (-l)", Text(settings.minLength)},
      {"region maximum length (-L)", Text(settings.maxLength)},
      {"energy threshold (-e)",
       settings.energyThreshold == 1.0f ? "default" : Text(settings.energyThreshold)},
      {"hairpins (-H)", Text(settings.hairpins)},
      {"interior loops at most (-I)",
       settings.maxInternalLoops < 0 ? "no limit" : Text(settings.maxInternalLoops)},
      {"optimal structures only (-O)", settings.optimalOnly ? "yes" : "no"},
      {"max length difference of aligned regions (-s)", Text(settings.maxLengthDifference)},
      {"random order (-r)", settings.randomOrder ? "yes, seed " + Text(settings.seed) : "no"},
  };
  return findings;
}

// Gives each column the index of the column it pairs with, or -1 when unpaired or its bracket has
// no match: "(.)." gives 2, -1, 0, -1. Both ends are written together, so the partner of a
// column's partner is the column itself.
std::vector<int> MotifBuilder::PartnerTable(const std::string& structure) {
  std::vector<int> partner(structure.size(), -1);
  std::vector<int> open;
  for (int column = 0; column < static_cast<int>(structure.size()); ++column) {
    if (structure[column] == '(') {
      open.push_back(column);
    } else if (structure[column] == ')' && !open.empty()) {
      partner[column] = open.back();
      partner[open.back()] = column;
      open.pop_back();
    }
  }
  return partner;
}
