// What the commands keep of a file they replace: read attribute's target
// and its backup, update document's leftover working file and its backup,
// also where a line-format document is copied onto it.
// A backup that cannot be made, or that would replace an earlier one of
// other content, stops the command with the file named and nothing lost.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/names/line_format.h"
#include "engine/tests/life_fixture.h"

namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A document in the line format, which a copy writes entry by entry.
std::string LineDocument(const std::string& title, const std::string& body) {
  return std::string(lfmt_R5Signature()) + "\r\n\x06\x05" + title + "\r\n\x07" + body + "\r\n\x08\r\n";
}

class Backups : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.MakeProductWithWork("p", {"a.txt"});
    ASSERT_EQ(store_.Run({"create", "document", "(p;w)vba.oaf"}).exit_code, 0);
    ASSERT_EQ(store_.Run({"put", "attribute", "(p;w)vba.oaf", "k", "v"}).exit_code, 0);
  }
  LifeStore store_;
};

TEST_F(Backups, ReadAttributeNamesAFailedBackupAndLeavesTheTarget) {
  const std::string target = store_.Root() + "out.txt";
  LifeStore::WriteFile(target, "old\r\n");
  ASSERT_EQ(store_.Run({"read", "attribute", "(p;w)vba.oaf", "k", target}).exit_code, 0);
  EXPECT_EQ(LifeStore::ReadFile(store_.Root() + "out.BAK"), "old\r\n");
  // The file's own backup, write-protected, is not replaced.
  ASSERT_EQ(::chmod((store_.Root() + "out.BAK").c_str(), 0444), 0);
  ASSERT_EQ(store_.Run({"put", "attribute", "(p;w)vba.oaf", "k", "w"}).exit_code, 0);
  const CommandRun run = store_.Run({"read", "attribute", "(p;w)vba.oaf", "k", target});
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_TRUE(Has(run.output, "read attribute: " + target + ": its backup " + store_.Root() + "out.BAK cannot be made"))
      << run.output;
  EXPECT_FALSE(Has(run.output, "not all was written")) << run.output;
  EXPECT_EQ(LifeStore::ReadFile(target), "v\r\n");
  EXPECT_EQ(LifeStore::ReadFile(store_.Root() + "out.BAK"), "old\r\n");
}

// A file's backup never replaces another's: a.txt and a.md share the
// backup's name, a user's own a.BAK or a folder may be in the way. Only the
// file's own earlier backup is replaced, so a second read leaves one.
TEST_F(Backups, ReadAttributeKeepsEveryOtherFilesBackup) {
  const std::string root = store_.Root();
  LifeStore::WriteFile(root + "a.txt", "text of a.txt\r\n");
  LifeStore::WriteFile(root + "a.md", "text of a.md\r\n");
  LifeStore::WriteFile(root + "a.BAK", "the user's own\r\n");
  fs::create_directory(root + "a.1.BAK");
  ASSERT_EQ(store_.Run({"read", "attribute", "(p;w)vba.oaf", "k", root + "a.txt"}).exit_code, 0);
  ASSERT_EQ(store_.Run({"read", "attribute", "(p;w)vba.oaf", "k", root + "a.md"}).exit_code, 0);
  EXPECT_EQ(LifeStore::ReadFile(root + "a.BAK"), "the user's own\r\n");
  EXPECT_TRUE(fs::is_directory(root + "a.1.BAK"));
  EXPECT_EQ(LifeStore::ReadFile(root + "a.2.BAK"), "text of a.txt\r\n");
  EXPECT_EQ(LifeStore::ReadFile(root + "a.3.BAK"), "text of a.md\r\n");
  EXPECT_EQ(LifeStore::ReadFile(root + "a.txt"), "v\r\n");

  ASSERT_EQ(store_.Run({"put", "attribute", "(p;w)vba.oaf", "k", "w"}).exit_code, 0);
  const CommandRun run = store_.Run({"read", "attribute", "(p;w)vba.oaf", "k", root + "a.txt"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(LifeStore::ReadFile(root + "a.txt"), "w\r\n");
  EXPECT_EQ(LifeStore::ReadFile(root + "a.2.BAK"), "v\r\n") << "the file's own earlier backup is replaced";
  EXPECT_FALSE(fs::exists(root + "a.4.BAK"));
  EXPECT_EQ(LifeStore::ReadFile(root + "a.BAK"), "the user's own\r\n");
  EXPECT_EQ(LifeStore::ReadFile(root + "a.3.BAK"), "text of a.md\r\n");
}

// A user who may write the target but not its folder gets the answer in
// the target itself.
TEST_F(Backups, ReadAttributeWritesInPlaceWhereTheFolderIsShut) {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
  chmod(store_.Root().c_str(), 0755);
  const std::string folder = store_.Root() + "shut/";
  fs::create_directory(folder);
  chmod(folder.c_str(), 0755);
  const std::string target = folder + "out.txt";
  LifeStore::WriteFile(target, "a longer old text\r\n");
  ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
  const CommandRun run = store_.RunAs(65534, {"read", "attribute", "(p;w)vba.oaf", "k", target});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(LifeStore::ReadFile(target), "v\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// An update undone leaves its working file; the next update keeps it as
// the backup, but never over an earlier backup of other work: that one
// keeps its name and the new backup takes the next free one.
TEST_F(Backups, UpdateDocumentNeverReplacesAnEarlierBackupOfOtherWork) {
  ASSERT_EQ(store_.Run({"release", "product", "p", "w", "r1"}).exit_code, 0);
  ASSERT_EQ(store_.Run({"update", "product", "p"}).exit_code, 0);
  const std::string work = store_.WorkDir("p", "w");
  const auto undone = [&](const std::string& text) {
    ASSERT_EQ(store_.Run({"update", "document", "(p;w)a.txt"}).exit_code, 0);
    store_.WriteWorking("p", "a.txt", text);
    ASSERT_EQ(store_.Run({"unupdate", "document", "(p;w)a.txt"}).exit_code, 0);
    ASSERT_EQ(LifeStore::ReadFile(work + "a.txt"), text);
  };
  undone("first work\r\n");
  CommandRun run = store_.Run({"update", "document", "(p;w)a.txt"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(Has(run.output, "kept as " + work + "a.BAK")) << run.output;
  ASSERT_EQ(store_.Run({"unupdate", "document", "(p;w)a.txt"}).exit_code, 0);
  store_.WriteWorking("p", "a.txt", "second work\r\n");
  const std::string list = LifeStore::ReadFile(store_.WorkFile("p", "w"));
  run = store_.Run({"update", "document", "(p;w)a.txt"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(Has(run.output, "kept as " + work + "a.1.BAK")) << run.output;
  EXPECT_EQ(LifeStore::ReadFile(work + "a.BAK"), "first work\r\n");
  EXPECT_EQ(LifeStore::ReadFile(work + "a.1.BAK"), "second work\r\n");
  EXPECT_NE(LifeStore::ReadFile(store_.WorkFile("p", "w")), list);
  // The same work again is kept once, under the name that holds it.
  ASSERT_EQ(store_.Run({"unupdate", "document", "(p;w)a.txt"}).exit_code, 0);
  store_.WriteWorking("p", "a.txt", "first work\r\n");
  run = store_.Run({"update", "document", "(p;w)a.txt"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_FALSE(fs::exists(work + "a.2.BAK"));
}

// A line-format document is copied entry by entry onto a working file an
// update undone left, and that copy keeps the file too: never over a
// user's own a.BAK, nor over the backup of a.txt when a.md's comes.
TEST_F(Backups, UpdateDocumentOfALineDocumentKeepsEveryOtherFilesBackup) {
  ASSERT_EQ(store_.Run({"create", "document", "(p;w)a.md"}).exit_code, 0);
  for (const char* doc : {"a.txt", "a.md"}) store_.WriteWorking("p", doc, LineDocument(doc, "released"));
  ASSERT_EQ(store_.Run({"release", "product", "p", "w", "r1"}).exit_code, 0);
  ASSERT_EQ(store_.Run({"update", "product", "p"}).exit_code, 0);
  const std::string work = store_.WorkDir("p", "w");
  for (const char* doc : {"a.txt", "a.md"}) {
    ASSERT_EQ(store_.Run({"update", "document", std::string("(p;w)") + doc}).exit_code, 0);
    store_.WriteWorking("p", doc, LineDocument(doc, "work not released"));
    ASSERT_EQ(store_.Run({"unupdate", "document", std::string("(p;w)") + doc}).exit_code, 0);
  }
  LifeStore::WriteFile(work + "a.BAK", "the user's own\r\n");
  struct Case {
    const char* doc;
    const char* kept;
  };
  for (const Case& c : {Case{"a.txt", "a.1.BAK"}, Case{"a.md", "a.2.BAK"}}) {
    SCOPED_TRACE(c.doc);
    const CommandRun run = store_.Run({"update", "document", std::string("(p;w)") + c.doc});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(Has(run.output, std::string("kept as ") + work + c.kept)) << run.output;
  }
  EXPECT_EQ(LifeStore::ReadFile(work + "a.BAK"), "the user's own\r\n");
  EXPECT_EQ(LifeStore::ReadFile(work + "a.1.BAK"), LineDocument("a.txt", "work not released"));
  EXPECT_EQ(LifeStore::ReadFile(work + "a.2.BAK"), LineDocument("a.md", "work not released"));
  EXPECT_FALSE(fs::exists(work + "a.3.BAK"));
}

// A copy onto a node that is no regular file says so.
TEST_F(Backups, CopyDocumentOntoANodeNamesIt) {
  const std::string fifo = store_.Root() + "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const CommandRun run = store_.Run({"copy", "document", "(p;w)a.txt", fifo});
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_TRUE(Has(run.output, "the target is not a regular file: " + fifo)) << run.output;
}

}  // namespace
