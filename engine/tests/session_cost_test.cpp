// The cost of one command does not grow with the product: a long session of
// one process reads no more directories per command at its end than at its
// start.
#include <gtest/gtest.h>

#include <string>

#include "base/sys/dir_index.h"
#include "engine/tests/life_fixture.h"

namespace {

// Directory reads made by `count` "create document" lines from `first` on.
unsigned long long ReadsFor(LifeStore& store, int first, int count) {
  const unsigned long long before = sys_DirReadCount();
  for (int n = first; n < first + count; ++n) {
    const std::string line = "create document (p;w)Doc" + std::to_string(n) + ".txt";
    EXPECT_EQ(store.RunHere(line), 0) << line;
  }
  return sys_DirReadCount() - before;
}

TEST(SessionCost, DirectoryReadsDoNotGrowWithDocuments) {
  LifeStore store;
  ASSERT_EQ(store.RunHere("create product p " + store.Root()), 0);
  ASSERT_EQ(store.RunHere("update product p"), 0);
  constexpr int kWindow = 200;
  const unsigned long long early = ReadsFor(store, 0, kWindow);
  ReadsFor(store, kWindow, 2000 - 2 * kWindow);
  const unsigned long long late = ReadsFor(store, 2000 - kWindow, kWindow);
  // A read per new name would give `late` reads of directories holding ten
  // times the names; a flat cost gives as many as at the start.
  EXPECT_LE(late, early) << "early " << early << ", late " << late;
  RecordProperty("early_reads", std::to_string(early));
  RecordProperty("late_reads", std::to_string(late));
  EXPECT_LT(late, static_cast<unsigned long long>(kWindow)) << "a directory read per command";
}

}  // namespace
