/*
 * Runs the collectors over a small store whose products refer to each other in a loop. A CilSearch
 * walks the store from one product, from one version or over the whole base and hands the entries
 * it meets to a collector, which gathers names, paths or referrers and can add further references
 * to follow. TakeResult then gives the gathered texts, in the order they were first met. A
 * collector with a receiver passes its texts on instead, and the receiver's answer can end the
 * walk.
 */
#include "base/db/collectors.h"

#include <gtest/gtest.h>

#include "base/db/cil_cursor.h"
#include "base/db/tests/db_fixture.h"

namespace {

using dbtest::DbTree;
using dbtest::Reports;
using Texts = std::vector<std::string>;

// A product A whose two versions both list product B (a product of
// products), B's version leading back to A, a leaf C held twice, and a work
// version w of A that lists C.
class SearchTree : public ::testing::Test {
 protected:
  // The work version w of A stands first in A's file, so the C 1.0 in its own file is met before
  // anything in 1.0 or 2.0. B names C in lower case and at another location, which tests both the
  // matching of names and the choice between locations.
  void SetUp() override {
    db.Base({"%A {root} 1.0 ", "`B {root} 1.0 ", "%C {root} 1.0 #"});
    db.Product("A", {"+w-", "+w--1.0", "`B {root} 1.0 ", "%C {root} 2.0 ", "+w--2.0", "`B {root} 1.0 "});
    db.Work("A", "w", {"%C {root} 1.0 "});
    db.Product("B", {"+w--1.0", "`A {root} 1.0 ", "%c {root}/elsewhere 1.0 ", "%D {root} 1.0 "});
    db.Product("C", {"+w--1.0", "+w--2.0"});
    db.Product("D", {"+w--1.0"});
  }
  std::string Item(const std::string& name) const { return cil_ProductItem(name, db.Root()); }
  DbTree db;
};

TEST_F(SearchTree, EachReferenceIsSearchedOnce) {
  Reports reports;
  RecordNameCollector names;
  CilSearch search(true);
  search.SearchTree(Item("A"), names);
  // A is searched as the start and again through B's entry for A 1.0. B is searched once although
  // two versions of A list it, and that is also what ends the loop. C and D are '%' entries and
  // are not searched.
  EXPECT_EQ(reports.All(), "Search A...\nSearch B...\nSearch A...\n");
  EXPECT_EQ(names.TakeResult(), (Texts{"C", "B", "A", "D"}));
}

TEST_F(SearchTree, FieldCollectorDoesNotFollowReferences) {
  FieldCollector fields;
  CilSearch search;
  search.SearchTree(Item("A"), fields);
  EXPECT_EQ(fields.TakeResult(), (Texts{"C", "B"}));
}

// Parents list the product directly, while ancestors are followed upwards: B lists D, and A lists
// B. Referrers must also match the version, so C 2.0 is found just in A 1.0, while C 1.0 is found
// in the work version w (kind W) and in B 1.0 (kind R).
TEST_F(SearchTree, ParentsAncestorsAndReferrers) {
  ParentCollector parents("d");
  CilSearch().SearchAll(parents);
  EXPECT_EQ(parents.TakeResult(), Texts{"B"});

  AncestorCollector ancestors("D");
  CilSearch().SearchAll(ancestors);
  EXPECT_EQ(ancestors.TakeResult(), (Texts{"B", "A"}));

  ReferrerCollector referrers("C", "2.0");
  CilSearch().SearchAll(referrers);
  EXPECT_EQ(referrers.TakeResult(), Texts{"A;1.0;R;"});

  ReferrerCollector work_referrers("c", "1.0");
  CilSearch().SearchTree(Item("A"), work_referrers);
  EXPECT_EQ(work_referrers.TakeResult(), (Texts{"A;w;W;", "B;1.0;R;"}));
}

TEST_F(SearchTree, AReceiverThatAnswersStopsTheSearchAtOnce) {
  // Any answer but 0 ends the search. A 2.0 lists B 1.0 as well, so a second text would arrive if
  // the walk went on.
  struct StopAtFirst : CilReceiver {
    int Receive(std::string_view text) override {
      got.emplace_back(text);
      return 1;
    }
    Texts got;
  } receiver;
  ReferrerCollector referrers("B", "1.0");
  referrers.SetReceiver(&receiver);
  CilSearch search;
  Texts answer = search.SearchProduct(Item("A"), referrers);
  EXPECT_TRUE(answer.empty());
  EXPECT_EQ(receiver.got, Texts{"A;1.0;R;"});
  EXPECT_EQ(referrers.Stopped(), 1);
}

TEST_F(SearchTree, PathsLocationsAndUsage) {
  RecordPathFinder finder("c");
  CilSearch().SearchTree(Item("A"), finder);
  EXPECT_TRUE(finder.Found());
  EXPECT_EQ(finder.Location(), db.Root()) << "the first record of the name decides";

  RecordPathCollector paths;
  CilSearch().SearchAll(paths);
  EXPECT_EQ(paths.TakeResult(), (Texts{Item("A"), Item("B"), Item("C"), Item("D")}));

  PathCollector locations;
  CilSearch().SearchTree(Item("B"), locations);
  EXPECT_EQ(locations.TakeResult(), (Texts{db.Root(), db.Path("elsewhere")}));

  UsageCollector usage;
  CilSearch().SearchAll(usage);
  // Each text starts with the product used, followed by the products that use it: C is used by A
  // and B.
  EXPECT_EQ(usage.TakeResult(), (Texts{"C,A,B,", "B,A,", "A,B,", "D,B,"}));
}

TEST_F(SearchTree, VersionSearchesFollowTheVersionsUsed) {
  // Notes each entry visited and adds its reference to the versions still to be searched.
  struct TakeAll : NameCollector {
    int Visit(std::string_view product, std::string_view version, const std::vector<std::string>&,
              const CilCursor& cursor) override {
      seen.push_back(std::string(product) + ";" + std::string(version) + ">" + std::string(cursor.Entry().EntryName()));
      return AddReference(cursor);
    }
    Texts seen;
  } visitor;
  CilSearch search;
  Texts answer = search.SearchVersion(cil_VersionItem("A", "2.0", db.Root()), visitor);
  // SearchVersion stays within A 2.0 and returns what to search next. SearchEachVersion then goes
  // on from B 1.0 to A 1.0, whose entry for B adds no second visit to B 1.0.
  EXPECT_EQ(answer, Texts{cil_VersionItem("B", "1.0", db.Root())});
  search.SearchEachVersion(answer, visitor);
  EXPECT_EQ(visitor.seen, (Texts{"A;2.0>B", "B;1.0>A", "B;1.0>c", "B;1.0>D", "A;1.0>B", "A;1.0>C"}));

  std::string product, version, kind;
  cil_SplitTriple("A;w;W;", product, version, kind);
  EXPECT_EQ(product + "|" + version + "|" + kind, "A|w|W");
}

}  // namespace
