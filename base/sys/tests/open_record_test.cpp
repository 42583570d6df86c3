// What a command learned of the files it opened serves it again only while
// nothing it did itself can have changed them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "base/sys/check_round.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/files/file_replace.h"
#include "base/sys/file_tests.h"
#include "base/sys/open_record.h"
#include "base/sys/sys_fd.h"
#include "base/sys/tests/sys_test_util.h"

namespace {

class OpenRecord : public systest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    MakeFiles();
  }
  void MakeFiles() {
    std::filesystem::remove_all(Path("p"));
    std::filesystem::create_directories(Path("p/rp"));
    WriteRaw(Path("p/rp/cil.cil"), "one\r\n");
    WriteRaw(Path("p/wp.cil"), "two\r\n");
    WriteRaw(Path("other.cil"), "three\r\n");
  }
  // Opens the name as a check would and keeps what it found.
  void Look(const std::string& name) {
    UniqueFd fd(sys_Open(name, O_RDONLY, 0));
    ASSERT_TRUE(fd) << name;
    struct stat status {};
    ASSERT_EQ(sys_FileStatus(fd.get(), status), 0);
    sys_OpenRecordKeep(name, status);
  }
  bool Known(const std::string& name) {
    struct stat status {};
    return sys_OpenRecordFind(name, status);
  }
};

TEST_F(OpenRecord, KeepsOnlyWhatARoundOpenedBelowTheHeldDirectory) {
  Look(Path("p/rp/cil.cil"));
  EXPECT_FALSE(Known(Path("p/rp/cil.cil"))) << "kept outside a round of checks";
  CheckRound round;
  Look(Path("p/rp/cil.cil"));
  EXPECT_FALSE(Known(Path("p/rp/cil.cil"))) << "kept with no directory held";
  sys_OpenRecordHold(Path("p"));
  Look(Path("p/rp/cil.cil"));
  Look(Path("other.cil"));
  struct stat found {};
  struct stat real {};
  ASSERT_TRUE(sys_OpenRecordFind(Path("p/rp/cil.cil"), found));
  ASSERT_EQ(::stat(Path("p/rp/cil.cil").c_str(), &real), 0);
  EXPECT_EQ(found.st_ino, real.st_ino);
  EXPECT_FALSE(Known(Path("other.cil"))) << "kept a file outside the held directory";
  sys_OpenRecordDrop();
  EXPECT_FALSE(Known(Path("p/rp/cil.cil"))) << "kept after the directory was let go";
}

TEST_F(OpenRecord, EndsWithTheRound) {
  sys_OpenRecordHold(Path("p"));
  {
    CheckRound round;
    Look(Path("p/rp/cil.cil"));
    {
      CheckRound nested;
      EXPECT_TRUE(Known(Path("p/rp/cil.cil")));
    }
    EXPECT_TRUE(Known(Path("p/rp/cil.cil"))) << "a nested round ended the record";
  }
  CheckRound next;
  EXPECT_FALSE(Known(Path("p/rp/cil.cil"))) << "the next command was answered from the last one's open";
}

// Every way this process changes a file goes past the record: a later look
// at the name asks the kernel.
TEST_F(OpenRecord, ForgetsANameThisProcessChanges) {
  struct Case {
    const char* what;
    void (*change)(const std::string& dir);
  };
  const Case cases[] = {
      {"replaced", [](const std::string& dir) {
         FileReplacement out;
         ASSERT_EQ(out.Open(dir + "/p/rp/cil.cil"), 0);
         ASSERT_EQ(out.Commit(), 0);
       }},
      {"replaced through its descriptor, kept open", [](const std::string& dir) {
         FileReplacement out;
         out.WritesDescriptor();
         ASSERT_EQ(out.Open(dir + "/p/rp/cil.cil"), 0);
         UniqueFd kept;
         ASSERT_EQ(out.Commit(&kept), 0);
       }},
      {"deleted", [](const std::string& dir) { ASSERT_EQ(rafcc_DeleteFile(dir + "/p/rp/cil.cil", 0), 0); }},
      {"renamed over, in another case", [](const std::string& dir) {
         int error = 0;
         ASSERT_EQ(rafcc_RenameFile(dir + "/p/wp.cil", dir + "/p/RP/CIL.CIL", error), 0);
       }},
      {"opened for writing, any file", [](const std::string& dir) {
         UniqueFd fd(sys_Open(dir + "/other.cil", O_WRONLY | O_APPEND, 0));
         ASSERT_TRUE(fd);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeFiles();
    CheckRound round;
    sys_OpenRecordHold(Path("p"));
    Look(Path("p/rp/cil.cil"));
    ASSERT_TRUE(Known(Path("p/rp/cil.cil")));
    c.change(dir_);
    EXPECT_FALSE(Known(Path("p/rp/cil.cil"))) << "the open before the change still answered after it";
    sys_OpenRecordDrop();
  }
}

// A replacement takes what the round saw of its target only from a look at
// the name itself: what an open found through a link, or what a round
// before saw, sends it to the kernel, which finds the link another process
// put there and refuses to write over it.
TEST_F(OpenRecord, AReplacementTakesOnlyALookAtTheNameItself) {
  const std::string target = Path("p/rp/cil.cil");
  const std::string real = Path("p/rp/real.cil");
  struct Case {
    const char* what;
    bool unfollowed;
    bool next_round;
  };
  const Case cases[] = {
      {"an open's look, through the link", false, false},
      {"a look at the name, in the round before", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeFiles();
    sys_OpenRecordHold(Path("p"));
    std::optional<CheckRound> round(std::in_place);
    struct stat status {};
    ASSERT_EQ(::lstat(target.c_str(), &status), 0);
    sys_OpenRecordKeep(target, status, c.unfollowed);
    if (c.next_round) round.emplace();
    // Another process puts a link to a file of its own in the file's place.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      WriteRaw(real, "other\r\n");
      ::_exit(::rename(target.c_str(), (target + ".old").c_str()) == 0 &&
                      ::symlink(real.c_str(), target.c_str()) == 0
                  ? 0
                  : 1);
    }
    int exit_status = 0;
    ASSERT_EQ(::waitpid(child, &exit_status, 0), child);
    ASSERT_TRUE(WIFEXITED(exit_status) && WEXITSTATUS(exit_status) == 0);
    {
      systest::Reports reports;
      FileReplacement out;
      out.RefuseLinks();
      EXPECT_NE(out.Open(target), 0) << "wrote over the link from what the round remembered";
    }
    struct stat now {};
    ASSERT_EQ(::lstat(target.c_str(), &now), 0);
    EXPECT_TRUE(S_ISLNK(now.st_mode));
    EXPECT_EQ(ReadRaw(real), "other\r\n");
    round.reset();
    sys_OpenRecordDrop();
    ::unlink(target.c_str());
  }
}

}  // namespace
