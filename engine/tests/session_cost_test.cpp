// The cost of one command does not grow with the product: a long session of
// one process reads no more directories per command at its end than at its
// start, and a store command reads the product list once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/db/cil_cursor.h"
#include "base/db/cil_location.h"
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

// Each store command finds its product once, both as the first command of a
// process (nothing known yet of where products lie) and later in a session;
// its steps (owner file, cil locks, load, store directories, attribute
// files) all take the place it found.
TEST(SessionCost, AStoreCommandReadsTheProductListOnce) {
  const std::vector<std::string> lines = {
      "create document (%s;w)c.txt",
      "update document (%s;w)a.txt",
      "release product %s w r1",
  };
  LifeStore store;
  for (const bool first_of_process : {true, false}) {
    const std::string product = first_of_process ? "p" : "q";
    store.MakeProductWithWork(product, {"a.txt", "b.txt"});
    ASSERT_EQ(store.RunHere("release document (" + product + ";w)a.txt"), 0);
    for (std::string line : lines) {
      line.replace(line.find("%s"), 2, product);
      if (first_of_process) cil_ResetLocationsForTests();
      if (line.starts_with("create")) store.WriteWorking(product, "c.txt", "text of c.txt\r\n");
      const unsigned long long before = cil_ProductListReads();
      std::string output;
      EXPECT_EQ(store.RunHere(line, &output), 0) << line << ": " << output;
      const unsigned long long reads = cil_ProductListReads() - before;
      EXPECT_LE(reads, 1u) << line << (first_of_process ? " as a process's first command" : " in a session")
                           << " read the product list " << reads << " times";
    }
  }
}

}  // namespace
