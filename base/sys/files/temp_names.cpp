#include "base/sys/dir_index.h"
#include "base/sys/files/temp_names.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

#include "base/sys/file_tests.h"
#include "base/sys/sys_env.h"
#include "base/sys/sys_path.h"
#include "base/sys/proc/sys_process.h"
#include "base/sys/sys_state.h"
#include "base/sys/sys_time.h"
#include "base/text/message.h"

namespace {

// Random names rarely meet one that exists: a hundred in a row that do mean
// a directory that answers EEXIST for every name.
constexpr int kMaxTries = 100;

// The random part of a name: a generator seeded once from the kernel (and
// again in a forked child, whose process id differs), never from the clock
// or a counter that another account could follow.
std::uint32_t RandomNumber() {
  static std::mt19937 generator;
  static unsigned seeded_for = 0;
  const unsigned pid = sys_ProcessId();
  if (seeded_for != pid) {
    std::uint32_t seed[4] = {};
    if (::getrandom(seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed)) {
      std::random_device device;
      for (std::uint32_t& word : seed) word = device();
    }
    std::seed_seq sequence(std::begin(seed), std::end(seed));
    generator.seed(sequence);
    seeded_for = pid;
  }
  return static_cast<std::uint32_t>(generator());
}

// A name part as a "%s" of its C string shows it: up to a first NUL.
std::string_view AsCText(std::string_view text) { return text.substr(0, text.find('\0')); }

// An unnamed file of the directory (a kernel path ending in "/"), or none
// where the file system makes no such file.
UniqueFd OpenUnnamed(const std::string& native_dir, mode_t mode) {
  int made;
  do {
    made = ::open(native_dir.empty() ? "." : native_dir.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, mode);
  } while (made < 0 && errno == EINTR);
  return UniqueFd(made);
}

// The mark of a temporary file: the last component of the name it was made
// under, "/" and the host that made it.
constexpr const char* kMadeAs = "user.kivrasto.made-as";

// Written into the caller's text, whose room a process reuses for every
// file it marks.
void MarkOf(std::string_view native, std::string& mark) {
  const std::size_t slash = native.rfind('/');
  mark.assign(slash == std::string_view::npos ? native : native.substr(slash + 1));
  mark.append(1, '/').append(sys_MachineName());
}

}  // namespace

std::string sys_TempDir() {
  for (const char* variable : {"ORVATMP", "TMPDIR", "TMP", "TEMP"}) {
    std::string value;
    if (sys_GetEnvironment(variable, value) && !value.empty()) return value;
  }
  return "/tmp";
}

std::string rafcc_CreateTempFile(UniqueFd& fd, std::string_view directory, std::string_view base,
                                 std::string_view extension, std::string* native_name, bool spelled_exists,
                                 unsigned mode) {
  std::string dir = directory.empty() ? sys_TempDir() : std::string(directory);
  if (!dir.empty() && !sys_IsSeparator(dir.back())) dir += '/';
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  std::string stem(AsCText(extension.empty() ? base : base.substr(0, 5)));
  stem += '_';
  stem += std::to_string(sys_ProcessId());
  // The directory is resolved once; the new names are ours and are made in
  // it as spelled.
  std::string native_dir = spelled_exists ? sys_SpelledPath(dir) : sys_NativePath(dir);
  if (!native_dir.empty() && native_dir.back() != '/') native_dir += '/';
  // A file beside another ("<file>_<pid>.<n>") bears the mark of its name
  // from before it has that name (sys_MarkTemporary): made unnamed, marked,
  // then linked under its name, a run killed at any moment leaves no such
  // file that a later run cannot tell from a user's. The mark is written
  // with the right to write the file: one to end read-only is its owner's to
  // write until it is marked.
  const bool marked = extension.empty();
  const bool lifted = marked && (mode & 0200) == 0 && ::geteuid() != 0;
  const auto made_mode = static_cast<mode_t>(lifted ? mode | 0200 : mode);
  UniqueFd unnamed;
  if (marked) unnamed = OpenUnnamed(native_dir, made_mode);
  int error = 0;
  std::string name;
  for (int tries = 0; tries < kMaxTries; ++tries) {
    const std::uint32_t number = RandomNumber();
    std::string file = stem;
    file += extension.empty() ? '.' : '_';
    file += std::to_string(number);
    if (!extension.empty()) file.append(1, '.').append(AsCText(extension));
    name = dir + file;
    std::string native = native_dir + sys_ToNativeText(file);
    int created = -1;
    DirIndexChange arriving(native);
    if (unnamed) {
      sys_MarkTemporary(unnamed.get(), native);
      // Through /proc, which needs no privilege, unlike AT_EMPTY_PATH; the
      // link, like O_EXCL, never takes a name that exists.
      const std::string self = "/proc/self/fd/" + std::to_string(unnamed.get());
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, native.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        created = unnamed.release();
      } else if (errno != EEXIST) {
        // A file system that links no unnamed file takes one made by name.
        unnamed.reset();
      }
    }
    if (created < 0 && !unnamed) {
      do {
        created = ::open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, made_mode);
      } while (created < 0 && errno == EINTR);
      if (created >= 0 && marked) sys_MarkTemporary(created, native);
    }
    if (created >= 0) {
      arriving.Arrived();
      fd.reset(created);
      if (lifted) ::fchmod(created, static_cast<mode_t>(mode & sys_NewFileMode()));
      if (native_name) *native_name = native;
      return name;
    }
    error = errno;
    if (error != EEXIST) break;
  }
  msg_ReportF(MSG_ERROR, "Create temporary file: %s: %s", name, sys_StrError(error));
  return "";
}

std::string rafcc_TempName(std::string_view directory, std::string_view base, std::string_view extension) {
  UniqueFd fd;
  return rafcc_CreateTempFile(fd, directory, base, extension);
}

bool sys_SplitTempName(std::string_view name, TempNameParts& parts) {
  const auto digits = [](std::string_view text) {
    return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view tail = name.substr(dot + 1);
  if (tail != "stale" && !digits(tail)) return false;
  const std::size_t mark = name.rfind('_', dot);
  if (mark == std::string_view::npos || mark == 0) return false;
  const std::string_view pid = name.substr(mark + 1, dot - mark - 1);
  if (!digits(pid)) return false;
  const unsigned long long value = std::stoull(std::string(pid));
  if (value == 0 || value > 0xFFFFFFFFull) return false;
  parts.file = name.substr(0, mark);
  parts.pid = static_cast<unsigned>(value);
  parts.tail = tail;
  return true;
}

std::string rafcc_HomeDir() {
  SysState& state = sys_State();
  if (!state.home_known) {
    std::string home;
    if (sys_GetEnvironment("HOME", home) && !home.empty()) {
      state.home = home;
      state.home_known = true;
    }
  }
  if (!state.home_known) return "/";
  std::string home = state.home;
  if (!sys_IsSeparator(home.back())) home += '/';
  return home;
}

namespace {
HomeFallback& HomeFallbackSlot() {
  static HomeFallback fallback = nullptr;
  return fallback;
}
}  // namespace

std::string rafcc_HomeFile(std::string_view name) {
  std::string value;
  if (sys_GetEnvironment("ORVA_HOME", value)) return "ORVA_HOME:" + std::string(name);
  if (sys_GetEnvironment("HOME", value) && !value.empty()) {
    // The logical-name form, resolved through the environment later.
    if (value == "/") return "HOME:" + std::string(name);
    if (!sys_IsSeparator(value.back())) return "HOME:/" + std::string(name);
    return value + std::string(name);
  }
  std::string home = HomeFallbackSlot() != nullptr ? HomeFallbackSlot()() : std::string();
  if (!home.empty()) return home + (sys_IsSeparator(home.back()) ? "" : "/") + std::string(name);
  return std::string(name);
}

HomeFallback rafcc_SetHomeFallback(HomeFallback fallback) { return std::exchange(HomeFallbackSlot(), fallback); }

std::string sys_ProgramPath() {
  std::vector<char> buffer(4096);
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return "";
  return sys_FromNative(std::string_view(buffer.data(), static_cast<size_t>(n)));
}

std::string rafcc_ProgramFile(std::string_view name) {
  std::string program = sys_ProgramPath();
  size_t slash = program.rfind('/');
  std::string dir = slash == std::string::npos ? "." : program.substr(0, slash);
  if (dir.empty()) dir = "";
  return dir + "/" + std::string(name);
}

void sys_MarkTemporary(int fd, std::string_view native) {
  thread_local std::string mark;
  MarkOf(native, mark);
  // A file system without user attributes keeps no mark: a file left there
  // stays, named, and is never taken for a leftover.
  (void)::fsetxattr(fd, kMadeAs, mark.data(), mark.size(), 0);
}

bool sys_IsMarkedTemporary(const std::string& native) {
  std::string mark;
  MarkOf(native, mark);
  std::string value(mark.size() + 1, '\0');
  const ssize_t size = ::lgetxattr(native.c_str(), kMadeAs, value.data(), value.size());
  return size == static_cast<ssize_t>(mark.size()) && value.compare(0, mark.size(), mark) == 0;
}
