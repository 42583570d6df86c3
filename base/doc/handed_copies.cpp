#include "base/doc/handed_copies.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "base/sys/dir_index.h"
#include "base/sys/env/client_env.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_env.h"
#include "base/sys/sys_path.h"
#include "base/sys/files/temp_names.h"
#include "base/sys/sys_time.h"
#include "base/text/message.h"

namespace {

// The text of an entry, one line (LF): the copy's device, inode,
// modification time (seconds, nanoseconds) and size, the document's folder
// device and inode, then, after tabs, the host, the document's file name
// and the copy's name, with '%', tab, CR and LF written as %XX.
struct Entry {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  std::int64_t size = 0;
  std::uint64_t folder_device = 0;
  std::uint64_t folder_inode = 0;
  std::string host;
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

// A text that does not read whole is no entry: the record is ours alone,
// and a damaged entry can only make a copy unknown, never make a file a
// copy.
std::optional<Entry> ParseLine(std::string_view line) {
  if (line.empty() || line.back() != '\n') return std::nullopt;
  line.remove_suffix(1);
  size_t tabs[3];
  size_t from = 0;
  for (size_t& tab : tabs) {
    tab = line.find('\t', from);
    if (tab == std::string_view::npos) return std::nullopt;
    from = tab + 1;
  }
  std::string_view numbers = line.substr(0, tabs[0]);
  Entry entry;
  if (!TakeNumber(numbers, entry.device) || !TakeNumber(numbers, entry.inode) ||
      !TakeNumber(numbers, entry.seconds) || !TakeNumber(numbers, entry.nanoseconds) ||
      !TakeNumber(numbers, entry.size) || !TakeNumber(numbers, entry.folder_device) ||
      !TakeNumber(numbers, entry.folder_inode) || !numbers.empty()) {
    return std::nullopt;
  }
  std::optional<std::string> host = Unescaped(line.substr(tabs[0] + 1, tabs[1] - tabs[0] - 1));
  std::optional<std::string> name = Unescaped(line.substr(tabs[1] + 1, tabs[2] - tabs[1] - 1));
  std::optional<std::string> copy = Unescaped(line.substr(tabs[2] + 1));
  if (!host || !name || !copy) return std::nullopt;
  entry.host = std::move(*host);
  entry.document_name = std::move(*name);
  entry.copy = std::move(*copy);
  return entry;
}

std::string FormatLine(const Entry& entry) {
  return std::to_string(entry.device) + ' ' + std::to_string(entry.inode) + ' ' + std::to_string(entry.seconds) +
         ' ' + std::to_string(entry.nanoseconds) + ' ' + std::to_string(entry.size) + ' ' +
         std::to_string(entry.folder_device) + ' ' + std::to_string(entry.folder_inode) + '\t' +
         Escaped(entry.host) + '\t' + Escaped(entry.document_name) + '\t' + Escaped(entry.copy) + '\n';
}

// What ends the names of this host's entries: '@' and the host name. A
// host name is the system's to choose; any byte of it that is no letter,
// digit, '.', '_' or '-' is written as %XX, so that an entry's name stays
// one plain component.
std::string HostSuffix() {
  std::string suffix = "@";
  for (char c : sys_MachineName()) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || c == '.' ||
        c == '_' || c == '-') {
      suffix += c;
    } else {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", byte);
      suffix += code;
    }
  }
  return suffix;
}

// The name of a file's entry: its device, inode and host.
std::string EntryName(std::uint64_t device, std::uint64_t inode) {
  return std::to_string(device) + '-' + std::to_string(inode) + HostSuffix();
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

// Entries of copies that went without put document (removed by hand, or
// with a temporary folder a restart emptied) would pile up: once a day a
// get walks the folder and sheds this host's entries whose copies are gone.
// A copy the user renamed within its folder is still that folder's file
// (its inode is listed there), and put document still knows it: its entry
// stays. Another host's copies cannot be looked at from here; a copy that
// cannot be looked at for another reason keeps its entry.
void ShedGoneCopies(const RecordFolder& folder) {
  constexpr long kDay = 24 * 60 * 60;
  const std::string own = HostSuffix();
  if (folder.Due(".shed" + own, kDay) != 1) return;
  std::vector<std::string> names;
  if (folder.Names(names) != 0) return;
  // The files of each folder a gone copy lay in, listed once a walk.
  std::map<std::string, std::optional<std::set<std::uint64_t>>> listed;
  const auto still_in_folder = [&listed](const Entry& entry) {
    const size_t cut = entry.copy.find_last_of('/');
    const std::string where = cut == std::string::npos ? "." : cut == 0 ? "/" : entry.copy.substr(0, cut);
    auto [at, added] = listed.try_emplace(where);
    if (added) {
      std::vector<std::uint64_t> inodes;
      struct stat status;
      // Its inodes are of its own device only.
      if (sys_Stat(where, status) == 0 && S_ISDIR(status.st_mode) &&
          static_cast<std::uint64_t>(status.st_dev) == entry.device && sys_ReadDirInodes(where, inodes) == 0) {
        at->second.emplace(inodes.begin(), inodes.end());
      }
    }
    return at->second && at->second->count(entry.inode) != 0;
  };
  for (const std::string& name : names) {
    if (name.starts_with('.') || !name.ends_with(own)) continue;
    std::string text;
    std::string reason;
    struct stat read;
    if (folder.Read(name, text, reason, &read) != 0) continue;
    std::optional<Entry> entry = ParseLine(text);
    if (!entry || entry->host != sys_MachineName()) continue;
    struct stat status;
    if (sys_Stat(entry->copy, status, false) == 0 ? S_ISREG(status.st_mode) && entry->IsFile(status)
                                                  : errno != ENOENT && errno != ENOTDIR) {
      continue;
    }
    if (still_in_folder(*entry)) continue;
    folder.RemoveIfSame(name, read);
  }
}

// A home folder the record can be made in: a folder this account may
// write in.
bool UsableHome(const std::string& home) {
  int error = 0;
  return !home.empty() && rafcc_IsDir(home, error) == 1 && rafcc_NoWriteAccess(0, home) == 0;
}

// Where the record lies, and whether it is the temporary folder's.
struct RecordPlace {
  std::string folder;
  bool temporary = false;
};

// In the home folder (HOME); an account without a usable one (a service
// account's HOME that is missing or not its own to write) keeps it in its
// home of the account database, else in a private folder of the temporary
// folder, which does not outlive a restart of the machine.
RecordPlace CopiesRecordPlace() {
  const std::string name = ".kivrasto-copies-" + std::to_string(sys_UserNumber());
  std::string set;
  if (sys_GetEnvironment("HOME", set) != 0 && !set.empty() && UsableHome(rafcc_HomeDir())) {
    return {rafcc_HomeDir() + name, false};
  }
  std::string account = util_GetWindowsDir();
  if (!account.empty() && !sys_IsSeparator(account.back())) account += '/';
  if (UsableHome(account)) return {account + name, false};
  std::string temporary = sys_TempDir();
  if (!temporary.empty() && !sys_IsSeparator(temporary.back())) temporary += '/';
  return {temporary + name, true};
}

}  // namespace

std::string doc_HandedCopiesFolder() { return CopiesRecordPlace().folder; }

const char* doc_FileKind(mode_t mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISLNK(mode)) return "a link";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

void doc_RecordHandedCopy(const char* context, std::string_view copy, std::string_view document) {
  std::string reason;
  Entry entry;
  struct stat status;
  RecordFolder folder;
  const RecordPlace place = CopiesRecordPlace();
  // Said once, when the temporary folder's record is made.
  bool made = false;
  if (place.temporary) {
    struct stat there;
    made = sys_Stat(place.folder, there, false) != 0 && errno == ENOENT;
  }
  if (sys_Stat(copy, status, false) != 0 || !S_ISREG(status.st_mode)) {
    reason = "it cannot be examined";
  } else if (!DocumentPlace(document, entry.folder_device, entry.folder_inode, entry.document_name)) {
    reason = "the folder of " + std::string(document) + " cannot be examined";
  } else if (folder.Open(place.folder, true, reason) != 0) {
    reason = "the record of copies " + reason;
  } else {
    if (made) {
      msg_ReportF(MSG_WARNING,
                  "%s: no home folder to write in (HOME, nor the account's): the copies get document hands out "
                  "are written down in %s, which a restart of the machine empties",
                  context, place.folder);
    }
    entry.device = static_cast<std::uint64_t>(status.st_dev);
    entry.inode = static_cast<std::uint64_t>(status.st_ino);
    entry.seconds = status.st_mtim.tv_sec;
    entry.nanoseconds = status.st_mtim.tv_nsec;
    entry.size = status.st_size;
    entry.host = sys_MachineName();
    entry.copy = std::string(copy);
    // The copy holds its inode: no other copy that exists has an entry of
    // this name, and one that is there is a removed copy's.
    if (folder.Write(EntryName(entry.device, entry.inode), FormatLine(entry), reason) == 0) {
      ShedGoneCopies(folder);
      return;
    }
    reason = "the record of copies " + reason;
  }
  msg_ReportF(MSG_WARNING, "%s: %s: not written down as a copy, put document will not remove it: %s", context,
              std::string(copy), reason);
}

HandedCopy HandedCopyEntry::Read(const struct stat& seen, std::string_view document) {
  found_ = false;
  const std::string where = doc_HandedCopiesFolder();
  looked_ = "none recorded in " + where;
  std::string reason;
  const int opened = folder_.Open(where, false, reason);
  if (opened != 0) {
    if (opened == -1) looked_ = "the record of copies " + reason;
    return HandedCopy::kUnknown;
  }
  key_ = EntryName(static_cast<std::uint64_t>(seen.st_dev), static_cast<std::uint64_t>(seen.st_ino));
  const int read = folder_.Read(key_, text_, reason);
  if (read != 0) {
    if (read == -1) looked_ = "the record of copies " + reason;
    return HandedCopy::kUnknown;
  }
  std::optional<Entry> entry = ParseLine(text_);
  std::uint64_t folder_device = 0;
  std::uint64_t folder_inode = 0;
  std::string name;
  if (!entry || !entry->IsFile(seen) || entry->host != sys_MachineName() ||
      !DocumentPlace(document, folder_device, folder_inode, name) || entry->folder_device != folder_device ||
      entry->folder_inode != folder_inode || entry->document_name != name) {
    return HandedCopy::kUnknown;
  }
  looked_ = "recorded in " + folder_.Name();
  if (!entry->AsMade(seen)) return HandedCopy::kChanged;
  found_ = true;
  return HandedCopy::kCopy;
}

void HandedCopyEntry::Forget() {
  if (found_) folder_.Remove(key_);
}

void HandedCopyEntry::Restore() {
  std::string reason;
  if (found_) folder_.Write(key_, text_, reason);
}
