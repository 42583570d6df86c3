#include "base/sys/files/held_file.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <cerrno>
#include <vector>

#include "base/sys/open_record.h"
#include "base/sys/sys_path.h"

namespace {

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// File systems whose stat(2) asks the file system itself. Anything else (a
// network file system, FUSE, whatever is not known here) is opened.
bool AnswersByName(long type) {
  switch (static_cast<unsigned long>(type)) {
    case TMPFS_MAGIC:
    case EXT4_SUPER_MAGIC:  // ext2, ext3 and ext4 share it
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

struct DeviceKind {
  dev_t device;
  bool by_name;
};

// A device's file system does not change while a file of it is held open,
// so each device is asked once per process.
bool DeviceAnswersByName(int held, dev_t device) {
  static std::vector<DeviceKind> known;
  for (const DeviceKind& kind : known) {
    if (kind.device == device) return kind.by_name;
  }
  struct statfs fs {};
  if (::fstatfs(held, &fs) != 0) return false;
  const bool by_name = AnswersByName(fs.f_type);
  known.push_back(DeviceKind{device, by_name});
  return by_name;
}

}  // namespace

int sys_HeldFileStatAnswers(int held) {
  struct stat status {};
  if (held < 0 || ::fstat(held, &status) != 0) return 0;
  return DeviceAnswersByName(held, status.st_dev) ? 1 : 0;
}

int sys_HeldFileUnchanged(std::string_view name, int held, const struct stat& known, struct stat& now) {
  if (held < 0 || !S_ISREG(known.st_mode) || !DeviceAnswersByName(held, known.st_dev)) return 0;
  // As spelled only: a name found in another case is left to the open and
  // its look-up.
  const std::string native = sys_SpelledPath(name);
  if (native.empty()) return 0;
  const int saved_errno = errno;
  struct stat status {};
  // What this round found under the name while the product was held stands
  // for a look now (open_record.h). Else not through a link: a link under
  // the name is for the open to follow (or for a writer to refuse), and the
  // status is then what an lstat(2) says.
  const bool looked = sys_OpenRecordFind(name, status, true) || ::lstat(native.c_str(), &status) == 0;
  errno = saved_errno;
  if (!looked || !S_ISREG(status.st_mode) || status.st_dev != known.st_dev || status.st_ino != known.st_ino ||
      status.st_size != known.st_size || !SameTime(status.st_mtim, known.st_mtim) ||
      !SameTime(status.st_ctim, known.st_ctim)) {
    return 0;
  }
  now = status;
  return 1;
}
