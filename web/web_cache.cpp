#include "web/web_cache.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "base/sys/encodings.h"
#include "base/sys/files/file_io.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/files/file_replace.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_path.h"
#include "base/sys/proc/sys_process.h"
#include "base/sys/sys_time.h"
#include "base/sys/files/temp_names.h"
#include "base/text/message.h"
#include "web/cookie_store.h"
#include "web/path_split.h"

namespace {

// Creates the directory and its missing parents; 1 when it exists after.
int MakeDirectories(const std::string& directory) {
  std::string path = directory;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  int error = 0;
  if (path.empty() || rafcc_IsDir(path, error) == 1) return 1;
  size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash))) return 0;
  return rafcc_MakeDir(path) != 0 ? 1 : 0;
}

// The extension a cached copy keeps ("" when the URL's name has none). Only
// letters, digits, '_' and '-' follow the dot: the text comes from a server
// and becomes part of a local file name.
std::string Extension(std::string_view url) {
  WString extension;
  path_SplitParts(WString(url), PART_EXTENSION, extension);
  std::string text = wstr_ToUtf8(extension);
  text = text.substr(0, text.find('|'));
  if (text.size() < 2) return {};
  for (size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!plain) return {};
  }
  return text;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool IsExtensionChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The process id in the name of a partial copy: a copy's name (hexadecimal
// digits and an extension, as NewName makes them) with a sibling temporary
// file's "_<pid>.<n>" after it; 0 when the name is none.
unsigned PartialCopyWriter(std::string_view name) {
  TempNameParts parts;
  if (!sys_SplitTempName(name, parts) || !parts.Numbered()) return 0;
  const std::string_view copy = parts.file;
  size_t at = 0;
  while (at < copy.size() && IsHexDigit(copy[at])) ++at;
  if (at == 0) return 0;
  if (at < copy.size() && copy[at++] != '.') return 0;
  for (; at < copy.size(); ++at) {
    if (!IsExtensionChar(copy[at])) return 0;
  }
  return parts.pid;
}

}  // namespace

std::string CacheEntry::Save(std::string_view url) const {
  std::string line = std::string(url) + "\t" + local_file + "\t" + (time.valid() ? time.Format() : std::string());
  if (size >= 0 || !etag.empty()) line += "\t" + (size >= 0 ? std::to_string(size) : std::string());
  if (!etag.empty()) line += "\t" + etag;
  return line;
}

void web_CacheValidators(std::string& last_modified, std::string& etag, std::string_view date) {
  HttpTime modified;
  HttpTime answered;
  modified.Parse(last_modified);
  answered.Parse(date);
  if (!modified.valid()) {
    last_modified.clear();
    // A weak tag alone may stand for the date of a second: nothing tells
    // whether the document changed within it.
    if (etag.starts_with("W/")) etag.clear();
    return;
  }
  if (!answered.valid() || answered.seconds() - modified.seconds() <= 1) {
    last_modified.clear();
    etag.clear();
  }
}

WebCache& WebCache::Get() {
  static WebCache cache;
  return cache;
}

void WebCache::Reset() {
  entries_.clear();
  directory_.clear();
  native_directory_.clear();
}

std::string WebCache::NativeName(const std::string& local_file) const {
  if (native_directory_.empty() || !local_file.starts_with(directory_)) return {};
  return native_directory_ + local_file.substr(directory_.size());
}

int WebCache::Init(std::string_view directory, int flag) {
  directory_ = std::string(directory);
  if (!directory_.empty() && directory_.back() != '/') directory_ += '/';
  if (flag) directory_ += "cache/";
  if (!MakeDirectories(directory_)) {
    msg_ReportF(MSG_WARNING, "Cannot create the page cache directory %s", directory_);
    return 0;
  }
  native_directory_ = sys_NativePath(directory_);
  if (!native_directory_.empty() && native_directory_.back() != '/') native_directory_ += '/';
  LoadIndex();
  RemoveOrphans();
  return 1;
}

int WebCache::LoadIndex() {
  std::string name = directory_ + kIndexName;
  LockFile lock;
  if (!lock.Take(LockName(name))) {
    // Held by another run: the run fetches every page anew, and says why.
    if (!lock.held_by().empty())
      msg_ReportF(MSG_WARNING, "Page cache index %s is locked; not loaded: %s", name, lock.held_by());
    return 0;
  }
  SysFile file;
  std::string message;
  int not_found = 0;
  // Only a regular file: a device under the name would be read without end.
  if (rafcc_OpenReadRegular(file, name, message, not_found) != 0) {
    if (not_found) return 1;
    msg_Report(message, MSG_ERROR);
    return 0;
  }
  std::string line;
  size_t lines = 0;
  while (rafcc_Read(file, line) == 0) {
    if (line.empty()) continue;
    ++lines;
    std::string url(web_LineItem(line, 0));
    CacheEntry entry;
    entry.local_file = std::string(web_LineItem(line, 1));
    // A line without a file ends the URL's entry (its copy went).
    if (entry.local_file.empty()) {
      entries_.erase(url);
      continue;
    }
    entry.time.Parse(web_LineItem(line, 2));
    entry.etag = std::string(web_LineItem(line, 4));
    std::string_view size = web_LineItem(line, 3);
    std::int64_t value = -1;
    auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), value);
    if (!size.empty() && error == std::errc() && end == size.data() + size.size() && value >= 0) entry.size = value;
    entries_[url] = std::move(entry);
  }
  file.Close();
  // Appends make the index grow with every fetch: once most of its lines
  // are replaced ones it is written anew, still under the lock.
  if (lines > 2 * entries_.size() + 64) WriteIndex(name);
  return 1;
}

int WebCache::WriteIndex(const std::string& name) {
  std::string content;
  for (const auto& [url, entry] : entries_) {
    if (entry.listed && entry.HasValidator()) content += entry.Save(url) + "\n";
  }
  FileReplacement replacement;
  if (replacement.Open(name) != 0) return 0;
  if (std::fwrite(content.data(), 1, content.size(), replacement.File().get()) != content.size()) return 0;
  return replacement.Commit() == 0 ? 1 : 0;
}

int WebCache::AppendLine(const std::string& line) {
  std::string name = directory_ + kIndexName;
  LockFile lock;
  if (!lock.Take(LockName(name))) {
    msg_ReportF(MSG_WARNING, "Page cache index %s is locked; not saved%s%s", name,
                lock.held_by().empty() ? "" : ": ", lock.held_by());
    return 0;
  }
  SysFile file;
  bool created = false;
  if (rafcc_OpenAppendNoLink(file, name, created) != 0) return 0;
  // One write of the whole line: a reader under the lock never sees half.
  std::string text = line + "\n";
  if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size()) return 0;
  return file.Close() == 0 ? 1 : 0;
}

int WebCache::Store(std::string_view url, std::string_view date, const std::string& local_file, std::int64_t size,
                    std::string_view etag) {
  CacheEntry entry;
  entry.local_file = local_file;
  entry.size = size;
  entry.time.Parse(date);
  entry.etag = std::string(etag);
  bool was_listed = false;
  auto found = entries_.find(url);
  if (found != entries_.end()) {
    was_listed = found->second.listed && found->second.HasValidator();
    const std::string& old = found->second.local_file;
    if (!old.empty() && old != local_file && rafcc_Exists(old)) rafcc_DeleteFile(old, 0);
  }
  std::string line;
  if (entry.HasValidator()) {
    line = entry.Save(url);
  } else {
    // A copy that can never be revalidated serves this run only: kept, it
    // would be one more file in the cache for every run that fetched it.
    if (!directory_.empty()) KeepUntilExit(local_file);
    // The old line would revalidate a copy that is gone.
    if (was_listed) line = std::string(url) + "\t\t";
  }
  entries_.insert_or_assign(std::string(url), std::move(entry));
  if (directory_.empty() || line.empty()) return 1;
  return AppendLine(line);
}

int WebCache::SaveIndex() {
  if (directory_.empty()) return 0;
  std::string name = directory_ + kIndexName;
  LockFile lock;
  if (!lock.Take(LockName(name))) {
    msg_ReportF(MSG_WARNING, "Page cache index %s is locked; not saved%s%s", name,
                lock.held_by().empty() ? "" : ": ", lock.held_by());
    return 0;
  }
  return WriteIndex(name);
}

int WebCache::Lookup(std::string_view url, std::string& date, std::string& etag, std::string& local_file) const {
  date.clear();
  etag.clear();
  local_file.clear();
  if (directory_.empty()) return 0;
  auto found = entries_.find(url);
  if (found == entries_.end() || !found->second.HasValidator() || found->second.local_file.empty()) return 0;
  // A copy deleted behind the cache's back is no copy: the server must send
  // the document again. One look at the file tells both.
  int error = 0;
  std::int64_t length = rafcc_FileSize(found->second.local_file, error);
  if (error != 0 || (found->second.size >= 0 && length != found->second.size)) return 0;
  if (found->second.time.valid()) date = found->second.time.Format();
  etag = found->second.etag;
  local_file = found->second.local_file;
  return 1;
}

std::string WebCache::NewName(std::string_view url) {
  // A program that set up no cache fetches into temporary files, which go
  // when it ends.
  if (directory_.empty()) {
    std::string name = rafcc_TempName("", "web", Extension(url));
    if (!name.empty()) KeepUntilExit(name);
    return name;
  }
  char head[64];
  std::snprintf(head, sizeof head, "%llX%X%03u", static_cast<unsigned long long>(sys_Now()), sys_ProcessId(),
                ++counter_);
  return directory_ + head + Extension(url);
}

void WebCache::KeepUntilExit(const std::string& name) {
  if (temporaries_.empty()) {
    static const bool registered = std::atexit([] { WebCache::Get().RemoveTemporaries(); }) == 0;
    (void)registered;
  }
  temporaries_.push_back(name);
}

void WebCache::RemoveTemporaries() {
  for (const std::string& name : temporaries_) {
    if (rafcc_Exists(name)) rafcc_DeleteFile(name, 0);
  }
  temporaries_.clear();
}

int WebCache::RemoveOrphans() {
  std::vector<std::string> names;
  if (directory_.empty() || sys_ReadDir(directory_, names) != 0) return 0;
  int removed = 0;
  std::set<std::string_view> listed;
  for (const std::string& name : names) {
    unsigned writer = PartialCopyWriter(name);
    if (writer == 0 || writer == sys_ProcessId() || sys_ProcessRuns(writer)) continue;
    if (listed.empty()) {
      for (const auto& [url, entry] : entries_) listed.insert(entry.local_file);
    }
    std::string path = directory_ + name;
    if (listed.contains(path)) continue;
    // Only a copy bearing the mark of its name is known to be a download's:
    // a user's file of that shape, or one an earlier build left, stays.
    const std::string native = NativeName(path);
    if (!sys_IsMarkedTemporary(native.empty() ? sys_SpelledPath(path) : native)) {
      msg_ReportF(MSG_WARNING, "Kept %s: named as a partial copy that process %u left, but not known to be one",
                  path, writer);
      continue;
    }
    if (rafcc_DeleteFile(path, 0) == 0) ++removed;
  }
  return removed;
}

void WebCache::Add(std::string_view url, std::string_view date, std::string& local_file, bool save) {
  CacheEntry entry;
  entry.local_file = NewName(url);
  entry.time.Parse(date);
  local_file = entry.local_file;
  entries_.insert_or_assign(std::string(url), std::move(entry));
  if (save) SaveIndex();
}

int WebCache::Remove(std::string_view url, bool listed) {
  auto found = entries_.find(url);
  if (found == entries_.end() || found->second.listed != listed || found->second.local_file.empty()) return 0;
  if (rafcc_Exists(found->second.local_file)) rafcc_DeleteFile(found->second.local_file, 0);
  entries_.erase(found);
  SaveIndex();
  return 1;
}

int web_InitStores(std::string_view directory, int flag) {
  CookieStore::Get().Load(directory, flag);
  WebCache::Get().Init(directory, flag);
  return 0;
}
