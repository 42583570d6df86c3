// Product paths compared component by component, ignoring case.
#include <gtest/gtest.h>

#include "base/text/path_prefix.h"

namespace {

// The first result is a flag, not a count: "p/c" against "P/C" gives 1 although two components
// agree. Whole components are compared, so "pc" does not match "p", and extra slashes do not
// matter. An empty list is contained in a path but shares nothing.
TEST(PathPrefixTest, LeadingComponentsShared) {
  const struct {
    const char* path;
    const char* list;
    int shared, contained, equal;
  } cases[] = {
      {"p/c", "p", 1, 1, 0},      {"p/c", "P/C", 1, 1, 1},   {"p", "p/c", 1, 0, 0},  {"p/c", "p/d", 1, 0, 0},
      {"s/t", "p", 0, 0, 0},      {"pc", "p", 0, 0, 0},      {"/p//c/", "p/c", 1, 1, 1},
      {"", "", 0, 1, 1},          {"p", "", 0, 1, 0},
  };
  for (const auto& c : cases) {
    int contained = -1;
    int equal = -1;
    EXPECT_EQ(path_PrefixMatch(c.path, c.list, contained, equal), c.shared) << c.path << " | " << c.list;
    EXPECT_EQ(contained, c.contained) << c.path << " | " << c.list;
    EXPECT_EQ(equal, c.equal) << c.path << " | " << c.list;
  }
}

}  // namespace
