// merge cil between two sites: both stores built with the commands, the
// other site's cil file handed over as a file, the command a process.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/tests/life_fixture.h"

namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// p: a.txt and b.txt released as r1; with `second`, a.txt changed and c.txt
// new in r2; with `work`, in update state on top of that.
void BuildSite(LifeStore& store, bool second, bool work) {
  store.MakeProductWithWork("p", {"a.txt", "b.txt"});
  ASSERT_EQ(store.RunHere("release product p w r1"), 0);
  if (second) {
    ASSERT_EQ(store.RunHere("update product p"), 0);
    ASSERT_EQ(store.RunHere("update document (p;w)a.txt"), 0);
    ASSERT_EQ(store.RunHere("create document (p;w)c.txt"), 0);
    store.WriteWorking("p", "c.txt", "c\r\n");
    ASSERT_EQ(store.RunHere("release product p w r2"), 0);
  }
  if (work) {
    ASSERT_EQ(store.RunHere("update product p"), 0);
  }
}

// The other site's cil file of p, built in a store of its own.
std::string ThereCil(bool second, bool work) {
  LifeStore there;
  BuildSite(there, second, work);
  return LifeStore::ReadFile(there.ProductFile("p"));
}

std::set<std::string> Listing(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
  return names;
}

// Every regular file under the directory with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[entry.path().string()] = LifeStore::ReadFile(entry.path());
  }
  return files;
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in " << text;
  text.replace(at, from.size(), to);
}

class MergeCil : public ::testing::Test {
 protected:
  // Writes THERE's text and merges it into p; the run.
  CommandRun Merge(const std::string& there) {
    const std::string path = here->Root() + "there.cil";
    LifeStore::WriteFile(path, there);
    return here->Run({"merge", "cil", "p", path});
  }
  std::string HereCil() const { return LifeStore::ReadFile(here->ProductFile("p")); }

  std::unique_ptr<LifeStore> here;
};

TEST_F(MergeCil, AnIdenticalCilChangesNothing) {
  here = std::make_unique<LifeStore>();
  BuildSite(*here, true, false);
  const std::string before = HereCil();
  const CommandRun run = Merge(before);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(HereCil(), before);
}

// A list whose line ends were converted twice ("\r\r\n"), here or there,
// holds the same versions: nothing is deleted, no stored copy goes.
TEST_F(MergeCil, LineEndsConvertedTwiceChangeNothing) {
  for (const bool doubled_here : {false, true}) {
    here.reset();
    here = std::make_unique<LifeStore>();
    BuildSite(*here, true, false);
    const std::string before = HereCil();
    std::string doubled;
    for (const char c : before) {
      if (c == '\n') doubled += '\r';
      doubled += c;
    }
    if (doubled_here) LifeStore::WriteFile(here->ProductFile("p"), doubled);
    const std::set<std::string> copies = Listing(here->ProductDir("p"));
    const CommandRun run = Merge(doubled_here ? before : doubled);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.output, "") << "doubled here: " << doubled_here;
    EXPECT_EQ(Listing(here->ProductDir("p")), copies);
    EXPECT_EQ(here->Run({"get", "document", "(p;r1)a.txt"}).exit_code, 0);
  }
}

TEST_F(MergeCil, AReleaseMadeOnlyThereComesInAndHeresWorkStays) {
  const std::string there = ThereCil(true, false);
  here = std::make_unique<LifeStore>();
  BuildSite(*here, false, true);
  const std::string work = LifeStore::ReadFile(here->WorkFile("p", "w"));
  const CommandRun run = Merge(there);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output, "Copy Version r2 from THERE to HERE.\n");
  const std::string cil = HereCil();
  // b.txt keeps HERE's file, a.txt;2 and c.txt get numbers of HERE's.
  EXPECT_TRUE(Has(cil, "+w-r1-r2\r\n$a.txt;2--2\r\n$b.txt;1--1\r\n$c.txt;1--1\r\n+w--r1\r\n")) << cil;
  EXPECT_TRUE(Has(cil, "+w-r1-\r\n")) << cil;
  EXPECT_EQ(LifeStore::ReadFile(here->WorkFile("p", "w")), work);
  EXPECT_EQ(here->Run({"show", "status", "p", "w"}).output, "Update\n");
}

TEST_F(MergeCil, AnAncestorConflictDeletesTheVersionAndTakesTheirs) {
  here = std::make_unique<LifeStore>();
  BuildSite(*here, true, false);
  std::string there = HereCil();
  Replace(there, "+w-r1-r2\r\n", "+w--r2\r\n");
  // HERE's r2 files lie where the copied-back version's new numbers point:
  // they go, but only once the cil is saved.
  ASSERT_TRUE(LifeStore::Exists(here->ProductDir("p") + "a.2"));
  const CommandRun run = Merge(there);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output,
            "Version r2: Ancestor conflict.\nDelete Version r2 HERE.\nCopy Version r2 from THERE to HERE.\n");
  const std::string cil = HereCil();
  EXPECT_TRUE(Has(cil, "+w--r2\r\n$a.txt;2--2\r\n$b.txt;1--1\r\n$c.txt;1--1\r\n")) << cil;
  EXPECT_FALSE(LifeStore::Exists(here->ProductDir("p") + "a.2"));
  EXPECT_TRUE(LifeStore::Exists(here->ProductDir("p") + "b.1"));
}

TEST_F(MergeCil, AVersionUnknownThereIsDeletedAndBadNamesAreRefused) {
  const std::string there = ThereCil(false, false);
  here = std::make_unique<LifeStore>();
  BuildSite(*here, true, false);

  // A name that would leave the store directory stops the merge first.
  std::string bad = there;
  Replace(bad, "+w--r1\r\n", "+w--r1\r\n$..\\x;1--9\r\n");
  const std::string before = HereCil();
  const std::set<std::string> files = Listing(here->ProductDir("p"));
  CommandRun run = Merge(bad);
  EXPECT_NE(run.exit_code, 0);
  EXPECT_EQ(run.output, "merge cil: illegal document name: ..\\x\n");
  EXPECT_EQ(HereCil(), before);
  EXPECT_EQ(Listing(here->ProductDir("p")), files);

  run = Merge(there);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output, "Delete Version r2 HERE.\n");
  EXPECT_FALSE(Has(HereCil(), "r2")) << HereCil();
}

// THERE's r3 holds two documents whose names differ only in case: every
// look-up by name would take them for one, so nothing comes in and nothing
// is said but why.
TEST_F(MergeCil, TwoNamesThatDifferOnlyInCaseAreRefused) {
  std::string there = ThereCil(false, true);
  Replace(there, "+w-r1-\r\n", "+w-r1-\r\n+w-r1-r3\r\n$A.TXT;1--1\r\n$a.txt;1--1\r\n");
  here = std::make_unique<LifeStore>();
  BuildSite(*here, false, true);
  const std::map<std::string, std::string> before = Snapshot(here->Root());
  const CommandRun run = Merge(there);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output, "merge cil: version r3 would hold A.TXT and a.txt, names that differ only in case\n");
  std::map<std::string, std::string> after = Snapshot(here->Root());
  after.erase(here->Root() + "there.cil");
  EXPECT_EQ(after, before);
}

// Only two names in one version are a pair: a document whose name changes
// in case from one version to the next comes in. Of several pairs in one
// version, the first in the version's lines is named.
TEST_F(MergeCil, ACasePairIsOneOfOneVersion) {
  const struct {
    const char* versions;  // THERE's, on top of r1, newest first
    int exit_code;
    const char* output;
  } cases[] = {
      {"+w-r3-r4\r\n$a.txt;1--1\r\n+w-r1-r3\r\n$A.TXT;1--1\r\n", 0,
       "Copy Version r3 from THERE to HERE.\nCopy Version r4 from THERE to HERE.\n"},
      {"+w-r1-r3\r\n$A.txt;1--1\r\n$B.txt;1--1\r\n$a.txt;1--1\r\n$b.TXT;1--1\r\n", 1,
       "merge cil: version r3 would hold A.txt and a.txt, names that differ only in case\n"},
  };
  const std::string base = ThereCil(false, true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.versions);
    std::string there = base;
    Replace(there, "+w-r1-\r\n", std::string("+w-r1-\r\n") + c.versions);
    here.reset();
    here = std::make_unique<LifeStore>();
    BuildSite(*here, false, true);
    const std::string before = HereCil();
    const CommandRun run = Merge(there);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.output, c.output);
    if (c.exit_code != 0) {
      EXPECT_EQ(HereCil(), before);
    }
  }
}

// A list an earlier merge left with such a pair reads one way: a command
// acts on the record named as typed, not on the one that sorts first.
TEST_F(MergeCil, ACommandActsOnTheNameAsTyped) {
  here = std::make_unique<LifeStore>();
  BuildSite(*here, false, true);
  std::string cil = HereCil();
  Replace(cil, "+w-r1-\r\n", "+w-r1-\r\n+w-r1-r3\r\n$A.TXT;1--2\r\n$a.txt;1--1\r\n");
  LifeStore::WriteProtected(here->ProductFile("p"), cil);
  LifeStore::WriteProtected(here->ProductDir("p") + "A.2", "upper\r\n");
  for (const auto& [typed, file] : {std::pair{"a.txt", "a.1"}, std::pair{"A.TXT", "A.2"}}) {
    const CommandRun run = here->Run({"get", "document", std::string("(p;r3)") + typed});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(Has(run.output, here->ProductDir("p") + file)) << typed << ": " << run.output;
  }
  ASSERT_EQ(here->Run({"update", "product", "p", "hot", "r3"}).exit_code, 0);
  const CommandRun run = here->Run({"delete", "document", "(p;hot)a.txt"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(LifeStore::ReadFile(here->WorkFile("p", "hot")), "!Kivrasto=3,group\r\n$A.TXT;1--2\r\n");
}

}  // namespace
