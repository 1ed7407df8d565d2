// A text held once and shared: a sequence's letters, read by the sequence
// and by every row of the findings that lies in it, and the letters and
// structures of the rows themselves, which the hundred final profiles of a
// search mostly have in common (ten thousand sequences in a hundred
// profiles would otherwise hold a million copies of each). The text lives
// as long as its last reader, so a run's findings keep their letters after
// its sequences are gone. It reads like a const std::string; a change makes
// new text and leaves the other readers' as it was.
#ifndef HELIXSIEVE_SHAREDTEXT_H
#define HELIXSIEVE_SHAREDTEXT_H

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

class SharedText {
 public:
  SharedText() = default;
  // New text of its own; implicit, as assigning a string to a string is.
  SharedText(std::string text) : _text(std::make_shared<const std::string>(std::move(text))) {}
  SharedText(const char* text) : SharedText(std::string(text)) {}

  const std::string& Get() const { return _text ? *_text : Empty(); }
  operator const std::string&() const { return Get(); }

  // The reading members of a string, for code written against one.
  std::size_t size() const { return Get().size(); }
  std::size_t length() const { return Get().length(); }
  bool empty() const { return Get().empty(); }
  const char* c_str() const { return Get().c_str(); }
  const char* data() const { return Get().data(); }
  char operator[](std::size_t index) const { return Get()[index]; }
  char front() const { return Get().front(); }
  char back() const { return Get().back(); }
  std::string::const_iterator begin() const { return Get().begin(); }
  std::string::const_iterator end() const { return Get().end(); }
  std::string substr(std::size_t at = 0, std::size_t count = std::string::npos) const {
    return Get().substr(at, count);
  }
  int compare(const std::string& other) const { return Get().compare(other); }
  int compare(std::size_t at, std::size_t count, const std::string& other) const {
    return Get().compare(at, count, other);
  }
  std::size_t find(char letter, std::size_t from = 0) const { return Get().find(letter, from); }
  std::size_t find(const std::string& text, std::size_t from = 0) const {
    return Get().find(text, from);
  }
  std::size_t rfind(char letter, std::size_t from = std::string::npos) const {
    return Get().rfind(letter, from);
  }
  std::size_t find_first_of(const std::string& letters, std::size_t from = 0) const {
    return Get().find_first_of(letters, from);
  }
  std::size_t find_first_not_of(const std::string& letters, std::size_t from = 0) const {
    return Get().find_first_not_of(letters, from);
  }
  std::size_t find_last_of(const std::string& letters,
                           std::size_t from = std::string::npos) const {
    return Get().find_last_of(letters, from);
  }

  // Changes, each to new text of this reader's own.
  SharedText& operator+=(char letter) { return *this = Get() + letter; }
  SharedText& operator+=(const std::string& text) { return *this = Get() + text; }
  void clear() { _text.reset(); }

  friend bool operator==(const SharedText& a, const SharedText& b) { return a.Get() == b.Get(); }
  friend bool operator==(const SharedText& a, const std::string& b) { return a.Get() == b; }
  friend bool operator==(const std::string& a, const SharedText& b) { return a == b.Get(); }
  friend bool operator==(const SharedText& a, const char* b) { return a.Get() == b; }
  friend bool operator==(const char* a, const SharedText& b) { return a == b.Get(); }
  friend bool operator!=(const SharedText& a, const SharedText& b) { return !(a == b); }
  friend bool operator!=(const SharedText& a, const std::string& b) { return !(a == b); }
  friend bool operator!=(const std::string& a, const SharedText& b) { return !(a == b); }
  friend bool operator!=(const SharedText& a, const char* b) { return !(a == b); }
  friend bool operator!=(const char* a, const SharedText& b) { return !(a == b); }
  friend bool operator<(const SharedText& a, const SharedText& b) { return a.Get() < b.Get(); }
  friend std::string operator+(const SharedText& a, const std::string& b) { return a.Get() + b; }
  friend std::string operator+(const std::string& a, const SharedText& b) { return a + b.Get(); }
  friend std::string operator+(const SharedText& a, const char* b) { return a.Get() + b; }
  friend std::string operator+(const char* a, const SharedText& b) { return a + b.Get(); }
  friend std::string operator+(const SharedText& a, char b) { return a.Get() + b; }
  friend std::ostream& operator<<(std::ostream& out, const SharedText& text) {
    return out << text.Get();
  }

 private:
  static const std::string& Empty() {
    static const std::string empty;
    return empty;
  }

  std::shared_ptr<const std::string> _text;
};

#endif
