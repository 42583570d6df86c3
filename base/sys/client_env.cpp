/*
 * Sets the process's umask and finds the home directory through POSIX calls.
 */
#include "base/sys/client_env.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "base/sys/sys_path.h"

int sys_SetUmask(int mask) { return static_cast<int>(::umask(static_cast<mode_t>(mask) & 0777)); }

// The effective user's password entry decides, not HOME; a failed look-up gives "".
std::string util_GetWindowsDir() {
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr)
    return "";
  return sys_FromNative(found->pw_dir);
}
