#include "InputReader.h"

#include <memory>

#include "AlignmentManager.h"
#include "InputFile.h"
#include "LineReader.h"
#include "Profile.h"
#include "Sequence.h"

namespace {

using FileException = AlignmentManager::FileException;

// A quoted input line as the terminal should see it: bytes that are not
// printable (control bytes, and bytes that are not part of well-formed
// UTF-8 text) written as \xNN, so that a binary file given by mistake does
// not send control bytes to the terminal. Tabs and text stay as they are.
std::string PrintableLine(const std::string& line) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string shown;
  std::size_t i = 0;
  while (i < line.size()) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == '\t' || (c >= 0x20 && c < 0x7f)) {
      shown += static_cast<char>(c);
      ++i;
      continue;
    }
    // A UTF-8 sequence: its lead byte tells how many continuation bytes
    // follow; overlong and surrogate forms are not text, and neither are the
    // C1 controls U+0080 to U+009F, which terminals may act on.
    std::size_t length = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3
                        : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
    bool text = length > 0 && i + length <= line.size();
    for (std::size_t k = 1; text && k < length; ++k)
      text = (static_cast<unsigned char>(line[i + k]) & 0xc0) == 0x80;
    if (text && c == 0xc2 && static_cast<unsigned char>(line[i + 1]) < 0xa0) text = false;
    if (text && length >= 3) {
      const unsigned char second = static_cast<unsigned char>(line[i + 1]);
      if ((c == 0xe0 && second < 0xa0) || (c == 0xed && second >= 0xa0) ||
          (c == 0xf0 && second < 0x90) || (c == 0xf4 && second >= 0x90))
        text = false;
    }
    if (text) {
      shown.append(line, i, length);
      i += length;
      continue;
    }
    shown += "\\x";
    shown += kHex[c >> 4];
    shown += kHex[c & 0xf];
    ++i;
  }
  return shown;
}

}  // namespace

void InputReader::ParseFile(const std::string& path) const {
  std::unique_ptr<InputFile> input;
  try {
    input = std::make_unique<InputFile>(path);
  } catch (const InputFile::OpenError& error) {
    if (error.IsMissing())
      throw FileException("Could not find file '" + path +
                          "'. Please check the path and try again.\n");
    throw FileException(error.what());
  }
  std::istream& stream = input->GetStream();
  if (_settings.verbose) _messages << "Loading data...";
  for (;;) {
    const int c = LineReader::ReadChar(stream);
    if (c == std::char_traits<char>::eof()) break;
    if (c == '\n') continue;
    if (c == '>') {
      _sequences.push_back(new Sequence(stream, *_loadingAlphabet));
    } else if (c == '!') {
      AddRegionsToSequence(stream);
    } else if (c == '#') {
      _profiles.push_back(new Profile(stream, *_alphabet, _messages));
    } else {
      // The message quotes at most 1023 characters of the line: loading ends
      // here, and a file that is one huge junk line must not be read whole.
      std::string rest;
      for (int next = LineReader::ReadChar(stream);
           next != '\n' && next != std::char_traits<char>::eof() && rest.size() < 1023;
           next = LineReader::ReadChar(stream))
        rest += static_cast<char>(next);
      throw FileException(
          "The following item is of an unrecognised format. Please correct it and retry\n" +
          PrintableLine(std::string(1, static_cast<char>(c)) + rest));
    }
  }
  // A read that failed part way (an I/O error, corrupt or truncated
  // compressed data) is an input error: what was read is not the input.
  if (!input->GetProblem().empty()) throw FileException(input->GetProblem());
  // A stream that broke (a character that could not be put back) stopped
  // reading before the end: the entries after it would be lost unseen.
  if (stream.bad())
    throw FileException("Could not read " +
                        (path == "-" ? std::string("standard input") : "file '" + path + "'") +
                        ": reading stopped before the end of the input.\n");
  if (_settings.verbose) _messages << " Done.\n";
}

bool InputReader::IsValidInput(std::istream& stream) {
  return LineReader::NextLineContinuesItem(stream);
}

void InputReader::AddRegionsToSequence(std::istream& stream) const {
  std::string name;
  if (!LineReader::ReadLine(stream, name)) return;
  for (Sequence* sequence : _sequences) {
    if (sequence->GetName() == name) {
      sequence->AddRegions(stream, _settings.energyThreshold, _settings.optimalOnly, _engine);
      return;
    }
  }
  std::string message = "The sequence with name '" + name + "' was not found.\n" +
                        "Known sequences have the following names:\n";
  for (const Sequence* sequence : _sequences) message += sequence->GetName() + "\n";
  throw FileException(message);
}
