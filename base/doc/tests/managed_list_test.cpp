// Listings of a real product database in a temporary store.
#include <gtest/gtest.h>

#include "base/db/tests/db_fixture.h"
#include "base/doc/doc_handle.h"
#include "base/doc/list_sources.h"
#include "base/doc/tests/doc_test_util.h"

namespace {

// Alpha defaults to version 1.0 and beta to w, and the document names differ between the versions,
// so a listing shows which version it took.
class ManagedList : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.Base({"%alpha {root} 1.0 ", "%beta {root} w "});
    db_.Product("alpha", {"+w--1.0-r1", "$a.txt;1-w-1", "$b.doc;2-w-2", "$a.oaf;1-w-1", "+x--2.0", "$c.txt;1-x-1"});
    db_.Product("beta", {"+w--1.0", "$z.txt;1-w-1"});
  }
  std::string ListingOf(const std::string& name, ListObserver* observer = nullptr) {
    auto handle = doc_Open(name);
    if (!handle) return "<no handle>";
    ManagedListSource* source = handle->source().AsManagedList();
    if (!source) return "<not a managed listing>";
    // The observer has to be in place before GetPath asks for the file, since the walk hands it
    // the lines as they are found.
    source->SetObserver(observer);
    std::string path;
    if (handle->GetPath(path) != 0) return "<no path>";
    return doctest::ReadBytes(path);
  }
  dbtest::DbTree db_;
};

TEST_F(ManagedList, ProductsVersionsAndDocumentVersions) {
  // An empty version stands for the product's default, so (;) gives 1.0 for alpha and W for beta.
  // Beta has no version 2.0, yet (;2.0) lists P(BETA;2.0). The alias R1 comes back as 1.0. No
  // match gives an empty listing.
  struct Case {
    const char* name;
    const char* lines;
  } cases[] = {
      {"(;)", "V(ALPHA;1.0)\r\nV(BETA;W)\r\n"},
      {"(;2.0)", "P(ALPHA;2.0)\r\nP(BETA;2.0)\r\n"},
      {"(b*;)", "V(BETA;W)\r\n"},
      {"(alpha;*)", "V(ALPHA;1.0)\r\nV(ALPHA;2.0)\r\n"},
      {"(alpha;1.0)", "D(ALPHA;1.0)a.txt;w1\r\nD(ALPHA;1.0)b.doc;w2\r\n"},
      {"(alpha;R1)", "D(ALPHA;1.0)a.txt;w1\r\nD(ALPHA;1.0)b.doc;w2\r\n"},
      {"(alpha;)", "D(ALPHA;1.0)a.txt;w1\r\nD(ALPHA;1.0)b.doc;w2\r\n"},
      {"(alpha;2.0)", "D(ALPHA;2.0)c.txt;x1\r\n"},
      {"(*;*)*.txt", "P(ALPHA;*)*.txt\r\nP(BETA;*)*.txt\r\n"},
      {"(*;*)b*", "P(ALPHA;*)b*\r\n"},
      {"(*;)*", "V(ALPHA;1.0)*\r\nV(BETA;W)*\r\n"},
      {"(alpha;*)*", "V(ALPHA;1.0)*\r\nV(ALPHA;2.0)*\r\n"},
      {"(alpha;1.0)*.txt", "D(ALPHA;1.0)a.txt;w1\r\n"},
      {"(*;1.0)*.txt", "D(ALPHA;1.0)a.txt;w1\r\nD(BETA;1.0)z.txt;w1\r\n"},
      {"(;v)*.txt", ""},
      {"(nosuch;*)", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ListingOf(c.name), c.lines) << c.name;
}

class StopAfter : public ListObserver {
 public:
  explicit StopAfter(int n) : left_(n) {}
  // The count is tested before it drops: with n = 1 the first call compares 1 and goes on, the
  // second compares 0 and stops.
  int ShouldStop() override { return left_-- <= 0; }
  void Found(const std::string& text) override { seen.push_back(text); }
  std::vector<std::string> seen;

 private:
  int left_;
};

TEST_F(ManagedList, TheObserverSeesEachLineAndMayStopTheWalk) {
  StopAfter observer(1);
  // Two documents match; stopping leaves a shorter listing whose path is still given, not a
  // failure.
  EXPECT_EQ(ListingOf("(alpha;1.0)", &observer), "D(ALPHA;1.0)a.txt;w1\r\n");
  EXPECT_EQ(observer.seen, (std::vector<std::string>{"(ALPHA;1.0)a.txt;w1"}));
}

}  // namespace
