#include "base/sys/file_tests.h"
#include "base/sys/shared_lift.h"
#include "base/sys/open_record.h"

#include "base/sys/dir_index.h"
#include "base/sys/dir_lift.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "base/sys/sys_fd.h"
#include "base/sys/sys_path.h"
#include "base/sys/sys_state.h"
#include "base/text/message.h"
#include "base/text/escaped_text.h"

namespace {

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// The directory part of a name: up to its last separator, that separator
// dropped unless it is a root; the whole name when it has no separator.
std::string DirectoryPart(std::string_view name) {
  // Separators are characters, not code bytes of escapes.
  size_t last = esc_Masked(name).find_last_of("\\/");
  if (last == std::string_view::npos) return std::string(name);
  return rafcc_StripSeparator(name.substr(0, last + 1));
}

// umask can only be read by setting it; the old value goes straight back.
// Only this process changes its mask, and only through sys_SetUmask, which
// keeps the copy current, so it is asked once.
mode_t CurrentUmask() {
  SysState& state = sys_State();
  if (state.umask < 0) {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    state.umask = static_cast<int>(mask);
  }
  return static_cast<mode_t>(state.umask);
}

}  // namespace

int sys_Stat(std::string_view name, struct stat& status, bool follow) {
  int known = 0;
  std::string native = sys_NativePath(name, status, known);
  if (native.empty() || known < 0) {
    errno = ENOENT;
    return -1;
  }
  // The look-up has just asked for the name as spelled: unless that is a
  // link to follow, its answer is the one wanted.
  if (known > 0 && (!follow || !S_ISLNK(status.st_mode))) return 0;
  return follow ? ::stat(native.c_str(), &status) : ::lstat(native.c_str(), &status);
}

int sys_StatAsWritten(std::string_view name, struct stat& status) {
  const std::string trimmed = rafcc_TrimmedName(name);
  const std::string spelled = sys_SpelledPath(trimmed);
  if (spelled.empty()) {
    errno = ENOENT;
    return -1;
  }
  // Where the folders are there as spelled, the name as spelled is the file.
  if (::stat(spelled.c_str(), &status) == 0) return 0;
  if (errno != ENOENT) return -1;
  // A separator is a character, not a code byte of an escape.
  const size_t cut = esc_Masked(trimmed).find_last_of("\\/");
  const size_t native_cut = spelled.rfind('/');
  if (cut == std::string::npos || native_cut == std::string::npos) return -1;
  const std::string folder = sys_NativePath(std::string_view(trimmed).substr(0, cut == 0 ? 1 : cut));
  if (folder.empty() || folder == spelled.substr(0, native_cut == 0 ? 1 : native_cut)) {
    errno = ENOENT;
    return -1;
  }
  const std::string found = (folder.ends_with('/') ? folder : folder + "/") + spelled.substr(native_cut + 1);
  return ::stat(found.c_str(), &status);
}

int sys_IsWritable(std::string_view native, const struct stat& status) {
  if ((status.st_mode & kWriteBits) == 0) return 0;
  return ::access(std::string(native).c_str(), W_OK) == 0 ? 1 : 0;
}

int sys_MayChangeMode(const struct stat& status) {
  if (status.st_uid == ::geteuid()) return 1;
  // CAP_FOWNER (bit 3 of the effective set), which root holds unless it
  // was taken from it; asked once, as the identity never changes.
  static const int answer = [] {
    int held = -1;
    if (std::FILE* file = std::fopen("/proc/self/status", "re")) {
      char line[256];
      while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::strncmp(line, "CapEff:", 7) != 0) continue;
        held = (std::strtoull(line + 7, nullptr, 16) & (1ULL << 3)) != 0 ? 1 : 0;
        break;
      }
      std::fclose(file);
    }
    return held >= 0 ? held : (::geteuid() == 0 ? 1 : 0);
  }();
  return answer;
}

int sys_WritesPastModes() {
  // The kernel lets a process write past a file's mode by the capability
  // CAP_DAC_OVERRIDE (bit 1 of the effective set), which root holds unless
  // it was taken from it. The identity never changes, so it is asked once.
  static const int answer = [] {
    int held = -1;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
      char line[256];
      while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "CapEff:", 7) != 0) continue;
        held = (std::strtoull(line + 7, nullptr, 16) & (1ULL << 1)) != 0 ? 1 : 0;
        break;
      }
      std::fclose(status);
    }
    return held >= 0 ? held : (::geteuid() == 0 ? 1 : 0);
  }();
  return answer;
}

int rafcc_Exists(std::string_view name) {
  struct stat st;
  return sys_Stat(rafcc_TrimmedName(name), st) == 0 ? 1 : 0;
}

int rafcc_DirExists(std::string_view name) {
  struct stat st;
  return sys_Stat(DirectoryPart(name), st) == 0 ? 1 : 0;
}

int rafcc_NoWriteAccess(int directory, std::string_view name) {
  std::string target = directory ? DirectoryPart(name) : rafcc_TrimmedName(name);
  std::string native = sys_NativePath(target);
  struct stat st;
  if (native.empty() || ::stat(native.c_str(), &st) != 0) return 1;
  return sys_IsWritable(native, st) ? 0 : 1;
}

int rafcc_NoWriteAccessSeen(std::string_view name, const struct stat& status) {
  if ((status.st_mode & kWriteBits) == 0) return 1;
  // The owner's own bits are all the kernel asks of the owner.
  if (status.st_uid == ::geteuid()) return (status.st_mode & S_IWUSR) != 0 ? 0 : 1;
  return rafcc_NoWriteAccess(0, name);
}

int rafcc_IsDir(std::string_view name, int& error) {
  struct stat st;
  if (sys_Stat(rafcc_StripSeparator(name), st) != 0) {
    error = -1;
    return 0;
  }
  error = 0;
  return S_ISDIR(st.st_mode) ? 1 : 0;
}

int rafcc_IsAccessible(std::string_view name) { return rafcc_Exists(name); }

int rafcc_SameFile(std::string_view a, std::string_view b) {
  struct stat sa, sb;
  const bool seen_a = sys_Stat(rafcc_TrimmedName(a), sa) == 0;
  // The second name needs no look when the first has none.
  const bool seen_b = seen_a && sys_Stat(rafcc_TrimmedName(b), sb) == 0;
  return rafcc_SameFile(a, seen_a ? &sa : nullptr, b, seen_b ? &sb : nullptr);
}

int rafcc_SameFile(std::string_view a, const struct stat* a_status, std::string_view b,
                   const struct stat* b_status) {
  if (a_status && b_status) return a_status->st_dev == b_status->st_dev && a_status->st_ino == b_status->st_ino ? 1 : 0;
  std::string first = rafcc_TrimmedName(a);
  std::string second = rafcc_TrimmedName(b);
  // Names that do not exist (yet) are the same when they would resolve to
  // the same file: equal ignoring case, with either separator.
  for (std::string* name : {&first, &second}) {
    for (char& c : *name) c = c == '\\' ? '/' : c;
  }
  return sys_EqualNoCase(first, second) ? 1 : 0;
}

int rafcc_CompareFiles(std::string_view a, std::string_view b) { return sys_CompareFiles(a, b); }

int sys_CompareFiles(std::string_view a, std::string_view b) {
  std::string first = rafcc_TrimmedName(a);
  std::string second = rafcc_TrimmedName(b);
  struct stat sa, sb;
  if (sys_Stat(first, sa) != 0 || sys_Stat(second, sb) != 0) return -1;
  if (sa.st_size != sb.st_size) return 1;
  if (sa.st_size == 0) return 0;
  UniqueFd fa(sys_Open(first, O_RDONLY, 0));
  UniqueFd fb(sys_Open(second, O_RDONLY, 0));
  if (!fa || !fb) return -1;
  std::vector<char> ba(2048), bb(2048);
  for (;;) {
    ssize_t na = sys_ReadFull(fa.get(), ba.data(), ba.size());
    ssize_t nb = sys_ReadFull(fb.get(), bb.data(), bb.size());
    if (na < 0 || nb < 0 || na != nb) return -1;
    if (na == 0) return 0;
    if (std::memcmp(ba.data(), bb.data(), static_cast<size_t>(na)) != 0) return 1;
  }
}

int rafcc_IsRemote(std::string_view name) { return !name.empty() && name.front() == '\\' ? 1 : 0; }

int rafcc_IsLink(std::string_view name) {
  struct stat st;
  return sys_Stat(rafcc_TrimmedName(name), st, false) == 0 && S_ISLNK(st.st_mode) ? 1 : 0;
}

std::string sys_RealPath(std::string_view name) {
  const std::string native = sys_NativePath(rafcc_TrimmedName(name));
  if (native.empty()) return {};
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(native.c_str(), nullptr), &std::free);
  return real ? sys_FromNative(real.get()) : std::string();
}

int rafcc_LockTest(std::string_view) { return 0; }

int rafcc_LockFileHook(std::string_view, int) { return 0; }

std::int64_t rafcc_FileSize(std::string_view name, int& error) {
  struct stat st;
  if (sys_Stat(rafcc_TrimmedName(name), st) != 0) {
    error = -1;
    return 0;
  }
  error = 0;
  return st.st_size;
}

std::int64_t rafcc_FileTime(std::string_view name, int& error) {
  struct stat st;
  if (sys_Stat(rafcc_TrimmedName(name), st) != 0) {
    error = -1;
    return 0;
  }
  error = 0;
  return st.st_mtime;
}

int rafcc_SetFileTime(std::string_view name, std::int64_t time) {
  std::string native = sys_NativePath(rafcc_TrimmedName(name));
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(time);
  times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, native.c_str(), times, 0) == 0 ? 0 : -1;
}

int rafcc_Touch(std::string_view name) {
  std::string trimmed = rafcc_TrimmedName(name);
  std::string native = sys_NativePath(trimmed);
  if (::utimensat(AT_FDCWD, native.c_str(), nullptr, 0) == 0) return 0;
  // A file that is missing, or whose time this user may not set, is opened
  // for appending and written nothing, which makes it now.
  auto fail = [&](const char* step) {
    msg_ReportF(MSG_ERROR, "rafcc_Touch: error in %s: %s: %s", step, trimmed, sys_StrError(errno));
    return -1;
  };
  int fd = ::open(native.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return fail("open");
  if (::write(fd, "", 0) < 0) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    return fail("write");
  }
  if (::close(fd) != 0) return fail("close");
  return 0;
}

int rafcc_FileOwner(std::string_view name, std::string& owner) {
  struct stat st;
  if (sys_Stat(rafcc_TrimmedName(name), st) != 0) return -1;
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (::getpwuid_r(st.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    owner = sys_FromNative(found->pw_name);
  else
    owner = std::to_string(st.st_uid);
  return 0;
}

int rafcc_SetProtection(std::string_view name, int mode, int directory) {
  if (directory && (mode == 0 || mode == 1)) {
    const std::string target = rafcc_StripSeparator(name);
    return mode == 0 ? sys_LiftDirectory(target) : sys_RestoreDirectory(target);
  }
  return rafcc_ChangeProtection(name, mode, directory);
}

int rafcc_ChangeProtection(std::string_view name, int mode, int directory) {
  std::string target = directory ? rafcc_StripSeparator(name) : rafcc_TrimmedName(name);
  struct stat st;
  int known = 0;
  std::string native = sys_NativePath(target, st, known);
  // The look-up's lstat(2) serves unless the name is a link to follow.
  const bool found = (known > 0 && !S_ISLNK(st.st_mode)) || (known >= 0 && ::stat(native.c_str(), &st) == 0);
  if (!found) {
    msg_ReportF(MSG_ERROR, "error in stat: %s: %s", target, sys_StrError(known < 0 ? ENOENT : errno));
    return -1;
  }
  if (mode < 0 || mode > 3) return -1;
  mode_t permissions = st.st_mode & 07777;
  if (mode == 0 || mode == 3) {
    // Writable again: the owner may write, and group and others where they
    // may read and the umask lets them.
    permissions |= S_IWUSR | (((permissions & (S_IRGRP | S_IROTH)) >> 1) & ~CurrentUmask());
  } else {
    permissions &= ~kWriteBits;
  }
  // A file that has the protection already is left alone (a chmod would
  // only give it a new change time).
  if (permissions == (st.st_mode & 07777)) return 0;
  // A directory made writable or read-only here is asked about again.
  sys_ForgetDirectoryChecks();
  if (::chmod(native.c_str(), permissions) != 0) {
    msg_ReportF(MSG_ERROR, "Set protection: error in chmod: %s: %s", target, sys_StrError(errno));
    return -1;
  }
  return 0;
}

std::string rafcc_GetDrives() { return ""; }

int path_ShortNamesOnly() { return 0; }

std::string sys_StrError(int number) {
  if (number == 0) return "";
  char buffer[256];
  return ::strerror_r(number, buffer, sizeof buffer);
}

void sys_Exit(int status) { std::exit(status); }

namespace {

int OpenNative(const std::string& native, int flags, int mode) {
  int fd;
  do {
    fd = ::open(native.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

int sys_Open(std::string_view name, int flags, int mode) {
  // What this command opened may change through this descriptor.
  if ((flags & O_ACCMODE) != O_RDONLY || (flags & O_TRUNC) != 0) sys_OpenRecordForgetAll();
  std::string native;
  if ((flags & O_CREAT) == 0) {
    // An open that makes nothing is tried under the name as spelled first:
    // a file found there is the one the look-up would have given, and only a
    // name that is not there as spelled is looked for in another case.
    native = sys_SpelledPath(name);
    if (native.empty()) {
      errno = ENOENT;
      return -1;
    }
    int fd = OpenNative(native, flags, mode);
    if (fd >= 0 || (errno != ENOENT && errno != ENOTDIR)) return fd;
    struct stat status;
    int known = 0;
    // Without following a last link, ENOENT says what lstat(2) would: the
    // name is not there as spelled (a link there answers ELOOP).
    const std::string looked_up = errno == ENOENT && (flags & O_NOFOLLOW) != 0
                                      ? sys_NativePathOfMissing(name, ENOENT, known)
                                      : sys_NativePath(name, status, known);
    if (known < 0) {
      errno = ENOENT;
      return -1;
    }
    return OpenNative(looked_up, flags, mode);
  }
  native = sys_NativePath(name);
  if (native.empty()) {
    errno = ENOENT;
    return -1;
  }
  DirIndexChange arriving(native);
  const int fd = OpenNative(native, flags, mode);
  if (fd >= 0) arriving.Arrived();
  return fd;
}

namespace {

bool Accepted(mode_t mode, DataFile kind) {
  if (kind == DataFile::Regular) return S_ISREG(mode);
  return !S_ISFIFO(mode) && !S_ISSOCK(mode);
}

}  // namespace

int sys_OpenData(std::string_view name, int flags, int mode, DataFile kind, bool& not_file,
                 struct stat* status) {
  not_file = false;
  // Without O_NONBLOCK an open of a FIFO waits for its other end, and no
  // signal ends that wait here.
  int fd = sys_Open(name, flags | O_NONBLOCK, mode);
  if (fd < 0) {
    // A FIFO opened for writing without a reader answers ENXIO.
    int error = errno;
    struct stat st;
    if (error == ENXIO && sys_Stat(name, st) == 0 && !Accepted(st.st_mode, kind)) {
      not_file = true;
      error = EINVAL;
    }
    errno = error;
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !Accepted(st.st_mode, kind)) {
    ::close(fd);
    not_file = true;
    errno = EINVAL;
    return -1;
  }
  // O_NONBLOCK means nothing to a regular file; others lose it again.
  if ((flags & O_NONBLOCK) == 0 && !S_ISREG(st.st_mode)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (status) *status = st;
  return fd;
}

std::string sys_OpenError(int number, bool not_file) {
  return not_file ? std::string("not a regular file") : sys_StrError(number);
}

unsigned sys_FileMode(std::string_view name, int& error) {
  struct stat st;
  if (sys_Stat(name, st) != 0) {
    error = errno;
    return 0;
  }
  error = 0;
  return st.st_mode & 0xFFFF;
}

bool sys_IsFileOfStream(int fd, const struct stat& status) {
  struct stat stream;
  return S_ISREG(status.st_mode) && ::fstat(fd, &stream) == 0 && S_ISREG(stream.st_mode) &&
         stream.st_dev == status.st_dev && stream.st_ino == status.st_ino;
}

std::string sys_StandardStreamFile(const struct stat& status) {
  for (const auto& [fd, text] : {std::pair<int, const char*>{STDOUT_FILENO, "the file standard output writes"},
                                 std::pair<int, const char*>{STDERR_FILENO, "the file standard error writes"}}) {
    if (sys_IsFileOfStream(fd, status)) return text;
  }
  return {};
}

std::string sys_StandardStreamFile(std::string_view name) {
  struct stat named;
  return sys_Stat(name, named) == 0 ? sys_StandardStreamFile(named) : std::string();
}

unsigned sys_NewFileMode() { return 0666u & ~static_cast<unsigned>(CurrentUmask()); }

int rafcc_GiveModeOf(std::string_view name, std::string_view model) {
  struct stat status {};
  if (sys_Stat(model, status) != 0) return -1;
  std::string native = sys_NativePath(rafcc_TrimmedName(name));
  return ::chmod(native.c_str(), status.st_mode & 07777) == 0 ? 0 : -1;
}

int rafcc_GiveNewFileMode(std::string_view name) {
  std::string native = sys_NativePath(rafcc_TrimmedName(name));
  return ::chmod(native.c_str(), static_cast<mode_t>(sys_NewFileMode())) == 0 ? 0 : -1;
}
