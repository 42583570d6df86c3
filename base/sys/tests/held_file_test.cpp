// A file still held open answers "unchanged" from one look at its name only
// while the name shows that very file with the size and times it was read
// with; whatever another process did to it in between sends the caller back
// to an open.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "base/sys/check_round.h"
#include "base/sys/files/held_file.h"
#include "base/sys/open_record.h"
#include "base/sys/sys_fd.h"
#include "base/sys/tests/sys_test_util.h"

namespace {

using systest::InAnotherProcess;

class HeldFile : public systest::TempDirTest {
 protected:
  // Writes the file and opens it as a reader that keeps it would, with times
  // well in the past so that any later change gives it others.
  void Hold(const std::string& path, const std::string& text) {
    WriteRaw(path, text);
    const timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
    held_.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(held_);
    ASSERT_EQ(::fstat(held_.get(), &known_), 0);
  }
  static void Write(const std::string& path, const std::string& text, int flags) {
    const int fd = ::open(path.c_str(), O_WRONLY | flags, 0644);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) ::_exit(1);
    ::close(fd);
  }
  UniqueFd held_;
  struct stat known_ {};
};

TEST_F(HeldFile, AnswersOnlyForTheVeryFileUnchanged) {
  const UniqueFd directory(::open(Path("").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (sys_HeldFileStatAnswers(directory.get()) == 0) {
    GTEST_SKIP() << "the temporary directory's file system is answered by an open only";
  }
  const std::string name = Path("cil.cil");
  struct Case {
    const char* change;
    std::function<void()> make;
    int expected;
  };
  const Case cases[] = {
      {"nothing", [] {}, 1},
      {"rewritten in place, the same size",
       [&] { InAnotherProcess([&] { Write(name, "!Kivrasto=3,group\r\n$d9.txt;1--\r\n", O_TRUNC); }); }, 0},
      {"appended to", [&] { InAnotherProcess([&] { Write(name, "$d1.txt;1--\r\n", O_APPEND); }); }, 0},
      {"replaced by a rename",
       [&] {
         InAnotherProcess([&] {
           Write(name + ".new", "!Kivrasto=3,group\r\n$d0.txt;1--\r\n", O_CREAT | O_EXCL);
           if (std::rename((name + ".new").c_str(), name.c_str()) != 0) ::_exit(1);
         });
       },
       0},
      {"its mode changed", [&] { InAnotherProcess([&] { ::chmod(name.c_str(), 0444); }); }, 0},
      {"removed", [&] { InAnotherProcess([&] { ::unlink(name.c_str()); }); }, 0},
      {"a link to it in its place",
       [&] {
         InAnotherProcess([&] {
           if (::rename(name.c_str(), (name + ".real").c_str()) != 0 ||
               ::symlink((name + ".real").c_str(), name.c_str()) != 0) {
             ::_exit(1);
           }
         });
       },
       0},
  };
  for (const Case& change : cases) {
    std::remove(name.c_str());
    std::remove((name + ".real").c_str());
    Hold(name, "!Kivrasto=3,group\r\n$d0.txt;1--\r\n");
    change.make();
    struct stat now {};
    EXPECT_EQ(sys_HeldFileUnchanged(name, held_.get(), known_, now), change.expected)
        << "after the file was " << change.change;
    if (change.expected == 1) {
      EXPECT_EQ(now.st_ino, known_.st_ino);
      EXPECT_EQ(now.st_size, known_.st_size);
    }
  }
  // Without a descriptor held, the file's number may have gone to another.
  Hold(name, "!Kivrasto=3,group\r\n");
  struct stat now {};
  EXPECT_EQ(sys_HeldFileUnchanged(name, -1, known_, now), 0);
}

// While the product is held, a look at the name that this round made and
// kept (open_record.h) stands for the look the check would make; only a
// look that lstat(2) gave does. The next round asks the name again and sees
// what another process did in between.
TEST_F(HeldFile, ALookKeptInTheRoundAnswersUntilTheRoundEnds) {
  const UniqueFd directory(::open(Path("").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (sys_HeldFileStatAnswers(directory.get()) == 0) {
    GTEST_SKIP() << "the temporary directory's file system is answered by an open only";
  }
  const std::string name = Path("cil.cil");
  Hold(name, "!Kivrasto=3,group\r\n$d0.txt;1--\r\n");
  sys_OpenRecordHold(dir_);
  struct stat now {};
  {
    CheckRound round;
    struct stat looked {};
    ASSERT_EQ(::lstat(name.c_str(), &looked), 0);
    sys_OpenRecordKeep(name, looked, false);
    InAnotherProcess([&] { Write(name, "$d1.txt;1--\r\n", O_APPEND); });
    EXPECT_EQ(sys_HeldFileUnchanged(name, held_.get(), known_, now), 0)
        << "a look the round did not take by name answered for one";
    sys_OpenRecordKeep(name, known_, true);
    EXPECT_EQ(sys_HeldFileUnchanged(name, held_.get(), known_, now), 1) << "the kept look was not used";
  }
  CheckRound next;
  EXPECT_EQ(sys_HeldFileUnchanged(name, held_.get(), known_, now), 0)
      << "the next round was answered from the last one's look";
  sys_OpenRecordDrop();
}

}  // namespace
