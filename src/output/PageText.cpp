// Cell widths follow SvgWriter::Escape, which decides how each byte shows.
#include "PageText.h"

#include <cstdio>

#include "SvgWriter.h"

// The buffer holds 63 characters and the end mark; snprintf cuts anything longer instead of
// overrunning it.
std::string PageText::Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::size_t PageText::Cells(const std::string& text) {
  const std::string shown = SvgWriter::Escape(text);
  std::size_t cells = 0;
  for (std::size_t k = 0; k < shown.size(); ++k) {
    // An entity counts as one shown character: "&amp;" is 1 cell, one starting "&#x" is 2. Jumping
    // to its ";" skips the rest of it, so "a&b" gives 3 cells.
    if (shown[k] == '&') {
      const std::size_t end = shown.find(';', k);
      cells += shown.compare(k, 3, "&#x") == 0 ? 2 : 1;
      k = end;
    } else {
      ++cells;
    }
  }
  return cells;
}

std::string PageText::Shorten(const std::string& text, std::size_t cells) {
  if (Cells(text) <= cells) return text;
  std::string kept;
  for (std::size_t k = 0; k < text.size();) {
    std::size_t next = k + 1;
    // Takes a UTF-8 character whole, its lead byte with up to three continuation bytes.
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80 &&
           (static_cast<unsigned char>(text[k]) & 0x80) != 0 && next - k < 4) {
      ++next;
    }
    const std::string longer = text.substr(0, next);
    // Keeps 3 cells for the dots: 12 ASCII letters cut to 10 cells leave 7 and "...".
    if (Cells(longer) + 3 > cells) break;
    kept = longer;
    k = next;
  }
  return kept + "...";
}

std::string PageText::PadCells(const std::string& text, std::size_t cells) {
  const std::size_t used = Cells(text);
  return SvgWriter::Escape(text) + std::string(used < cells ? cells - used : 0, ' ');
}
