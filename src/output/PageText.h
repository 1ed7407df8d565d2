// Numbers and input names as the page writes them: fixed decimals, and
// widths in monospace cells, so that names line up in the aligned block and
// long ones are cut to fit the drawings.
#ifndef HELIXSIEVE_PAGETEXT_H
#define HELIXSIEVE_PAGETEXT_H

#include <cstddef>
#include <string>

class PageText {
 public:
  // `value` through the printf `format` (one double conversion).
  static std::string Format(const char* format, double value);
  static std::string Integer(long value) { return std::to_string(value); }

  // Width of `text` on the page in monospace cells, as SvgWriter::Escape
  // shows it: one per ASCII character, two per other character (wide
  // scripts), four per byte shown as \xNN.
  static std::size_t Cells(const std::string& text);
  // The longest start of `text` (cut between characters, never inside one)
  // that fits in `cells`, with "..." when cut.
  static std::string Shorten(const std::string& text, std::size_t cells);
  // `text` escaped, with spaces after it up to `cells`.
  static std::string PadCells(const std::string& text, std::size_t cells);
};

#endif
