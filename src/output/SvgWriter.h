// The page's markup: SVG drawings and the HTML around them, written element
// by element with every text and attribute value escaped, so that a name from
// the input (a sequence called "<script>") is shown as text and never read as
// markup. Only the tool's own element and attribute names are written raw.
#ifndef HELIXSIEVE_SVGWRITER_H
#define HELIXSIEVE_SVGWRITER_H

#include <sstream>
#include <string>
#include <utility>
#include <vector>

class SvgWriter {
 public:
  using Attributes = std::vector<std::pair<std::string, std::string>>;

  // Text from the input made safe for a page that holds only ASCII bytes:
  // & < > " ' become character references, a character of valid UTF-8 its
  // numeric reference; control bytes, bytes that are not valid UTF-8, C1
  // controls and the bidirectional controls that could reorder what is shown
  // are written as the visible text \xNN, one per byte.
  static std::string Escape(const std::string& text);
  // A coordinate or length: at most two decimals, no trailing zeros, never
  // "-0", so that equal drawings give equal bytes.
  static std::string Number(double value);

  // Plain markup (HTML, or elements to go inside a drawing).
  SvgWriter();
  // A drawing `width` by `height` user units, its viewBox starting at 0 0;
  // `label` names it for screen readers.
  SvgWriter(double width, double height, const std::string& cssClass, const std::string& label);

  void Open(const std::string& name, const Attributes& attributes = {});
  void Close();
  // An element without content.
  void Empty(const std::string& name, const Attributes& attributes);
  // An element holding one escaped text.
  void Text(const std::string& name, const Attributes& attributes, const std::string& text);
  // Escaped text at the current place.
  void Characters(const std::string& text);
  // Markup already written by another SvgWriter.
  void Markup(const std::string& markup);

  // Closes every open element and returns the markup.
  std::string Finish();

 private:
  void WriteStartTag(const std::string& name, const Attributes& attributes, bool empty);

  std::ostringstream _out;
  std::vector<std::string> _open;
};

#endif
