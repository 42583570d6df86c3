/*
 * Checks documents that are plain files, above all their locks. A lock is a line in a list file,
 * with user, document name and stamp; taking it writes the line, releasing it removes the line.
 * Another user's line shows up in the state and refuses locking and deleting. Delete takes and
 * releases the lock itself, and the last test checks that the base class remembers a path that
 * failed.
 */
#include "base/doc/plain_source.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/db/lock.h"
#include "base/doc/doc_handle.h"
#include "base/doc/tests/doc_test_util.h"
#include "base/sys/sys_state.h"
#include "base/sys/sys_time.h"

namespace {

using doctest::ReadBytes;
using doctest::TempDir;
using doctest::WriteBytes;

class PlainSource : public ::testing::Test {
 protected:
  void SetUp() override {
    sys_ResetForTests();
    WriteBytes(dir_.File("doc.txt"), "text\r\n");
  }
  std::unique_ptr<DocHandle> Open(const std::string& name = "doc.txt") { return doc_Open(dir_.File(name)); }
  std::string LockList() const { return lock_EntryFileName(dir_.File("doc.txt"), 0); }
  // A lock line of another user, as that user's program would leave it.
  void ForeignLock() {
    std::string stamp = "77";
    // The formatted entry has no line end of its own, so CRLF is added here.
    WriteBytes(LockList(), lock_FormatEntry("doc.txt", 'w', "otheruser", &stamp) + "\r\n");
  }
  TempDir dir_;
};

TEST_F(PlainSource, LockWritesThisUsersLineAndUnlockRemovesIt) {
  auto handle = Open();
  DocSource& source = handle->source();
  std::string stamp;
  ASSERT_EQ(source.Lock(stamp), 0) << source.lastError();
  EXPECT_FALSE(stamp.empty());  // the lock supplied the time
  EXPECT_NE(source.flags() & DOCSRC_LOCKED, 0u);
  std::string held;
  source.GetLockStamp(held);
  EXPECT_EQ(held, stamp);
  std::string list = ReadBytes(LockList());
  EXPECT_EQ(lock_Field(list, 0), sys_UserId());
  EXPECT_EQ(lock_Field(list, 2), "doc.txt");
  EXPECT_EQ(lock_Field(list, 3), stamp);
  EXPECT_EQ(source.Lock(stamp), 0);  // held already
  EXPECT_EQ(source.Exists(), 1);

  EXPECT_EQ(source.Unlock(), 0);
  EXPECT_EQ(source.flags() & DOCSRC_LOCKED, 0u);
  struct stat status;
  // The list file goes with its last line rather than staying behind empty.
  EXPECT_NE(::stat(LockList().c_str(), &status), 0);
  EXPECT_EQ(source.Unlock(), -1);  // nothing held
}

TEST_F(PlainSource, AForeignLockCountsAsPresentAndRefusesTheLock) {
  ForeignLock();
  auto handle = Open("missing.txt");
  // The lock list of missing.txt is another file: nothing stands against it.
  EXPECT_EQ(handle->source().Exists(), 0);

  handle = Open();
  DocSource& source = handle->source();
  std::uint32_t state = source.State();
  EXPECT_NE(state & DOCSRC_FOREIGN, 0u);
  EXPECT_EQ(source.owner_user(), "otheruser");
  EXPECT_FALSE(source.owner_date().empty());
  EXPECT_FALSE(source.owner_time().empty());
  EXPECT_EQ(source.Exists(), 1);
  EXPECT_EQ(source.Lock(), -1);
  // rfind with position 0 tests the start of the text; what follows the owner's name is left open.
  EXPECT_EQ(source.lastError().rfind("locked by otheruser ", 0), 0u) << source.lastError();
  // Asking whether it exists keeps the failure's text for the caller.
  EXPECT_EQ(source.Exists(), 1);
  EXPECT_EQ(source.lastError().rfind("locked by otheruser ", 0), 0u);

  // Locking for a user, and relocking, refuse the same way.
  auto again = Open();
  PlainFileSource* plain = dynamic_cast<PlainFileSource*>(&again->source());
  ASSERT_NE(plain, nullptr);
  std::string stamp;
  // This handle has not been asked for its state, so the owner it shows next comes from the
  // refused lock itself.
  EXPECT_EQ(plain->LockDocumentAs("", stamp), -1);
  EXPECT_EQ(plain->owner_user(), "otheruser");
  // Under the other user's lock, a first argument of 1 fails and 0 succeeds.
  EXPECT_EQ(plain->RelockWithStamp(1, stamp), -1);
  EXPECT_EQ(plain->RelockWithStamp(0, stamp), 0);

  // Deleting fails on the lock and leaves the file.
  auto victim = Open();
  EXPECT_EQ(victim->Delete(), -1);
  EXPECT_EQ(victim->source().lastError().rfind("locked by otheruser", 0), 0u);
  EXPECT_EQ(ReadBytes(dir_.File("doc.txt")), "text\r\n");
}

TEST_F(PlainSource, DeleteTakesAndReleasesTheLock) {
  auto handle = Open();
  // Delete needs the lock for itself, which is why a foreign one stops it; afterwards neither the
  // list file nor the flag is left.
  EXPECT_EQ(handle->Delete(), 0);
  struct stat status;
  EXPECT_NE(::stat(dir_.File("doc.txt").c_str(), &status), 0);
  EXPECT_NE(::stat(LockList().c_str(), &status), 0);
  EXPECT_EQ(handle->source().flags() & DOCSRC_LOCKED, 0u);
}

TEST_F(PlainSource, StateOfProtectedFilesAndDirectories) {
  ::chmod(dir_.File("doc.txt").c_str(), 0444);
  auto handle = Open();
  // Protecting the file leaves the directory flag clear: the two are told apart.
  EXPECT_EQ(handle->source().State() & (DOCSRC_READ_ONLY | DOCSRC_DIR_READ_ONLY), DOCSRC_READ_ONLY);
  ::chmod(dir_.File("doc.txt").c_str(), 0644);

  ::mkdir(dir_.File("ro").c_str(), 0555);
  auto in_ro = Open("ro/new.txt");
  EXPECT_NE(in_ro->source().State() & DOCSRC_DIR_READ_ONLY, 0u);
  ::chmod(dir_.File("ro").c_str(), 0755);

  auto absent_dir = Open("nodir/new.txt");
  // 0xe0 covers three bits, 0x80, 0x40 and 0x20; a missing directory sets none of them.
  EXPECT_EQ(absent_dir->source().State() & 0xe0u, 0u);
}

TEST_F(PlainSource, CreateCheckOutAndCommit) {
  auto handle = Open("nodir/new.txt");
  DocSource& source = handle->source();
  // The directory has to be there already: it is not made on the way, and the message names it.
  EXPECT_EQ(source.CreateDocument(), -1);
  EXPECT_EQ(source.lastError(), "Directory " + dir_.File("nodir/") + " does not exist.");
  auto fresh = Open("new.txt");
  EXPECT_EQ(fresh->source().CreateDocument(), 0);
  // Callers have to test for null here, and the reason is then in lastError. Commit, in contrast,
  // succeeds.
  EXPECT_EQ(fresh->source().CheckOut(""), nullptr);
  EXPECT_EQ(fresh->source().lastError(), "CheckOut not supported in file archive");
  EXPECT_EQ(fresh->source().Commit(), 0);
}

// A source that counts how often the class is asked for its path.
class CountingSource : public DocSource {
 public:
  using DocSource::DocSource;
  // The path is left unset and the failure returned, so each request that gets this far shows in
  // the count.
  int ResolvePath(std::string& out) override {
    ++asked;
    (void)out;
    return -1;
  }
  int asked = 0;
};

TEST(DocSourceBase, APathThatFailedIsNotAskedForAgain) {
  CountingSource source("x", "");
  std::string path;
  EXPECT_EQ(source.GetPath(path), -1);
  EXPECT_EQ(source.GetPath(path), -1);
  // Two requests reach the class once: DOCSRC_PATH_ASKED is set even after a failure, and the
  // second GetPath gives -1 without asking again.
  EXPECT_EQ(source.asked, 1);
  EXPECT_NE(source.flags() & DOCSRC_PATH_ASKED, 0u);
  // Without a URL nothing exists, is deleted or locked.
  EXPECT_EQ(source.Exists(), 0);
  EXPECT_EQ(source.Delete(), -1);
  EXPECT_EQ(source.Lock(), -1);
}

}  // namespace
