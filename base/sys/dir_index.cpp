#include "base/sys/dir_index.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "base/sys/check_round.h"
#include "base/sys/open_record.h"
#include "base/sys/sys_path.h"
#include "base/sys/sys_state.h"
#include "base/text/latin1.h"

namespace {

constexpr char kEsc = 27;
// Longer than the tick of any file system's modification times that the
// store lives on (a jiffy, or the 10 ms of the coarsest clocks).
constexpr long long kTickNs = 50'000'000;
// Directories indexed at once; the least recently used goes first.
constexpr size_t kIndexed = 32;

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The key under which names equal ignoring case meet: letters lowered, the
// two code bytes of an escape kept (they are a character's number).
std::string Folded(std::string key) {
  for (size_t i = 0; i < key.size(); ++i) {
    if (key[i] == kEsc) {
      i += 2;
      continue;
    }
    key[i] = static_cast<char>(latin1_Lower(static_cast<unsigned char>(key[i])));
  }
  return key;
}

// Folded(sys_FromNative(native_name)) in one copy: a name of plain ASCII
// without the escape is the same text in the system's form.
std::string FoldedNative(const std::string& native_name) {
  std::string key(native_name);
  for (char& c : key) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || c == kEsc) return Folded(sys_FromNative(native_name));
    c = static_cast<char>(latin1_Lower(byte));
  }
  return key;
}

// Whether a listing taken now is later than any change in the tick of the
// stamp's time.
bool Settled(const DirStamp& stamp) {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  const long long ago = (static_cast<long long>(now.tv_sec) - stamp.mtime_sec) * 1'000'000'000LL +
                        (static_cast<long long>(now.tv_nsec) - stamp.mtime_nsec);
  return ago >= kTickNs;
}

bool Stamp(const std::string& native_dir, DirStamp& stamp) {
  struct stat st;
  if (::stat(native_dir.empty() ? "." : native_dir.c_str(), &st) != 0) return false;
  stamp = DirStamp{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                   st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  return true;
}

void Add(DirIndex& index, const std::string& native_name) {
  std::vector<std::string>& same = index.names[FoldedNative(native_name)];
  auto at = std::lower_bound(same.begin(), same.end(), native_name);
  if (at == same.end() || *at != native_name) same.insert(at, native_name);
}

void Remove(DirIndex& index, const std::string& native_name) {
  auto key = index.names.find(FoldedNative(native_name));
  if (key == index.names.end()) return;
  std::vector<std::string>& same = key->second;
  auto at = std::lower_bound(same.begin(), same.end(), native_name);
  if (at != same.end() && *at == native_name) same.erase(at);
  if (same.empty()) index.names.erase(key);
}

void Keep(SysState& state, DirIndex&& index) {
  if (state.dir_indexes.size() >= kIndexed && state.dir_indexes.count(index.native) == 0) {
    auto oldest = std::min_element(state.dir_indexes.begin(), state.dir_indexes.end(),
                                   [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
    state.dir_indexes.erase(oldest);
  }
  std::string key = index.native;
  state.dir_indexes[key] = std::move(index);
}

}  // namespace

int sys_ReadNativeDir(const std::string& native, std::vector<std::string>& names) {
  ++sys_State().dir_reads;
  std::unique_ptr<DIR, DirCloser> dir(::opendir(native.empty() ? "." : native.c_str()));
  if (!dir) return -1;
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  return errno == 0 ? 0 : -1;
}

int sys_ReadDirInodes(std::string_view directory, std::vector<std::uint64_t>& inodes) {
  ++sys_State().dir_reads;
  const std::string native = sys_NativePath(directory);
  std::unique_ptr<DIR, DirCloser> dir(::opendir(native.empty() ? "." : native.c_str()));
  if (!dir) return -1;
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") inodes.push_back(static_cast<std::uint64_t>(entry->d_ino));
    errno = 0;
  }
  return errno == 0 ? 0 : -1;
}

unsigned long long sys_DirReadCount() { return sys_State().dir_reads; }

int sys_FindNoCase(const std::string& native_dir, const std::string& wanted, std::string& found) {
  SysState& state = sys_State();
  const unsigned long long round = sys_CheckRound();
  if (round != 0) {
    // Checked already in this round, and listed well after its last change
    // seen: the index answers without the kernel.
    auto checked = state.dir_indexes.find(native_dir);
    if (checked != state.dir_indexes.end() && checked->second.checked_round == round && checked->second.settled) {
      checked->second.used = ++state.index_clock;
      auto same = checked->second.names.find(Folded(wanted));
      if (same == checked->second.names.end()) return 0;
      found = same->second.front();
      return 1;
    }
  }
  DirStamp stamp;
  if (!Stamp(native_dir, stamp)) return -1;
  auto indexed = state.dir_indexes.find(native_dir);
  // A miss in an index listed within its directory's last tick is asked of
  // the directory once more: the name may have come in that tick. The
  // second listing is trusted, so that a session changing the directory
  // quickly does not read it at every miss.
  bool second_look = false;
  if (indexed != state.dir_indexes.end() && indexed->second.stamp == stamp && !indexed->second.settled &&
      indexed->second.names.count(Folded(wanted)) == 0) {
    state.dir_indexes.erase(indexed);
    indexed = state.dir_indexes.end();
    second_look = true;
  }
  if (indexed == state.dir_indexes.end() || !(indexed->second.stamp == stamp)) {
    // The times are taken before the listing: a change made while it is read
    // shows as a newer time afterwards, and such a listing is used once only.
    DirIndex index;
    index.native = native_dir;
    index.stamp = stamp;
    index.settled = second_look || Settled(stamp);
    std::vector<std::string> entries;
    if (sys_ReadNativeDir(native_dir, entries) != 0) return -1;
    for (const std::string& entry : entries) Add(index, entry);
    DirStamp after;
    if (!Stamp(native_dir, after) || !(after == stamp)) {
      state.dir_indexes.erase(native_dir);
      auto same = index.names.find(Folded(wanted));
      if (same == index.names.end()) return 0;
      found = same->second.front();
      return 1;
    }
    Keep(state, std::move(index));
    indexed = state.dir_indexes.find(native_dir);
  }
  indexed->second.used = ++state.index_clock;
  if (round != 0) indexed->second.checked_round = round;
  auto same = indexed->second.names.find(Folded(wanted));
  if (same == indexed->second.names.end()) return 0;
  found = same->second.front();
  return 1;
}

void sys_DirIndexSeen(const std::string& native_dir, const struct stat& status) {
  const unsigned long long round = sys_CheckRound();
  if (round == 0 || !S_ISDIR(status.st_mode)) return;
  SysState& state = sys_State();
  auto indexed = state.dir_indexes.find(native_dir);
  if (indexed == state.dir_indexes.end() || indexed->second.checked_round == round) return;
  const DirStamp stamp{static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino),
                       status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
  // The same test sys_FindNoCase makes before it trusts an index for the
  // round; an index still within its directory's last tick is left to it.
  if (indexed->second.stamp == stamp && indexed->second.settled) indexed->second.checked_round = round;
}

namespace {

void SplitNative(std::string_view path, std::string& dir, std::string& leaf) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::string_view::size_type slash = path.rfind('/');
  if (slash == std::string_view::npos) {
    dir.clear();
    leaf = path;
  } else {
    dir = slash == 0 ? std::string_view("/") : path.substr(0, slash);
    leaf = path.substr(slash + 1);
  }
}

}  // namespace

DirIndexChange::DirIndexChange(const std::string& native_path) {
  const int saved_errno = errno;
  sys_OpenRecordForget(native_path);
  count_ = 1;
  SplitNative(native_path, entries_[0].dir, entries_[0].leaf);
  Arm(entries_[0], nullptr);
  errno = saved_errno;
}

DirIndexChange::DirIndexChange(const std::string& native_from, const std::string& native_to) {
  const int saved_errno = errno;
  sys_OpenRecordForget(native_from);
  sys_OpenRecordForget(native_to);
  count_ = 2;
  SplitNative(native_from, entries_[0].dir, entries_[0].leaf);
  SplitNative(native_to, entries_[1].dir, entries_[1].leaf);
  Arm(entries_[0], nullptr);
  Arm(entries_[1], &entries_[0]);
  errno = saved_errno;
}

void DirIndexChange::Arm(Entry& entry, const Entry* checked) {
  SysState& state = sys_State();
  if (state.dir_indexes.empty()) return;
  if (entry.leaf.empty() || entry.leaf == "." || entry.leaf == "..") return;
  // The other end of a rename in the same directory was just looked at.
  if (checked && checked->dir == entry.dir) {
    entry.armed = checked->armed;
    return;
  }
  auto indexed = state.dir_indexes.find(entry.dir);
  if (indexed == state.dir_indexes.end()) return;
  const unsigned long long round = sys_CheckRound();
  if (round != 0 && indexed->second.checked_round == round) {
    entry.armed = true;
    return;
  }
  DirStamp stamp;
  // Changed behind the index (by another process, or by a path this layer
  // does not follow): the index is no longer exact.
  if (!Stamp(entry.dir, stamp) || !(indexed->second.stamp == stamp)) {
    state.dir_indexes.erase(indexed);
    return;
  }
  if (round != 0) indexed->second.checked_round = round;
  entry.armed = true;
}

DirIndexChange::~DirIndexChange() {
  // The caller reads errno of its own change after this runs.
  const int saved_errno = errno;
  SysState& state = sys_State();
  for (int i = 0; i < count_; ++i) {
    const Entry& entry = entries_[i];
    if (!entry.armed) continue;
    auto indexed = state.dir_indexes.find(entry.dir);
    if (indexed == state.dir_indexes.end()) continue;
    // A rename within one directory takes its new time once, after both
    // entries are in.
    const bool last_of_dir = i + 1 == count_ || entries_[i + 1].dir != entry.dir;
    int present = entry.present;
    if (present < 0) {
      struct stat st;
      const std::string path = entry.dir.empty() ? entry.leaf
                               : entry.dir.back() == '/' ? entry.dir + entry.leaf
                                                         : entry.dir + "/" + entry.leaf;
      present = ::lstat(path.c_str(), &st) == 0 ? 1 : 0;
    }
    if (present) {
      Add(indexed->second, entry.leaf);
    } else {
      Remove(indexed->second, entry.leaf);
    }
    if (!last_of_dir) continue;
    // Within a round the index stays checked; its time is taken once, when
    // the round ends.
    const unsigned long long round = sys_CheckRound();
    if (round != 0 && indexed->second.checked_round == round) {
      indexed->second.changed_in_round = true;
      continue;
    }
    DirStamp stamp;
    if (!Stamp(entry.dir, stamp)) {
      state.dir_indexes.erase(indexed);
      continue;
    }
    indexed->second.stamp = stamp;
  }
  errno = saved_errno;
}

void sys_DirIndexesRoundEnded() {
  SysState& state = sys_State();
  for (auto it = state.dir_indexes.begin(); it != state.dir_indexes.end();) {
    DirIndex& index = it->second;
    index.checked_round = 0;
    if (!index.changed_in_round) {
      ++it;
      continue;
    }
    index.changed_in_round = false;
    DirStamp stamp;
    if (!Stamp(index.native, stamp) || stamp.device != index.stamp.device || stamp.inode != index.stamp.inode) {
      it = state.dir_indexes.erase(it);
      continue;
    }
    index.stamp = stamp;
    ++it;
  }
}
