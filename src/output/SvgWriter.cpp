// The page's markup writer: escaping of input text, number formatting and
// balanced elements.
#include "SvgWriter.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

// Element and attribute names come from the tool itself; anything else is a
// programming error, caught before it could write markup nobody meant.
void CheckName(const std::string& name) {
  // An empty name would pass the loop untested, so it is ruled out first.
  bool valid = !name.empty();
  for (char c : name) {
    valid = valid && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      (c >= '0' && c <= '9') || c == '-' || c == ':');
  }
  if (!valid) throw std::logic_error("invalid markup name '" + name + "'");
}

// The parameter is unsigned because a negative char would be widened and print as more than two
// digits.
void AppendByteEscape(std::string& out, unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02X", byte);
  out += text;
}

// Characters of valid UTF-8 that are shown as they are; the rest of the
// non-ASCII range is written byte by byte.
bool IsShownCodePoint(unsigned long code) {
  if (code < 0xA0) return false;                     // C1 controls
  if (code == 0x061C || code == 0x200E || code == 0x200F) return false;
  if (code >= 0x202A && code <= 0x202E) return false;  // embeddings, overrides
  if (code >= 0x2066 && code <= 0x2069) return false;  // isolates
  // Masking out the lowest bit catches the last two code points of every plane at once: 0xFFFE and
  // 0xFFFF, 0x1FFFE and 0x1FFFF, and so on.
  if ((code & 0xFFFE) == 0xFFFE) return false;         // noncharacters
  if (code >= 0xFDD0 && code <= 0xFDEF) return false;
  return true;
}

// Length of the valid UTF-8 sequence at `text[at]` (a non-ASCII lead byte),
// with its code point; 0 when the bytes are not one valid character.
std::size_t DecodeUtf8(const std::string& text, std::size_t at, unsigned long* code) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  unsigned long value = 0;
  unsigned long minimum = 0;
  // Leads 0xC0 and 0xC1 could only start overlong forms, and those above 0xF4 only values past
  // 0x10FFFF, so they fall through to 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
    // 0x20AC.
    value = (value << 6) | (next & 0x3F);
  }
  // The right bit pattern is not enough: E0 80 AF decodes to 0x2F, below the minimum of 0x800 for
  // three bytes, and ED A0 80 to the surrogate 0xD800.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code = value;
  return length;
}

}  // namespace

// Expects raw text: escaping a result again would turn "&amp;" into "&amp;amp;".
std::string SvgWriter::Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) {
      unsigned long code = 0;
      const std::size_t length = DecodeUtf8(text, at, &code);
      if (length > 0 && IsShownCodePoint(code)) {
        char reference[16];
        std::snprintf(reference, sizeof reference, "&#x%lX;", code);
        out += reference;
        at += length;
      } else {
        // Only one byte is consumed, so decoding starts afresh at the next one and a valid
        // character after a stray byte is kept. A refused character such as U+202E comes out whole
        // as \xE2\x80\xAE, since its continuation bytes are no valid leads.
        AppendByteEscape(out, byte);
        ++at;
      }
      continue;
    }
    switch (byte) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          AppendByteEscape(out, byte);
        } else {
          out += static_cast<char>(byte);
        }
    }
    ++at;
  }
  return out;
}

std::string SvgWriter::Number(double value) {
  if (!std::isfinite(value)) return "0";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string number = text;
  const std::size_t point = number.find('.');
  // Zeros are stripped only behind a decimal point, otherwise "100" would shrink to "1". So
  // "12.50" gives "12.5" and "3.00" gives "3", while -0.004 prints as "-0.00", is cut to "-0" and
  // ends as "0".
  if (point != std::string::npos) {
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
  }
  if (number == "-0") number = "0";
  return number;
}

SvgWriter::SvgWriter() = default;

SvgWriter::SvgWriter(double width, double height, const std::string& cssClass,
                     const std::string& label) {
  // The svg element stays open for the caller's content; Finish closes it. Only the width is set,
  // and the viewBox carries the proportions.
  Open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
               {"class", cssClass},
               {"viewBox", "0 0 " + Number(width) + " " + Number(height)},
               {"width", Number(width)},
               {"role", "img"},
               {"aria-label", label}});
}

void SvgWriter::WriteStartTag(const std::string& name, const Attributes& attributes, bool empty) {
  CheckName(name);
  _out << '<' << name;
  for (const auto& attribute : attributes) {
    CheckName(attribute.first);
    _out << ' ' << attribute.first << "=\"" << Escape(attribute.second) << '"';
  }
  _out << (empty ? "/>" : ">");
}

void SvgWriter::Open(const std::string& name, const Attributes& attributes) {
  WriteStartTag(name, attributes, false);
  // Pushed only after the start tag is written, so a name that CheckName refuses never waits for
  // an end tag.
  _open.push_back(name);
}

void SvgWriter::Close() {
  if (_open.empty()) throw std::logic_error("no open element to close");
  _out << "</" << _open.back() << '>';
  _open.pop_back();
}

void SvgWriter::Empty(const std::string& name, const Attributes& attributes) {
  WriteStartTag(name, attributes, true);
}

// Writes its own end tag and leaves the stack of open elements alone, so no Close belongs to it.
void SvgWriter::Text(const std::string& name, const Attributes& attributes,
                     const std::string& text) {
  WriteStartTag(name, attributes, false);
  _out << Escape(text) << "</" << name << '>';
}

void SvgWriter::Characters(const std::string& text) { _out << Escape(text); }

// Goes out unescaped, because escaping would show the tags as text; input text belongs in
// Characters or Text.
void SvgWriter::Markup(const std::string& markup) { _out << markup; }

// Elements are closed innermost first. A second call finds none open and returns the same markup
// again.
std::string SvgWriter::Finish() {
  while (!_open.empty()) Close();
  return _out.str();
}
