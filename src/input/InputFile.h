// The input file as users have it: a plain text file, the same compressed
// with gzip (recognised by its first two bytes, whatever its name), or
// standard input when the name is "-". Read as a stream, so that a huge
// input that is refused at its first line is not read whole.
#ifndef HELIXSIEVE_INPUTFILE_H
#define HELIXSIEVE_INPUTFILE_H

#include <istream>
#include <memory>
#include <stdexcept>
#include <streambuf>
#include <string>

class InputFile {
 public:
  // The input cannot be read at all. IsMissing: it could not be opened (no
  // such file, no permission), as opposed to a directory and the like.
  class OpenError : public std::runtime_error {
   public:
    OpenError(const std::string& message, bool missing)
        : std::runtime_error(message), _missing(missing) {}
    bool IsMissing() const { return _missing; }

   private:
    bool _missing;
  };

  // Opens `path` ("-": standard input); throws OpenError.
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::istream& GetStream() { return _stream; }
  bool IsCompressed() const;
  // What went wrong while reading (an I/O error, corrupt or truncated
  // compressed data), ready to print; empty when all is well. The stream
  // then reads as if it had ended there: check this once reading is done.
  const std::string& GetProblem() const;

 private:
  class Buffer;
  std::unique_ptr<Buffer> _buffer;
  std::istream _stream;
};

#endif
