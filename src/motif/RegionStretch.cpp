// A region's stretch: the letters around it, cut where an element holding
// it could no longer reach or where the sequence holds no nucleotide.
#include "RegionStretch.h"

#include <algorithm>

#include "Sequence.h"
#include "StructuralAligner.h"
#include "helixfold/alifold.h"

namespace {

// Finds the letters around a region that refinement may work with. Of first checks that the region
// really lies where its row says, in normalized letters, then lets Around widen it on both sides,
// and folds the result if marks are wanted. A row that fails a check yields a default stretch,
// whose usable flag is false.
constexpr char kGap = '-';

}  // namespace

// Knows upper case and T only, so lower case or U counts as foreign unless the text went through
// Normalized.
bool RegionStretch::IsNucleotide(char letter) {
  return letter == 'A' || letter == 'C' || letter == 'G' || letter == 'T';
}

std::string RegionStretch::Normalized(std::string letters) {
  Sequence::UpperCaseLetters(letters);
  Sequence::ConvertLettersToDNA(letters);
  return letters;
}

RegionStretch RegionStretch::Around(const std::string& sequence, int regionStart,
                                    int regionEnd, int longestWindow) {
  RegionStretch stretch;
  stretch.usable = true;
  stretch.sequence = sequence;
  stretch.regionStart = regionStart;
  stretch.regionEnd = regionEnd;
  // A window of 50 around a region of 20 letters leaves 30 for each side; a region longer than the
  // window gets no flank.
  const int flank = std::max(0, longestWindow - (regionEnd - regionStart));
  stretch.start = regionStart;
  while (stretch.start > 0 && regionStart - stretch.start < flank &&
         IsNucleotide(sequence[stretch.start - 1]))
    --stretch.start;
  stretch.end = regionEnd;
  while (stretch.end < static_cast<int>(sequence.size()) && stretch.end - regionEnd < flank &&
         IsNucleotide(sequence[stretch.end]))
    ++stretch.end;
  stretch.annotated = sequence.substr(stretch.start, stretch.end - stretch.start);
  return stretch;
}

RegionStretch RegionStretch::Of(const MotifRow& row, int longestWindow, bool marked) {
  const std::string sequence = Normalized(row.sequenceLetters);
  const std::string letters = Normalized(row.letters);
  std::string aligned;
  for (char letter : Normalized(row.aligned))
    if (letter != kGap) aligned += letter;
  const int length = static_cast<int>(letters.size());
  // Row positions are 1-based with the end included, so 5 to 12 must hold 8 letters. The bounds
  // are tested before the compare reads the sequence.
  if (!row.HasPosition() || length == 0 || row.end - row.start + 1 != length ||
      row.end > static_cast<int>(sequence.size()) || aligned != letters ||
      sequence.compare(row.start - 1, length, letters) != 0 ||
      !std::all_of(letters.begin(), letters.end(), IsNucleotide))
    return RegionStretch();
  RegionStretch stretch = Around(sequence, row.start - 1, row.end, longestWindow);
  if (marked) {
    // The plain letters are copied first because annotated is overwritten with the marked ones,
    // while the fold is made from the plain text.
    const std::string text = stretch.annotated;
    stretch.ownFold = helixfold::AliFold({text}).structure;
    stretch.annotated = StructuralAligner::Annotated(text, stretch.ownFold);
  }
  return stretch;
}
