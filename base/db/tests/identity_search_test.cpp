/*
 * Runs identity searches over a store with two products and compares the identities found, in
 * order. Start takes a pattern of the form (product;version)document;id and fails on a malformed
 * pattern or an unknown product. Next and NextContaining then give one identity per call with 0,
 * and any other result ends the loop. Conditions, an attribute reader and a cancel check are set
 * before Start and narrow or end the search.
 */
#include "base/db/identity_search.h"

#include <gtest/gtest.h>

#include "base/db/tests/db_fixture.h"

namespace {

using dbtest::DbTree;
using dbtest::Reports;

// Two products; alpha has a work version, 1.0 (alias "first") and 2.0;
// beta's work version holds a document with an upper-case extension.
class IdentityTree : public ::testing::Test {
 protected:
  // The base file makes 1.0 the current version of alpha and w that of beta. In "$a.txt;2--3" the
  // document number is 2 and the file number 3, so the content is in ralpha/a.3. Documents of a
  // work version have no file number and keep their own name under walpha.
  void SetUp() override {
    db.Base({"%alpha {root} 1.0 ", "%beta {root} w "});
    db.Product("alpha", {"+w-2.0", "+w--1.0-first", "$a.txt;1--1", "$b.doc;1--2", "+w-1.0-2.0",
                         "$a.txt;2--3"});
    db.Work("alpha", "w", {"$a.txt;3--", "$new.txt;1--"});
    db.Product("beta", {"+w-", "+w--1.0", "$x.txt;1--1"});
    db.Work("beta", "w", {"$c.TXT;1--"});
  }

  // Collects identities until the first result other than 0, so the end of the search and a
  // failure look the same here. An empty text selects Next.
  std::vector<std::string> All(IdentitySearch& search, const std::string& text = "") {
    std::vector<std::string> found;
    std::string identity;
    while ((text.empty() ? search.Next(identity) : search.NextContaining(text, identity)) == 0) {
      found.push_back(identity);
    }
    return found;
  }

  DbTree db;
};

TEST_F(IdentityTree, PatternsSelectProductsVersionsAndDocuments) {
  struct Case {
    const char* pattern;
    std::vector<std::string> expected;
  };
  // Names and patterns match without regard to case, but the identity found keeps the stored
  // spelling, as in c.TXT. A version that does not exist is no error: Start succeeds and nothing
  // is found.
  const Case cases[] = {
      {"(alpha;*)*.txt;*",
       {"(alpha;w)a.txt;3", "(alpha;w)new.txt;1", "(alpha;1.0)a.txt;1", "(alpha;2.0)a.txt;2"}},
      // An alias names its version.
      {"(alpha;FIRST)*;*", {"(alpha;1.0)a.txt;1", "(alpha;1.0)b.doc;1"}},
      {"(*;w)*.txt;*", {"(alpha;w)a.txt;3", "(alpha;w)new.txt;1", "(beta;w)c.TXT;1"}},
      // Neither version nor id: the product's current version.
      {"(alpha;)a.txt;", {"(alpha;1.0)a.txt;1"}},
      // An id without a version: every version.
      {"(alpha;)a.txt;2", {"(alpha;2.0)a.txt;2"}},
      {"(A*;1.?)b.*;", {"(alpha;1.0)b.doc;1"}},
      {"(BETA;W)*", {"(beta;w)c.TXT;1"}},
      {"(beta;9.9)*;*", {}},
  };
  for (const Case& c : cases) {
    IdentitySearch search;
    ASSERT_EQ(search.Start("show identity", c.pattern), 0) << c.pattern;
    EXPECT_EQ(All(search), c.expected) << c.pattern;
  }
}

TEST_F(IdentityTree, BadPatternsAndUnknownProductsFailAtStart) {
  Reports reports;
  IdentitySearch search;
  EXPECT_EQ(search.Start("show identity", "alpha.txt"), -1);
  EXPECT_EQ(reports.All(), "show identity: illegal document number: alpha.txt\n");
  std::string identity;
  // After a failed Start, Next gives no identity.
  EXPECT_NE(search.Next(identity), 0);

  IdentitySearch unknown;
  EXPECT_NE(unknown.Start("show identity", "(gamma;*)*;*"), 0);
}

TEST_F(IdentityTree, ContainingKeepsDocumentsWhoseFileHoldsTheText) {
  dbtest::WriteRaw(db.Path("ralpha/a.1"), "no\r\n");
  dbtest::WriteRaw(db.Path("ralpha/a.3"), "a needle here\r\n");
  dbtest::WriteRaw(db.Path("walpha/a.txt"), "NEEDLE\r\n");
  dbtest::WriteRaw(db.Path("walpha/new.txt"), "the needle\r\n");
  IdentitySearch search;
  ASSERT_EQ(search.Start("show identity", "(alpha;*)a.txt;*"), 0);
  // The text must match in case, so NEEDLE in the work version does not count. The file new.txt
  // holds the text but is ruled out by the pattern, and a.1 lacks it.
  EXPECT_EQ(All(search, "needle"), (std::vector<std::string>{"(alpha;2.0)a.txt;2"}));
}

TEST_F(IdentityTree, TheCancelCheckEndsTheSearch) {
  int steps = 0;
  // The check answers true from its fourth call on. The pattern covers five documents, and the
  // result -2 tells a cancelled search from an identity found.
  IdentitySearch search([&steps] { return ++steps > 3; });
  ASSERT_EQ(search.Start("show identity", "(alpha;*)*;*"), 0);
  std::string identity;
  int rc = 0;
  while ((rc = search.Next(identity)) == 0) {
  }
  EXPECT_EQ(rc, -2);
}

TEST_F(IdentityTree, ConditionsChooseProductsAndVersions) {
  IdentitySearch search;
  // Index 0 is asked about the product and the other index about a version. Both must hold, so
  // beta fails on the first and alpha's w and 1.0 on the second.
  search.SetConditions([](int index, std::string_view product, std::string_view version) {
    return index == 0 ? product == "alpha" : version == "2.0";
  });
  ASSERT_EQ(search.Start("show identity", "(*;*)*;*"), 0);
  EXPECT_EQ(All(search), (std::vector<std::string>{"(alpha;2.0)a.txt;2"}));
}

TEST_F(IdentityTree, ConditionTreesReadAttributesSilently) {
  // alpha's global "g.oaf" says colour red; only version 2.0's "v.oaf"
  // says state done. Reads of anything else fail with a report.
  std::vector<std::string> asked;
  // Stands in for reading attributes and notes every request. The comma in the return lines sets
  // the value and then returns 0.
  auto reader = [&asked](const std::string& identity, const std::string& attribute, std::string& value) {
    asked.push_back(identity + " " + attribute);
    if (identity == "(alpha;)g.oaf;" && attribute == "colour") return value = "red", 0;
    if (identity == "(alpha;2.0)v.oaf;" && attribute == "state") return value = "done", 0;
    msg_Report("cannot read " + identity, MSG_ERROR);
    return -1;
  };
  Reports reports;
  IdentitySearch search;
  search.SetAttributeReader(reader);
  // Condition 0 is read with an empty version, as (alpha;)g.oaf; and condition 1 for a single
  // version, as (alpha;2.0)v.oaf; for example. The wanted value may be a pattern: r* accepts red.
  search.AddCondition(0, "g.oaf", "colour", "r*");
  search.AddCondition(1, "v.oaf", "state", "done");
  ASSERT_EQ(search.Start("show identity", "(*;*)a.txt;*"), 0);
  EXPECT_EQ(All(search), (std::vector<std::string>{"(alpha;2.0)a.txt;2"}));
  // The reader reports an error for beta and for alpha's other versions, yet none reaches this
  // catcher: the search keeps failed reads quiet and treats them as conditions not met.
  EXPECT_EQ(reports.All(), "");
  EXPECT_EQ(asked.front(), "(alpha;)g.oaf; colour");

  // A value that does not match fails the condition as a missing one does.
  IdentitySearch blue;
  blue.SetAttributeReader(reader);
  blue.AddCondition(0, "g.oaf", "colour", "blue");
  ASSERT_EQ(blue.Start("show identity", "(alpha;*)*;*"), 0);
  EXPECT_TRUE(All(blue).empty());
}

}  // namespace
