#include "base/db/cil_files.h"

#include <gtest/gtest.h>

namespace {

TEST(CilHeaderTest, AcceptsFormatsOneToThree) {
  EXPECT_EQ(cil_FormatHeader(), "!Kivrasto=3,group");
  struct Case {
    const char* line;
    int accepted;
  };
  const Case cases[] = {
      {"!Kivrasto=3,group", 1}, {"!Kivrasto=2", 1},  {"!Kivrasto= 1", 1}, {"!Kivrasto=+3 trailing", 1},
      {"!Kivrasto=0", 0},       {"!Kivrasto=4", 0},  {"!Kivrasto=x", 0},  {"!Kivrasto=", 0},
      {"!Kivrasto=-1", 0},      {"!Other=3", 0},     {"Kivrasto=3", 0},   {"!Kivrasto=30", 0},
      {"!Kivrasto=99999999999999999999", 0},         {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(cil_CheckHeader(c.line), c.accepted) << c.line;
}

}  // namespace

namespace {

// A file is whole when its last line ends and each line holds what every
// record of its kind holds; anything else is a file cut short or damaged.
TEST(CilHeaderTest, OnlyAWholeFileIsTaken) {
  const std::string header = "!Kivrasto=3,group\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    bool whole;
  };
  const Case cases[] = {
      {"CR LF", header + "+w--\r\n$a.txt;1--\r\n", true},
      {"LF alone", "!Kivrasto=3,group\n+w--\n$a.txt;1--\n", true},
      {"short fields written by hand", header + "+w-\r\n$a.txt;1\r\n%p /s\r\n/k\r\n#note\r\n\r\n", true},
      {"cut at a line end", header + "+w--\r\n$a.txt;1--", false},
      {"cut between CR and LF", header + "+w--\r\n$a.txt;1--\r", false},
      {"only the header, cut", "!Kivrasto=3,group", false},
      {"a version without its ancestor", header + "+w\r\n", false},
      {"a document without its number", header + "+w--\r\n$b.t\r\n", false},
      {"an entry without its location", header + "%p\r\n", false},
      {"a NUL", header + std::string("+w--\r\n\0\r\n", 8), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(cil_BytesWhole(c.bytes), c.whole) << c.what;
}

}  // namespace
