#include "base/sys/files/private_dir.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/sys/sys_path.h"
#include "base/sys/files/temp_names.h"
#include "base/text/message.h"

namespace {

struct PrivateDir {
  std::string native;  // the kernel's spelling
  std::string name;    // the system's
  pid_t owner = 0;
};

PrivateDir& Dir() {
  static PrivateDir dir;
  return dir;
}

int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*) {
  // Entries may be read-only copies: the directory's write bit is what
  // removal needs, and the directory is ours.
  if (type == FTW_DP) {
    ::rmdir(path);
    return 0;
  }
  ::unlink(path);
  return 0;
}

void RemoveAtExit() {
  if (Dir().owner == ::getpid()) sys_RemovePrivateDir();
}

}  // namespace

std::string sys_PrivateDir() {
  PrivateDir& d = Dir();
  if (!d.name.empty() && d.owner == ::getpid()) {
    struct stat st;
    // Still ours and still a directory: nobody swapped a link in.
    if (::lstat(d.native.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) return d.name;
  }
  std::string base = sys_NativePath(sys_TempDir());
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string pattern = base + "/kivrasto-" + std::to_string(::getpid()) + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp makes the directory with mode 0700 under a name nobody held.
  if (::mkdtemp(buffer.data()) == nullptr) {
    msg_ReportF(MSG_ERROR, "sys_PrivateDir: cannot make a directory in %s: %s", base, std::strerror(errno));
    return "";
  }
  static bool registered = false;
  if (!registered) {
    registered = std::atexit(RemoveAtExit) == 0;
  }
  d.native = buffer.data();
  d.name = sys_FromNative(d.native);
  d.owner = ::getpid();
  return d.name;
}

void sys_RemovePrivateDir() {
  PrivateDir& d = Dir();
  if (d.native.empty() || d.owner != ::getpid()) return;
  ::nftw(d.native.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  d = PrivateDir{};
}
