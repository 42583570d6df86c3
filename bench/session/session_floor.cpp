// Times the bare file operations of a session, with nothing of the program
// around them: for each of N documents the operations one "create document"
// makes on the store (the product's owner file, the change lock's guard that
// becomes the lock list, the version file replaced through a temporary file
// that reaches the disk first, the list handed back and the owner file
// removed), then for each document what the release does (a copy that
// reaches the disk, renamed into place and write-protected, the working file
// removed). No program doing those changes the way the store does them can
// be faster than this on the same file system.
//
//   session_floor DIR N     prints "floor: <create ms> <release ms>" per document
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

void WriteAll(int fd, const std::string& text, const std::string& what) {
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) Fail(what);
}

// A file made unnamed, filled and then linked under its name: how the lock
// files come into being.
void LinkNew(const std::string& dir, const std::string& path, const std::string& text) {
  const int fd = ::open(dir.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
  if (fd < 0) Fail("open " + dir);
  WriteAll(fd, text, path);
  if (::fchmod(fd, 0644) != 0) Fail("fchmod " + path);
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) Fail("link " + path);
  ::close(fd);
}

// Written beside the target, synced, then renamed over it.
void Replace(const std::string& path, const std::string& text, mode_t mode) {
  const std::string temp = path + "_floor.0";
  const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) Fail("open " + temp);
  WriteAll(fd, text, temp);
  if (::fsync(fd) != 0) Fail("fsync " + temp);
  if (::fchmod(fd, mode) != 0) Fail("fchmod " + temp);
  ::close(fd);
  if (::rename(temp.c_str(), path.c_str()) != 0) Fail("rename " + temp);
}

void Move(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) Fail("rename " + from);
}

std::string ReadSmall(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("open " + path);
  char buffer[4096];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (got < 0) Fail("read " + path);
  return std::string(buffer, static_cast<size_t>(got));
}

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[2]) <= 0) {
    std::fprintf(stderr, "usage: session_floor DIR N\n");
    return 1;
  }
  const std::string product = std::string(argv[1]) + "/p";
  const std::string wp = product + "/wp";
  const std::string rp = product + "/rp";
  const int n = std::atoi(argv[2]);
  if (::mkdir(product.c_str(), 0755) != 0 || ::mkdir(wp.c_str(), 0755) != 0 || ::mkdir(rp.c_str(), 0755) != 0)
    Fail("mkdir " + product);
  for (int i = 0; i < n; ++i) {
    const std::string name = wp + "/d" + std::to_string(i) + ".txt";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) Fail("open " + name);
    WriteAll(fd, "Text of document " + std::to_string(i) + ".\r\n", name);
    ::close(fd);
  }
  ::sync();

  std::string version_file = "!Kivrasto=3,group\r\n";
  const double start = Seconds();
  for (int i = 0; i < n; ++i) {
    LinkNew(product, product + "/p.lck", "user/1/host/2026-12-15 05:41\r\n");
    LinkNew(wp, wp + "/cil.ci$", "d\"user\" \"2026-12-15 05:41\" \"cil.cil\"\r\n");
    Move(wp + "/cil.ci$", wp + "/cil.ci_");
    version_file += "$d" + std::to_string(i) + ".txt;1--\r\n";
    Replace(wp + "/cil.cil", version_file, 0644);
    Move(wp + "/cil.ci_", wp + "/cil.ci$");
    if (::unlink((wp + "/cil.ci$").c_str()) != 0 || ::unlink((product + "/p.lck").c_str()) != 0) Fail("unlink");
  }
  const double created = Seconds();
  for (int i = 0; i < n; ++i) {
    const std::string source = wp + "/d" + std::to_string(i) + ".txt";
    Replace(rp + "/d" + std::to_string(i) + ".1", ReadSmall(source), 0444);
    if (::unlink(source.c_str()) != 0) Fail("unlink " + source);
  }
  ::sync();
  const double released = Seconds();
  std::printf("floor: %.3f %.3f\n", (created - start) * 1e3 / n, (released - created) * 1e3 / n);
  return 0;
}
