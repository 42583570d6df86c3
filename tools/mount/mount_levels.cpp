#include "tools/mount/mount_levels.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

#include "base/doc/doc_handle.h"
#include "base/doc/web_connection.h"
#include "base/doc/web_source.h"
#include "base/names/path_names.h"
#include "base/names/settings_source.h"
#include "base/names/table_lines.h"
#include "base/sys/dir_lift.h"
#include "base/sys/encodings.h"
#include "base/sys/files/file_io.h"
#include "base/sys/files/file_replace.h"
#include "base/sys/files/left_files.h"
#include "base/sys/files/lock_file.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_path.h"
#include "base/text/message.h"
#include "base/text/parse_chars.h"
#include "base/text/silence_scope.h"

namespace {

int ReadBytes(const std::string& path, std::string& bytes) {
  SysFile file;
  if (rafcc_Open(file, path, 0, 0, 0, 0) != 0) return -1;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, got);
  if (std::ferror(file.get())) {
    msg_ReportF(MSG_ERROR, "Read file: %s", path);
    return -1;
  }
  return rafcc_Close(file);
}

// A text of the command line or of a level file in the form the tables
// hold their names: what the programs read from the line the text makes.
std::string NamesForm(std::string_view text) {
  std::string names(text);
  names_SettingsText(names, ENC_LATIN1);
  return names;
}

}  // namespace

MountFile::MountFile(int level) : level_(level) {}

MountFile::~MountFile() {
  if (!locked_) return;
  if (document_->source().Unlock() != 0)
    msg_ReportF(MSG_ERROR, "Unlock mount file: %s: %s", path_, document_->source().lastError());
}

int MountFile::Load() {
  std::string name = ConvertTable::FileName(level_);
  if (name.empty()) {
    msg_PrintStderr(msg_Format("Cannot get mount file at %s level. Check if logical name/environment variable set!",
                               mount_level_name(level_)),
                    MSG_ERROR);
    return -1;
  }
  // The file is named exactly as the table's own load names it (only the
  // logical name resolved), so that the edit changes the file the listing
  // and every program read.
  path_ = path_ExpandLogical(name);
  local_path_ = path_;
  std::string bytes;
  if (names_IsUrl(path_)) {
    document_ = doc_Open(path_);
    if (!document_ || !document_->source().AsWeb()) {
      msg_ReportF(MSG_ERROR, "Open mount file: %s", path_);
      return -1;
    }
    // Locked before it is read, so that no one changes it in between.
    if (document_->source().Lock() != 0) {
      msg_ReportF(MSG_ERROR, "Lock mount file: %s: %s", path_, document_->source().lastError());
      return -1;
    }
    locked_ = true;
    WebSource& web = *document_->source().AsWeb();
    bool read = false;
    {
      WebBodyBoundScope bound(kNamesSettingsMaxBytes, "the bound of a settings file");
      read = document_->GetPath(local_path_) == 0;
    }
    // A level file not yet on the server is made, empty, under the lock;
    // only a server that says it has none gets one (a failed read of an
    // existing file must not become an empty file).
    if (!read && web.Missing() && web.CreateDocument() == 0) read = document_->GetPath(local_path_) == 0;
    if (!read) {
      msg_ReportF(MSG_ERROR, "Read mount file: %s: %s", path_,
                  web.fetch_failure().empty() ? "the fetch failed" : web.fetch_failure());
      return -1;
    }
    if (names_CheckSettingsBounds(path_, local_path_) != 0 || ReadBytes(local_path_, bytes) != 0) return -1;
  } else {
    // What is at the name is looked at before a lock is made beside it: a
    // link to a log must not leave a lock file beside the log.
    const bool there = rafcc_Exists(path_);
    if (there && CheckLocalKind() != 0) return -1;
    if (LockLocal(there) != 0) return -1;
    // Read only under the lock: a run that read before it would write back
    // the table as it was then, without the entry another run added since.
    if (rafcc_Exists(path_)) {
      if (!there && CheckLocalKind() != 0) return -1;
      if (names_CheckSettingsBounds(path_, path_) != 0 || ReadBytes(path_, bytes) != 0) return -1;
    }
  }

  // A UTF-16 level is listed as every program reads it, but its lines
  // are units, not the bytes this edit writes back: an appended line
  // would be bytes no reader takes for an entry.
  if (names_Utf16Mark(bytes) != 0) {
    msg_ReportF(MSG_ERROR, "Change mount file: %s: the file is UTF-16 text, which porwick lists but does not change",
                path_);
    return -1;
  }

  // The existing lines are parsed again: the listing's load has reported
  // them once already.
  SilenceScope quiet;
  std::string_view rest(bytes);
  // A byte-order mark belongs to the file, not to its first line: the
  // first entry is parsed, and may be deleted, without it, and the file
  // keeps it whatever line comes first.
  if (rest.starts_with(kNamesUtf8Mark)) {
    mark_ = kNamesUtf8Mark;
    rest.remove_prefix(kNamesUtf8Mark.size());
  }
  // Cut as every program cuts the table, so that the entry deleted is the
  // one they apply; each line is written back as it was.
  while (!rest.empty()) {
    std::string_view text;
    std::string_view end;
    names_CutTableLine(rest, text, end);
    MountLine line{std::string(text), std::string(end)};
    names_DropLineMarks(text);
    // The table holds the line's names as every program reads them.
    line.entry = table_.ParseLine(NamesForm(text), level_, static_cast<int>(lines_.size()) + 1) == 0;
    lines_.push_back(std::move(line));
  }
  return 0;
}

int MountFile::CheckLocalKind() const {
  // The edit replaces the level's file by a rename, which only a regular
  // file of its own takes: a device or a FIFO has no table to read, and
  // the file standard output or standard error writes (a link to
  // /proc/self/fd/1 or 2 under the level's name) is a log, which would be
  // read as the table and renamed over.
  int error = 0;
  const unsigned mode = sys_FileMode(path_, error);
  if (error == 0 && !S_ISREG(mode)) {
    msg_ReportF(MSG_ERROR, "Open mount file: %s: not a regular file", path_);
    return -1;
  }
  if (std::string stream = sys_StandardStreamFile(path_); !stream.empty()) {
    msg_ReportF(MSG_ERROR, "Open mount file: %s: %s", path_, stream);
    return -1;
  }
  return 0;
}

int MountFile::LockLocal(bool there) {
  // One lock for every spelling of the level's file, beside the file the
  // rename replaces; the file itself cannot hold it, as each edit puts
  // another file under the name.
  const std::string lock_name = lock_NameOfReplaced(path_);
  // A level kept in a read-only folder is changed by lifting the folder's
  // protection, as the rename does; the lock file is made in the same lift.
  // A new level file in such a folder stays refused, as without the lock.
  if (there) {
    lift_.emplace(lock_name);
    if (!lift_->Ok()) return -1;
  }
  if (lock_.Take(lock_name) == 1) {
    // A run killed while it replaced the level left its temporary file
    // beside the level; nothing else would ever remove it.
    sys_RemoveLeftReplacements(path_);
    return 0;
  }
  if (lock_.failure() == 0) {
    msg_ReportF(MSG_ERROR, "Lock mount file: %s: another run is changing it: %s", path_,
                lock_.held_by());
    return -1;
  }
  // Something other than a file under the lock's name (reported).
  if (lock_.failure() == EINVAL) return -1;
  // A folder where no lock file can be made takes no level file either:
  // with no file there, nothing can be lost, and the write that follows
  // (if any) says why it cannot be made.
  if (!rafcc_Exists(path_)) return 0;
  msg_ReportF(MSG_ERROR, "Lock mount file: %s: %s: %s", path_, lock_name,
              sys_StrError(lock_.failure()));
  return -1;
}

void MountFile::RemoveEntryLine(int index) {
  for (auto line = lines_.begin(); line != lines_.end(); ++line) {
    if (line->entry && index-- == 0) {
      lines_.erase(line);
      return;
    }
  }
}

void MountFile::Append(std::string_view text) {
  // A new line ends like the file's lines do: a table of CR line ends
  // gets no LF, which its editor would not show as a line end.
  std::string end = "\n";
  if (!lines_.empty()) {
    MountLine& last = lines_.back();
    if (last.end == "\r\n" || last.end == "\r") end = last.end;
    if (last.end.empty()) {
      for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
        if (line->end == "\r") end = line->end;
        if (!line->end.empty()) break;
      }
      last.end = end;
    }
  }
  lines_.push_back({std::string(text), end, true});
}

int mount_write_level(const MountFile& file) {
  // A write-protected level file stays as it is, for its owner and root
  // too: the rename would replace it. A web level's local copy is no file
  // of the user's.
  if (file.document() == nullptr && rafcc_Exists(file.local_path()) && rafcc_NoWriteAccess(0, file.local_path())) {
    msg_ReportF(MSG_ERROR, "Write file: %s: the file is write-protected", file.local_path());
    return -1;
  }
  FileReplacement replacement;
  if (replacement.Open(file.local_path()) != 0) return -1;
  if (std::fwrite(file.mark().data(), 1, file.mark().size(), replacement.File().get()) != file.mark().size()) {
    msg_ReportF(MSG_ERROR, "Write file: %s", replacement.TempName());
    return -1;
  }
  for (const MountLine& line : file.lines()) {
    std::FILE* stream = replacement.File().get();
    if (std::fwrite(line.text.data(), 1, line.text.size(), stream) != line.text.size() ||
        std::fwrite(line.end.data(), 1, line.end.size(), stream) != line.end.size()) {
      msg_ReportF(MSG_ERROR, "Write file: %s", replacement.TempName());
      return -1;
    }
  }
  if (replacement.Commit() != 0) return -1;
  // A web level file is stored from its local copy, under the lock taken.
  if (DocHandle* document = file.document(); document != nullptr && document->Commit() != 0) {
    msg_ReportF(MSG_ERROR, "Store mount file: %s: %s", file.path(), document->source().lastError());
    return -1;
  }
  return 0;
}

bool mount_is_control_byte(unsigned char byte) {
  return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' && byte != '\v' &&
          byte != 0x1B) ||
         byte == 0x7F;
}

bool mount_is_flat_separator(unsigned char byte) { return byte == 0x1D || byte == 0x1F; }

const char* mount_level_name(int level) {
  switch (level) {
    case 2: return "PROJECT";
    case 3: return "COMPANY";
    default: return "PERSONAL";
  }
}

int mount_visit_level(const ConvertTable& table, const MountVisitor& visit, int level) {
  for (const ConvertPair& pair : table.Pairs()) {
    if (pair.level != level) continue;
    if (visit(*pair.first, *pair.second) != 0) return -1;
  }
  return 0;
}

bool mount_same_spec(const FileSpec& spec, std::string_view text) {
  if (spec.Text().size() != text.size()) return false;
  std::optional<std::size_t> length = spec.MatchStart(text);
  return length && *length == text.size();
}

int mount_delete_entry(ConvertTable& table, std::string_view typed_from, std::string_view typed_to, int level,
                       int& removed) {
  removed = -1;
  if (typed_from.empty()) return -1;
  // The names as typed, in the form the table holds them.
  const std::string from = NamesForm(typed_from);
  const std::string to = NamesForm(typed_to);
  int index = 0;
  const std::vector<ConvertPair>& pairs = table.Pairs();
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].level != level) continue;
    if (mount_same_spec(*pairs[i].first, from) && (to.empty() || mount_same_spec(*pairs[i].second, to))) {
      table.RemovePair(i);
      removed = index;
      return 0;
    }
    ++index;
  }
  return 0;
}

std::string mount_entry_refusal(const std::vector<std::string>& words) {
  const bool utf8 = sys_NamesAreUtf8();
  // The line as the message shows it: each byte refused below by its
  // number, so that the line shows where it is (the message itself shows
  // the other control bytes so, but not TAB and the line feed).
  std::string line;
  std::string refusal;
  auto refuse = [&](const std::string& why) {
    if (refusal.empty()) refusal = why;
  };
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    // A reader takes a mark at the start of a line for the file's and
    // drops it: the entry would be read without it.
    std::size_t i = 0;
    if (&word == &words.front() && word.starts_with(kNamesUtf8Mark)) {
      refuse("starts with a byte-order mark (\\xEF\\xBB\\xBF), which a mount table reads as no part of the line");
      line += "\\xEF\\xBB\\xBF";
      i = kNamesUtf8Mark.size();
    }
    // Under a UTF-8 locale a line that is no UTF-8 throughout is read as
    // Latin-1: every name on it would then be another than the one typed.
    std::size_t stray = utf8 ? sys_FirstNonUtf8Byte(word) : std::string::npos;
    for (; i < word.size(); ++i) {
      const auto byte = static_cast<unsigned char>(word[i]);
      if (i == stray) {
        refuse(msg_Format("holds byte \\x%02X, which is no UTF-8: a mount table would read the line as Latin-1", byte));
        line += msg_Format("\\x%02X", byte);
        const std::size_t next = sys_FirstNonUtf8Byte(std::string_view(word).substr(i + 1));
        stray = next == std::string::npos ? next : i + 1 + next;
      } else if (mount_is_control_byte(byte) || parse_IsBlank(word[i])) {
        // A table line parts its names at white space (a blank, TAB, VT,
        // FF, CR) and ends at the line feed: a name holding one would be
        // read cut there, the rest of the line another name or nothing. A
        // byte that makes the level no text would stop every later run of
        // this tool at that level, its -delete too.
        refuse(byte == ' ' ? std::string("holds a blank (\\x20) in a name, which a mount table does not hold")
                           : msg_Format("holds control byte \\x%02X, which a mount table does not hold", byte));
        if (byte == ' ' || byte == '\t' || byte == '\n') line += msg_Format("\\x%02X", byte);
        else line += word[i];
      } else {
        line += word[i];
      }
    }
  }
  return refusal.empty() ? refusal : "Add mount entry: " + line + ": " + refusal;
}

int mount_add(std::string_view line, int level) {
  // A line with a byte that makes the level no text would stop every later
  // run of this tool at that level, its -delete too; a line feed would
  // write two lines, neither of them the entry checked below.
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (mount_is_control_byte(byte) || c == '\n') {
      std::string shown;
      for (const char d : line) {
        if (d == '\n') shown += "\\x0A";
        else shown += d;
      }
      msg_ReportF(MSG_ERROR, "Add mount entry: %s: holds control byte \\x%02X, which a mount table does not hold",
                  sys_FromNativeText(shown), byte);
      return -1;
    }
  }
  // The new line must be an entry before anything else happens; the table
  // reports why it is not.
  ConvertTable check;
  if (check.ParseLine(NamesForm(line), level) != 0) return -1;
  MountFile file(level);
  if (file.Load() != 0) return -1;
  file.Append(line);
  // A level past the bounds of a settings file is refused by every program
  // that reads it, this one included: the entry that would take it there
  // is refused before anything is written, so that the level stays usable.
  std::int64_t total = static_cast<std::int64_t>(file.mark().size());
  for (const MountLine& kept : file.lines())
    total += static_cast<std::int64_t>(kept.text.size() + kept.end.size());
  const MountLine& added = file.lines().back();
  // A CR before the LF counts to its line, as the readers count it.
  const std::int64_t length = static_cast<std::int64_t>(added.text.size() + (added.end == "\r\n" ? 1 : 0));
  if (length > kNamesSettingsMaxLine) {
    msg_ReportF(MSG_ERROR,
                "Add mount entry: %s: the line is longer than %lld bytes (the bound of a line of a settings file)",
                file.path(), static_cast<long long>(kNamesSettingsMaxLine));
    return -1;
  }
  if (total > kNamesSettingsMaxBytes) {
    msg_ReportF(MSG_ERROR,
                "Add mount entry: %s: the %s level would be larger than %lld bytes (the bound of a settings file)",
                file.path(), mount_level_name(level), static_cast<long long>(kNamesSettingsMaxBytes));
    return -1;
  }
  return mount_write_level(file);
}

int mount_delete(std::string_view from, std::string_view to, int level) {
  MountFile file(level);
  if (file.Load() != 0) return -1;
  int removed = -1;
  if (mount_delete_entry(file.table(), from, to, level, removed) != 0) return -1;
  if (removed < 0) {
    // An entry that is not there is already deleted: scripts that remove a
    // mount whether or not it was made count on that. The person running
    // the tool is told that nothing changed, and the file is left as it is.
    std::string entry = sys_FromNativeText(from);
    if (!to.empty()) entry.append(" ").append(sys_FromNativeText(to));
    msg_ReportF(MSG_WARNING, "Delete mount entry: %s: no such entry at the %s level: %s", entry,
                mount_level_name(level), file.path());
    return 0;
  }
  file.RemoveEntryLine(removed);
  return mount_write_level(file);
}
