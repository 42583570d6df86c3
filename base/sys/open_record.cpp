#include "base/sys/open_record.h"

#include <strings.h>

#include <vector>

#include "base/sys/check_round.h"

namespace {

struct Seen {
  std::string name;    // as opened
  std::string tail;    // its last two parts, to match a change
  unsigned long long round;
  struct stat status;
  bool unfollowed;
};

struct OpenRecord {
  std::string directory;  // with a final separator; "" when nothing is held
  std::vector<Seen> seen;
};

OpenRecord& TheRecord() {
  static OpenRecord record;
  return record;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Whether `name` lies below `directory` (which ends in a separator), either
// separator counting.
bool Below(std::string_view name, std::string_view directory) {
  if (directory.empty() || name.size() <= directory.size()) return false;
  for (size_t i = 0; i < directory.size(); ++i) {
    const char a = name[i];
    const char b = directory[i];
    if (a != b && !(IsSeparator(a) && IsSeparator(b))) return false;
  }
  return true;
}

// The last two parts of a name (its directory's name and its own), which a
// change names whatever form of the path it was given (relative or not,
// found in another case). Empty when they do not say which file it is.
std::string_view LastTwoParts(std::string_view path) {
  while (!path.empty() && IsSeparator(path.back())) path.remove_suffix(1);
  size_t parts = 0;
  size_t start = path.size();
  while (parts < 2) {
    const size_t end = start;
    while (start > 0 && !IsSeparator(path[start - 1])) --start;
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return {};
    ++parts;
    if (parts < 2) {
      if (start == 0) return {};
      --start;
    }
  }
  return path.substr(start);
}

// Whether two names may be the same file: their last two parts agree,
// ignoring case and the kind of separator.
bool MayBeSame(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return true;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (IsSeparator(a[i]) && IsSeparator(b[i])) continue;
    if (::strncasecmp(&a[i], &b[i], 1) != 0) return false;
  }
  return true;
}

}  // namespace

void sys_OpenRecordHold(std::string_view directory) {
  OpenRecord& record = TheRecord();
  record.seen.clear();
  record.directory.assign(directory);
  if (!record.directory.empty() && !IsSeparator(record.directory.back())) record.directory += '/';
}

void sys_OpenRecordDrop() {
  OpenRecord& record = TheRecord();
  record.seen.clear();
  record.directory.clear();
}

void sys_OpenRecordKeep(std::string_view name, const struct stat& status, bool unfollowed) {
  OpenRecord& record = TheRecord();
  const unsigned long long round = sys_CheckRound();
  if (round == 0 || !Below(name, record.directory)) return;
  for (Seen& seen : record.seen) {
    if (seen.name == name) {
      seen.round = round;
      seen.status = status;
      seen.unfollowed = unfollowed;
      return;
    }
  }
  // A command opens a handful of the product's files.
  if (record.seen.size() >= 16) record.seen.erase(record.seen.begin());
  const std::string_view tail = LastTwoParts(name);
  if (tail.empty()) return;
  record.seen.push_back(Seen{std::string(name), std::string(tail), round, status, unfollowed});
}

bool sys_OpenRecordFind(std::string_view name, struct stat& status, bool unfollowed) {
  const unsigned long long round = sys_CheckRound();
  if (round == 0) return false;
  for (const Seen& seen : TheRecord().seen) {
    if (seen.round == round && seen.name == name && (seen.unfollowed || !unfollowed)) {
      status = seen.status;
      return true;
    }
  }
  return false;
}

void sys_OpenRecordForget(std::string_view native) {
  // Too much forgotten costs an open; too little would answer for a file
  // with what it held before this process changed it.
  const std::string_view tail = LastTwoParts(native);
  std::erase_if(TheRecord().seen, [&](const Seen& seen) { return MayBeSame(seen.tail, tail); });
}

void sys_OpenRecordForgetAll() { TheRecord().seen.clear(); }
