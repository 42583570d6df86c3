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

// Writes, sets the mode and, as asked, syncs and locks: the file is final
// before it has a name.
bool Fill(int fd, std::string_view bytes, const WholeFile& how) {
  if (sys_WriteFull(fd, bytes.data(), bytes.size()) != 0 || ::fchmod(fd, static_cast<mode_t>(how.mode)) != 0 ||
      (how.sync && ::fsync(fd) != 0))
    return false;
  if (how.lock) (void)::flock(fd, LOCK_EX | LOCK_NB);
  return true;
}

int Linked(int result, int& error) {
  if (result == 0) return 0;
  error = errno;
  if (error == EEXIST) return -2;
  return LinksRefused(error) ? -3 : -1;
}

// Gives the file of `from` (a name linkat follows) the name; a name taken
// by a file gone since goes first when the file is to replace it.
int LinkUnder(const char* from, int folder, const std::string& name, const WholeFile& how, int& error) {
  for (int attempt = 0;; ++attempt) {
    const int linked = Linked(::linkat(AT_FDCWD, from, folder, name.c_str(), AT_SYMLINK_FOLLOW), error);
    if (linked != -2 || !how.replace) return linked;
    // Taken again each time by another command's entry: given up.
    if (attempt == 2) return -1;
    if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
      error = errno;
      return -1;
    }
  }
}

}  // namespace

int sys_MakeWhole(int folder, const std::string& name, std::string_view bytes, const WholeFile& how, int& error,
                  UniqueFd& kept, bool& unnamed) {
  error = 0;
  kept.reset();
  unnamed = false;
  const std::string::size_type slash = name.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  // An unnamed file needs no removal: a run killed before the link leaves
  // nothing, after it the whole file.
  UniqueFd fd(::openat(folder, directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (fd) {
    if (!Fill(fd.get(), bytes, how)) {
      error = errno;
      return -1;
    }
    // Linking through /proc needs no privilege, unlike AT_EMPTY_PATH.
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    const int linked = LinkUnder(self.c_str(), folder, name, how, error);
    if (linked != 0) return linked;
    unnamed = true;
    kept = std::move(fd);
    return 0;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    error = errno;
    return -1;
  }
  // Without unnamed files: a private sibling, then the name (a link, or a
  // rename over the name for a file that replaces), and the sibling goes.
  std::string temp;
  for (unsigned n = 0; !fd && n < 1000; ++n) {
    temp = name + "_" + std::to_string(::getpid()) + "." + std::to_string(n);
    fd.reset(::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd && errno != EEXIST) break;
  }
  if (!fd) {
    error = errno;
    return -1;
  }
  int result = Fill(fd.get(), bytes, how) ? 0 : -1;
  if (result != 0) error = errno;
  if (result == 0 && how.replace) {
    result = ::renameat(folder, temp.c_str(), folder, name.c_str()) == 0 ? 0 : -1;
    if (result != 0) error = errno;
  } else if (result == 0) {
    result = Linked(folder == AT_FDCWD ? ::link(temp.c_str(), name.c_str())
                                       : ::linkat(folder, temp.c_str(), folder, name.c_str(), 0),
                    error);
  }
  if (result != 0 || !how.replace) {
    (void)(folder == AT_FDCWD ? ::unlink(temp.c_str()) : ::unlinkat(folder, temp.c_str(), 0));
  }
  if (result == 0) kept = std::move(fd);
  return result;
}

int rafcc_CreateWhole(std::string_view given, std::string_view bytes, unsigned mode, int& error, UniqueFd& kept) {
  // Only another case of a missing name is looked for: the link itself
  // refuses a name that is there as spelled.
  int known = 0;
  const std::string native = sys_NativePathOfMissing(rafcc_TrimmedName(given), ENOENT, known);
  DirIndexChange arriving(native);
  WholeFile how;
  how.mode = mode;
  how.sync = true;
  how.lock = true;
  bool unnamed = false;
  const int made = sys_MakeWhole(AT_FDCWD, native, bytes, how, error, kept, unnamed);
  if (made == 0) arriving.Arrived();
  return made;
}
