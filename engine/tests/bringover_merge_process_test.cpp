// bringover version and merge version as users run them: every store built
// with the commands, every command a process of the command program (a -2
// result, which a process cannot show apart from other failures, in this
// process).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/db/lock.h"
#include "engine/tests/life_fixture.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Product p: a.txt, b.txt and c.txt released as r1; the environment e (a
// work version on line e made from r1).
class MergeStore : public ::testing::Test {
 protected:
  void SetUp() override {
    store.MakeProductWithWork("p", {"a.txt", "b.txt", "c.txt"});
    ASSERT_EQ(Ok({"put", "fileattribute", "(p;w)a.txt", "Author", "jdoe"}), "");
    ASSERT_EQ(Ok({"release", "product", "p", "w", "r1"}), "");
    ASSERT_EQ(Ok({"update", "product", "p", "e", "r1"}), "");
  }

  // Runs a command that must succeed; its output.
  std::string Ok(const std::vector<std::string>& words) {
    const CommandRun run = store.Run(words);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    return run.output;
  }
  std::string Fails(const std::vector<std::string>& words) {
    const CommandRun run = store.Run(words);
    EXPECT_NE(run.exit_code, 0) << run.output;
    return run.output;
  }

  // On line w from r1: a.txt updated, d.txt new, c.txt deleted; released
  // as r2.
  void ReleaseChanges() {
    Ok({"update", "product", "p"});
    Ok({"update", "document", "(p;w)a.txt"});
    store.WriteWorking("p", "a.txt", "a, second\r\n");
    Ok({"create", "document", "(p;w)d.txt"});
    store.WriteWorking("p", "d.txt", "d\r\n");
    Ok({"put", "fileattribute", "(p;w)d.txt", "Author", "ann"});
    Ok({"delete", "document", "(p;w)c.txt"});
    Ok({"release", "product", "p", "w", "r2"});
  }

  std::string EnvCil() const { return LifeStore::ReadFile(store.WorkFile("p", "e")); }

  LifeStore store;
};

TEST_F(MergeStore, BringoverTakesTheReleasesChangesAsEntries) {
  ReleaseChanges();
  std::string out = Ok({"bringover", "version", "p", "r2", "e"});
  EXPECT_TRUE(Has(out, "Updated file\ta.txt\n")) << out;
  EXPECT_TRUE(Has(out, "New file\t\td.txt\n")) << out;
  EXPECT_TRUE(Has(out, "Deleted file\t\tc.txt\n")) << out;
  EXPECT_TRUE(Has(out, "1 updated, 1 new, 1 deleted, 0 resolved, 0 unresolved")) << out;
  const std::string cil = EnvCil();
  EXPECT_TRUE(Has(cil, "$a.txt;2--")) << cil;
  EXPECT_TRUE(Has(cil, "$d.txt;1--")) << cil;
  EXPECT_FALSE(Has(cil, "$c.txt")) << cil;
  EXPECT_EQ(Ok({"show", "difference", "p", "r2", "e"}), "");

  // A second run finds nothing to do and leaves the file alone.
  out = Ok({"bringover", "version", "p", "r2", "e"});
  EXPECT_TRUE(Has(out, "0 updated, 0 new, 0 deleted, 0 resolved, 0 unresolved")) << out;
  EXPECT_FALSE(Has(out, "\t")) << out;
  EXPECT_EQ(EnvCil(), cil);
}

TEST_F(MergeStore, BringoverLeavesConflictsUntilTheyAreResolved) {
  Ok({"update", "document", "(p;e)b.txt"});
  ReleaseChanges();
  Ok({"update", "product", "p"});
  Ok({"update", "document", "(p;w)b.txt"});
  Ok({"release", "product", "p", "w", "r3"});
  // Only the conflict is left once the rest was brought over.
  Ok({"bringover", "version", "p", "r2", "e"});
  const std::string before = EnvCil();
  std::string out;
  EXPECT_EQ(store.RunHere("bringover version p r3 e", &out), -2) << out;
  EXPECT_TRUE(Has(out, "Unresolved document conflict\tb.txt\n")) << out;
  EXPECT_TRUE(Has(out, "0 updated, 0 new, 0 deleted, 0 resolved, 1 unresolved")) << out;
  // The warning says what is left and the lines that resolve it.
  EXPECT_TRUE(Has(out, "bringover version: unresolved conflicts left in (p;e): these changed in r3 and in e")) << out;
  EXPECT_TRUE(Has(out, "  put attribute (p;e)vba.oaf documents/b.txt/conflict/version 2\n")) << out;
  EXPECT_TRUE(Has(out, "  put attribute (p;e)vba.oaf documents/b.txt/conflict/resolved 1\n")) << out;
  EXPECT_EQ(EnvCil(), before);

  // Marked resolved in the environment's "vba.oaf": the environment keeps
  // its own b.txt.
  Ok({"create", "document", "(p;e)vba.oaf"});
  Ok({"put", "attribute", "(p;e)vba.oaf", "documents/b.txt/conflict/version", "2"});
  Ok({"put", "attribute", "(p;e)vba.oaf", "documents/b.txt/conflict/resolved", "1"});
  out = Ok({"bringover", "version", "p", "r3", "e"});
  EXPECT_TRUE(Has(out, "Resolved document conflict\tb.txt\n")) << out;
  EXPECT_TRUE(Has(out, "0 updated, 0 new, 0 deleted, 1 resolved, 0 unresolved")) << out;
  EXPECT_TRUE(Has(EnvCil(), "$b.txt;1-1e-")) << EnvCil();
}

TEST_F(MergeStore, BringoverRefusals) {
  Ok({"update", "product", "p", "x", "r1"});
  Ok({"release", "product", "p", "x", "rx"});
  Ok({"update", "product", "p"});
  const std::string before = EnvCil();
  struct Case {
    std::vector<std::string> words;
    const char* message;
  };
  const Case cases[] = {
      // Two branches of r1: neither is on the junction's line.
      {{"bringover", "version", "p", "rx", "e"},
       "bringover version: wrong direction: bring-over takes a release of the junction's line (w, junction r1) into a "
       "version branched from it, and rx (line x) is not on that line; bring over a release of line w, or take rx's "
       "changes into e with: merge version p rx e"},
      // The environment on the junction's line: the other way round.
      {{"bringover", "version", "p", "rx", "w"},
       "bringover version: wrong direction: bring-over takes a release of the junction's line (w, junction r1) into a "
       "version branched from it, and here w is on that line; bring over the other way (a release of line w into a "
       "work version of line x), or take rx's changes into w with: merge version p rx w"},
      {{"bringover", "version", "p", "r1", "rx"}, "bringover version: environment must be in update state: rx"},
      {{"bringover", "version", "p", "w", "e"}, "bringover version: integration version must be released: w"},
      {{"bringover", "version", "p", "r9", "e"}, "bringover version: unknown version: r9"},
      {{"bringover", "version", "q", "r1", "e"}, "bringover version: unknown product: q"},
  };
  for (const Case& c : cases) {
    const std::string out = Fails(c.words);
    EXPECT_TRUE(Has(out, c.message)) << c.words[2] << ": " << out;
  }
  EXPECT_EQ(EnvCil(), before);
}

TEST_F(MergeStore, MergeFromAReleaseMakesWorkingCopiesWithTheirAttributes) {
  ReleaseChanges();
  const std::string out = Ok({"merge", "version", "p", "r2", "e"});
  EXPECT_TRUE(Has(out, "Create: (p;e)d.txt")) << out;
  EXPECT_TRUE(Has(out, "Copy file (p;r2)d.txt")) << out;
  EXPECT_TRUE(Has(out, "Update: (p;e)a.txt")) << out;
  EXPECT_TRUE(Has(out, "Delete: (p;e)c.txt")) << out;
  EXPECT_EQ(LifeStore::ReadFile(store.WorkDir("p", "e") + "d.txt"), "d\r\n");
  EXPECT_EQ(LifeStore::ReadFile(store.WorkDir("p", "e") + "a.txt"), "a, second\r\n");
  const std::string cil = EnvCil();
  EXPECT_TRUE(Has(cil, "$d.txt;1-0e-")) << cil;
  EXPECT_TRUE(Has(cil, "$a.txt;1-1e-")) << cil;
  EXPECT_FALSE(Has(cil, "$c.txt")) << cil;
  EXPECT_EQ(Ok({"get", "fileattribute", "(p;e)d.txt", "Author"}), "ann\n");
  // Nothing was in the way: nothing kept.
  EXPECT_FALSE(Has(out, "kept as")) << out;
  EXPECT_FALSE(LifeStore::Exists(store.WorkDir("p", "e") + "a.BAK"));
  EXPECT_FALSE(LifeStore::Exists(store.WorkDir("p", "e") + "d.BAK"));
}

// A file of the user's at the place of a new working copy (the work
// version names none there) is kept as its backup and named before the
// copy: a.txt, a stored copy in e that gets a working version, and d.txt,
// new in e. One that holds the source's bytes already (f.txt, left by a
// merge that stopped midway) loses nothing and is not kept.
TEST_F(MergeStore, MergeKeepsAUsersFileInTheWayOfANewWorkingCopy) {
  Ok({"update", "product", "p"});
  Ok({"update", "document", "(p;w)a.txt"});
  store.WriteWorking("p", "a.txt", "a, second\r\n");
  for (const std::string doc : {"d.txt", "f.txt"}) {
    Ok({"create", "document", "(p;w)" + doc});
    store.WriteWorking("p", doc, doc + " released\r\n");
  }
  Ok({"release", "product", "p", "w", "r2"});
  const std::string work = store.WorkDir("p", "e");
  struct Case {
    std::string name, there, merged;
    bool kept;
  };
  const Case cases[] = {
      {"a.txt", "the user's a\r\n", "a, second\r\n", true},
      {"d.txt", "the user's d\r\n", "d.txt released\r\n", true},
      {"f.txt", "f.txt released\r\n", "f.txt released\r\n", false},
  };
  for (const Case& c : cases) LifeStore::WriteFile(work + c.name, c.there);
  const std::string out = Ok({"merge", "version", "p", "r2", "e"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string backup = work + c.name.substr(0, 1) + ".BAK";
    EXPECT_EQ(LifeStore::ReadFile(work + c.name), c.merged);
    EXPECT_EQ(Has(out, "merge version: a file was there already: " + work + c.name + ": kept as " + backup), c.kept)
        << out;
    EXPECT_EQ(LifeStore::Exists(backup), c.kept);
    if (c.kept) {
      EXPECT_EQ(LifeStore::ReadFile(backup), c.there);
    }
  }
  EXPECT_TRUE(Has(EnvCil(), "$a.txt;1-1e-")) << EnvCil();
}

TEST_F(MergeStore, MergeFromAWorkVersionTakesTheVersionsAttributes) {
  Ok({"update", "product", "p"});
  Ok({"update", "document", "(p;w)a.txt"});
  store.WriteWorking("p", "a.txt", "a, edited\r\n");
  Ok({"put", "fileattribute", "(p;w)a.txt", "Reviewer", "bob"});
  const std::string out = Ok({"merge", "version", "p", "w", "e"});
  EXPECT_TRUE(Has(out, "Update: (p;e)a.txt")) << out;
  EXPECT_EQ(LifeStore::ReadFile(store.WorkDir("p", "e") + "a.txt"), "a, edited\r\n");
  EXPECT_EQ(Ok({"get", "fileattribute", "(p;e)a.txt", "Reviewer"}), "bob\n");
  // The source's version lock went with the merge.
  EXPECT_EQ(Ok({"lock", "version", "p", "w"}), "");
}

TEST_F(MergeStore, MergeRefusesConflictsAndLockedFiles) {
  Ok({"update", "document", "(p;e)a.txt"});
  store.WriteWorking("p", "a.txt", "unused\r\n");
  LifeStore::WriteFile(store.WorkDir("p", "e") + "a.txt", "mine\r\n");
  ReleaseChanges();
  const std::string before = EnvCil();
  std::string out = Fails({"merge", "version", "p", "r2", "e"});
  EXPECT_TRUE(Has(out, "Unresolved conflict\ta.txt")) << out;
  EXPECT_EQ(EnvCil(), before);

  // Another user's lock on a document of a work source.
  Ok({"update", "product", "p"});
  Ok({"update", "document", "(p;w)b.txt"});
  std::string state;
  ASSERT_EQ(lock_Lock(store.WorkDir("p", "w") + "b.txt", 'w', true, &state, "p", "w", store.Root(), "someone"), 0)
      << state;
  out = Fails({"merge", "version", "p", "w", "e"});
  EXPECT_TRUE(Has(out, "merge version: version is ")) << out;
  EXPECT_EQ(EnvCil(), before);
}

TEST_F(MergeStore, MergeLeavesAWorkingFileThatSomeoneHolds) {
  Ok({"update", "document", "(p;e)b.txt"});
  const std::string held = store.WorkDir("p", "e") + "b.txt";
  LifeStore::WriteFile(held, "held\r\n");
  // The source resolved the conflict on b.txt in its "vba.oaf".
  Ok({"update", "product", "p"});
  Ok({"update", "document", "(p;w)b.txt"});
  store.WriteWorking("p", "b.txt", "theirs\r\n");
  Ok({"create", "document", "(p;w)vba.oaf"});
  Ok({"put", "attribute", "(p;w)vba.oaf", "documents/b.txt/conflict/version", "*"});
  Ok({"put", "attribute", "(p;w)vba.oaf", "documents/b.txt/conflict/resolved", "1"});
  std::string state;
  ASSERT_EQ(lock_Lock(held, 'w', true, &state, "p", "e", store.Root(), "someone"), 0) << state;
  const std::string before = EnvCil();
  const std::string out = Fails({"merge", "version", "p", "w", "e"});
  EXPECT_TRUE(Has(out, "merge version: could not copy file: (p;w)b.txt")) << out;
  EXPECT_EQ(LifeStore::ReadFile(held), "held\r\n");
  EXPECT_EQ(EnvCil(), before);

  // Once the lock is gone the resolved document is overwritten in place.
  ASSERT_EQ(lock_Unlock(held, 'w', &state, "someone"), 0) << state;
  const std::string merged = Ok({"merge", "version", "p", "w", "e"});
  EXPECT_TRUE(Has(merged, "Copy file (p;w)b.txt")) << merged;
  // The working file's lock names its version, which is found.
  EXPECT_FALSE(Has(merged, "Illegal name")) << merged;
  EXPECT_EQ(LifeStore::ReadFile(held), "theirs\r\n");
  EXPECT_TRUE(Has(EnvCil(), "$b.txt;1-1e-")) << EnvCil();
}

}  // namespace
