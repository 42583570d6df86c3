/*
 * Keeps the kernel's umask and its cached copy equal, and reads the home directory from the
 * account database.
 */
#include "base/sys/env/client_env.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "base/sys/sys_path.h"
#include "base/sys/sys_state.h"

int sys_SetUmask(int mask) {
  const int previous = static_cast<int>(::umask(static_cast<mode_t>(mask) & 0777));
  // New-file modes are computed from this copy: 022 gives 0644.
  sys_State().umask = mask & 0777;
  return previous;
}

std::string util_GetWindowsDir() {
  // Holds the strings entry points to.
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr)
    return "";
  return sys_FromNative(found->pw_dir);
}
