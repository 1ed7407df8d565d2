// A sequence's letters, held once and shared: the sequence and every row of
// the findings that lies in it read the same immutable text instead of each
// keeping a copy (ten thousand sequences in a hundred reported profiles
// would otherwise hold a million copies), and the text lives as long as the
// last reader, so a run's findings keep their letters after its sequences
// are gone. It reads like a const std::string.
#ifndef HELIXSIEVE_SHAREDLETTERS_H
#define HELIXSIEVE_SHAREDLETTERS_H

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

class SharedLetters {
 public:
  SharedLetters() = default;
  // New letters of their own (a row made by hand, a sequence rewritten);
  // implicit, as assigning a string to a string is.
  SharedLetters(std::string letters)
      : _letters(std::make_shared<const std::string>(std::move(letters))) {}
  SharedLetters(const char* letters) : SharedLetters(std::string(letters)) {}

  const std::string& Get() const { return _letters ? *_letters : Empty(); }
  operator const std::string&() const { return Get(); }

  // The reading members of a string, for code written against one.
  std::size_t size() const { return Get().size(); }
  std::size_t length() const { return Get().length(); }
  bool empty() const { return Get().empty(); }
  const char* c_str() const { return Get().c_str(); }
  const char* data() const { return Get().data(); }
  char operator[](std::size_t index) const { return Get()[index]; }
  std::string::const_iterator begin() const { return Get().begin(); }
  std::string::const_iterator end() const { return Get().end(); }
  std::string substr(std::size_t at = 0, std::size_t count = std::string::npos) const {
    return Get().substr(at, count);
  }
  int compare(std::size_t at, std::size_t count, const std::string& other) const {
    return Get().compare(at, count, other);
  }
  std::size_t find(char letter, std::size_t from = 0) const { return Get().find(letter, from); }

  friend bool operator==(const SharedLetters& a, const SharedLetters& b) {
    return a.Get() == b.Get();
  }
  friend bool operator==(const SharedLetters& a, const std::string& b) { return a.Get() == b; }
  friend bool operator==(const std::string& a, const SharedLetters& b) { return a == b.Get(); }
  friend bool operator!=(const SharedLetters& a, const SharedLetters& b) { return !(a == b); }
  friend bool operator!=(const SharedLetters& a, const std::string& b) { return !(a == b); }
  friend bool operator!=(const std::string& a, const SharedLetters& b) { return !(a == b); }
  friend std::ostream& operator<<(std::ostream& out, const SharedLetters& letters) {
    return out << letters.Get();
  }

 private:
  static const std::string& Empty() {
    static const std::string empty;
    return empty;
  }

  std::shared_ptr<const std::string> _letters;
};

#endif
