// Line reading shared by every reader of the input file (sequence entries,
// region blocks, stored profile entries) and of the scoring parameters file,
// so that all of them agree on what a line is:
//  - a line ends at a newline or at the end of the input and may be of any
//    length;
//  - a carriage return right before the newline (or right before the end of
//    the input) belongs to the line end, so files written on Windows read
//    exactly like files with plain newlines;
//  - every other character, other carriage returns and trailing spaces
//    included, belongs to the line.
#ifndef HELIXSIEVE_LINEREADER_H
#define HELIXSIEVE_LINEREADER_H

#include <istream>
#include <string>

class LineReader {
 public:
  // Reads the rest of the current line into `line`, without its line end.
  // Returns false, leaving `line` empty, when the input is already at its end
  // or failed.
  static bool ReadLine(std::istream& stream, std::string& line) {
    line.clear();
    if (!std::getline(stream, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }

  // Reads one character; a line end written as carriage return + newline (or
  // a carriage return at the end of the input) comes back as a single '\n'.
  // Returns std::char_traits<char>::eof() at the end of the input. Any other
  // character is read alone, so `stream.unget()` puts it back.
  static int ReadChar(std::istream& stream) {
    int c = stream.get();
    if (c == '\r') {
      int next = stream.peek();
      if (next == '\n') {
        stream.get();
        return '\n';
      }
      if (next == std::char_traits<char>::eof()) return '\n';
    }
    return c;
  }

  // The item line test of the input file: true when the next non-empty line
  // continues the current item, i.e. does not begin with '>', '!' or '#'.
  // Empty lines are consumed; the next line's first character stays unread.
  static bool NextLineContinuesItem(std::istream& stream) {
    for (;;) {
      const int c = ReadChar(stream);
      if (c == std::char_traits<char>::eof()) return false;
      if (c == '\n') continue;
      stream.unget();
      return c != '>' && c != '!' && c != '#';
    }
  }
};

#endif
