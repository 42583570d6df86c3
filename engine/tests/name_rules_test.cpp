#include "engine/name_rules.h"

#include <gtest/gtest.h>

#include "base/text/message.h"
#include "engine/store/tests/capture.h"

namespace {

struct NameCase {
  const char* name;
  bool extended;
  int version_ok;
  int product_ok;
};

TEST(NameRules, CharacterClassesAndStorePathSafety) {
  const NameCase cases[] = {
      {"main", false, 1, 1},
      {"r2", false, 0, 1},     // digits only with the flag for versions
      {"r2", true, 1, 1},
      {"a.b", false, 0, 0},    // '.' only with the flag
      {"a.b", true, 1, 1},
      {"a-b", true, 0, 1},     // '-' separates version fields, never valid
      {"a_b", false, 0, 1},
      {"a_b", true, 1, 1},
      {".", true, 0, 0},       // would name the directory itself
      {"..", true, 0, 0},      // would leave the directory
      {"a/b", true, 0, 0},
      {"a\\b", true, 0, 0},
      {"c:x", true, 0, 0},
      {"caf\xe9", true, 0, 0}, // bytes from 128 up
      {"a b", true, 0, 0},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(cmd_IsValidVersionName(c.name, c.extended), c.version_ok)
        << "version name '" << c.name << "' extended=" << c.extended;
    EXPECT_EQ(cmd_IsValidProductName(c.name, c.extended), c.product_ok)
        << "product name '" << c.name << "' extended=" << c.extended;
  }
}

TEST(NameRules, EmptyNames) {
  // A release or alias name (extended rule) must not be empty: an empty
  // release name would turn a work version into a nameless one.
  EXPECT_EQ(cmd_IsValidVersionName("", true), 0);
  // An empty line of development stands for the default line.
  EXPECT_EQ(cmd_IsValidVersionName("", false), 1);
  EXPECT_EQ(cmd_LineOrDefault(""), "w");
  EXPECT_EQ(cmd_LineOrDefault("B"), "B");
  // Product and document names become directories and files.
  EXPECT_EQ(cmd_IsValidProductName("", false), 0);
  EXPECT_EQ(cmd_IsValidProductName("", true), 0);
}

TEST(NameRules, CheckNameReportsWithTheContext) {
  struct Case {
    NameKind kind;
    const char* name;
    const char* message;
  } cases[] = {
      {NameKind::kRelease, "", "release product: illegal release version: "},
      {NameKind::kAlias, "", "release product: illegal alias name: "},
      {NameKind::kDocument, "../x", "release product: illegal document name: ../x"},
      {NameKind::kProduct, "a:b", "release product: illegal product name: a:b"},
      {NameKind::kLine, "B2", "release product: illegal name for line of development: B2"},
  };
  for (const Case& c : cases) {
    ReportCapture capture;
    EXPECT_EQ(cmd_CheckName("release product", c.kind, c.name, true), -1) << c.name;
    ASSERT_EQ(capture.reports.size(), 1u) << c.name;
    EXPECT_EQ(capture.reports[0].text, c.message);
    EXPECT_EQ(capture.reports[0].level, MSG_ERROR);
  }
  ReportCapture capture;
  EXPECT_EQ(cmd_CheckName("x", NameKind::kRelease, "r1.2", true), 0);
  EXPECT_EQ(cmd_CheckName("x", NameKind::kDocument, "chap-1.txt", true), 0);
  EXPECT_TRUE(capture.reports.empty());
}

}  // namespace
