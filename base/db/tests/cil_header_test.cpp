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
