// The mask that lets a search of escaped text see characters only.
#include "base/text/escaped_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EscapedText, MaskHidesTheCodeBytesOfEveryEscapeAndNothingElse) {
  const std::string E(1, '\x1b');
  struct Case {
    std::string text, masked;
  };
  const Case cases[] = {
      {"", ""},
      {"plain/name.txt", "plain/name.txt"},
      // U+042F and U+5C71: code bytes that are '/' and '\\' in other texts.
      {"a" + E + "\x04/b", "a" + E + E + E + "b"},
      {E + "\x5c\x71/" + E + "\x04:", E + E + E + "/" + E + E + E},
      // A code byte that is ESC itself is a code byte, not a new escape.
      {E + E + "x.y", E + E + E + ".y"},
      {E + "\x1b\x1b" + E + "ab", E + E + E + E + E + E},
      // An ESC without its two code bytes is a character of its own.
      {"a" + E, "a" + E},
      {"a" + E + "b", "a" + E + "b"},
      {E + "ab" + E + "c", E + E + E + E + "c"},
  };
  for (const Case& c : cases) EXPECT_EQ(esc_Masked(c.text), c.masked) << c.text;
}

}  // namespace
