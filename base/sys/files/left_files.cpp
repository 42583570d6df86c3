#include "base/sys/files/left_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <memory>
#include <string>

#include "base/sys/dir_index.h"
#include "base/sys/sys_fd.h"
#include "base/sys/sys_path.h"
#include "base/sys/sys_time.h"
#include "base/sys/proc/sys_process.h"
#include "base/sys/files/temp_names.h"
#include "base/text/message.h"

namespace {

struct DirClose {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The process id at the start of text and what follows it; 0 when the text
// does not start with one.
unsigned LeadingPid(std::string_view text, std::string_view* rest) {
  unsigned long pid = 0;
  std::size_t i = 0;
  for (; i < text.size() && i < 10 && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    pid = pid * 10 + static_cast<unsigned>(text[i] - '0');
  }
  *rest = text.substr(i);
  return i == 0 || pid > 0xFFFFFFFFul ? 0 : static_cast<unsigned>(pid);
}

// An entry of this account whose maker no longer runs (and is not this
// process).
bool LeftByTheDead(const std::string& path, unsigned pid, bool directory) {
  if (pid == 0 || pid == sys_ProcessId() || sys_ProcessRuns(pid)) return false;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::geteuid()) return false;
  return directory ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
}

int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*) {
  if (type == FTW_DP) ::rmdir(path);
  else ::unlink(path);
  return 0;
}

// Each entry of the directory whose name starts with the prefix, with what
// follows the prefix.
template <typename Visit>
void ForEachNamed(const std::string& directory, std::string_view prefix, Visit visit) {
  std::unique_ptr<DIR, DirClose> dir(::opendir(directory.c_str()));
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name.substr(0, prefix.size()) != prefix) continue;
    visit(directory + "/" + std::string(name), name.substr(prefix.size()));
  }
}

}  // namespace

void sys_RemoveLeftFiles(const std::string& directory, std::string_view prefix,
                         const std::function<unsigned(std::string_view tail)>& pid_of,
                         const std::function<bool(int fd, unsigned pid, const std::string& path)>& own) {
  ForEachNamed(directory, prefix, [&](const std::string& path, std::string_view tail) {
    const unsigned pid = pid_of(tail);
    if (!LeftByTheDead(path, pid, false)) return;
    // Judged by what is in it and on it, never followed: a link is no file
    // any process makes beside another.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!fd || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) return;
    if (own(fd.get(), pid, path)) {
      DirIndexChange leaving(path);
      if (::unlink(path.c_str()) == 0) leaving.Left();
      return;
    }
    msg_ReportF(MSG_WARNING,
                "Kept %s: named as a file that process %u left, which no longer runs, but not known to be one; "
                "remove it if it is no file of yours",
                sys_FromNative(path), pid);
  });
}

void sys_RemoveLeftReplacements(std::string_view target, LeftTextOf text_of) {
  std::string native = sys_NativePath(rafcc_TrimmedName(target));
  const std::size_t slash = native.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
  const std::string base = slash == std::string::npos ? native : native.substr(slash + 1);
  if (base.empty()) return;
  const auto pid_of = [&base](std::string_view after) -> unsigned {
    const std::string name = base + "_" + std::string(after);
    TempNameParts parts;
    if (!sys_SplitTempName(name, parts) || parts.file != base || !parts.Numbered()) return 0;
    return parts.pid;
  };
  sys_RemoveLeftFiles(directory, base + "_", pid_of, [text_of](int fd, unsigned pid, const std::string& path) {
    if (sys_IsMarkedTemporary(path)) return true;
    if (text_of == nullptr) return false;
    const std::string expected = text_of(pid);
    std::string text(expected.size() + 1, '\0');
    const ssize_t got = sys_ReadFull(fd, text.data(), text.size());
    return got == static_cast<ssize_t>(expected.size()) && text.compare(0, expected.size(), expected) == 0;
  });
}

void sys_RemoveLeftPrivateDirs() {
  std::string base = sys_NativePath(sys_TempDir());
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  ForEachNamed(base, "kivrasto-", [](const std::string& path, std::string_view after) {
    std::string_view rest;
    const unsigned pid = LeadingPid(after, &rest);
    if (rest.size() < 2 || rest.front() != '-') return;
    // The directory is the account's own, mode 0700: nobody else can have
    // put anything in it, and its links are removed, not followed.
    if (LeftByTheDead(path, pid, true)) ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  });
}
