// Motifs from profiles: rows, positions, consensus structure.
#include "MotifBuilder.h"

#include <cmath>
#include <map>
#include <sstream>
#include <utility>

#include "Profile.h"
#include "Region.h"
#include "Sequence.h"

namespace {

// Takes a copy, so the caller's letters keep the case that carries their pairing state.
std::string UpperCased(std::string letters) {
  Sequence::UpperCaseLetters(letters);
  return letters;
}

}  // namespace

Motif MotifBuilder::BuildMotif(Profile& profile, int search, int rank) {
  Motif motif;
  motif.search = search;
  motif.rank = rank;
  motif.score = profile.GetScore(false);
  motif.scoreText = FormatScore(motif.score);
  motif.unknownRegions = profile.CountLostRegions();

  const unsigned known = profile.CountKnownRegions();
  float mean = 0.0f;
  // With no known regions the fitness calculation is skipped; the motif then has no rows and an
  // all-dot consensus, but its frequencies are still filled.
  const std::vector<float> fitness =
      known > 0 ? profile.CalcReportedFitness(&mean) : std::vector<float>();
  std::vector<std::string> alignedStructures;
  for (unsigned i = 0; i < known; ++i) {
    const Region& region = *profile.GetRegionAtIndex(static_cast<int>(i));
    const Sequence& sequence = *region.GetParent();
    MotifRow row;
    // A borrowed pointer: it is valid only while the sequence lives.
    row.sequence = &sequence;
    row.sequenceName = sequence.GetName();
    row.sequenceLetters = sequence.GetLetters();
    if (region.HasPosition()) {
      // Zero-based start and size become one-based inclusive positions: start 10 with size 5 gives
      // 11 to 15.
      row.start = region.GetStart() + 1;
      row.end = region.GetStart() + region.GetSize();
    }
    row.letters = UpperCased(region.GetSequence());
    row.structure = region.GetStructure();
    row.energy = region.GetEnergy();
    // A fitness that is NaN or infinite is flagged as absent and stored as 0, so readers must
    // check hasFitness before using the number.
    row.hasFitness = std::isfinite(fitness[i]);
    row.fitness = row.hasFitness ? fitness[i] : 0.0f;
    const std::string& aligned = profile.GetAlignedStringAtIndex(static_cast<int>(i));
    row.aligned = UpperCased(aligned);
    row.alignedStructure = AlignStructure(aligned, region.GetStructure());
    alignedStructures.push_back(row.alignedStructure);
    motif.rows.push_back(std::move(row));
  }
  motif.consensus = ConsensusStructure(alignedStructures, profile.GetLength());

  motif.frequencies.assign(profile.GetHeight(), std::vector<float>(profile.GetLength()));
  for (unsigned r = 0; r < profile.GetHeight(); ++r)
    for (unsigned c = 0; c < profile.GetLength(); ++c)
      motif.frequencies[r][c] = profile.GetFrequency(r, c);
  return motif;
}

// Ranks count from 1 in list order; nothing is sorted here, so the caller's order decides them.
std::vector<Motif> MotifBuilder::BuildMotifs(const std::vector<Profile*>& profiles, int search) {
  std::vector<Motif> motifs;
  int rank = 1;
  for (Profile* profile : profiles) motifs.push_back(BuildMotif(*profile, search, rank++));
  return motifs;
}

// Spreads the structure over the aligned columns, leaving a dot at each gap: "G-AC" with "(.)"
// gives "(..)". Letters beyond the structure's end also keep their dot.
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

// Pairs are matched with a stack in each row and counted by their two columns. Unmatched brackets
// add nothing, and characters past the column limit are ignored, which keeps the writes below in
// range.
std::string MotifBuilder::ConsensusStructure(const std::vector<std::string>& alignedStructures,
                                             unsigned columns) {
  std::map<std::pair<unsigned, unsigned>, unsigned> support;
  for (const std::string& structure : alignedStructures) {
    std::vector<unsigned> open;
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
  for (const auto& [pair, count] : support) {
    // Strictly more than half: a pair held by exactly half the rows is out.
    if (2 * static_cast<std::size_t>(count) <= rows) continue;
    consensus[pair.first] = '(';
    consensus[pair.second] = ')';
  }
  return consensus;
}

// Four fixed decimals, so -12.5 becomes "-12.5000". NaN is handled first because its stream text
// can vary between platforms.
std::string MotifBuilder::FormatScore(float score) {
  if (std::isnan(score)) return "nan";
  std::ostringstream text;
  text.setf(std::ios::fixed, std::ios::floatfield);
  text.precision(4);
  text << score;
  return text.str();
}
