#include "base/doc/handed_copies.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "base/sys/file_tests.h"
#include "base/sys/files/file_io.h"
#include "base/sys/files/file_replace.h"
#include "base/sys/files/lock_file.h"
#include "base/sys/files/temp_names.h"
#include "base/sys/sys_fd.h"
#include "base/sys/sys_time.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"

namespace {

// One line of the list (LF): the copy's device, inode, modification time
// (seconds, nanoseconds) and size, the document's folder device and inode,
// then, after tabs, the document's file name and the copy's name, with
// '%', tab, CR and LF written as %XX.
struct Entry {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  std::int64_t size = 0;
  std::uint64_t folder_device = 0;
  std::uint64_t folder_inode = 0;
  std::string document_name;
  std::string copy;

  bool IsFile(const struct stat& status) const {
    return device == static_cast<std::uint64_t>(status.st_dev) && inode == static_cast<std::uint64_t>(status.st_ino);
  }
  bool AsMade(const struct stat& status) const {
    return seconds == status.st_mtim.tv_sec && nanoseconds == status.st_mtim.tv_nsec && size == status.st_size;
  }
};

std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '%' || c == '\t' || c == '\r' || c == '\n') {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(c));
      out += code;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> Unescaped(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    unsigned value = 0;
    if (i + 2 >= text.size() ||
        std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16).ptr != text.data() + i + 3) {
      return std::nullopt;
    }
    out += static_cast<char>(value);
    i += 2;
  }
  return out;
}

template <typename Number>
bool TakeNumber(std::string_view& text, Number& value) {
  const char* end = text.data() + text.size();
  auto [next, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || (next != end && *next != ' ')) return false;
  text.remove_prefix(static_cast<size_t>(next - text.data()) + (next != end ? 1 : 0));
  return true;
}

// A line that does not read whole is no entry: the list is ours alone, and
// a damaged line can only make a copy unknown, never make a file a copy.
std::optional<Entry> ParseLine(std::string_view line) {
  const size_t first_tab = line.find('\t');
  if (first_tab == std::string_view::npos) return std::nullopt;
  const size_t second_tab = line.find('\t', first_tab + 1);
  if (second_tab == std::string_view::npos) return std::nullopt;
  std::string_view numbers = line.substr(0, first_tab);
  Entry entry;
  if (!TakeNumber(numbers, entry.device) || !TakeNumber(numbers, entry.inode) ||
      !TakeNumber(numbers, entry.seconds) || !TakeNumber(numbers, entry.nanoseconds) ||
      !TakeNumber(numbers, entry.size) || !TakeNumber(numbers, entry.folder_device) ||
      !TakeNumber(numbers, entry.folder_inode) || !numbers.empty()) {
    return std::nullopt;
  }
  std::optional<std::string> name = Unescaped(line.substr(first_tab + 1, second_tab - first_tab - 1));
  std::optional<std::string> copy = Unescaped(line.substr(second_tab + 1));
  if (!name || !copy) return std::nullopt;
  entry.document_name = std::move(*name);
  entry.copy = std::move(*copy);
  return entry;
}

std::string FormatLine(const Entry& entry) {
  return std::to_string(entry.device) + ' ' + std::to_string(entry.inode) + ' ' + std::to_string(entry.seconds) +
         ' ' + std::to_string(entry.nanoseconds) + ' ' + std::to_string(entry.size) + ' ' +
         std::to_string(entry.folder_device) + ' ' + std::to_string(entry.folder_inode) + '\t' +
         Escaped(entry.document_name) + '\t' + Escaped(entry.copy) + '\n';
}

// The document's folder and file name; false when the folder cannot be
// examined.
bool DocumentPlace(std::string_view document, std::uint64_t& device, std::uint64_t& inode, std::string& name) {
  const size_t cut = document.find_last_of('/');
  const std::string folder = cut == std::string_view::npos ? "." : cut == 0 ? "/" : std::string(document.substr(0, cut));
  name = std::string(cut == std::string_view::npos ? document : document.substr(cut + 1));
  struct stat status;
  if (sys_Stat(folder, status) != 0 || !S_ISDIR(status.st_mode)) return false;
  device = static_cast<std::uint64_t>(status.st_dev);
  inode = static_cast<std::uint64_t>(status.st_ino);
  return true;
}

// The entries of the list; an absent list holds none. nullopt, with the
// reason, when the list cannot be read or is not this account's.
std::optional<std::vector<Entry>> ReadList(const std::string& list, std::string& reason) {
  std::string text;
  UniqueFd kept;
  struct stat status;
  int not_found = 0;
  if (rafcc_ReadNoLinkKept(list, text, kept, status, reason, not_found) != 0) {
    if (not_found) return std::vector<Entry>{};
    return std::nullopt;
  }
  if (status.st_uid != sys_UserNumber()) {
    reason = "the list of copies " + list + " belongs to another account";
    return std::nullopt;
  }
  std::vector<Entry> entries;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (std::optional<Entry> entry = ParseLine(std::string_view(text).substr(start, end - start))) {
      entries.push_back(std::move(*entry));
    }
    start = end + 1;
  }
  return entries;
}

// Replaces the list with the entries whose copies are still under their
// names, less the file `gone` and plus `added`. Runs under the list's lock.
// 0, or -1 with the reason.
int RewriteList(const std::string& list, const struct stat* gone, const Entry* added, std::string& reason) {
  std::optional<std::vector<Entry>> entries = ReadList(list, reason);
  if (!entries) return -1;
  std::string content;
  for (const Entry& entry : *entries) {
    // One look per entry: the list holds the account's copies still out,
    // a handful, and each write sheds those removed by hand or moved.
    struct stat status;
    if (gone != nullptr && entry.IsFile(*gone)) continue;
    if (added != nullptr && entry.device == added->device && entry.inode == added->inode) continue;
    if (sys_Stat(entry.copy, status, false) != 0 || !S_ISREG(status.st_mode) || !entry.IsFile(status)) continue;
    content += FormatLine(entry);
  }
  if (added != nullptr) content += FormatLine(*added);
  SilenceScope quiet;
  FileReplacement replacement;
  replacement.RefuseLinks();
  replacement.KeepPrivate();
  replacement.KeepsSpelledName();
  if (replacement.Open(list) != 0 ||
      std::fwrite(content.data(), 1, content.size(), replacement.File().get()) != content.size() ||
      replacement.Commit() != 0) {
    reason = "the list of copies " + list + " could not be written";
    return -1;
  }
  return 0;
}

}  // namespace

std::string doc_HandedCopiesList() {
  std::string directory = sys_TempDir();
  if (!directory.empty() && directory.back() != '/') directory += '/';
  return directory + "kivrasto-copies-" + std::to_string(sys_UserNumber());
}

void doc_RecordHandedCopy(const char* context, std::string_view copy, std::string_view document) {
  const std::string list = doc_HandedCopiesList();
  std::string reason;
  Entry entry;
  struct stat status;
  if (sys_Stat(copy, status, false) != 0 || !S_ISREG(status.st_mode)) {
    reason = "it cannot be examined";
  } else if (!DocumentPlace(document, entry.folder_device, entry.folder_inode, entry.document_name)) {
    reason = "the folder of " + std::string(document) + " cannot be examined";
  } else {
    entry.device = static_cast<std::uint64_t>(status.st_dev);
    entry.inode = static_cast<std::uint64_t>(status.st_ino);
    entry.seconds = status.st_mtim.tv_sec;
    entry.nanoseconds = status.st_mtim.tv_nsec;
    entry.size = status.st_size;
    entry.copy = std::string(copy);
    LockFile lock;
    if (!lock.Take(list + ".lck")) {
      reason = "the list of copies " + list + " stayed locked" + (lock.held_by().empty() ? "" : ": ") + lock.held_by();
    } else if (RewriteList(list, nullptr, &entry, reason) == 0) {
      return;
    }
  }
  msg_ReportF(MSG_WARNING, "%s: %s: not written down as a copy, put document will not remove it: %s", context,
              std::string(copy).c_str(), reason.c_str());
}

HandedCopy doc_HandedCopy(const struct stat& seen, std::string_view document) {
  std::string reason;
  // Read without the lock: the list is only ever replaced whole.
  std::optional<std::vector<Entry>> entries = ReadList(doc_HandedCopiesList(), reason);
  std::uint64_t folder_device = 0;
  std::uint64_t folder_inode = 0;
  std::string name;
  if (!entries || !DocumentPlace(document, folder_device, folder_inode, name)) return HandedCopy::kUnknown;
  for (const Entry& entry : *entries) {
    if (!entry.IsFile(seen) || entry.folder_device != folder_device || entry.folder_inode != folder_inode ||
        entry.document_name != name) {
      continue;
    }
    return entry.AsMade(seen) ? HandedCopy::kCopy : HandedCopy::kChanged;
  }
  return HandedCopy::kUnknown;
}

void doc_ForgetHandedCopy(const struct stat& seen) {
  const std::string list = doc_HandedCopiesList();
  LockFile lock;
  std::string reason;
  if (lock.Take(list + ".lck")) RewriteList(list, &seen, nullptr, reason);
}
