// Document version and document file commands run in this process.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/db/lock.h"
#include "engine/tests/life_fixture.h"

namespace {

// Searches for plain text, so an expected piece may stand anywhere in a message or cil file; line
// ends count as part of the match.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Leaves a.txt stored as number 1 in release r1, with work version w open again but a.txt itself
// not updated in it. A failed assertion here ends only this helper; the calling test goes on.
void ReleasedAndUpdated(LifeStore& store) {
  store.MakeProductWithWork("p", {"a.txt"});
  ASSERT_EQ(store.RunHere("release product p w r1"), 0);
  ASSERT_EQ(store.RunHere("update product p"), 0);
}

// Reads the file anew at each call, so a check sees what the last command wrote. The line end in
// an expected entry matters: without it "$a.txt;2--" would also match "$a.txt;2--2", and an open
// document could pass for a released one.
std::string WorkCil(const LifeStore& store) {
  return LifeStore::ReadFile(store.WorkFile("p", "w"));
}

TEST(LifeDocuments, CreateRefusals) {
  LifeStore store;
  ReleasedAndUpdated(store);
  // A bound product in the work version.
  LifeStore::WriteFile(store.WorkFile("p", "w"),
                       WorkCil(store) + "%sub " + store.Root() + " w \r\n");
  // Two cases lean on the setup: sub.txt clashes, without its extension, with the "%sub" entry
  // appended above, and a.txt exists because ReleasedAndUpdated made it.
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"create document (p;w)a.", "create document: last character in name may not be a period: (p;w)a."},
      {"create document (p;w)cil.cil", "create document: reserved document identity: (p;w)cil.cil"},
      {"create document (p;w)..", "create document: reserved document identity: (p;w).."},
      {"create document (p;w)x/y", "create document: illegal document identity: (p;w)x/y"},
      {"create document (p;w)a.txt;3", "create document: specify product name and document name"},
      {"create document (p;r1)n.txt", "create document: version is not a work version: (p;r1)"},
      {"create document (p;w)a.txt", "create document: document exists: a.txt"},
      {"create document (p;w)sub.txt", "create document: name conflicts with product: sub"},
      {"create document (p)n.txt", "create document: unknown version: (p;)"},
  };
  // The cases share one store, so a line wrongly accepted could change the work version that later
  // lines meet; the line in each failure text tells them apart.
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(store.RunHere(c.line, &output), -1) << c.line;
    EXPECT_TRUE(Has(output, c.message)) << c.line << "\n" << output;
  }
}

// Follows the entry of a.txt through its states: "1--1" after update product, "2--" while it is
// updated, "1--1" again once that is undone, and "2--2" after its own release.
TEST(LifeDocuments, UpdateUnupdateAndReleaseOne) {
  LifeStore store;
  ReleasedAndUpdated(store);
  std::string output;
  // Updating the product opened the work version only; the document still stands at its released
  // number, so there is nothing to undo or release yet.
  EXPECT_EQ(store.RunHere("unupdate document (p;w)a.txt", &output), -1);
  EXPECT_TRUE(Has(output, "unupdate document: document is not updated")) << output;
  EXPECT_EQ(store.RunHere("release document (p;w)a.txt", &output), -1);
  EXPECT_TRUE(Has(output, "release document: document is not updated")) << output;

  ASSERT_EQ(store.RunHere("update document (p;w)a.txt", &output), 0) << output;
  // The update takes the next number, 1 + 1 = 2, and nothing follows the dashes as long as the
  // document is open for work.
  EXPECT_TRUE(Has(WorkCil(store), "$a.txt;2--\r\n")) << WorkCil(store);
  const std::string working = store.WorkDir("p", "w") + "a.txt";
  EXPECT_EQ(LifeStore::ReadFile(working), "text of a.txt\r\n");
  EXPECT_NE(LifeStore::Mode(working) & 0200, 0u) << "the working file is writable";
  EXPECT_EQ(store.RunHere("update document (p;w)a.txt", &output), -1);
  EXPECT_TRUE(Has(output, "update document: document is already updated")) << output;

  ASSERT_EQ(store.RunHere("unupdate document (p;w)a.txt", &output), 0) << output;
  EXPECT_TRUE(Has(WorkCil(store), "$a.txt;1--1\r\n")) << WorkCil(store);

  // The undone update used up no number: this one gets 2 again, as the release below shows.
  ASSERT_EQ(store.RunHere("update document (p;w)a.txt"), 0);
  LifeStore::WriteFile(working, "second\r\n");
  ASSERT_EQ(store.RunHere("release document (p;w)a.txt", &output), 0) << output;
  EXPECT_TRUE(Has(WorkCil(store), "$a.txt;2--2\r\n")) << WorkCil(store);
  const std::string main = LifeStore::ReadFile(store.ProductFile("p"));
  // The single release gets a "+--" record of its own directly below the header line, so the
  // expected text pins its place as well as its entry.
  EXPECT_TRUE(Has(main, "!Kivrasto=3,group\r\n+--\r\n$a.txt;2--2\r\n")) << main;
  // In the stored name the number takes the place of the extension: number 2 of a.txt is a.2.
  EXPECT_EQ(LifeStore::ReadFile(store.ProductDir("p") + "a.2"), "second\r\n");
  EXPECT_FALSE(LifeStore::Exists(working));

  // Releasing the whole version takes the single release's record back.
  ASSERT_EQ(store.RunHere("release product p w r2", &output), 0) << output;
  EXPECT_FALSE(Has(LifeStore::ReadFile(store.ProductFile("p")), "+--\r\n"));
}

// An undone update must fall back to the newest stored number, which after a single release is no
// longer the one in r1.
TEST(LifeDocuments, UnupdateReturnsToTheLatestSingleRelease) {
  LifeStore store;
  ReleasedAndUpdated(store);
  ASSERT_EQ(store.RunHere("update document (p;w)a.txt"), 0);
  ASSERT_EQ(store.RunHere("release document (p;w)a.txt"), 0);
  ASSERT_EQ(store.RunHere("update document (p;w)a.txt"), 0);
  EXPECT_TRUE(Has(WorkCil(store), "$a.txt;3--\r\n")) << WorkCil(store);
  std::string output;
  ASSERT_EQ(store.RunHere("unupdate document (p;w)a.txt", &output), 0) << output;
  // Number 3 was open; it falls back to 2, the single release, and not to 1 from r1.
  EXPECT_TRUE(Has(WorkCil(store), "$a.txt;2--2\r\n")) << WorkCil(store);

  // Numbers of two digits: the work version goes back to 9, the single
  // release before 10, not to the released 1 that "10" follows as text.
  for (int single = 3; single <= 9; ++single) {
    // a.txt stands at 2 before the loop, so each round stores the number in `single`, 3 up to 9,
    // and the update after the loop takes 10.
    ASSERT_EQ(store.RunHere("update document (p;w)a.txt"), 0);
    ASSERT_EQ(store.RunHere("release document (p;w)a.txt"), 0);
  }
  ASSERT_EQ(store.RunHere("update document (p;w)a.txt"), 0);
  // An assertion that ends the test, since the fallback checked below says nothing about two
  // digits unless 10 was really reached.
  ASSERT_TRUE(Has(WorkCil(store), "$a.txt;10--\r\n")) << WorkCil(store);
  ASSERT_EQ(store.RunHere("unupdate document (p;w)a.txt", &output), 0) << output;
  EXPECT_TRUE(Has(WorkCil(store), "$a.txt;9--9\r\n")) << WorkCil(store);
}

// An update undone leaves its working file with whatever was written in it;
// the next update puts a fresh copy there only after keeping that text as
// the file's backup, and says where.
TEST(LifeDocuments, UpdateAfterUnupdateKeepsTheLeftWorkingFile) {
  LifeStore store;
  ReleasedAndUpdated(store);
  const std::string working = store.WorkDir("p", "w") + "a.txt";
  const std::string kept = store.WorkDir("p", "w") + "a.BAK";
  std::string output;
  ASSERT_EQ(store.RunHere("update document (p;w)a.txt", &output), 0) << output;
  // No working file lay there before the first update, so there is nothing to keep.
  EXPECT_FALSE(Has(output, "kept as")) << output;
  EXPECT_FALSE(LifeStore::Exists(kept));
  LifeStore::WriteFile(working, "edited\r\n");
  ASSERT_EQ(store.RunHere("unupdate document (p;w)a.txt", &output), 0) << output;
  // The rest of the test needs the edited file still in place, hence an assertion that stops here.
  ASSERT_EQ(LifeStore::ReadFile(working), "edited\r\n") << "unupdate leaves the working file";

  ASSERT_EQ(store.RunHere("update document (p;w)a.txt", &output), 0) << output;
  EXPECT_EQ(LifeStore::ReadFile(working), "text of a.txt\r\n");
  EXPECT_EQ(LifeStore::ReadFile(kept), "edited\r\n") << "the edited text is lost";
  EXPECT_TRUE(Has(output, "update document: a working file was there already: kept as " + kept)) << output;
}

// A backup already there holds an earlier text: the next one goes beside
// it under a name of its own; the same old file kept again needs no other.
TEST(LifeDocuments, UpdateAfterUnupdateNeverWritesOverAnEarlierBackup) {
  LifeStore store;
  ReleasedAndUpdated(store);
  const std::string dir = store.WorkDir("p", "w");
  const std::string working = dir + "a.txt";
  std::string output;
  ASSERT_EQ(store.RunHere("update document (p;w)a.txt", &output), 0) << output;
  // Left as the update made it, it needs no backup.
  ASSERT_EQ(store.RunHere("unupdate document (p;w)a.txt", &output), 0) << output;
  ASSERT_EQ(store.RunHere("update document (p;w)a.txt", &output), 0) << output;
  EXPECT_FALSE(Has(output, "kept as")) << output;
  EXPECT_FALSE(LifeStore::Exists(dir + "a.BAK"));
  // Takes the plain backup name before the first edit, so that the rounds below have to find
  // numbered names.
  LifeStore::WriteFile(dir + "a.BAK", "an earlier backup\r\n");
  struct Cycle {
    const char* text;
    std::string kept;
  };
  // With a.BAK taken, the first edit goes to a.1.BAK. The same text in the second round finds its
  // copy there and reuses that name; the second edit differs from both backups and goes to
  // a.2.BAK.
  for (const Cycle& cycle : {Cycle{"first edit\r\n", dir + "a.1.BAK"}, Cycle{"first edit\r\n", dir + "a.1.BAK"},
                             Cycle{"second edit\r\n", dir + "a.2.BAK"}}) {
    // Each round begins and ends with a.txt updated, which unupdate requires; the update before
    // the loop provides this for the first round.
    LifeStore::WriteFile(working, cycle.text);
    ASSERT_EQ(store.RunHere("unupdate document (p;w)a.txt", &output), 0) << output;
    ASSERT_EQ(store.RunHere("update document (p;w)a.txt", &output), 0) << output;
    EXPECT_TRUE(Has(output, "kept as " + cycle.kept)) << output;
    EXPECT_EQ(LifeStore::ReadFile(cycle.kept), cycle.text);
  }
  EXPECT_EQ(LifeStore::ReadFile(dir + "a.BAK"), "an earlier backup\r\n");
  EXPECT_EQ(LifeStore::ReadFile(dir + "a.1.BAK"), "first edit\r\n");
  // Three rounds with two different texts may use two numbered names and no third.
  EXPECT_FALSE(LifeStore::Exists(dir + "a.3.BAK"));
}

// With a prerelease as the newest record, a single release joins that record, and a document can
// do so once; without one, a.txt can be released singly again and again.
TEST(LifeDocuments, SingleReleaseIntoAPrerelease) {
  LifeStore store;
  ReleasedAndUpdated(store);
  ASSERT_EQ(store.RunHere("prerelease product p w pre"), 0);
  ASSERT_EQ(store.RunHere("update document (p;w)a.txt"), 0);
  std::string output;
  ASSERT_EQ(store.RunHere("release document (p;w)a.txt", &output), 0) << output;
  const std::string main = LifeStore::ReadFile(store.ProductFile("p"));
  // The entry stands directly under the prerelease's own line, so no separate "+--" record was put
  // between them.
  EXPECT_TRUE(Has(main, "+w-r1-pre--1\r\n$a.txt;2--2-1\r\n")) << main;
  // The second update is still accepted; it is the release after it that is refused.
  ASSERT_EQ(store.RunHere("update document (p;w)a.txt"), 0);
  EXPECT_EQ(store.RunHere("release document (p;w)a.txt", &output), -1);
  EXPECT_TRUE(Has(output, "release document: document is already released once")) << output;
}

TEST(LifeDocuments, DeleteRestoreBaptizeAndCopies) {
  LifeStore store;
  ReleasedAndUpdated(store);
  std::string output;
  ASSERT_EQ(store.RunHere("create document (p;w)b.txt"), 0);
  ASSERT_EQ(store.RunHere("delete document (p;w)b.txt", &output), 0) << output;
  EXPECT_FALSE(Has(WorkCil(store), "b.txt"));
  EXPECT_EQ(store.RunHere("delete document (p;w)b.txt", &output), -1);
  EXPECT_TRUE(Has(output, "delete document: unknown document: (p;w)b.txt")) << output;

  // The name comes from the first argument, product and version from the second, and the x is
  // dropped: a.txt with (p;r1)x gives (p;r1)a.txt;1. Comparing the whole output also shows that
  // nothing else was printed.
  ASSERT_EQ(store.RunHere("baptize document a.txt (p;r1)x", &output), 0);
  EXPECT_EQ(output, "(p;r1)a.txt;1\n");

  ASSERT_EQ(store.RunHere("update document (p;w)a.txt"), 0);
  const std::string source = store.Root() + "new.txt";
  LifeStore::WriteFile(source, "restored\r\n");
  ASSERT_EQ(store.RunHere("restore document " + source + " (p;w)a.txt", &output), 0) << output;
  EXPECT_EQ(LifeStore::ReadFile(store.WorkDir("p", "w") + "a.txt"), "restored\r\n");

  const std::string copied = store.Root() + "copies/";
  // The copy goes into a folder that exists already and keeps the document's name there, while c1
  // and c2 below are not made beforehand.
  std::filesystem::create_directories(copied);
  ASSERT_EQ(store.RunHere("copy document (p;r1)a.txt " + copied, &output), 0) << output;
  EXPECT_EQ(LifeStore::ReadFile(copied + "a.txt"), "text of a.txt\r\n");
  ASSERT_EQ(store.RunHere("copyout version p;r1 " + store.Root() + "c1"), 0);
  ASSERT_EQ(store.RunHere("linkout version p;r1 " + store.Root() + "c2"), 0);
  // Reading follows links, so these two checks prove the contents but do not tell a copy from a
  // link.
  EXPECT_EQ(LifeStore::ReadFile(store.Root() + "c1/a.txt"), "text of a.txt\r\n");
  EXPECT_EQ(LifeStore::ReadFile(store.Root() + "c2/a.txt"), "text of a.txt\r\n");

  EXPECT_EQ(store.RunHere("put document (p;w)a.txt " + store.Root() + "none.txt", &output), -1);
  EXPECT_TRUE(Has(output, "put document: no such file: ")) << output;
}

TEST(LifeDocuments, LocksOnDocumentFiles) {
  LifeStore store;
  ReleasedAndUpdated(store);
  std::string output;
  // No lock list at all: the file is as an unlock leaves it; the unlock's
  // own answer (no failure), with a notice, and the directory read-only again.
  EXPECT_EQ(store.RunHere("unlock document (p;r1)a.txt force", &output), -2);
  EXPECT_EQ(output, "unlock document: " + store.ProductDir("p") + "a.1: File is not locked\n");
  // The mask 0222 covers the write bits of owner, group and others; all three must be off.
  EXPECT_EQ(LifeStore::Mode(store.ProductDir("p")) & 0222, 0u);

  // Another user's lasting lock: forced or not, the lock is refused and the
  // store directory is read-only again.
  const std::string stored = store.ProductDir("p") + "a.1";
  {
    const std::string dir = store.ProductDir("p");
    // lock_Lock is called directly, not through a command, so the test itself lifts the directory
    // for the lock and sets it back to 0555. Otherwise the mode check after the refused command
    // would start from a writable directory.
    chmod(dir.c_str(), 0755);
    std::string state;
    ASSERT_EQ(lock_Lock(stored, 'D', true, &state, "p", "r1", "", "intruder"), 0) << state;
    chmod(dir.c_str(), 0555);
  }
  // The word force gets past write protection, not past a lock that another user holds.
  EXPECT_EQ(store.RunHere("lock document (p;r1)a.txt force", &output), -1);
  EXPECT_TRUE(Has(output, "lock document: " + stored + ": File is locked by intruder")) << output;
  EXPECT_EQ(LifeStore::Mode(store.ProductDir("p")) & 0222, 0u);

  // Work files: get locks the file itself and says so, since the lock
  // refuses a release of the version until put gives it back. A stored
  // copy takes no lock and gets no such word.
  ASSERT_EQ(store.RunHere("get document (p;r1)a.txt", &output), 0) << output;
  // Compared whole: the path alone, without a notice of a lock.
  EXPECT_EQ(output, stored + "\n");
  // Nothing was handed out to change: a put of it did nothing, and says so.
  EXPECT_EQ(store.RunHere("put document (p;r1)a.txt", &output), -1);
  EXPECT_EQ(output, "put document: (p;r1)a.txt: nothing to put back: its file " + stored +
                        " is write protected (a released document)\n");
  ASSERT_EQ(store.RunHere("update document (p;w)a.txt"), 0);
  const std::string working = store.WorkDir("p", "w") + "a.txt";
  ASSERT_EQ(store.RunHere("get document (p;w)a.txt", &output), 0) << output;
  // RunHere puts reports before result lines, so the notice comes first and the path last.
  EXPECT_EQ(output, "get document: a.txt: locked for you until put document\n" + working + "\n");
  EXPECT_EQ(lock_Query(working, 'w'), 1);
  // The lock was taken by this same process, and still the release is refused until put document
  // gives the file back.
  EXPECT_EQ(store.RunHere("release product p w r2", &output), -1);
  EXPECT_TRUE(Has(output, "a.txt: file is locked by ")) << output;
  ASSERT_EQ(store.RunHere("put document (p;w)a.txt", &output), 0) << output;
  EXPECT_EQ(lock_Query(working, 'w'), 0);
  // A bare name has no product to look in, so it is refused even though a.txt exists in p.
  EXPECT_EQ(store.RunHere("get document a.txt", &output), -1);
  EXPECT_TRUE(Has(output, "get document: Specify (product)document")) << output;
}

}  // namespace
