// Texts shared by a sequence and the rows of the findings: every reader sees
// one text, a change by one reader leaves the others' as it was, and the
// text reads as the string it holds.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "SharedText.h"

namespace {

TEST(SharedText, ReadersShareOneTextAndAChangeIsTheChangersOwn) {
  const SharedText original = std::string("GGGAAACCC");
  SharedText appended = original;
  SharedText cleared = original;
  EXPECT_EQ(appended.data(), original.data());

  appended += 'U';
  appended += std::string("AA");
  cleared.clear();
  EXPECT_EQ(original, "GGGAAACCC");
  EXPECT_EQ(appended, "GGGAAACCCUAA");
  EXPECT_NE(appended.data(), original.data());
  EXPECT_TRUE(cleared.empty());
  EXPECT_EQ(cleared, std::string());
}

TEST(SharedText, ReadsAsTheStringItHolds) {
  const SharedText none;
  const SharedText text = "((..))";
  const std::string& held = text;
  std::ostringstream printed;
  printed << text << '|' << none;
  struct Case {
    const char* what;
    bool holds;
  } cases[] = {
      {"an empty text is the empty string", none.Get().empty() && none.size() == 0},
      {"equal to its string both ways", text == std::string("((..))") && "((..))" == text},
      {"unequal to another string", text != "((...))" && std::string(".") != text},
      {"a const string reference to the same letters", held == "((..))" && &held == &text.Get()},
      {"size, letters and pieces of its string", text.size() == 6 && text[1] == '(' &&
                                                     text.substr(2, 2) == ".." &&
                                                     text.find(')') == 4},
      {"printed as its letters", printed.str() == "((..))|"},
      {"joined to strings", text + "." == "((..))." && "." + text == ".((..))"},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.holds) << c.what;
}

}  // namespace
