// The local page cache: documents fetched with GET stay as files in the
// cache directory, listed in its "index.dat" so that the next GET of the
// same URL asks the server only whether the document changed
// (If-Modified-Since) and reuses the file on "304".
//
// One process-wide WebCache serves every session. The index holds one line
// an entry, "URL TAB local file TAB Last-Modified date TAB length TAB
// entity tag" (the length only from fetches that knew it, the tag only when
// the server gave one), and is shared by every program with the web client:
// the lock file "index.dat_lock" guards every change of it. Only entries
// with a validator (a valid date or a tag) are written, so a document sent
// without either, or an index line whose date cannot be read, is dropped
// from the index at its next save.
//
// A copy keeps a validator only when it is sure to change with the
// document: a Last-Modified date counts in whole seconds, so a document
// fetched within the second of its last change may change again under the
// same date (and under the same tag on servers that make their tags of the
// date and the size). Such a copy keeps no validator and is fetched again
// next time (see web_CacheValidators).
//
// A fetch lists its copy by appending one line (Store): a later line of a
// URL replaces an earlier one, and a line without a local file ends the
// URL's entry. Appending keeps a GET from rewriting the whole index; the
// loader rewrites it once it has grown to more than twice its live lines. A
// copy is listed only once it is whole under its final name, so no program
// ever revalidates a cut download.
//
// Without Init (a program that sets up no cache) documents are fetched into
// new temporary files and never revalidated; the files go when the program
// ends. So do the copies that keep no validator: no later run can use them. Init removes the partial copies that programs killed in the middle
// of a download left in the cache directory.
//
// Life: empty -> Init (directory; creates it, loads the index) -> Lookup /
// Add / Remove for each fetch -> program end (Reset for tests).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/sys/files/lock_file.h"
#include "web/http_time.h"

struct CacheEntry {
  std::string local_file;
  HttpTime time;
  std::string etag;  // as the server sent it; "" for none
  bool listed = true;
  // The copy's length when it was listed; -1 when not known (a line of an
  // older index). A copy of another length is no copy.
  std::int64_t size = -1;

  // The index line of the entry for the URL, without the line end.
  std::string Save(std::string_view url) const;
  // Whether the entry can be revalidated: a valid date or a tag.
  bool HasValidator() const { return time.valid() || !etag.empty(); }
};

// The validators an answer's copy may keep: the Last-Modified date and the
// entity tag, each emptied when it is not sure to change with the document.
// Both go when the date lies within a second of the answer's Date (or the
// answer has no Date); a weak tag goes when there is no date to judge by.
void web_CacheValidators(std::string& last_modified, std::string& etag, std::string_view date);

class WebCache {
 public:
  static constexpr char kIndexName[] = "index.dat";

  // The process-wide cache.
  static WebCache& Get();
  // Forgets every entry and the directory (tests).
  void Reset();

  // With the flag the cache directory is the directory's subdirectory
  // "cache"; without it the directory itself. It is created when missing
  // (with its parents) and the index is loaded. 1, or 0 when the directory
  // cannot be made.
  int Init(std::string_view directory, int flag);
  // Reads "index.dat" (under its lock) when it exists; 1, or 0 when the
  // lock stayed taken or the file could not be read.
  int LoadIndex();
  // Rewrites "index.dat" under its lock; 1, or 0 when the lock stayed taken
  // or the file could not be written (the old one then stays).
  int SaveIndex();

  // 1 with the formatted date ("" when the entry has none), the entity tag
  // ("" for none) and the local file when the URL has an entry with a
  // validator whose file still exists with the length it was listed with
  // (a copy cut by a crash is fetched again).
  int Lookup(std::string_view url, std::string& date, std::string& etag, std::string& local_file) const;
  int Lookup(std::string_view url, std::string& date, std::string& local_file) const {
    std::string etag;
    return Lookup(url, date, etag, local_file);
  }
  // A listed entry for the URL with a new local file name and the date (an
  // unreadable one leaves it invalid); replaces the URL's entry and, with
  // `save`, rewrites the index. The new local file name goes to `local_file`.
  void Add(std::string_view url, std::string_view date, std::string& local_file, bool save);
  // Lists `local_file`, a whole copy of the URL under its final name, with
  // the date (an unreadable one leaves it unlisted, and the copy is deleted
  // when the program ends): the URL's earlier copy is deleted and one line
  // is appended to the index. 1, or 0 when the
  // index could not be changed (the copy is then not revalidated).
  int Store(std::string_view url, std::string_view date, const std::string& local_file, std::int64_t size = -1,
            std::string_view etag = {});
  // Removes the URL's entry with that listed flag, deletes its file and
  // rewrites the index. 1 when there was one.
  int Remove(std::string_view url, bool listed = true);
  // A new local file name in the cache directory: time and process id in
  // hexadecimal, a counter of at least three digits, and the URL's
  // extension. Without a cache directory, a new temporary file that is
  // deleted when the program ends.
  std::string NewName(std::string_view url);
  // Deletes the temporary files NewName made and the copies listed without
  // a validator (also at program end).
  void RemoveTemporaries();
  // Deletes the partial copies in the cache directory whose writer no
  // longer runs and that bear the mark of their name (sys_MarkTemporary);
  // a file only named so is kept and named (a warning). The number deleted.
  int RemoveOrphans();

  // The lock file of a path.
  static std::string LockName(std::string_view path) { return std::string(path) + "_lock"; }

  const std::string& directory() const { return directory_; }
  // The kernel's name of a new local file NewName gave: its directory
  // resolved once, the name itself plain ASCII. "" without a cache
  // directory.
  std::string NativeName(const std::string& local_file) const;
  const std::map<std::string, CacheEntry, std::less<>>& entries() const { return entries_; }

 private:
  // Deletes the file when the program ends.
  void KeepUntilExit(const std::string& name);
  // Appends one index line under the index lock; 1 or 0.
  int AppendLine(const std::string& line);
  // Writes the listed entries as the whole index (the lock held); 1 or 0.
  int WriteIndex(const std::string& name);

  std::map<std::string, CacheEntry, std::less<>> entries_;
  std::string directory_;
  std::string native_directory_;
  unsigned counter_ = 0;
  std::vector<std::string> temporaries_;
};

// Sets up the process's stores from the directory: the cookie store and the
// page cache (see WebCache::Init for the flag). Answers 0.
int web_InitStores(std::string_view directory, int flag);
