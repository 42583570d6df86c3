#include "base/sys/files/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <iostream>

#include "base/sys/env/client_env.h"
#include "base/sys/file_tests.h"
#include "base/sys/tests/sys_test_util.h"

namespace {

using Replacement = systest::TempDirTest;

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(Replacement, CommitPutsTheNewContentInPlaceWithTheOldMode) {
  WriteRaw(Path("cil.cil"), "old\r\n");
  ::chmod(Path("cil.cil").c_str(), 0444);
  FileReplacement replacement;
  ASSERT_EQ(replacement.Open(Path("cil.cil")), 0);
  ASSERT_EQ(rafcc_Write(replacement.File(), "new"), 0);
  // Until the commit the target is untouched.
  EXPECT_EQ(ReadRaw(Path("cil.cil")), "old\r\n");
  // The temporary file's name carries the process id.
  const std::vector<std::string> names = Names(dir_);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(names[1].starts_with("cil.cil_" + std::to_string(::getpid()) + ".")) << names[1];
  ASSERT_EQ(replacement.Commit(), 0);
  EXPECT_EQ(ReadRaw(Path("cil.cil")), "new\r\n");
  EXPECT_EQ(Mode(Path("cil.cil")), 0444u);
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"cil.cil"});
}

// Written through its descriptor alone, the new file gets the old one's
// mode as the stream's does, and the descriptor kept after the commit is
// the very file now under the name, whether the target was there or not.
TEST_F(Replacement, ADescriptorWrittenReplacementKeepsTheFileItWrote) {
  WriteRaw(Path("cil.cil"), "old\r\n");
  ::chmod(Path("cil.cil").c_str(), 0640);
  for (const char* name : {"cil.cil", "new.cil"}) {
    SCOPED_TRACE(name);
    FileReplacement replacement;
    replacement.WritesDescriptor();
    ASSERT_EQ(replacement.Open(Path(name)), 0);
    ASSERT_FALSE(replacement.File()) << "a stream was made for a descriptor writer";
    ASSERT_EQ(::write(replacement.Descriptor(), "new\r\n", 5), 5);
    UniqueFd kept;
    ASSERT_EQ(replacement.Commit(&kept), 0);
    ASSERT_TRUE(kept);
    struct stat held {};
    struct stat named {};
    ASSERT_EQ(::fstat(kept.get(), &held), 0);
    ASSERT_EQ(::stat(Path(name).c_str(), &named), 0);
    EXPECT_EQ(held.st_ino, named.st_ino);
    EXPECT_EQ(ReadRaw(Path(name)), "new\r\n");
  }
  EXPECT_EQ(Mode(Path("cil.cil")), 0640u);
  EXPECT_EQ(Mode(Path("new.cil")), sys_NewFileMode());
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"cil.cil", "new.cil"}));
}

TEST_F(Replacement, ANewTargetGetsTheModeOfANewFile) {
  const int mask = sys_SetUmask(022);
  {
    FileReplacement replacement;
    ASSERT_EQ(replacement.Open(Path("new.txt")), 0);
    ASSERT_EQ(replacement.Commit(), 0);
  }
  sys_SetUmask(mask);
  EXPECT_EQ(Mode(Path("new.txt")), 0644u);
}

// The target is looked up once, at Open: a name that exists in another case
// is the file replaced, and its mode goes over to the new content.
TEST_F(Replacement, ATargetInAnotherCaseIsReplacedWithItsMode) {
  WriteRaw(Path("CIL.CIL"), "old\r\n");
  ::chmod(Path("CIL.CIL").c_str(), 0640);
  FileReplacement replacement;
  ASSERT_EQ(replacement.Open(Path("cil.cil")), 0);
  ASSERT_EQ(rafcc_Write(replacement.File(), "new"), 0);
  ASSERT_EQ(replacement.Commit(), 0);
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"CIL.CIL"});
  EXPECT_EQ(ReadRaw(Path("CIL.CIL")), "new\r\n");
  EXPECT_EQ(Mode(Path("CIL.CIL")), 0640u);
}

// A set mode and set times hold for the new content whether a file (a
// write-protected one too) was there or not.
TEST_F(Replacement, ASetModeAndSetTimesHoldWhateverWasThere) {
  WriteRaw(Path("old"), "old");
  ::chmod(Path("old").c_str(), 0444);
  for (const std::string name : {"old", "new"}) {
    FileReplacement replacement;
    replacement.SetMode(0400);
    replacement.SetTimes(timespec{0, UTIME_OMIT}, timespec{1500000000, 0});
    ASSERT_EQ(replacement.Open(Path(name)), 0);
    ASSERT_EQ(rafcc_Write(replacement.File(), "text"), 0);
    ASSERT_EQ(replacement.Commit(), 0);
    EXPECT_EQ(ReadRaw(Path(name)), "text\r\n") << name;
    EXPECT_EQ(Mode(Path(name)), 0400u) << name;
    struct stat status {};
    ASSERT_EQ(::stat(Path(name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, 1500000000) << name;
    EXPECT_EQ(status.st_mtim.tv_nsec, 0) << name;
  }
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"new", "old"}));
}

// For a target believed missing the new file gets the name only while
// nothing holds it: a file another process put there meanwhile stays as it
// was, and nothing of the replacement is left. A mode set from the start is
// the temporary file's own, so the commit need not change it.
TEST_F(Replacement, OnlyIfMissingLeavesAFileAnotherProcessPutThere) {
  for (const bool other_came : {false, true}) {
    SCOPED_TRACE(other_came ? "another process made the target" : "the target stayed missing");
    const std::string target = Path(other_came ? "late.1" : "new.1");
    FileReplacement replacement;
    replacement.OnlyIfMissing();
    replacement.WritesDescriptor();
    replacement.SetMode(0444);
    ASSERT_EQ(replacement.Open(target), 0);
    ASSERT_EQ(::write(replacement.Descriptor(), "ours", 4), 4);
    EXPECT_EQ(Mode(replacement.TempName()), 0444u);
    if (other_came) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        WriteRaw(target, "theirs");
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    EXPECT_EQ(replacement.Commit(), other_came ? -2 : 0);
    EXPECT_EQ(ReadRaw(target), other_came ? "theirs" : "ours");
    if (!other_came) {
      EXPECT_EQ(Mode(target), 0444u);
    }
  }
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"late.1", "new.1"}));
}

TEST_F(Replacement, WithoutCommitNothingChanges) {
  WriteRaw(Path("keep"), "old");
  {
    FileReplacement replacement;
    ASSERT_EQ(replacement.Open(Path("keep")), 0);
    ASSERT_EQ(rafcc_Write(replacement.File(), "half"), 0);
  }
  EXPECT_EQ(ReadRaw(Path("keep")), "old");
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"keep"});
}

TEST_F(Replacement, AMissingDirectoryIsReported) {
  systest::Reports reports;
  FileReplacement replacement;
  EXPECT_EQ(replacement.Open(Path("none/x")), -1);
  ASSERT_EQ(reports.texts.size(), 1u);
  EXPECT_TRUE(reports.texts[0].starts_with("8 Create temporary file: " + Path("none/x_" + std::to_string(::getpid()) + ".")))
      << reports.texts[0];
  EXPECT_TRUE(reports.texts[0].ends_with(": No such file or directory")) << reports.texts[0];
}

// What lies at the target decides how it is written: a device, FIFO or
// link is never renamed over. A writer whose job is output writes a device
// or FIFO (also behind a link) in place; any other writer is refused and
// the node stays as it was. A link to a regular file is followed, unless
// the writer refuses links.
TEST_F(Replacement, NodesThatAreNoRegularFileAreWrittenInPlaceOrRefused) {
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  }
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  WriteRaw(Path("real.txt"), "old");
  ASSERT_EQ(::symlink("real.txt", Path("to-file").c_str()), 0);
  ASSERT_EQ(::symlink("fifo", Path("to-fifo").c_str()), 0);
  ASSERT_EQ(::mkdir(Path("dir").c_str(), 0755), 0);
  // A reader holds the FIFO open, so that a write in place finds one.
  const int reader = ::open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  struct Case {
    std::string name;
    bool output;
    bool refuse_links;
    bool written;  // else refused
  };
  std::vector<Case> cases = {
      {"fifo", true, false, true},     {"fifo", false, false, false},    {"to-fifo", true, false, true},
      {"to-fifo", false, false, false}, {"to-file", false, true, false}, {"to-file", false, false, true},
      {"dir", true, false, false},
  };
  if (root) {
    cases.push_back({"null", true, false, true});
    cases.push_back({"null", false, false, false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + (c.output ? " as output" : "") + (c.refuse_links ? " refusing links" : ""));
    systest::Reports reports;
    FileReplacement replacement;
    if (c.output) replacement.WritesOutput();
    if (c.refuse_links) replacement.RefuseLinks();
    if (!c.written) {
      EXPECT_EQ(replacement.Open(Path(c.name)), -1);
      EXPECT_EQ(reports.texts, std::vector<std::string>{"8 not a regular file: " + Path(c.name)});
      continue;
    }
    ASSERT_EQ(replacement.Open(Path(c.name)), 0) << (reports.texts.empty() ? "" : reports.texts[0]);
    ASSERT_EQ(rafcc_Write(replacement.File(), "new"), 0);
    ASSERT_EQ(replacement.Commit(), 0);
    EXPECT_TRUE(reports.texts.empty()) << reports.texts[0];
  }
  char bytes[64] = {};
  EXPECT_EQ(::read(reader, bytes, sizeof bytes), 10) << "two writes in place of \"new\\r\\n\"";
  ::close(reader);
  // With no reader left the output has nowhere to go, and says why.
  {
    systest::Reports reports;
    FileReplacement replacement;
    replacement.WritesOutput();
    EXPECT_EQ(replacement.Open(Path("fifo")), -1);
    EXPECT_EQ(reports.texts,
              std::vector<std::string>{"8 Open file: " + Path("fifo") + ": a FIFO that no process reads"});
  }
  struct stat status {};
  if (root) {
    ASSERT_EQ(::lstat(Path("null").c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
  }
  ASSERT_EQ(::lstat(Path("fifo").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  for (const std::string link : {"to-file", "to-fifo"}) {
    ASSERT_EQ(::lstat(Path(link).c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << link;
  }
  // The followed link's file took the content; nothing else is left.
  EXPECT_EQ(ReadRaw(Path("real.txt")), "new\r\n");
  std::vector<std::string> expected = {"dir", "fifo", "real.txt", "to-fifo", "to-file"};
  if (root) expected.insert(expected.begin() + 2, "null");
  EXPECT_EQ(Names(dir_), expected);
  if (!root) GTEST_SKIP() << "the device node case needs root for mknod; the others ran";
}

// Output to a link to /proc/self/fd/1 goes where standard output goes (here
// a pipe this test reads), and the link stays.
TEST_F(Replacement, OutputThroughALinkToStandardOutputPrints) {
  ASSERT_EQ(::symlink("/proc/self/fd/1", Path("stdout").c_str()), 0);
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const int saved = ::dup(1);
  ASSERT_GE(saved, 0);
  ::dup2(pipe_ends[1], 1);
  int opened = -1, committed = -1;
  {
    FileReplacement replacement;
    replacement.WritesOutput();
    opened = replacement.Open(Path("stdout"));
    if (opened == 0) rafcc_Write(replacement.File(), "printed");
    if (opened == 0) committed = replacement.Commit();
  }
  ::dup2(saved, 1);
  ::close(saved);
  ::close(pipe_ends[1]);
  char bytes[64] = {};
  const ssize_t got = ::read(pipe_ends[0], bytes, sizeof bytes);
  ::close(pipe_ends[0]);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(committed, 0);
  EXPECT_EQ(std::string(bytes, got > 0 ? static_cast<size_t>(got) : 0), "printed\r\n");
  struct stat status {};
  ASSERT_EQ(::lstat(Path("stdout").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"stdout"});
}

// The file standard error writes is the program's log: no writer renames
// over it, whether it is named itself, through a link to it or through a
// link to /proc/self/fd/2, and whether the writer's job is output or not.
// The log keeps its bytes and its inode, the link stays, and the refusal
// says why (into the log itself).
TEST_F(Replacement, TheFileStandardErrorWritesIsNeverRenamedOver) {
  WriteRaw(Path("err.log"), "said before\n");
  ASSERT_EQ(::symlink("/proc/self/fd/2", Path("fd2").c_str()), 0);
  ASSERT_EQ(::symlink(Path("err.log").c_str(), Path("link").c_str()), 0);
  struct stat before {};
  ASSERT_EQ(::stat(Path("err.log").c_str(), &before), 0);
  const int saved = ::dup(2);
  ASSERT_GE(saved, 0);
  std::fflush(stderr);
  const int log = ::open(Path("err.log").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(log, 0);
  ::dup2(log, 2);
  std::vector<std::string> results;
  for (const std::string name : {"err.log", "fd2", "link"}) {
    for (const bool output : {false, true}) {
      FileReplacement replacement;
      if (output) replacement.WritesOutput();
      const int opened = replacement.Open(Path(name));
      if (opened == 0) {
        rafcc_Write(replacement.File(), "replaced");
        replacement.Commit();
      }
      results.push_back(name + (output ? " output " : " ") + std::to_string(opened));
    }
  }
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  ::close(log);
  EXPECT_EQ(results, (std::vector<std::string>{"err.log -1", "err.log output -1", "fd2 -1", "fd2 output -1",
                                               "link -1", "link output -1"}));
  const std::string text = ReadRaw(Path("err.log"));
  EXPECT_TRUE(text.starts_with("said before\n")) << text;
  EXPECT_EQ(text.find("replaced"), std::string::npos) << text;
  EXPECT_NE(text.find("Open file: " + Path("fd2") + ": the file standard error writes"), std::string::npos) << text;
  struct stat after {};
  ASSERT_EQ(::stat(Path("err.log").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  struct stat link {};
  ASSERT_EQ(::lstat(Path("link").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"err.log", "fd2", "link"}));
}

}  // namespace

namespace {

// A default access list of the three base entries: owner read and write,
// group read, others nothing (the kernel's binary form of it).
bool GiveDefaultAccessList(const std::string& dir) {
  struct Entry {
    std::uint16_t tag, perm;
    std::uint32_t id;
  };
  struct List {
    std::uint32_t version;
    Entry entries[3];
  };
  const List list{2, {{0x01, 6, ~0u}, {0x04, 4, ~0u}, {0x20, 0, ~0u}}};
  return ::setxattr(dir.c_str(), "system.posix_acl_default", &list, sizeof list, 0) == 0;
}

// The replaced file ends with the old one's mode, whether the temporary
// file could be made with it at once (the umask gives it) or needed a change
// of mode (the umask takes bits away, or the directory gives its new files a
// default access list instead of the umask).
TEST_F(Replacement, TheOldModeHoldsWhateverANewFileWouldGet) {
  struct Case {
    unsigned umask;
    unsigned mode;
    bool access_list;
  };
  const Case cases[] = {
      {022, 0644, false}, {022, 0444, false}, {022, 0640, false}, {022, 0600, false}, {022, 0666, false},
      {077, 0644, false}, {027, 0644, false}, {022, 0755, false}, {022, 0644, true},  {022, 0444, true},
  };
  const int saved = sys_SetUmask(022);
  int number = 0;
  for (const Case& c : cases) {
    const std::string dir = Path("d" + std::to_string(number++));
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    if (c.access_list && !GiveDefaultAccessList(dir)) {
      std::cout << "no access lists on this file system: that case is left out\n";
      continue;
    }
    const std::string target = dir + "/cil.cil";
    WriteRaw(target, "old\r\n");
    ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
    sys_SetUmask(static_cast<int>(c.umask));
    FileReplacement replacement;
    replacement.WritesDescriptor();
    ASSERT_EQ(replacement.Open(target), 0);
    ASSERT_EQ(::write(replacement.Descriptor(), "new\r\n", 5), 5);
    UniqueFd kept;
    ASSERT_EQ(replacement.Commit(&kept), 0);
    sys_SetUmask(022);
    EXPECT_EQ(ReadRaw(target), "new\r\n");
    EXPECT_EQ(Mode(target), c.mode) << "umask " << std::oct << c.umask << (c.access_list ? ", default access list" : "");
  }
  sys_SetUmask(saved);
}

}  // namespace
