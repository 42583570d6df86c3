#include "base/sys/files/whole_create.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/sys/dir_index.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_path.h"

namespace {

// The errors of a file system that keeps one name for each file.
bool LinksRefused(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

// Writes, sets the mode and syncs: the file is final before it has a name.
// It is locked before it has one too; a file system without such locks
// (one that asks a file opened to write, for one) leaves it unlocked.
bool Fill(int fd, std::string_view bytes, unsigned mode) {
  if (sys_WriteFull(fd, bytes.data(), bytes.size()) != 0 || ::fchmod(fd, static_cast<mode_t>(mode)) != 0 ||
      ::fsync(fd) != 0)
    return false;
  (void)::flock(fd, LOCK_EX | LOCK_NB);
  return true;
}

int Linked(int result, int& error) {
  if (result == 0) return 0;
  error = errno;
  if (error == EEXIST) return -2;
  return LinksRefused(error) ? -3 : -1;
}

}  // namespace

int rafcc_CreateWhole(std::string_view given, std::string_view bytes, unsigned mode, int& error, UniqueFd& kept) {
  error = 0;
  kept.reset();
  // Only another case of a missing name is looked for: the link itself
  // refuses a name that is there as spelled.
  int known = 0;
  const std::string native = sys_NativePathOfMissing(rafcc_TrimmedName(given), ENOENT, known);
  const std::string::size_type slash = native.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
  DirIndexChange arriving(native);
  // An unnamed file needs no removal: a run killed before the link leaves
  // nothing, after it the whole file.
  UniqueFd fd(::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (fd) {
    if (!Fill(fd.get(), bytes, mode)) {
      error = errno;
      return -1;
    }
    // Linking through /proc needs no privilege, unlike AT_EMPTY_PATH.
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    const int linked = Linked(::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, native.c_str(), AT_SYMLINK_FOLLOW), error);
    if (linked != 0) return linked;
    arriving.Arrived();
    kept = std::move(fd);
    return 0;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    error = errno;
    return -1;
  }
  // Without unnamed files: a private sibling, linked, then removed.
  std::string temp;
  for (unsigned n = 0; !fd && n < 1000; ++n) {
    temp = native + "_" + std::to_string(::getpid()) + "." + std::to_string(n);
    fd.reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd && errno != EEXIST) break;
  }
  if (!fd) {
    error = errno;
    return -1;
  }
  int result = Fill(fd.get(), bytes, mode) ? 0 : -1;
  if (result != 0) error = errno;
  if (result == 0) result = Linked(::link(temp.c_str(), native.c_str()), error);
  ::unlink(temp.c_str());
  if (result == 0) {
    arriving.Arrived();
    kept = std::move(fd);
  }
  return result;
}
