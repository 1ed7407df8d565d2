// The page's markup writer: text from the input is escaped or replaced,
// never interpreted; numbers are written the same way every time.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "SvgWriter.h"

namespace {

// Compares SvgWriter's output with exact strings. The escape table passes raw bytes to the static
// Escape and then scans each result for bytes outside printable ASCII. The markup tests drive a
// writer through Open, Text, Empty and Finish in document order, then hand refused names and an
// unmatched Close to a writer that holds nothing.
struct EscapeCase {
  const char* what;
  // A std::string built with an explicit length keeps the NUL of "a\0b"; a C string would end
  // after the "a".
  std::string text;
  std::string shown;
};

// Valid UTF-8 becomes a numeric reference: C3 B4 gives (3 << 6) + 0x34 = 0xF4. Bytes of a
// malformed sequence, or of a refused character such as U+0085, are written singly as \xNN.
TEST(SvgWriterEscape, EveryMarkupCharacterAndEveryUnsafeByte) {
  const EscapeCase cases[] = {
      {"plain name", "seq7 Homo sapiens", "seq7 Homo sapiens"},
      {"script element", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"ampersand and entity", "A&B &amp;", "A&amp;B &amp;amp;"},
      {"quotes", "a\"b'c", "a&quot;b&#39;c"},
      {"attribute breakout", "x\" onload=\"f()", "x&quot; onload=&quot;f()"},
      {"control bytes", std::string("a\x01\tb\x7f", 5), "a\\x01\\x09b\\x7F"},
      {"NUL byte", std::string("a\0b", 3), "a\\x00b"},
      {"line ends", "a\r\nb", "a\\x0D\\x0Ab"},
      {"two-byte UTF-8", "c\xC3\xB4te", "c&#xF4;te"},
      {"four-byte UTF-8", "\xF0\x9F\x98\x80", "&#x1F600;"},
      {"Latin-1 byte", "caf\xE9", "caf\\xE9"},
      {"lone continuation byte", "\x80", "\\x80"},
      {"truncated sequence at the end", "a\xC3", "a\\xC3"},
      {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
      {"encoded surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"C1 control", "\xC2\x85", "\\xC2\\x85"},
      {"right-to-left override", "abc\xE2\x80\xAE" "fdp.exe", "abc\\xE2\\x80\\xAEfdp.exe"},
      {"byte 0xFF", "\xFF", "\\xFF"},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string shown = SvgWriter::Escape(c.text);
    EXPECT_EQ(shown, c.shown);
    // Bytes from 0x80 up fail whichever sign char has: negative values miss the lower bound, large
    // ones the upper.
    for (char byte : shown) {
      EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << "byte " << static_cast<int>(byte);
    }
  }
}

TEST(SvgWriterNumber, AtMostTwoDecimalsNoTrailingZerosNoNegativeZero) {
  const std::pair<double, const char*> cases[] = {
      {0.0, "0"}, {1.0, "1"}, {2.5, "2.5"}, {1234.567, "1234.57"}, {-0.001, "0"},
      {-3.25, "-3.25"}, {10.0, "10"}, {0.1, "0.1"}};
  for (const auto& c : cases) EXPECT_EQ(SvgWriter::Number(c.first), c.second) << c.first;
}

TEST(SvgWriterMarkup, AttributesAndTextEscapedElementsBalanced) {
  SvgWriter svg(10, 20.5, "structure", "a <b> \"c\"");
  svg.Open("g", {{"class", "x"}});
  svg.Text("text", {{"x", "1"}, {"data-name", "\" onmouseover=\"f()"}}, "<script>");
  svg.Empty("circle", {{"r", "2"}});
  // "g" is still open here, so Finish has to write its end tag before that of the svg element.
  const std::string markup = svg.Finish();
  EXPECT_EQ(markup,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"structure\" viewBox=\"0 0 10 20.5\" "
            "width=\"10\" role=\"img\" aria-label=\"a &lt;b&gt; &quot;c&quot;\"><g class=\"x\">"
            "<text x=\"1\" data-name=\"&quot; onmouseover=&quot;f()\">&lt;script&gt;</text>"
            "<circle r=\"2\"/></g></svg>");
}

TEST(SvgWriterMarkup, NamesOtherThanTheToolsOwnAreRefused) {
  SvgWriter markup;
  EXPECT_THROW(markup.Open("g onload=x"), std::logic_error);
  EXPECT_THROW(markup.Empty("rect", {{"x\"", "1"}}), std::logic_error);
  // This also shows that the refused Open above left no element open.
  EXPECT_THROW(markup.Close(), std::logic_error);
}

}  // namespace
