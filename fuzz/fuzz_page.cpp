// Fuzz target: the page writer on hostile findings. The first line of the
// input is a motif's consensus structure (any bytes), every further line a
// sequence name (any bytes). Whatever they hold, the page is plain ASCII
// with no markup taken from the input, and the structure drawing keeps its
// positions apart.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "HtmlWriter.h"
#include "StructureLayout.h"

namespace {

// The writer's format without its file, to read the page back.
class PageProbe : public HtmlWriter {
 public:
  PageProbe() : HtmlWriter("/dev/null", 1000) {}
  std::string PageOf(const RunFindings& findings) {
    std::ostringstream page;
    WriteFindings(findings, page);
    return page.str();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
  std::string structure;
  std::getline(input, structure);
  if (structure.size() > 400) structure.resize(400);
  std::vector<std::string> names;
  for (std::string name; names.size() < 6 && std::getline(input, name);) names.push_back(name);
  if (names.empty()) names.push_back("");

  const StructureLayout layout(structure);
  FUZZ_CHECK(layout.GetPositions().size() == structure.size());
  FUZZ_CHECK(StructureLayout::SmallestDistance(layout.GetPositions()) >=
             StructureLayout::kMinimumDistance);

  RunFindings findings;
  findings.inputName = names[0];
  findings.settings.push_back({names.back(), names[0]});
  Motif motif;
  motif.consensus = structure;
  motif.covariation = structure;
  motif.isRefined = true;
  for (std::size_t k = 0; k < names.size(); ++k) {
    findings.sequences.push_back({names[k], 10 + static_cast<int>(k) * 50});
    MotifRow row;
    row.sequenceName = names[k];
    row.aligned = std::string(structure.size(), "ACGT-"[k % 5]);
    row.alignedStructure = structure;
    row.letters = row.aligned;
    row.structure = structure;
    row.start = static_cast<int>(k);
    row.end = static_cast<int>(k + structure.size());
    motif.rows.push_back(row);
  }
  findings.motifs.push_back(motif);

  PageProbe probe;
  const std::string page = probe.PageOf(findings);
  std::string lower;
  for (char c : page) {
    const unsigned char byte = static_cast<unsigned char>(c);
    FUZZ_CHECK(byte == '\n' || (byte >= 0x20 && byte < 0x7F));
    lower += static_cast<char>(std::tolower(byte));
  }
  FUZZ_CHECK(lower.find("<script") == std::string::npos);
  FUZZ_CHECK(lower.find("<img") == std::string::npos);
  return 0;
}
