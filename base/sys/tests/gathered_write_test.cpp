// A gathered write puts every piece in order into the file, whatever the
// number of pieces, empty ones among them, and after a write the kernel
// takes only in part.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/sys/sys_fd.h"
#include "base/sys/tests/sys_test_util.h"

namespace {

using GatheredWrite = systest::TempDirTest;

// `count` pieces of a few bytes each, every third one empty.
std::vector<std::string> Texts(size_t count) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < count; ++i) texts.push_back(i % 3 == 1 ? "" : "line " + std::to_string(i) + "\r\n");
  return texts;
}

std::vector<SysBytes> Pieces(const std::vector<std::string>& texts) {
  std::vector<SysBytes> pieces;
  for (const std::string& text : texts) pieces.push_back(SysBytes{text.data(), text.size()});
  return pieces;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& text : texts) all += text;
  return all;
}

TEST_F(GatheredWrite, EveryPieceArrivesInOrder) {
  for (const size_t count : {size_t{0}, size_t{1}, size_t{2}, size_t{200}, size_t{IOV_MAX}, size_t{IOV_MAX + 1},
                             size_t{3 * IOV_MAX + 7}}) {
    SCOPED_TRACE(std::to_string(count) + " pieces");
    const std::string path = Path("pieces" + std::to_string(count));
    const std::vector<std::string> texts = Texts(count);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(sys_WriteAll(fd, Pieces(texts)), 0);
    ::close(fd);
    EXPECT_EQ(ReadRaw(path), Joined(texts));
  }
  // Only empty pieces write nothing.
  const std::vector<std::string> empty(5);
  EXPECT_EQ(sys_WriteAll(-1, Pieces(empty)), 0);
}

// A file size limit makes the kernel take the pieces only in part: what it
// took is the text's beginning, and the write of the rest fails as the
// kernel says.
TEST_F(GatheredWrite, AWriteTakenInPartGoesOnFromWhereItStopped) {
  const std::vector<std::string> texts = Texts(300);
  const std::string all = Joined(texts);
  const rlim_t limit = 1000;
  ASSERT_GT(all.size(), limit);
  const std::string path = Path("limited");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit small {limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(3);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) ::_exit(4);
    const int rc = sys_WriteAll(fd, Pieces(texts));
    ::_exit(rc == -1 && errno == EFBIG ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail with EFBIG after the part the kernel took";
  EXPECT_EQ(ReadRaw(path), all.substr(0, limit));
}

}  // namespace
