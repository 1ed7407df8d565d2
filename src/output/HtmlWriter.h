// The page of a run (--html): one self-contained HTML file that shows each
// reported motif to the eye. For every motif: its consensus structure drawn
// as a stem-loop with each position coloured by its column's conservation
// and covarying pairs marked, a sequence logo of its columns with the
// consensus pairs as arcs over it, a to-scale map of where it sits in each
// input sequence, and its aligned regions with their structures, energies
// and fitness; then the run's settings. Everything is inline (SVG drawn
// here, CSS), nothing is fetched and no script runs, so the file reads the
// same in any browser, offline, and prints.
#ifndef HELIXSIEVE_HTMLWRITER_H
#define HELIXSIEVE_HTMLWRITER_H

#include <string>

#include "AlignmentBlock.h"
#include "LogoDrawing.h"
#include "ShownMotifsWriter.h"
#include "StructureDrawing.h"

class HtmlWriter : public ShownMotifsWriter {
 public:
  // HtmlWriter(path, perSearch): see ShownMotifsWriter.
  using ShownMotifsWriter::ShownMotifsWriter;
  std::string GetDescription() const override { return "HTML page"; }
  // The text such a file holds.
  static std::string Text(const RunFindings& findings, int perSearch);

  // Drawing sizes, in the SVG user units (CSS pixels at full size) that the
  // page uses; the tests measure the drawings with them.
  static constexpr double kStructureScale = StructureDrawing::kScale;  // per backbone step
  static constexpr double kPositionRadius = StructureDrawing::kPositionRadius;
  static constexpr double kLogoColumnWidth = LogoDrawing::kColumnWidth;
  static constexpr double kLogoBitHeight = LogoDrawing::kBitHeight;
  static constexpr int kLogoColumnsPerRow = LogoDrawing::kColumnsPerRow;  // at most
  static constexpr int kAlignmentColumnsPerBlock = AlignmentBlock::kColumnsPerBlock;

 protected:
  void WriteFindings(const RunFindings& findings, std::ostream& out) override;
};

#endif
