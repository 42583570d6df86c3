// The items' questions answered from a store that the console program made,
// once for the test program: product p (current version w) with the
// documents dnd1, dnd2, mine.txt, theirs.txt and free.txt; product c
// assigned to p; product r with the versions r1 (released) and pre1 (the
// prerelease of its work version); product e without a version. Another
// account (uid 65534) locks theirs.txt, this account mine.txt. The base
// file labels the product paths p/c ("Docs") and s/t ("Other").
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/doc/doc_handle.h"
#include "base/sys/sys_env.h"
#include "base/sys/sys_state.h"
#include "base/sys/sys_time.h"
#include "base/sys/tests/tool_run.h"
#include "client/model/database_questions.h"
#include "client/model/tests/model_fixture.h"

namespace {

// Asks the database questions in this process about one store that console runs in child processes
// built once for the whole suite. The suite setup fills the temporary tree and hands its files to
// a second account. Each test's SetUp then clears what the process remembers and points its
// environment at that same base file. The tests share the store without rebuilding it, so a test
// that alters it has to put it back before it ends. The last test checks which questions
// model_Questions() gives while scopes nest.
class DatabaseQuestionsTest : public ::testing::Test {
 protected:
  // Root is needed to give files away and to change uid through setpriv. When this is false the
  // store is never built and SetUp skips each test.
  static bool CanRun() { return ::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) == 0; }
  static void SetUpTestSuite() {
    tree_ = new tooltest::TempTree();
    if (!CanRun()) return;
    ::chmod(tree_->Root().c_str(), 0755);
    // The trailing slash matters: paths are made by plain concatenation, as in store_ + "wp/" +
    // doc.
    store_ = tree_->Dir("store") + "/";
    for (const std::string product : {"p", "c", "r", "e"}) Console({"create", "product", product, store_});
    // e is left out on purpose. Without an update it gets no version, which is the case where
    // ProductWithoutNamedVersion answers 1.
    for (const std::string product : {"p", "c", "r"}) Console({"update", "product", product});
    for (const std::string doc : {"dnd1", "dnd2", "mine.txt", "theirs.txt", "free.txt"}) {
      Console({"create", "document", "(p;w)" + doc});
      tooltest::WriteFile(store_ + "wp/" + doc, doc + "\n");
    }
    // DocumentNames with an empty version relies on this: it must find w as the current version of
    // p.
    Console({"set", "version", "p", "w"});
    Console({"set", "path", "Docs", "p/c"});
    Console({"set", "path", "Other", "s/t"});
    Console({"assign", "product", "c", "p"});
    Console({"release", "product", "r", "w", "r1"});
    Console({"prerelease", "product", "r", "w", "pre1"});
    // Taken before the files change hands below; the lock test still expects this account's name
    // as the owner afterwards.
    Console({"lock", "document", "(p;w)mine.txt"});
    // The other account changes the store as its owner.
    std::error_code ignored;
    // The walk yields what lies below the root, not the root itself. With the error_code forms a
    // failed step ends the walk instead of throwing, so only a failed lchown is reported here.
    for (auto it = std::filesystem::recursive_directory_iterator(tree_->Root(), ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (::lchown(it->path().c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown " << it->path();
    }
    // Runs the console under the other uid and gid, with no supplementary groups left from root,
    // and with the same environment so that it finds the same store.
    tooltest::ToolRun other = tooltest::RunTool("/usr/bin/setpriv",
                                                {"--reuid=65534", "--regid=65534", "--clear-groups", KV_KIVRASTO,
                                                 "lock", "document", "(p;w)theirs.txt"},
                                                Env(), tree_->Root(), 60);
    EXPECT_EQ(other.exit_code, 0) << other.out << other.err;
  }
  // Runs for a skipped suite too, which still owns the tree made before the early return.
  static void TearDownTestSuite() {
    delete tree_;
    tree_ = nullptr;
    sys_ResetForTests();
    modeltest::ForgetLocations();
  }
  void SetUp() override {
    if (!CanRun()) GTEST_SKIP() << "another account needs root and setpriv";
    sys_ResetForTests();
    modeltest::ForgetLocations();
    env_Set("CILBASE", BaseFile());
    env_Set("HOME", tree_->Root());
    env_Set("KIVRASTO_ROOT", KV_SOURCE_DIR);
  }
  static std::vector<std::string> Env() {
    return {"CILBASE=" + BaseFile(), "KIVRASTO_ROOT=" + std::string(KV_SOURCE_DIR), "HOME=" + tree_->Root(),
            "PATH=/usr/bin:/bin"};
  }
  static std::string BaseFile() { return tree_->Path("cilbase.cil"); }
  // A failed ASSERT leaves only this function: the test is marked failed, but the caller goes on
  // with its next command. words needs at least two entries for the message.
  static void Console(const std::vector<std::string>& words) {
    tooltest::ToolRun run = tooltest::RunTool(KV_KIVRASTO, words, Env(), tree_->Root(), 60);
    ASSERT_EQ(run.exit_code, 0) << words[0] << " " << words[1] << ": " << run.out << run.err;
  }

  static tooltest::TempTree* tree_;
  static std::string store_;
  DatabaseQuestions questions;
};

tooltest::TempTree* DatabaseQuestionsTest::tree_ = nullptr;
std::string DatabaseQuestionsTest::store_;

TEST_F(DatabaseQuestionsTest, WorkingVersionsAndNamedVersions) {
  const struct {
    const char* product;
    const char* version;
    int working;
  } cases[] = {{"p", "w", 1}, {"r", "r1", 0}, {"r", "pre1", 0}, {"e", "", 0}, {"nosuch", "w", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(questions.IsWorkingVersion(c.product, c.version), c.working) << c.product << ";" << c.version;
  }
  EXPECT_EQ(questions.ProductWithoutNamedVersion("p"), 0);
  EXPECT_EQ(questions.ProductWithoutNamedVersion("e"), 1);
  EXPECT_EQ(questions.ProductWithoutNamedVersion("nosuch"), 0);
  // Without the product list nothing is known.
  const std::string moved = BaseFile() + ".away";
  // The checks up to the rename back are EXPECTs, so a failing one cannot leave the shared store
  // without its base file.
  ASSERT_EQ(std::rename(BaseFile().c_str(), moved.c_str()), 0);
  EXPECT_EQ(questions.ProductWithoutNamedVersion("e"), 0) << "the product is not found any more";
  EXPECT_EQ(questions.IsWorkingVersion("p", "w"), 0);
  ASSERT_EQ(std::rename(moved.c_str(), BaseFile().c_str()), 0);
}

TEST_F(DatabaseQuestionsTest, LocksOfThisAndAnotherAccount) {
  const struct {
    const char* document;
    int locked;
    const char* owner;
    int unlocked;
  } cases[] = {{"mine.txt", 1, "me", 0}, {"theirs.txt", 1, "nobody", 0}, {"free.txt", 0, "", 1}};
  for (const auto& c : cases) {
    // Fresh for each case: DocumentLock leaves owner untouched when there is no lock, so free.txt
    // would otherwise still show "nobody" from the case before.
    std::string owner;
    EXPECT_EQ(questions.DocumentLock(store_ + "wp/" + c.document, owner), c.locked) << c.document;
    // "me" stands for the account running the test, looked up here; the other texts are compared
    // as they are.
    EXPECT_EQ(owner, std::string(c.owner) == "me" ? sys_UserId() : c.owner) << c.document;
    EXPECT_EQ(questions.DocumentUnlocked("p", "w", c.document), c.unlocked) << c.document;
  }
  EXPECT_EQ(questions.DocumentUnlocked("p", "w", "nosuch.txt"), 0) << "not established";
  EXPECT_EQ(questions.DocumentUnlocked("nosuch", "w", "free.txt"), 0);
}

TEST_F(DatabaseQuestionsTest, DocumentNamesOfAVersion) {
  const std::set<std::string> all = {"dnd1", "dnd2", "free.txt", "mine.txt", "theirs.txt"};
  // The old entry must vanish: an answer replaces the set instead of adding to it.
  std::set<std::string> names = {"stale"};
  EXPECT_EQ(questions.DocumentNames("p", "w", names), 0);
  EXPECT_EQ(names, all);
  EXPECT_EQ(questions.DocumentNames("p", "", names), 0) << "the current version";
  EXPECT_EQ(names, all);
  // names still holds the five documents here, so the next check shows that a failure empties it
  // too.
  EXPECT_EQ(questions.DocumentNames("nosuch", "w", names), -1);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(questions.DocumentNames("p", "nosuch", names), -1);
  const struct {
    const char* product;
    const char* version;
    const char* document;
    int free;
  } cases[] = {{"p", "w", "new.txt", 1}, {"p", "w", "dnd1", 0}, {"p", "w", "DND1", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(questions.NameIsFree(c.product, c.version, c.document), c.free) << c.product << " " << c.document;
  }
}

TEST_F(DatabaseQuestionsTest, LabelsPlacesAndDocuments) {
  std::vector<std::string> labels = {"stale"};
  questions.ProductLabels(labels);
  // Sorted so that the test does not depend on the order of the labels.
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(labels, (std::vector<std::string>{"Docs p/c", "Other s/t"}));
  const std::string location = questions.ConvertPath(tree_->Root() + "/store");
  EXPECT_EQ(questions.ProductPresent("p", location), 1);
  EXPECT_EQ(questions.ProductPresent("ghost", location), 0);
  EXPECT_EQ(questions.ProductPresent("../p", location), 0) << "no path component";
  // A lock does not keep the document from being opened.
  EXPECT_NE(questions.OpenDocument("(p;w)mine.txt"), nullptr);
  EXPECT_EQ(questions.OpenDocument("(p;w)nosuch.txt"), nullptr);
  EXPECT_EQ(questions.OpenDocument("(nosuch;w)mine.txt"), nullptr);
}

// A fake put in place answers for the database while its scope lives.
class NoStore final : public StoreQuestions {
 public:
  // Differs from the 1 expected of the database, so a fake left in place would show in the last
  // check.
  int IsWorkingVersion(std::string_view, std::string_view) override { return 7; }
  int DocumentLock(const std::string&, std::string&) override { return 0; }
  int DocumentUnlocked(std::string_view, std::string_view, std::string_view) override { return 0; }
  int NameIsFree(std::string_view, std::string_view, std::string_view) override { return 0; }
  int ProductWithoutNamedVersion(std::string_view) override { return 0; }
  int DocumentNames(std::string_view, std::string_view, std::set<std::string>&) override { return -1; }
  void ProductLabels(std::vector<std::string>&) override {}
  std::string ConvertPath(std::string_view) override { return {}; }
  int ProductPresent(std::string_view, std::string_view) override { return 0; }
  std::unique_ptr<DocHandle> OpenDocument(std::string_view) override { return nullptr; }
};

// The fakes are declared outside the blocks so that they outlive the scopes pointing at them. Each
// scope restores what it found: inner gives way to outer, and outer to the database.
TEST_F(DatabaseQuestionsTest, AScopePutsQuestionsInPlaceAndBack) {
  EXPECT_EQ(model_Questions().IsWorkingVersion("p", "w"), 1);
  NoStore outer;
  NoStore inner;
  {
    StoreQuestionsScope first(outer);
    EXPECT_EQ(&model_Questions(), &outer);
    {
      StoreQuestionsScope second(inner);
      EXPECT_EQ(&model_Questions(), &inner);
    }
    EXPECT_EQ(&model_Questions(), &outer);
  }
  EXPECT_EQ(model_Questions().IsWorkingVersion("p", "w"), 1) << "the database again";
}

}  // namespace
