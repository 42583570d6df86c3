#include "base/sys/files/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "base/sys/check_round.h"
#include "base/sys/file_tests.h"
#include "base/sys/files/temp_names.h"
#include "base/sys/tests/sys_test_util.h"

namespace {

using systest::InAnotherProcess;
using systest::Reports;
using FileOps = systest::TempDirTest;

TEST_F(FileOps, RenameReplacesTheTargetAndKeepsItsMode) {
  for (unsigned mode : {0444u, 0640u, 0600u}) {
    SCOPED_TRACE(mode);
    WriteRaw(Path("cil.cil"), "old");
    ::chmod(Path("cil.cil").c_str(), mode);
    WriteRaw(Path("cil.tmp"), "new");
    ::chmod(Path("cil.tmp").c_str(), 0644);
    Reports reports;
    int error = -5;
    EXPECT_EQ(rafcc_RenameFile(Path("cil.tmp"), Path("cil.cil"), error), 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(ReadRaw(Path("cil.cil")), "new");
    EXPECT_EQ(Mode(Path("cil.cil")), mode);
    EXPECT_FALSE(RawExists(Path("cil.tmp")));
    EXPECT_TRUE(reports.texts.empty());
  }
}

TEST_F(FileOps, RenameToANewNameKeepsTheSourceMode) {
  WriteRaw(Path("a"), "x");
  ::chmod(Path("a").c_str(), 0604);
  int error;
  EXPECT_EQ(rafcc_RenameFile(Path("a"), Path("b"), error), 0);
  EXPECT_EQ(Mode(Path("b")), 0604u);
}

TEST_F(FileOps, FailedRenameLeavesBothFilesAndReports) {
  WriteRaw(Path("target"), "old");
  ::chmod(Path("target").c_str(), 0444);
  Reports reports;
  int error = 0;
  EXPECT_EQ(rafcc_RenameFile(Path("missing"), Path("target"), error), -1);
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(reports.texts, std::vector<std::string>{"8 rafcc_RenameFile: error in rename: " + Path("missing") + ", " +
                                                    Path("target") + ": No such file or directory"});
  EXPECT_EQ(ReadRaw(Path("target")), "old");
  // A source that cannot move keeps its own mode.
  std::filesystem::create_directory(Path("dir"));
  WriteRaw(Path("dir/f"), "f");
  WriteRaw(Path("src"), "s");
  ::chmod(Path("src").c_str(), 0600);
  EXPECT_EQ(rafcc_RenameFile(Path("src"), Path("dir"), error), -1);
  EXPECT_EQ(Mode(Path("src")), 0600u);
}

TEST_F(FileOps, CopyKeepsTheTimeWhenAsked) {
  WriteRaw(Path("src"), std::string(10000, 'q'));
  ASSERT_EQ(rafcc_SetFileTime(Path("src"), 1000000000), 0);
  Reports reports;
  EXPECT_EQ(rafcc_CopyFile(Path("src"), Path("kept"), true), 1);
  EXPECT_EQ(rafcc_CopyFile(Path("src"), Path("fresh")), 1);
  int error;
  EXPECT_EQ(rafcc_FileTime(Path("kept"), error), 1000000000);
  EXPECT_GT(rafcc_FileTime(Path("fresh"), error), 1000000000);
  EXPECT_EQ(ReadRaw(Path("kept")), std::string(10000, 'q'));
  EXPECT_EQ(ReadRaw(Path("fresh")), std::string(10000, 'q'));
  EXPECT_TRUE(reports.texts.empty());
}

// Every byte at the sizes where the copy's blocks end (a last block that
// comes back short ends the copy without a read that only confirms it), and
// from an open source with bytes already read: a head that is the whole
// file, and a source that grew after its status was taken, which is copied
// whole all the same.
TEST_F(FileOps, CopiesAreWholeAtEveryBlockEdge) {
  Reports reports;
  for (size_t size : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{131072},
                      size_t{200001}}) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 65536) & 0xFF);
    const std::string from = Path("src" + std::to_string(size));
    WriteRaw(from, bytes);
    const std::string to = Path("copy" + std::to_string(size));
    ASSERT_EQ(rafcc_CopyFile(from, to), 1) << size;
    EXPECT_EQ(ReadRaw(to), bytes) << size;
  }
  struct Case {
    const char* name;
    std::string before;  // the file when its status is taken
    std::string after;   // appended before the copy reads on
    size_t head;         // bytes read before the copy
    bool head_is_all;
  } cases[] = {
      {"whole", "all of it\r\n", "", 11, true},
      {"empty", "", "", 0, true},
      {"grown", "first\r\n", "second\r\n", 7, false},
      {"grown large", std::string(5000, 'a'), std::string(70000, 'b'), 4096, false},
  };
  for (const Case& c : cases) {
    const std::string from = Path(std::string("open ") + c.name);
    WriteRaw(from, c.before);
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    struct stat status {};
    ASSERT_EQ(::fstat(in, &status), 0);
    std::string head(c.head, '\0');
    ASSERT_EQ(::read(in, head.data(), head.size()), static_cast<ssize_t>(c.head)) << c.name;
    if (!c.after.empty()) WriteRaw(from, c.before + c.after);
    const std::string to = Path(std::string("copy of ") + c.name);
    EXPECT_EQ(rafcc_CopyOpenFile(in, status, head, from, to, CopyFinish(), c.head_is_all), 1) << c.name;
    ::close(in);
    EXPECT_EQ(ReadRaw(to), c.before + c.after) << c.name;
  }
  EXPECT_TRUE(reports.texts.empty());
}

// The kernel copies a regular source's rest itself where it can, and the
// copy goes on by read and write where it cannot or stops short: between
// two file systems (which the kernel refuses), for a source larger than one
// of the kernel's pieces, and for a source cut after its status was taken,
// every copy holds exactly the source's bytes as they are when it is read.
TEST_F(FileOps, KernelCopiesAndTheirFallbackAreWhole) {
  auto pattern = [](size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 4093) & 0xFF);
    return bytes;
  };
  Reports reports;
  const std::string large = pattern((size_t{16} << 20) + 4099);
  WriteRaw(Path("large"), large);
  ASSERT_EQ(rafcc_CopyFile(Path("large"), Path("large copy")), 1);
  EXPECT_TRUE(ReadRaw(Path("large copy")) == large) << "the copy of a source above one piece differs";
  std::filesystem::remove(Path("large"));
  std::filesystem::remove(Path("large copy"));

  // Cut to fewer bytes than its status says and than were read already:
  // the kernel finds nothing more, and the read that settles it neither.
  const std::string cut_from = Path("cut");
  WriteRaw(cut_from, pattern(90000));
  const int in = ::open(cut_from.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(in, 0);
  struct stat status {};
  ASSERT_EQ(::fstat(in, &status), 0);
  std::string head(4096, '\0');
  ASSERT_EQ(::read(in, head.data(), head.size()), 4096);
  ASSERT_EQ(::truncate(cut_from.c_str(), 100), 0);
  EXPECT_EQ(rafcc_CopyOpenFile(in, status, head, cut_from, Path("cut copy"), CopyFinish(), false), 1);
  ::close(in);
  EXPECT_EQ(ReadRaw(Path("cut copy")), pattern(90000).substr(0, 4096));

  // Another file system: the kernel refuses (or copies), and either way the
  // copy is whole, in both directions.
  char other[] = "/dev/shm/kvsys-XXXXXX";
  ASSERT_NE(::mkdtemp(other), nullptr);
  struct stat here {}, there {};
  ASSERT_EQ(::stat(dir_.c_str(), &here), 0);
  ASSERT_EQ(::stat(other, &there), 0);
  const std::string away = std::string(other) + "/src";
  const std::string bytes = pattern(300001);
  WriteRaw(away, bytes);
  WriteRaw(Path("near"), bytes);
  EXPECT_EQ(rafcc_CopyFile(away, Path("from away")), 1);
  EXPECT_EQ(rafcc_CopyFile(Path("near"), std::string(other) + "/from near"), 1);
  EXPECT_TRUE(ReadRaw(Path("from away")) == bytes);
  EXPECT_TRUE(ReadRaw(std::string(other) + "/from near") == bytes);
  std::error_code ignored;
  std::filesystem::remove_all(other, ignored);
  EXPECT_TRUE(reports.texts.empty());
  if (here.st_dev == there.st_dev) GTEST_SKIP() << "/dev/shm and " << dir_ << " are one file system";
}

TEST_F(FileOps, CopyOntoItselfKeepsTheContent) {
  WriteRaw(Path("self.txt"), "precious");
  EXPECT_EQ(rafcc_CopyFile(Path("self.txt"), Path("SELF.TXT")), 1);
  EXPECT_EQ(ReadRaw(Path("self.txt")), "precious");
}

TEST_F(FileOps, CopyFailuresReportAndLeaveNoPartialTarget) {
  std::filesystem::create_directory(Path("adir"));
  WriteRaw(Path("ro"), "keep");
  ::chmod(Path("ro").c_str(), 0444);
  WriteRaw(Path("src"), "data");
  WriteRaw(Path("kept"), "kept");
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  // A device has no end the copy could rely on, whether or not this one
  // (the numbers of /dev/null) happens to have one.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  }
  struct Case {
    std::string from, to, report;
  };
  std::vector<Case> cases = {
      {"missing", "t1", "8 No such file or directory: " + Path("missing")},
      // Reading a directory fails: the copy must fail, not end early.
      {"adir", "t2", "8 Is a directory: " + Path("adir")},
      {"src", "ro", "8 Permission denied: " + Path("ro")},
      {"fifo", "t3", "8 not a regular file: " + Path("fifo")},
      {"fifo", "kept", "8 not a regular file: " + Path("fifo")},
  };
  if (root) {
    cases.push_back({"null", "t4", "8 not a regular file: " + Path("null")});
    cases.push_back({"null", "kept", "8 not a regular file: " + Path("null")});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " to " + c.to);
    Reports reports;
    EXPECT_EQ(rafcc_CopyFile(Path(c.from), Path(c.to)), 0);
    EXPECT_EQ(reports.texts, std::vector<std::string>{c.report});
  }
  EXPECT_FALSE(RawExists(Path("t1")));
  EXPECT_FALSE(RawExists(Path("t2")));
  EXPECT_FALSE(RawExists(Path("t3")));
  EXPECT_FALSE(RawExists(Path("t4")));
  EXPECT_EQ(ReadRaw(Path("ro")), "keep");
  EXPECT_EQ(ReadRaw(Path("kept")), "kept");
}

// A copy to a name that this process's index of the directory holds in no
// case makes its file without asking about the name first, and still sees
// a file another process put there since: a stored copy replaces it whole
// (write-protected as stored copies are), any other copy is refused by a
// write-protected one and leaves it as it was. Nothing temporary is left.
TEST_F(FileOps, ACopyToANameFoundFreeSeesAFileAnotherProcessPutThere) {
  WriteRaw(Path("src"), "released");
  CopyFinish stored;
  stored.read_only = true;
  // A directory left alone for a while is listed once in a round and its
  // index trusted from then on: the other process's file stays unseen
  // until the copy's own rename meets it.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  CheckRound round;
  // The first copy reads the directory's index for this round.
  ASSERT_EQ(rafcc_CopyFile(Path("src"), Path("first.1"), stored), 1);
  InAnotherProcess([&] {
    WriteRaw(Path("late.1"), "theirs");
    ::chmod(Path("late.1").c_str(), 0444);
    WriteRaw(Path("other.1"), "theirs");
    ::chmod(Path("other.1").c_str(), 0444);
  });
  Reports reports;
  EXPECT_EQ(rafcc_CopyFile(Path("src"), Path("late.1"), stored), 1);
  EXPECT_EQ(ReadRaw(Path("late.1")), "released");
  EXPECT_EQ(Mode(Path("late.1")) & 0222u, 0u);
  EXPECT_TRUE(reports.texts.empty());
  EXPECT_EQ(rafcc_CopyFile(Path("src"), Path("other.1")), 0);
  EXPECT_EQ(ReadRaw(Path("other.1")), "theirs");
  EXPECT_EQ(reports.texts.size(), 1u);
  // A new name gets the stored copy with the source's mode less the write bits.
  EXPECT_EQ(ReadRaw(Path("first.1")), "released");
  EXPECT_EQ(Mode(Path("first.1")), Mode(Path("src")) & ~0222u);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"first.1", "late.1", "other.1", "src"}));
}

// A copy that refuses links never writes through one: not one at the
// name when the copy starts (one to nothing too), nor one another process
// plants after the name was found free. The links and the file they name
// stay as they were, and nothing temporary is left.
TEST_F(FileOps, ACopyThatRefusesLinksNeverWritesThroughOne) {
  WriteRaw(Path("src"), "copied");
  WriteRaw(Path("theirs"), "THEIRS");
  CopyFinish finish;
  finish.refuse_links = true;
  ASSERT_EQ(::symlink(Path("theirs").c_str(), Path("seen").c_str()), 0);
  ASSERT_EQ(::symlink(Path("nothing").c_str(), Path("dangling").c_str()), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  CheckRound round;
  ASSERT_EQ(rafcc_CopyFile(Path("src"), Path("first"), finish), 1);
  InAnotherProcess([&] { ::symlink(Path("theirs").c_str(), Path("late").c_str()); });
  for (const char* name : {"seen", "dangling", "late"}) {
    Reports reports;
    EXPECT_EQ(rafcc_CopyFile(Path("src"), Path(name), finish), 0) << name;
    EXPECT_EQ(reports.texts, std::vector<std::string>{"8 Refused to follow a symbolic link: " + Path(name)});
    EXPECT_TRUE(std::filesystem::is_symlink(Path(name))) << name;
  }
  EXPECT_EQ(ReadRaw(Path("theirs")), "THEIRS");
  EXPECT_FALSE(RawExists(Path("nothing")));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dangling", "first", "late", "seen", "src", "theirs"}));
}

// Removing a name as spelled takes a write-protected file too, and leaves
// to the caller whatever it cannot simply unlink: a missing name, a name
// there only in another case, a directory.
TEST_F(FileOps, RemoveSpelledTakesAnyFileAndLeavesTheRestToTheCaller) {
  WriteRaw(Path("ro"), "x");
  ::chmod(Path("ro").c_str(), 0444);
  WriteRaw(Path("Upper.txt"), "x");
  std::filesystem::create_directory(Path("dir"));
  Reports reports;
  EXPECT_EQ(rafcc_RemoveSpelled(Path("ro")), 0);
  EXPECT_FALSE(RawExists(Path("ro")));
  EXPECT_EQ(rafcc_RemoveSpelled(Path("missing")), -2);
  EXPECT_EQ(rafcc_RemoveSpelled(Path("upper.txt")), -2);
  EXPECT_TRUE(RawExists(Path("Upper.txt")));
  EXPECT_EQ(rafcc_RemoveSpelled(Path("dir")), -2);
  EXPECT_TRUE(std::filesystem::is_directory(Path("dir")));
  EXPECT_TRUE(reports.texts.empty());
}

TEST_F(FileOps, DeleteWithRestoreBringsTheBackupBack) {
  WriteRaw(Path("a.txt"), "current");
  WriteRaw(Path("a.BAK"), "previous");
  EXPECT_EQ(rafcc_DeleteFile(Path("a.txt"), 1), 0);
  EXPECT_EQ(ReadRaw(Path("a.txt")), "previous");
  EXPECT_FALSE(RawExists(Path("a.BAK")));
  // Without a backup, or without the flag, the file is just gone.
  EXPECT_EQ(rafcc_DeleteFile(Path("a.txt"), 1), 0);
  EXPECT_FALSE(RawExists(Path("a.txt")));
  WriteRaw(Path("b.txt"), "b");
  WriteRaw(Path("b.BAK"), "old b");
  EXPECT_EQ(rafcc_DeleteFile(Path("b.txt"), 0), 0);
  EXPECT_FALSE(RawExists(Path("b.txt")));
  EXPECT_TRUE(RawExists(Path("b.BAK")));
}

TEST_F(FileOps, DeleteRefusesMissingAndWriteProtectedFiles) {
  WriteRaw(Path("ro"), "x");
  ::chmod(Path("ro").c_str(), 0444);
  Reports reports;
  EXPECT_EQ(rafcc_DeleteFile(Path("missing"), 0), -1);
  EXPECT_EQ(rafcc_DeleteFile(Path("ro"), 0), -1);
  EXPECT_EQ(reports.texts, (std::vector<std::string>{"8 Delete file: " + Path("missing") + ": No such file or directory",
                                                     "8 Delete file: " + Path("ro") + ": Permission denied"}));
  EXPECT_TRUE(RawExists(Path("ro")));
}

TEST_F(FileOps, MakeDirAnswersCreatedExistsOrError) {
  Reports reports;
  EXPECT_EQ(rafcc_MakeDir(Path("d/")), 1);
  EXPECT_EQ(rafcc_MakeDir(Path("d")), -1);
  EXPECT_TRUE(reports.texts.empty());
  EXPECT_EQ(rafcc_MakeDir(Path("no/d")), 0);
  EXPECT_EQ(reports.texts,
            std::vector<std::string>{"8 Can not create directory: " + Path("no/d") + ": No such file or directory"});
  EXPECT_EQ(rafcc_RemoveDir(Path("d\\")), 1);
  EXPECT_EQ(rafcc_RemoveDir(Path("d")), 0);
}

// Names carry the process id and a random number: the names another account
// planted in a shared directory (the old counted ones) take nothing away.
TEST_F(FileOps, TempNamesAreCreatedExclusivelyWithThePidAndARandomNumber) {
  const std::string pid = std::to_string(::getpid());
  for (int i = 0; i < 200; ++i) WriteRaw(Path("repor_" + std::to_string(i) + ".tmp"), "taken");
  ::symlink("/nonexistent-target", Path("repor_" + pid + "_0.tmp").c_str());
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) names.push_back(rafcc_TempName(dir_, "report", ".tmp"));
  // "<dir>/repor_<pid>_<number>.tmp"
  const std::string prefix = Path("repor_" + pid + "_");
  auto well_formed = [&](const std::string& name) {
    if (!name.starts_with(prefix) || !name.ends_with(".tmp") || name.size() <= prefix.size() + 4) return false;
    const std::string number = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    return number.find_first_not_of("0123456789") == std::string::npos;
  };
  for (const std::string& name : names) {
    EXPECT_TRUE(well_formed(name)) << name;
    EXPECT_EQ(Mode(name), 0600u) << name;
    EXPECT_EQ(ReadRaw(name), "");
  }
  EXPECT_NE(names[0], names[1]);
  EXPECT_NE(names[1], names[2]);
  EXPECT_EQ(ReadRaw(Path("repor_2.tmp")), "taken");
  std::string plain = rafcc_TempName(dir_ + "/", "ent", "");
  EXPECT_TRUE(plain.starts_with(Path("ent_" + pid + "."))) << plain;
  EXPECT_EQ(plain.find_first_not_of("0123456789", Path("ent_" + pid + ".").size()), std::string::npos) << plain;
}

TEST_F(FileOps, TempDirectoryComesFromTheEnvironmentElseTmp) {
  const char* variables[] = {"ORVATMP", "TMPDIR", "TMP", "TEMP"};
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* v : variables) {
    if (const char* value = std::getenv(v)) saved.emplace_back(v, value);
    ::unsetenv(v);
  }
  EXPECT_EQ(sys_TempDir(), "/tmp");
  ::setenv("TEMP", "/t4", 1);
  ::setenv("TMP", "", 1);
  EXPECT_EQ(sys_TempDir(), "/t4");
  ::setenv("ORVATMP", dir_.c_str(), 1);
  EXPECT_EQ(sys_TempDir(), dir_);
  std::string name = rafcc_TempName("", "bin", "");
  EXPECT_EQ(name.rfind(dir_ + "/bin_", 0), 0u) << name;
  for (const char* v : variables) ::unsetenv(v);
  for (auto& [name_, value] : saved) ::setenv(name_.c_str(), value.c_str(), 1);
}

TEST_F(FileOps, TempNameInAMissingDirectoryFailsWithAReport) {
  Reports reports;
  EXPECT_EQ(rafcc_TempName(Path("none"), "report", "tmp"), "");
  ASSERT_EQ(reports.texts.size(), 1u);
  const std::string& text = reports.texts[0];
  EXPECT_TRUE(text.starts_with("8 Create temporary file: " + Path("none/repor_" + std::to_string(::getpid()) + "_")))
      << text;
  EXPECT_TRUE(text.ends_with(".tmp: No such file or directory")) << text;
}

}  // namespace

namespace {

class HomeNames : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"HOME", "ORVA_HOME"}) {
      if (const char* value = std::getenv(v)) saved_.emplace_back(v, value);
      ::unsetenv(v);
    }
    sys_ResetForTests();
  }
  void TearDown() override {
    ::unsetenv("HOME");
    ::unsetenv("ORVA_HOME");
    for (auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    sys_ResetForTests();
  }
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(HomeNames, HomeDirectoryAndHomeFiles) {
  EXPECT_EQ(rafcc_HomeDir(), "/");
  EXPECT_EQ(rafcc_HomeFile("kvr5.cfg"), "kvr5.cfg");
  ::setenv("HOME", "/home/jdoe", 1);
  EXPECT_EQ(rafcc_HomeDir(), "/home/jdoe/");
  EXPECT_EQ(rafcc_HomeFile("kvr5.cfg"), "HOME:/kvr5.cfg");
  ::setenv("HOME", "/home/jdoe/", 1);
  EXPECT_EQ(rafcc_HomeFile("kvr5.cfg"), "/home/jdoe/kvr5.cfg");
  EXPECT_EQ(rafcc_HomeDir(), "/home/jdoe/");  // remembered from the first reading
  ::setenv("HOME", "/", 1);
  EXPECT_EQ(rafcc_HomeFile("kvr5.cfg"), "HOME:kvr5.cfg");
  ::setenv("ORVA_HOME", "/srv/home", 1);
  EXPECT_EQ(rafcc_HomeFile("kvr5.cfg"), "ORVA_HOME:kvr5.cfg");
}

TEST(ProgramFiles, BesideTheRunningProgram) {
  std::string program = sys_ProgramPath();
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(rafcc_ProgramFile("x.svx"), program.substr(0, program.rfind('/')) + "/x.svx");
}

}  // namespace

TEST_F(FileOps, LinkMakesASymbolicLinkAndNeverReplacesAName) {
  WriteRaw(Path("target"), "bytes");
  ::chmod(Path("target").c_str(), 0444);
  EXPECT_EQ(rafcc_LinkFile(Path("target"), Path("link")), 0);
  EXPECT_EQ(rafcc_IsLink(Path("link")), 1);
  EXPECT_EQ(ReadRaw(Path("link")), "bytes");
  Reports reports;
  EXPECT_EQ(rafcc_LinkFile(Path("target"), Path("link")), -1);
  ASSERT_EQ(reports.texts.size(), 1u);
  EXPECT_EQ(reports.texts[0].rfind("8 Can not link " + Path("link") + " to " + Path("target") + ": ", 0), 0u)
      << reports.texts[0];
}

TEST_F(FileOps, AFileTakesTheModeOfAnother) {
  WriteRaw(Path("model"), "m");
  WriteRaw(Path("file"), "f");
  ::chmod(Path("model").c_str(), 0444);
  ::chmod(Path("file").c_str(), 0600);
  EXPECT_EQ(rafcc_GiveModeOf(Path("file"), Path("model")), 0);
  EXPECT_EQ(Mode(Path("file")), 0444u);
  EXPECT_EQ(rafcc_GiveModeOf(Path("file"), Path("missing")), -1);
}
