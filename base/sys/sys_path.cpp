#include "base/sys/sys_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "base/sys/sys_state.h"
#include "base/text/cstr.h"

namespace {

bool LocaleIsUtf8() {
  const char* value = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    value = std::getenv(name);
    if (value && *value) break;
  }
  if (!value || !*value) return false;
  std::string lower = value;
  cstr_ToLower(lower);
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool IsDotsOnly(std::string_view part) {
  return !part.empty() && part.find_first_not_of('.') == std::string_view::npos;
}

bool Exists(const std::string& native) {
  struct stat st;
  return ::lstat(native.empty() ? "." : native.c_str(), &st) == 0;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The kernel's names in a directory, without "." and "..".
int ReadNativeDir(const std::string& native, std::vector<std::string>& names) {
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

// The sorted entries of a directory, from the cache while the directory is
// unchanged, so that repeated lookups of missing names do not read it again.
// A directory changed in the last seconds is read anew every time: its
// modification time may not yet show a change made in the same clock tick.
bool SortedEntries(const std::string& native, std::vector<std::string>& entries) {
  constexpr size_t kCached = 8;
  constexpr long long kSettledSeconds = 2;
  struct stat st;
  if (::stat(native.empty() ? "." : native.c_str(), &st) != 0) return false;
  std::vector<DirListing>& listings = sys_State().listings;
  for (const DirListing& listing : listings) {
    if (listing.native == native && listing.device == st.st_dev && listing.inode == st.st_ino &&
        listing.mtime_sec == st.st_mtim.tv_sec && listing.mtime_nsec == st.st_mtim.tv_nsec) {
      entries = listing.entries;
      return true;
    }
  }
  entries.clear();
  if (ReadNativeDir(native, entries) != 0) return false;
  std::sort(entries.begin(), entries.end());
  if (static_cast<long long>(std::time(nullptr)) - st.st_mtim.tv_sec < kSettledSeconds) return true;
  auto old = std::find_if(listings.begin(), listings.end(), [&](const DirListing& l) { return l.native == native; });
  if (old != listings.end()) listings.erase(old);
  if (listings.size() >= kCached) listings.erase(listings.begin());
  listings.push_back(DirListing{native, static_cast<unsigned long long>(st.st_dev),
                                static_cast<unsigned long long>(st.st_ino), st.st_mtim.tv_sec,
                                st.st_mtim.tv_nsec, entries});
  return true;
}

}  // namespace

bool sys_NamesAreUtf8() {
  SysState& state = sys_State();
  if (state.names_utf8 < 0) state.names_utf8 = LocaleIsUtf8() ? 1 : 0;
  return state.names_utf8 == 1;
}

bool sys_SetNamesUtf8(bool utf8) {
  bool previous = sys_NamesAreUtf8();
  sys_State().names_utf8 = utf8 ? 1 : 0;
  return previous;
}

std::string sys_ToNativeText(std::string_view text) {
  if (!sys_NamesAreUtf8()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    AppendUtf8(out, c == 0x80 ? 0x20AC : c);
  }
  return out;
}

std::string sys_FromNative(std::string_view text) {
  if (!sys_NamesAreUtf8()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
    bool valid = c >= 0x80 && extra > 0;
    unsigned code = c & (0x3F >> extra);
    for (size_t k = 1; valid && k <= extra; ++k) {
      if (i + k >= text.size()) {
        valid = false;
        break;
      }
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      code = (code << 6) | (next & 0x3F);
    }
    if (c < 0x80 || !valid) {
      // ASCII, or a byte that is not UTF-8: kept as the byte it is.
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (code == 0x20AC) {
      out += '\x80';
    } else if (code <= 0xFF) {
      out += static_cast<char>(code);
    } else {
      out += '?';  // The Latin-1 form cannot hold it.
    }
    i += extra + 1;
  }
  return out;
}

bool sys_EqualNoCase(std::string_view a, std::string_view b) { return cstr_CompareNoCase(a, b) == 0; }

std::string sys_NativePath(std::string_view name) {
  // Split into components; '\' and '/' both separate.
  bool absolute = !name.empty() && sys_IsSeparator(name.front());
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !sys_IsSeparator(name[end])) ++end;
    std::string part(name.substr(start, end - start));
    if (!part.empty()) {
      if (!IsDotsOnly(part)) {
        while (!part.empty() && part.back() == '.') part.pop_back();
      }
      parts.push_back(sys_ToNativeText(part));
    }
    start = end + 1;
  }
  bool trailing = !name.empty() && sys_IsSeparator(name.back()) && !parts.empty();

  std::string native = absolute ? "/" : "";
  auto join = [](const std::string& prefix, const std::string& part) {
    if (prefix.empty()) return part;
    if (prefix.back() == '/') return prefix + part;
    return prefix + "/" + part;
  };
  std::string spelled = native;
  for (const std::string& part : parts) spelled = join(spelled, part);
  if (trailing) spelled += '/';
  if (parts.empty() || Exists(spelled)) return spelled;

  // Not there as spelled: match each missing component against the existing
  // entries ignoring case; from the first component that matches nothing on,
  // the name keeps the case it was given (a new file).
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::string candidate = join(native, part);
    if (IsDotsOnly(part) || Exists(candidate)) {
      native = candidate;
      continue;
    }
    std::string wanted = sys_FromNative(part);
    const std::string* found = nullptr;
    std::vector<std::string> entries;
    if (SortedEntries(native, entries)) {
      for (const std::string& entry : entries) {
        if (sys_EqualNoCase(sys_FromNative(entry), wanted)) {
          found = &entry;
          break;
        }
      }
    }
    if (!found) {
      for (size_t k = i; k < parts.size(); ++k) native = join(native, parts[k]);
      break;
    }
    native = join(native, *found);
  }
  if (trailing) native += '/';
  return native;
}

int sys_ReadDir(std::string_view directory, std::vector<std::string>& names) {
  std::vector<std::string> native;
  if (ReadNativeDir(sys_NativePath(directory), native) != 0) return -1;
  for (const std::string& entry : native) names.push_back(sys_FromNative(entry));
  return 0;
}

std::string sys_CurrentDir() {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  if (!cwd) return "";
  return sys_FromNative(cwd.get());
}

std::string& rafcc_TrimName(std::string& name) {
  if (!name.empty() && name.back() == '.') {
    // A last component "." or ".." names a directory; its dots are not a
    // trailing dot.
    size_t slash = name.find_last_of("\\/");
    std::string_view last = std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1);
    if (last != "." && last != "..") name.pop_back();
  }
  if (name.size() > 3 && sys_IsSeparator(name.back())) name.pop_back();
  return name;
}

std::string rafcc_TrimmedName(std::string_view name) {
  std::string copy(name);
  rafcc_TrimName(copy);
  return copy;
}

std::string rafcc_StripSeparator(std::string_view name) {
  std::string out(name);
  if (out.empty() || !sys_IsSeparator(out.back())) return out;
  bool root = out.size() <= 2 || (out.size() == 3 && out[1] == ':');
  if (!root) out.pop_back();
  return out;
}
