/*
 * Runs the product, version and item checks against small stores built on disk and compares both
 * the return value and the exact report text. Most checks go through one table of cases for
 * CheckProductVersion; separate tests cover an ambiguous document stem, directory names, cursor
 * look-ups and the question whether a version has child products. Each test builds what it needs
 * and opens a ReportCapture before the calls it judges, since the number of captured reports is
 * part of the result: a check that succeeds must also stay silent.
 */
#include "engine/cil/product_checks.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/db/cil_cursor.h"
#include "engine/store/tests/capture.h"
#include "engine/store/tests/store_fixture.h"

namespace {

// One call and its expected outcome. A version of nullopt means that none is passed, which differs
// from the text "#default": that one asks for the product's current version and fails when there
// is none.
struct CheckCase {
  const char* product;
  std::optional<std::string_view> version;
  std::optional<std::string_view> item;
  CheckFlags flags;
  int result;
  const char* message;  // "" for none
};

TEST(CheckProductVersion, Table) {
  StoreFixture store;
  store.BuildSample();
  // The second argument is the current version. It is empty here and names a version the product
  // lacks in "gone", so "#default" fails in two ways with two different messages.
  store.AddProduct("nodefault", "", {"+w--r1"});
  store.AddProduct("gone", "zz", {"+w--r1"});
  CheckFlags must_not_exist;
  must_not_exist.product_must_not_exist = true;
  CheckFlags work;
  work.must_be_work = true;
  CheckFlags released;
  released.must_be_released = true;
  CheckFlags exact;
  exact.exact_name = true;
  CheckFlags item_absent;
  item_absent.item_must_not_exist = true;
  // With this flag the item is looked up as a child product of the version, or as a product of the
  // base when the product text is empty, as the last two rows show.
  CheckFlags product_item;
  product_item.item_is_product = true;
  CheckFlags document_item;
  document_item.item_must_be_document = true;

  // Rows that differ in one input show what that input decides. The item "c" is accepted for
  // version w as a stem without its extension, but with exact_name the same text is an unknown
  // document. "Y" finds r1 although the alias is stored as "y", so aliases match without regard to
  // case.
  const CheckCase cases[] = {
      {"new", std::nullopt, std::nullopt, must_not_exist, 0, ""},
      {"p", std::nullopt, std::nullopt, must_not_exist, -1, "x: product already exists: p"},
      {"q", std::nullopt, std::nullopt, {}, -1, "x: unknown product: q"},
      {"p", "r9", std::nullopt, {}, -1, "x: unknown version: (p;r9)"},
      {"p", "Y", std::nullopt, {}, 0, ""},  // an alias of r1
      {"nodefault", "#default", std::nullopt, {}, -1,
       "x: no work version defined in product: nodefault"},
      {"gone", "#default", std::nullopt, {}, -1, "x: unknown current version: (gone;zz)"},
      {"p", "w", std::nullopt, released, -1, "x: version is not released: (p;w)"},
      {"p", "#default", std::nullopt, released, -1, "x: current version is not released: (p;w)"},
      {"p", "r1", std::nullopt, work, -1, "x: version is not a work version: (p;r1)"},
      {"p", "w", "c", {}, 0, ""},
      {"p", "w", "c", exact, -1, "x: unknown document: c"},
      {"p", "w", "z.txt", {}, -1, "x: unknown document: z.txt"},
      {"p", "w", "a.txt", item_absent, -1, "x: document exists: a.txt"},
      {"p", "w", "z.txt", item_absent, 0, ""},
      {"p", "r1", "a.txt", product_item, -1, "x: not a product: a.txt"},
      {"p", "r1", "sub", product_item, 0, ""},
      {"p", "r1", "sub", document_item, -1, "x: not a document: sub"},
      {"", "w", "p", product_item, 0, ""},
      {"", "w", "zz", product_item, -1, "x: no such product in base: zz"},
  };
  for (const CheckCase& c : cases) {
    // Both objects are new for each case, so neither a report nor a loaded product of one row can
    // influence the next.
    ReportCapture capture;
    CilModel model;
    EXPECT_EQ(CheckProductVersion("x", model, c.product, c.version, c.item, "", c.flags), c.result)
        << c.product << " " << c.version.value_or("-") << " " << c.item.value_or("-");
    if (*c.message) {
      // The size is asserted because reports[0] must exist below. A failure here leaves the whole
      // test, so the rows after it are not run.
      ASSERT_EQ(capture.reports.size(), 1u) << capture.Joined();
      EXPECT_EQ(capture.reports[0].text, c.message);
    } else {
      EXPECT_TRUE(capture.reports.empty()) << capture.Joined();
    }
  }
}

TEST(CheckProductVersion, StemMatchingTwoEntriesIsNotUnique) {
  StoreFixture store;
  store.AddProduct("d", "w", {"+w--"});
  // Both entries have the stem "a", so the item "a" fits a.doc and a.txt alike; the check must
  // refuse it instead of taking the first match.
  store.AddWorkVersion("d", "w", {"$a.doc;1--", "$a.txt;1--"});
  ReportCapture capture;
  CilModel model;
  EXPECT_EQ(CheckProductVersion("x", model, "d", std::string_view("w"), std::string_view("a"), "",
                                {}),
            -1);
  ASSERT_EQ(capture.reports.size(), 1u);
  EXPECT_EQ(capture.reports[0].text, "x: Document identity is not unique: a");
}

// The name is passed by reference and may be rewritten in place: backslashes become slashes, while
// ".old" stays and is not cut off as an extension. A name with no path in front is refused.
TEST(ArgumentChecks, DirectoryNamesKeepTheirWholeName) {
  ReportCapture capture;
  std::string name = "/srv/store/rel.old";
  EXPECT_EQ(cmd_CheckDirectoryName("create product", name), 0);
  EXPECT_EQ(name, "/srv/store/rel.old");
  std::string backslashed = "\\srv\\store\\rel";
  EXPECT_EQ(cmd_CheckDirectoryName("create product", backslashed), 0);
  EXPECT_EQ(backslashed, "/srv/store/rel");
  std::string bare = "store";
  EXPECT_EQ(cmd_CheckDirectoryName("create product", bare), -1);
  ASSERT_EQ(capture.reports.size(), 1u);
  EXPECT_EQ(capture.reports[0].text,
            "create product: illegal directory name: store (a directory is named with its path, as ./store)");
}

TEST(ArgumentChecks, CursorLookUpsAndChildProducts) {
  StoreFixture store;
  store.BuildSample();
  ReportCapture capture;
  {
    CilCursor cursor;
    // A context that starts with '#' suppresses the report but not the failure. Of the three
    // failing look-ups in this test only the one with context "show" is reported, hence the single
    // report expected below.
    EXPECT_NE(cmd_FindProduct("#quiet", "q", cursor, false), 0);
    EXPECT_NE(cmd_FindProduct("show", "q", cursor, false), 0);
  }
  {
    CilCursor cursor;
    // The version look-up works on the product the cursor stands on, so this must succeed first;
    // ASSERT stops the test otherwise.
    ASSERT_EQ(cmd_FindProduct("show", "p", cursor, false), 0);
    EXPECT_EQ(cmd_FindVersion("show", "x", cursor), 0);  // alias of r1
  }
  {
    CilCursor cursor;
    ASSERT_EQ(cmd_FindProduct("show", "p", cursor, false), 0);
    EXPECT_EQ(cmd_FindVersion("#", "nothere", cursor), -1);
  }
  ASSERT_EQ(capture.reports.size(), 1u) << capture.Joined();
  EXPECT_EQ(capture.reports[0].text, "show: unknown product: q");

  bool has_products = true;
  EXPECT_EQ(cmd_VersionHasProducts("p", "r1", has_products), 1);
  EXPECT_TRUE(has_products);
  // The return value says whether the version was found, the flag whether it has child products.
  // This call must turn the flag from true to false, which shows that it is really written.
  EXPECT_EQ(cmd_VersionHasProducts("p", "", has_products), 1);
  EXPECT_FALSE(has_products);
  EXPECT_EQ(cmd_VersionHasProducts("p", "r9", has_products), 0);
  // Still the one report from before: the unknown version r9 is answered with 0 and no message.
  EXPECT_EQ(capture.reports.size(), 1u);
}

}  // namespace
