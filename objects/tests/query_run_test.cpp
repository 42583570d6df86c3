// Queries over hand-written product files: limits, repeats, recursion over
// product references (also when they form a cycle), the observer's cancel,
// and the messages of bad patterns and products without a current version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/db/tests/db_fixture.h"
#include "objects/model/query_observer.h"
#include "objects/model/query_patterns.h"

namespace {

using dbtest::DbTree;
using dbtest::Reports;

// top 1.0 references mid 1.0 and low 1.0; mid 1.0 references low 1.0 and,
// in a damaged store, top 1.0 again. low 1.0 holds seven documents.
class QueryTree : public ::testing::Test {
 protected:
  void SetUp() override {
    db.Base({"%top {root} 1.0 ", "%mid {root} 1.0 ", "%low {root} 1.0 ", "%bare {root}  "});
    db.Product("top", {"+w--1.0", "$t.txt;1--1", "`mid {root} 1.0 ", "`low {root} 1.0 "});
    db.Product("mid", {"+w--1.0", "$m.txt;1--1", "`low {root} 1.0 ", "`top {root} 1.0 "});
    db.Product("low", {"+w--1.0", "$g.txt;1--1", "$f.txt;1--2", "$e.txt;1--3", "$d.txt;1--4", "$c.txt;1--5",
                       "$b.txt;1--6", "$a.txt;1--7"});
    db.Product("bare", {"+w-", "$x.txt;1--1"});
  }

  std::vector<std::string> Run(const std::string& product, const std::string& version, int recursive,
                               int maximum, int expected_rc = 0) {
    QueryPatterns query;
    query.SetProductPattern(product);
    query.SetVersionPattern(version);
    std::vector<std::string> found;
    EXPECT_EQ(query.Run(recursive, maximum, 0, found), expected_rc) << product << ";" << version;
    return found;
  }

  DbTree db;
};

TEST_F(QueryTree, LimitsSortAndRecursion) {
  const std::vector<std::string> low = {"(low;1.0)a.txt;1", "(low;1.0)b.txt;1", "(low;1.0)c.txt;1",
                                        "(low;1.0)d.txt;1", "(low;1.0)e.txt;1", "(low;1.0)f.txt;1",
                                        "(low;1.0)g.txt;1"};
  EXPECT_EQ(Run("low", "1.0", 0, 0), low);
  // The first five found (file order g..c), sorted.
  EXPECT_EQ(Run("low", "1.0", 0, 5), (std::vector<std::string>{"(low;1.0)c.txt;1", "(low;1.0)d.txt;1",
                                                               "(low;1.0)e.txt;1", "(low;1.0)f.txt;1",
                                                               "(low;1.0)g.txt;1"}));
  // low is reached from top and again from mid, and mid leads back to top:
  // every document once, and the walk ends.
  std::vector<std::string> all = low;
  all.insert(all.begin() + 7, "(mid;1.0)m.txt;1");
  all.push_back("(top;1.0)t.txt;1");
  EXPECT_EQ(Run("top", "", 1, 0), all);
  EXPECT_EQ(Run("mid", "1.0", 1, 0).size(), 9u);
  // A wildcard product is searched alone.
  EXPECT_EQ(Run("t*", "1.0", 1, 0), (std::vector<std::string>{"(top;1.0)t.txt;1"}));
  EXPECT_EQ(Run("top", "1.?", 1, 0), (std::vector<std::string>{"(top;1.0)t.txt;1"}));
}

TEST_F(QueryTree, BadPatternsAndMissingCurrentVersionsAreReported) {
  Reports reports;
  // A pattern longer than a database line cannot be parsed.
  QueryPatterns query;
  query.SetDocumentPattern(std::string(5000, 'a'));
  std::vector<std::string> found;
  EXPECT_EQ(query.Run(0, 0, 0, found), -1);
  EXPECT_TRUE(found.empty());
  EXPECT_NE(reports.All().find("KVQuery::KVQuery: illegal document number: "), std::string::npos) << reports.All();
  Reports none;
  EXPECT_TRUE(Run("bare", "", 0, 0).empty());
  EXPECT_NE(none.All().find("No version set for bare"), std::string::npos) << none.All();
  // Recursive without a version asks for the current version first.
  EXPECT_TRUE(Run("bare", "", 1, 0, -1).empty());
}

class CancelAfter final : public QueryObserver {
 public:
  explicit CancelAfter(int hits) : limit_(hits) {}
  void Begin(std::string_view text, std::string_view kind) override { begun = std::string(text) + "|" + std::string(kind); }
  void End() override { ++ended; }
  void Step(int hits) override { hits_ = hits; }
  int IsCancelled() override { return hits_ >= limit_ ? 1 : 0; }

  std::string begun;
  int ended = 0;

 private:
  int limit_;
  int hits_ = 0;
};

TEST_F(QueryTree, TheObserverSeesTheRunAndCancelsIt) {
  CancelAfter observer(3);
  QueryObserver* previous = SetQueryProgressHook(&observer);
  const std::vector<std::string> found = Run("top", "1.0", 1, 0);
  SetQueryProgressHook(previous);
  // top's own document, then mid's, then low's first: sorted.
  EXPECT_EQ(found, (std::vector<std::string>{"(low;1.0)g.txt;1", "(mid;1.0)m.txt;1", "(top;1.0)t.txt;1"}));
  EXPECT_EQ(observer.begun, "Recursive search (top;1.0)*.*|KVQuery");
  EXPECT_EQ(observer.ended, 1);
  EXPECT_EQ(GetQueryProgressHook(), nullptr);
}

}  // namespace
