#include "engine/store/list_claim.h"

#include <sys/stat.h>

#include <cerrno>

#include <utility>

#include "base/sys/file_tests.h"
#include "base/sys/sys_path.h"
#include "base/text/message.h"
#include "engine/store/store_write.h"

namespace {

// As long as a claimant holds the folder: from its list to the list that
// names the folder, a few writes.
constexpr int kWaitMs = 5000;

std::string WithoutSeparator(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

ListClaim::ListClaim(std::string folder, std::string whom, const char* context)
    : folder_(WithoutSeparator(std::move(folder))), whom_(std::move(whom)), context_(context ? context : "") {}

int ListClaim::Lock() {
  if (lock_.held()) return 0;
  // Named after what the folder is, not how it was reached: every spelling
  // of it (another case, a link, "..") takes the one lock. It lies beside
  // the folder, where the folder itself was made, so that it names nothing
  // in the folder that a user could take for a file of the version's.
  struct stat status {};
  const std::string real = sys_RealPath(folder_);
  const std::string::size_type slash = real.rfind('/');
  if (sys_Stat(folder_, status, true) != 0 || real.empty() || slash == std::string::npos) {
    msg_ReportF(MSG_ERROR, "%s: can not take %s for %s: the folder is gone", context_, folder_,
                whom_);
    return -1;
  }
  const std::string path = real.substr(0, slash == 0 ? 1 : slash) + (slash == 0 ? "" : "/") + "folder_" +
                           std::to_string(status.st_dev) + "_" + std::to_string(status.st_ino) + ".claim";
  // The resolved name is the kernel's already: nothing to look up again.
  const int taken = lock_.Take(sys_SpelledPath(path), kWaitMs);
  if (taken != 1) {
    const std::string why = taken == 0 ? "another command holds " + path
                                       : "can not lock " + path + ": " + sys_StrError(errno);
    msg_ReportF(MSG_ERROR, "%s: can not take %s for %s: %s", context_, folder_, whom_,
                why);
    return -1;
  }
  return WaitMaker();
}

int ListClaim::WaitMaker() {
  // A list born by the link is its maker's until that command has named
  // the folder in its own list: the caller looks at the folder once the
  // maker is done.
  const std::string list = folder_ + "/cil.cil";
  const int free = KernelLock::WaitFree(sys_NativePath(list), kWaitMs);
  if (free != 1) {
    const std::string why = free == 0 ? "another command is making its list " + list
                                      : "can not look at " + list + ": " + sys_StrError(errno);
    msg_ReportF(MSG_ERROR, "%s: can not take %s for %s: %s", context_, folder_, whom_,
                why);
    lock_.Release();
    return -1;
  }
  return 0;
}

int ListClaim::Lost() {
  msg_ReportF(MSG_ERROR, "%s: can not take %s for %s: another command took it meanwhile", context_,
              folder_, whom_);
  return -2;
}

int ListClaim::Write(const std::string& target, const StoreText& text, bool read_only, StoreFileStamp* written) {
  target_ = target;
  written_ = false;
  struct stat made {};
  int rc = store_CreateFile(target, text, read_only, born_, written);
  if (rc == 0 && sys_FileStatus(born_.get(), made) != 0) rc = -1;
  if (rc == -3) {
    // One name a file: the folder's lock decides instead of the link.
    if (Lock() != 0) return -1;
    struct stat there {};
    if (sys_Stat(target, there, false) == 0 && !takes_over_) return Lost();
  }
  if (rc == -3 || (rc == -2 && takes_over_ && lock_.held())) {
    // Under the lock, a list there is one the caller found free when it
    // looked again, and no other claimant replaces it meanwhile.
    rc = store_ReplaceFile(target, text, read_only, written);
    if (rc == 0 && sys_Stat(target, made, false) != 0) rc = -1;
  } else if (rc == -2) {
    return Lost();
  }
  if (rc != 0) return -1;
  written_ = true;
  device_ = made.st_dev;
  inode_ = made.st_ino;
  return 0;
}

int ListClaim::Confirm() {
  if (!written_) return -1;
  // No one takes over a list while its maker holds it (rafcc_CreateWhole);
  // where the file system has no such locks, this look is what is left.
  struct stat there {};
  if (sys_Stat(target_, there, false) != 0 || there.st_dev != device_ || there.st_ino != inode_) return Lost();
  return 0;
}
