/*
 * Checks how file attributes are kept in records, stored as cil/dba.oaf below a work version's
 * directory or the product's, and how they move between the two levels. Several tests write with
 * one AttributeSet inside a block and read back with a second, since a set that opened a record
 * for writing holds its lock until it is destroyed. The AttributesAsUser tests work as a pair: one
 * starts this program again under another uid, and Step runs in that child and answers through the
 * exit code. The last test follows an attribute through whole release and update commands.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/db/lock.h"
#include "engine/attributes/attribute_set.h"
#include "engine/dispatch/execute_command.h"
#include "engine/store/tests/capture.h"
#include "engine/store/tests/store_fixture.h"

namespace {

namespace fs = std::filesystem;

// A failed GetMulti becomes the single value "<absent>", so one comparison tells a missing key
// from a key with an empty list.
std::vector<std::string> ValuesAt(AttributeRecord& record, const std::string& key) {
  std::vector<std::string> values;
  if (record.GetMulti(key, values) != 0) return {"<absent>"};
  return values;
}

// GoogleTest builds a new fixture object for each test, so every test starts from its own sample
// store.
class RecordStore : public ::testing::Test {
 protected:
  void SetUp() override { store_.BuildSample(); }
  std::string WorkDir() { return store_.WorkDir("p", "w"); }
  std::string ProductDir() { return store_.ProductDir("p"); }
  StoreFixture store_;
};

TEST_F(RecordStore, CopyTreeCopiesValuesAndSubKeysAtAnyDepth) {
  ReportCapture capture;
  {
    AttributeSet set("p", "test");
    AttributeRecord* work = set.VersionRecord("w", WorkDir(), true);
    ASSERT_NE(work, nullptr) << capture.Joined();
    work->SetMulti("a.txt/3/review", {"ok", "late"});
    work->SetMulti("a.txt/3/review/ok/by", {"ann"});
    work->SetMulti("a.txt/3/review/ok/by/ann/when", {"monday"});
    // The key a.txt/3 was given no values itself, only keys below it. The copy swaps the prefix
    // and keeps the rest, so a.txt/3/review/ok/by/ann/when arrives as
    // a.txt/4/review/ok/by/ann/when, within the same record.
    AttributeSet::CopyTree(*work, "a.txt/3", *work, "a.txt/4");
    EXPECT_EQ(ValuesAt(*work, "a.txt/4/review"), (std::vector<std::string>{"ok", "late"}));
    EXPECT_EQ(ValuesAt(*work, "a.txt/4/review/ok/by/ann/when"), std::vector<std::string>{"monday"});
    // Copying from a key that does not exist must not leave an empty a.txt/10 behind.
    AttributeSet::CopyTree(*work, "a.txt/9", *work, "a.txt/10");
    EXPECT_EQ(ValuesAt(*work, "a.txt/10"), std::vector<std::string>{"<absent>"}) << "nothing to copy";
    EXPECT_EQ(set.SaveAll(), 0) << capture.Joined();
  }
  AttributeSet again("p", "test");
  // The name is given as "W" here and "w" below, and both must yield the same record: the set's
  // lookup ignores the case of the version name.
  AttributeRecord* work = again.VersionRecord("W", WorkDir(), false);
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(ValuesAt(*work, "a.txt/4/review/ok/by"), std::vector<std::string>{"ann"});
  EXPECT_EQ(again.VersionRecord("w", WorkDir(), false), work) << "one record per version in a set";
}

TEST_F(RecordStore, ReleaseMovesKeysToTheProductLevelAndTheStoreStaysReadOnly) {
  ReportCapture capture;
  {
    AttributeSet set("p", "test");
    AttributeRecord* work = set.VersionRecord("w", WorkDir(), true);
    ASSERT_NE(work, nullptr);
    work->SetMulti("a.txt/5/author", {"jdoe"});
    work->SetMulti("c.txt/1/author", {"ann"});
    ASSERT_EQ(set.SaveAll(), 0);
  }
  {
    AttributeSet set("p", "release product");
    // Only the listed pair moves: a.txt version 5 goes to the product record and disappears from
    // the work record, while c.txt/1 is not listed and stays.
    EXPECT_EQ(set.MoveDocumentsToProduct(ProductDir(), "w", WorkDir(), {{"a.txt", "5"}}), 0) << capture.Joined();
  }
  AttributeSet check("p", "test");
  AttributeRecord* product = check.ProductRecord(ProductDir(), false);
  AttributeRecord* work = check.VersionRecord("w", WorkDir(), false);
  ASSERT_TRUE(product && work);
  EXPECT_EQ(ValuesAt(*product, "a.txt/5/author"), std::vector<std::string>{"jdoe"});
  EXPECT_EQ(ValuesAt(*work, "a.txt/5"), std::vector<std::string>{"<absent>"});
  EXPECT_EQ(ValuesAt(*work, "c.txt/1/author"), std::vector<std::string>{"ann"});
  // 0222 picks the write bits of owner, group and others, so a result of 0 means nobody has write
  // permission. The directory, cil and the file are each checked because the move has to write in
  // them.
  EXPECT_EQ(StoreFixture::Mode(ProductDir()) & 0222, 0u);
  EXPECT_EQ(StoreFixture::Mode(ProductDir() + "cil") & 0222, 0u);
  EXPECT_EQ(StoreFixture::Mode(ProductDir() + "cil/dba.oaf") & 0222, 0u);
  for (const auto& entry : fs::directory_iterator(ProductDir() + "cil"))
    EXPECT_EQ(entry.path().filename(), "dba.oaf") << "left behind: " << entry.path();
}

TEST_F(RecordStore, RemovalsAndDeletion) {
  ReportCapture capture;
  AttributeSet set("p", "test");
  // Removing from a version that has no record file succeeds and must not create the file as a
  // side effect.
  EXPECT_EQ(set.RemoveDocumentFromVersion("w", WorkDir(), "a.txt", "2"), 0) << "no file: nothing to do";
  EXPECT_FALSE(fs::exists(WorkDir() + "cil/dba.oaf"));
  EXPECT_EQ(set.CreateProductFile(ProductDir()), 0) << capture.Joined();
  EXPECT_TRUE(fs::exists(ProductDir() + "cil/dba.oaf"));
  EXPECT_EQ(StoreFixture::Mode(ProductDir()) & 0222, 0u);

  // Both directories are opened to plant a second file and then shut again, so that
  // DeleteProductFile has to start from write-protected directories.
  chmod(ProductDir().c_str(), 0755);
  chmod((ProductDir() + "cil").c_str(), 0755);
  StoreFixture::WriteFile(ProductDir() + "cil/other", "x");
  chmod((ProductDir() + "cil").c_str(), 0555);
  chmod(ProductDir().c_str(), 0555);
  LevelMaskScope quiet(0);
  // The failure is partial: dba.oaf is already gone when -1 comes back, and the foreign file is
  // untouched.
  EXPECT_EQ(set.DeleteProductFile(ProductDir()), -1) << "the cil directory holds another file";
  EXPECT_FALSE(fs::exists(ProductDir() + "cil/dba.oaf"));
  EXPECT_TRUE(fs::exists(ProductDir() + "cil/other"));
}

TEST_F(RecordStore, AWriteRecordHoldsItsLockAndAForeignLockRefusesIt) {
  ReportCapture capture;
  const std::string dba = WorkDir() + "cil/dba.oaf";
  {
    AttributeSet set("p", "test");
    ASSERT_NE(set.VersionRecord("w", WorkDir(), true), nullptr);
    std::string owner;
    // lock_Query answers 1 while the lock is held and 0 once the block has destroyed the set.
    EXPECT_EQ(lock_Query(dba, 'd', &owner), 1) << "locked while the set holds it";
  }
  std::string owner;
  EXPECT_EQ(lock_Query(dba, 'd', &owner), 0) << "unlocked with the set";

  std::string stamp = "1";
  // A lock entry written by hand in the name of "someone" stands in for another user's lock.
  // Opening the record for writing must then give nullptr.
  StoreFixture::WriteFile(lock_EntryFileName(dba, 0), lock_FormatEntry("dba.oaf", 'd', "someone", &stamp) + "\r\n");
  AttributeSet set("p", "test");
  EXPECT_EQ(set.VersionRecord("w", WorkDir(), true), nullptr);
}

// --- As an unprivileged user ---------------------------------------------
//
// Root ignores mode bits: the store's owner and a stranger are real
// accounts here, running this test program again through setpriv with
// KV_ATTR_AS_USER naming the step.

int RunAs(uid_t uid, const std::string& step, const std::string& base_file) {
  // The filter limits the child to Step; without it the child would run the whole program's tests.
  const std::string filter = "--gtest_filter=AttributesAsUser.Step";
  // The link is resolved here because setpriv would otherwise follow /proc/self/exe to itself.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string reuid = "--reuid=" + std::to_string(uid), regid = "--regid=" + std::to_string(uid);
  std::vector<std::string> env_texts = {"KV_ATTR_AS_USER=" + step, "CILBASE=" + base_file, "HOME=/",
                                        "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  // envp points into the strings of env_texts, which must therefore stay unchanged until the
  // spawn. The list replaces the child's whole environment and needs the closing null.
  for (std::string& text : env_texts) envp.push_back(text.data());
  envp.push_back(nullptr);
  const char* argv[] = {"setpriv", reuid.c_str(), regid.c_str(), "--clear-groups", self.c_str(), filter.c_str(),
                        nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "setpriv", nullptr, nullptr, const_cast<char* const*>(argv), envp.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A passing GoogleTest run exits with 0, so 0 means the child's expectations held. A child ended
  // by a signal gives -1, like a failed spawn.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AttributesAsUser, Step) {
  const char* step = std::getenv("KV_ATTR_AS_USER");
  // In an ordinary run the variable is unset and this test skips itself.
  if (!step) GTEST_SKIP() << "runs only inside the unprivileged-user tests";
  ReportCapture capture;
  int result = ExecuteCommand("put fileattribute (p;r1)a.txt author ann");
  // Both steps run the same put command; the step's name selects the expected outcome, and any
  // name but "refused" expects success.
  if (std::string(step) == "refused") {
    EXPECT_NE(result, 0);
    EXPECT_NE(capture.Joined().find("can not"), std::string::npos) << capture.Joined();
  } else {
    EXPECT_EQ(result, 0) << capture.Joined();
    // Earlier output is dropped so that the comparison sees just what get prints.
    capture.output.lines.clear();
    EXPECT_EQ(ExecuteCommand("get fileattribute (p;r1)a.txt author"), 0);
    EXPECT_EQ(capture.output.lines, std::vector<std::string>{"ann"});
  }
}

TEST(AttributesAsUser, OwnerWritesStoredAttributesAndAStrangerIsRefused) {
  if (access("/usr/bin/setpriv", X_OK) != 0 || geteuid() != 0) GTEST_SKIP() << "needs setpriv and root";
  StoreFixture store;
  store.BuildSample();
  // The other uid needs to pass through the store's root directory to reach the base file.
  chmod(store.Root().c_str(), 0755);
  // The 0 says that the child saw its command refused as expected, not that the command succeeded.
  // The refused attempt must leave no cil directory and no opened product directory.
  EXPECT_EQ(RunAs(65534, "refused", store.BaseFile()), 0);
  EXPECT_FALSE(fs::exists(store.ProductDir("p") + "cil"));
  EXPECT_EQ(StoreFixture::Mode(store.ProductDir("p")) & 0222, 0u);

  // lchown changes a symbolic link itself instead of its target. The iterator does not yield the
  // root directory, which is why it gets its own chown below.
  for (const auto& entry : fs::recursive_directory_iterator(store.Root()))
    ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown(store.Root().c_str(), 65534, 65534), 0);
  EXPECT_EQ(RunAs(65534, "owner", store.BaseFile()), 0);
  EXPECT_EQ(StoreFixture::Mode(store.ProductDir("p")) & 0222, 0u);
  EXPECT_EQ(StoreFixture::Mode(store.ProductDir("p") + "cil") & 0222, 0u);
  EXPECT_EQ(StoreFixture::Mode(store.ProductDir("p") + "cil/dba.oaf") & 0222, 0u);
  for (const auto& entry : fs::directory_iterator(store.ProductDir("p") + "cil"))
    EXPECT_EQ(entry.path().filename(), "dba.oaf") << "left behind: " << entry.path();
}

}  // namespace

namespace {

TEST_F(RecordStore, AttributesFollowReleaseAndUpdate) {
  ReportCapture capture;
  for (const char* name : {"a.txt", "b.doc", "c.txt"}) StoreFixture::WriteFile(WorkDir() + name, "text\r\n");
  ASSERT_EQ(ExecuteCommand("put fileattribute (p;w)a.txt author jdoe"), 0) << capture.Joined();
  ASSERT_EQ(ExecuteCommand("release product p w r2"), 0) << capture.Joined();
  // Each clear keeps the output of earlier commands out of the exact comparison that follows.
  capture.output.lines.clear();
  EXPECT_EQ(ExecuteCommand("get fileattribute (p;r2)a.txt author"), 0) << capture.Joined();
  EXPECT_EQ(capture.output.lines, std::vector<std::string>{"jdoe"}) << "moved to the product level";
  EXPECT_EQ(StoreFixture::Mode(ProductDir() + "cil/dba.oaf") & 0222, 0u);

  // The release moved the attribute away from w, so the new working version can show jdoe only if
  // the update commands bring it back from the product level.
  ASSERT_EQ(ExecuteCommand("update product p w"), 0) << capture.Joined();
  ASSERT_EQ(ExecuteCommand("update document (p;w)a.txt"), 0) << capture.Joined();
  {
    capture.output.lines.clear();
    EXPECT_EQ(ExecuteCommand("get fileattribute (p;w)a.txt author"), 0) << capture.Joined();
    EXPECT_EQ(capture.output.lines, std::vector<std::string>{"jdoe"}) << "copied to the new working version";
  }
}

}  // namespace
