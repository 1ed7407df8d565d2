// Reading the input: plain or gzip-compressed bytes from a file or from
// standard input, with every read error kept for the loader to report.
#include "InputFile.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr std::size_t kChunk = 64 * 1024;
// Characters of the previous buffer kept before the next one, so that the
// readers' one-character unget works across a refill.
constexpr std::size_t kPutBack = 8;

std::string Describe(const std::string& path) {
  return path == "-" ? std::string("standard input") : "file '" + path + "'";
}

}  // namespace

class InputFile::Buffer : public std::streambuf {
 public:
  explicit Buffer(const std::string& path) : _path(path), _out(kPutBack + kChunk) {
    if (path == "-") {
      _fd = STDIN_FILENO;
    } else {
      _fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (_fd < 0) throw OpenError("", true);
      _owned = true;
    }
    struct stat status;
    if (::fstat(_fd, &status) == 0 && S_ISDIR(status.st_mode)) {
      Close();
      throw OpenError("Could not read " + Describe(path) +
                          ": it is a directory. Please check the path and try again.\n",
                      false);
    }
    // Two bytes tell a gzip stream; fewer than two cannot start one.
    _raw.resize(kChunk);
    while (_rawEnd < 2 && !_rawEof && _problem.empty()) ReadRaw();
    if (!_problem.empty()) {
      const std::string problem = _problem;
      Close();
      throw OpenError(problem, false);
    }
    _compressed = _rawEnd >= 2 && static_cast<unsigned char>(_raw[0]) == 0x1f &&
                  static_cast<unsigned char>(_raw[1]) == 0x8b;
    if (_compressed) {
      std::memset(&_zlib, 0, sizeof _zlib);
      // 16 + 15: a gzip header and trailer, the largest window.
      if (inflateInit2(&_zlib, 16 + 15) != Z_OK) {
        Close();
        throw OpenError("Could not read " + Describe(path) + ": out of memory.\n", false);
      }
      _zlibOpen = true;
    }
    char* start = _out.data() + kPutBack;
    setg(start, start, start);
  }

  ~Buffer() override {
    if (_zlibOpen) inflateEnd(&_zlib);
    Close();
  }

  bool IsCompressed() const { return _compressed; }
  const std::string& GetProblem() const { return _problem; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const std::size_t kept = std::min<std::size_t>(kPutBack, gptr() - eback());
    std::memmove(_out.data() + kPutBack - kept, gptr() - kept, kept);
    char* start = _out.data() + kPutBack;
    const std::size_t produced = _compressed ? Inflate(start) : CopyRaw(start);
    setg(start - kept, start, start + produced);
    if (produced == 0) return traits_type::eof();
    return traits_type::to_int_type(*gptr());
  }

 private:
  void Close() {
    if (_owned && _fd >= 0) ::close(_fd);
    _fd = -1;
  }

  // Appends what one read gives to the raw bytes; records the end or the
  // error.
  void ReadRaw() {
    if (_rawEnd == _raw.size()) return;
    for (;;) {
      const ssize_t got = ::read(_fd, _raw.data() + _rawEnd, _raw.size() - _rawEnd);
      if (got > 0) {
        _rawEnd += static_cast<std::size_t>(got);
        return;
      }
      if (got == 0) {
        _rawEof = true;
        return;
      }
      if (errno == EINTR) continue;
      Fail(std::strerror(errno));
      return;
    }
  }

  void Fail(const std::string& why) {
    if (_problem.empty()) _problem = "Could not read " + Describe(_path) + ": " + why + ".\n";
    _rawEof = true;
  }

  // Reads more raw bytes once all are used; false when none are left.
  bool RefillRaw() {
    if (_rawStart == _rawEnd) {
      _rawStart = _rawEnd = 0;
      if (!_rawEof) ReadRaw();
    }
    return _rawStart != _rawEnd;
  }

  std::size_t CopyRaw(char* to) {
    RefillRaw();
    const std::size_t count = _rawEnd - _rawStart;
    std::memcpy(to, _raw.data() + _rawStart, count);
    _rawStart = _rawEnd;
    return count;
  }

  std::size_t Inflate(char* to) {
    _zlib.next_out = reinterpret_cast<Bytef*>(to);
    _zlib.avail_out = static_cast<uInt>(kChunk);
    while (_zlib.avail_out == kChunk && _problem.empty()) {
      if (!RefillRaw()) {
        // No input left: the end is only sound right after a member ended.
        if (_problem.empty() && !_memberEnded)
          Fail("the compressed data end early (the file is truncated)");
        break;
      }
      if (_memberEnded) {
        // More bytes after a complete member: gzip reads them as the next
        // member, and so do we.
        inflateReset(&_zlib);
        _memberEnded = false;
      }
      _zlib.next_in = reinterpret_cast<Bytef*>(_raw.data() + _rawStart);
      _zlib.avail_in = static_cast<uInt>(_rawEnd - _rawStart);
      const int status = inflate(&_zlib, Z_NO_FLUSH);
      _rawStart = _rawEnd - _zlib.avail_in;
      if (status == Z_STREAM_END) {
        _memberEnded = true;
      } else if (status == Z_DATA_ERROR || status == Z_NEED_DICT) {
        Fail(std::string("the compressed data are corrupt (") +
             (_zlib.msg != nullptr ? _zlib.msg : "invalid data") + ")");
      } else if (status == Z_MEM_ERROR) {
        Fail("out of memory");
      }
    }
    return kChunk - _zlib.avail_out;
  }

  std::string _path;
  int _fd = -1;
  bool _owned = false;
  std::vector<char> _raw;
  std::size_t _rawStart = 0;
  std::size_t _rawEnd = 0;
  bool _rawEof = false;
  bool _compressed = false;
  bool _zlibOpen = false;
  bool _memberEnded = false;
  z_stream _zlib;
  std::vector<char> _out;
  std::string _problem;
};

InputFile::InputFile(const std::string& path)
    : _buffer(std::make_unique<Buffer>(path)), _stream(_buffer.get()) {}

InputFile::~InputFile() = default;

bool InputFile::IsCompressed() const { return _buffer->IsCompressed(); }

const std::string& InputFile::GetProblem() const { return _buffer->GetProblem(); }
