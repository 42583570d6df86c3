// A stamp of a store file says "unchanged" only for the very file it was
// taken of, with the same bytes: whatever another process did to the file
// since, the stamp no longer matches, however the name was looked at, and
// whether the load read the file or took the bytes a look-up had just read.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/db/cil_files.h"
#include "base/db/cil_stream.h"
#include "base/sys/sys_time.h"
#include "base/sys/tests/sys_test_util.h"
#include "engine/store/store_read.h"
#include "engine/store/tests/store_fixture.h"

namespace {

// The lines of the file as a look-up reads them (and keeps them, once the
// file's times have settled).
std::vector<std::string> LookUp(const std::string& path) {
  CilStream in;
  std::string message, line;
  bool not_found = false;
  std::vector<std::string> out;
  EXPECT_EQ(cil_OpenFile(path, in, &message, &not_found), 0) << message;
  while (in.ReadLine(line) == 0) out.push_back(line);
  return out;
}

std::vector<std::string> Loaded(const StoreLines& lines) { return {lines.lines.begin(), lines.lines.end()}; }

bool Write(const std::string& path, const std::string& text, int flags) {
  const int fd = ::open(path.c_str(), O_WRONLY | flags, 0644);
  const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (fd >= 0) ::close(fd);
  return written;
}

TEST(StoreStamp, AFileAnotherProcessChangedIsNotTheOneStamped) {
  StoreFixture store;
  const std::string path = store.Root() + "cil.cil";
  const std::string text = StoreFixture::Text({"$d0.txt;1--"});
  const std::string same_size = StoreFixture::Text({"$d9.txt;1--"});
  struct Case {
    const char* change;
    std::function<bool()> make;
    bool unchanged;
  };
  const Case cases[] = {
      {"nothing", [] { return true; }, true},
      {"rewritten in place, the same size", [&] { return Write(path, same_size, O_TRUNC); }, false},
      {"appended to", [&] { return Write(path, "$d1.txt;1--\r\n", O_APPEND); }, false},
      {"replaced by a rename",
       [&] { return Write(path + ".new", text, O_CREAT) && std::rename((path + ".new").c_str(), path.c_str()) == 0; },
       false},
      {"made read-only", [&] { return ::chmod(path.c_str(), 0444) == 0; }, false},
      {"removed", [&] { return ::unlink(path.c_str()) == 0; }, false},
      {"put behind a link",
       [&] {
         return std::rename(path.c_str(), (path + ".real").c_str()) == 0 &&
                ::symlink((path + ".real").c_str(), path.c_str()) == 0;
       },
       false},
  };
  for (const bool looked_up : {false, true}) {
    for (const Case& change : cases) {
      std::remove(path.c_str());
      std::remove((path + ".real").c_str());
      StoreFixture::WriteFile(path, text);
      // Times well in the past, so that any later change gives others.
      const timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
      if (looked_up) {
        sys_SleepMs(60);  // the change time settled too
        LookUp(path);
      }
      StoreLines lines;
      StoreFileStamp stamp;
      std::string message;
      bool not_found = false;
      ASSERT_EQ(store_ReadLines(path, lines, message, not_found, &stamp), 0) << message;
      EXPECT_TRUE(stamp.Unchanged()) << "just read";
      systest::InAnotherProcess([&] {
        if (!change.make()) ::_exit(1);
      });
      EXPECT_EQ(stamp.Unchanged(), change.unchanged)
          << "after the file was " << change.change << (looked_up ? ", loaded after a look-up" : "");
    }
  }
}

// A command looks its identity up and then loads the product under its
// locks: the load takes the bytes the look-up read, so each file is read
// once, but only while the file is the one read; a file another process
// replaced or rewrote in between is read again.
TEST(StoreStamp, ALoadTakesTheLookUpsBytesOnlyWhileTheFileIsUnchanged) {
  StoreFixture store;
  const std::string path = store.Root() + "cil.cil";
  using Lines = std::vector<std::string>;
  auto load = [&](unsigned long long& kept_reads) {
    const unsigned long long before = cil_KeptReads();
    StoreLines lines;
    StoreFileStamp stamp;
    std::string message;
    bool not_found = false;
    EXPECT_EQ(store_ReadLines(path, lines, message, not_found, &stamp), 0) << message;
    EXPECT_TRUE(stamp.Unchanged());
    kept_reads = cil_KeptReads() - before;
    return Loaded(lines);
  };
  unsigned long long kept = 0;
  StoreFixture::WriteFile(path, StoreFixture::Text({"$a.txt;1--"}));
  sys_SleepMs(60);
  EXPECT_EQ(LookUp(path), Lines{"$a.txt;1--"});
  EXPECT_EQ(load(kept), Lines{"$a.txt;1--"});
  EXPECT_EQ(kept, 1u) << "the load read the file again";

  ASSERT_TRUE(Write(path + ".new", StoreFixture::Text({"$b.txt;1--"}), O_CREAT));
  ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
  EXPECT_EQ(load(kept), Lines{"$b.txt;1--"});
  EXPECT_EQ(kept, 0u);

  sys_SleepMs(60);
  EXPECT_EQ(LookUp(path), Lines{"$b.txt;1--"});
  ASSERT_TRUE(Write(path, StoreFixture::Text({"$c.txt;1--"}), O_TRUNC));  // in place, the same size
  EXPECT_EQ(load(kept), Lines{"$c.txt;1--"});
  EXPECT_EQ(kept, 0u);
}

}  // namespace
