#include "base/names/settings_source.h"

#include <sys/stat.h>

#include <cerrno>
#include <set>
#include <vector>
#include <utility>

#include "base/names/entry_readers.h"
#include "base/names/line_entry_io.h"
#include "base/names/line_format.h"
#include "base/names/table_lines.h"
#include "base/names/text_file_nodes.h"
#include "base/names/uncdoc_nodes.h"
#include "base/sys/files/file_io.h"
#include "base/sys/file_tests.h"
#include "base/sys/encodings.h"
#include "base/sys/proc/sys_interrupt.h"
#include "base/sys/sys_path.h"
#include "base/text/message.h"
#include "base/text/wstring.h"

namespace {

// The entries of a document file in any of the line formats: the reader
// recognises a release-5 or release-6 signature and decodes accordingly; a
// plain file gives one content entry per line.
class FileEntrySource : public EntryHandler {
 public:
  // `shown` names the file in messages (the URL of a fetched copy).
  FileEntrySource(std::string_view path, NamesFile kind, std::shared_ptr<void> keeper = nullptr,
                  std::string_view shown = {})
      : keeper_(std::move(keeper)), names_(kind == NamesFile::MountTable), shown_(shown.empty() ? path : shown),
        node_(nullptr, Reader(path, kind)), reader_(&node_, 0) {}
  int Open() { return node_.Open(); }
  int NextEntry(DocEntry& entry) override {
    if (!names_) return source_.NextEntry(entry);
    // A UTF-16 table's marks and line ends are units: its lines are cut
    // before they become 8-bit text, in which a mark is no character of
    // its own any more.
    if (Wide()) return NextWideLine(entry);
    if (cut_) return NextCutLine(entry);
    const int rc = source_.NextEntry(entry);
    // A table's names as the same names typed; a document in a line
    // format keeps what its format says.
    if (rc != 0 || reader_.format() != LFMT_FLAT) return rc;
    // The line's own bytes: the flat reader gave ESC, GS and US as
    // escapes of the document form, which a name never holds.
    if (entry.text.find('\x1B') != std::string::npos) {
      lfmt_UnescapeFlat(bytes_, entry.text);
      entry.text.swap(bytes_);
    }
    // The document reader ends a line at LF only; the rest of the cut is
    // the table's (names_CutTableLine). The line is cut in place: most
    // lines are whole, and a copy of each would cost its allocation.
    std::string_view rest(entry.text);
    std::string_view line;
    std::string_view end;
    names_CutTableLine(rest, line, end);
    if (!rest.empty()) {
      read_.assign(rest);
      rest_ = read_;
      cut_ = true;
    }
    names_DropLineMarks(line);
    const std::size_t from = static_cast<std::size_t>(line.data() - entry.text.data());
    entry.text.erase(from + line.size());
    entry.text.erase(0, from);
    return FinishLine(entry);
  }

 private:
  bool Wide() const { return node_.encoding() == ENC_UTF16 || node_.encoding() == ENC_UTF16_SWAPPED; }

  int NextCutLine(DocEntry& entry) {
    std::string_view line;
    std::string_view end;
    names_CutTableLine(rest_, line, end);
    cut_ = !rest_.empty();
    names_DropLineMarks(line);
    entry.Reset();
    entry.text.assign(line);
    return FinishLine(entry);
  }

  int FinishLine(DocEntry& entry) {
    ++line_;
    const int latin1 = names_SettingsText(entry.text, node_.encoding());
    // Read as Latin-1, the line names what it did when the tables kept
    // their bytes; said once, so that a table in another encoding than
    // the locale's never passes in silence.
    if (latin1 != 0 && !told_) {
      told_ = true;
      msg_ReportF(MSG_WARNING, "Read mount file: %s: line %d is not UTF-8: its lines that are not are read as Latin-1",
                  shown_, line_);
    }
    return 0;
  }

  // A UTF-16 line is text the reader has converted: it goes into the
  // system's form whole, every character as the same name typed gives it.
  // A line that holds no text (half of a surrogate pair alone) is named
  // and read as an empty one: its entry is not applied, and the lines
  // after it keep their numbers.
  int NextWideLine(DocEntry& entry) {
    if (!cut_) {
      if (const int rc = node_.ReadEntry(wide_); rc != 0) return rc;
      wide_rest_ = wide_.View();
      cut_ = true;
    }
    std::u16string_view line;
    std::u16string_view end;
    names_CutTableLine(wide_rest_, line, end);
    cut_ = !wide_rest_.empty();
    ++line_;
    names_DropLineMarks(line);
    entry.Reset();
    char16_t alone = 0;
    if (names_WideTableText(line, entry.text, alone) != 0)
      msg_ReportF(MSG_WARNING, "Read mount file: %s: line %d holds U+%04X without its other half, which is no "
                  "character: the line is not applied", shown_, line_, static_cast<unsigned>(alone));
    return 0;
  }

  // Keeps a fetched copy alive while it is read; declared first so that it
  // goes last.
  std::shared_ptr<void> keeper_;
  bool names_;
  std::string shown_;
  int line_ = 0;
  bool told_ = false;
  std::string bytes_;  // serves each line's unescape again
  // The line the document reader gave and what of it is still to be cut.
  bool cut_ = false;
  std::string read_;
  std::string_view rest_;
  WString wide_;
  std::u16string_view wide_rest_;
  UncDocReader node_;
  LineEntryReader reader_;
  LineEntrySource source_{reader_};

  static RefPtr<TextFileReader> Reader(std::string_view path, NamesFile kind) {
    auto reader = RefPtr<TextFileReader>::Adopt(new TextFileReader(std::string(path), 0));
    if (kind != NamesFile::AnyKind) reader->RegularOnly();
    return reader;
  }
};

// The refusal of a file of the wrong kind, which would otherwise pass for a
// missing one: a settings file linked to /dev/zero is named, not skipped
// in silence.
void ReportIfNotRegular(std::string_view path, const struct stat& status) {
  if (!S_ISREG(status.st_mode))
    msg_ReportF(MSG_ERROR, "Open file: %s: %s", std::string(path), sys_OpenError(EINVAL, true));
}

RemoteReader& Remote() {
  static RemoteReader reader;
  return reader;
}

TableCheck& Check() {
  static TableCheck check;
  return check;
}

// The files that failed in this run: each is reported (and its password
// asked for) once, however many loads name it.
std::set<std::string>& ReadFailures() {
  static std::set<std::string> failures;
  return failures;
}

}  // namespace

RemoteReader names_SetRemoteReader(RemoteReader reader) { return std::exchange(Remote(), std::move(reader)); }

TableCheck names_SetTableCheck(TableCheck check) { return std::exchange(Check(), std::move(check)); }

bool names_ReadsUrls() { return static_cast<bool>(Remote()); }

int names_ReadFailures() { return static_cast<int>(ReadFailures().size()); }

void names_NoteReadFailure(std::string_view name) { ReadFailures().insert(std::string(name)); }

void names_ResetReadFailures() { ReadFailures().clear(); }

namespace {

std::vector<NamesReadTable>& ReadTables() {
  static std::vector<NamesReadTable> tables;
  return tables;
}

}  // namespace

const std::vector<NamesReadTable>& names_ReadTables() { return ReadTables(); }

int names_CheckSettingsBounds(std::string_view shown, std::string_view path) {
  SysFile file;
  std::string message;
  int not_found = 0;
  if (rafcc_OpenReadRegular(file, path, message, not_found) != 0) return 0;
  // Read in blocks, never a line whole: a file of one endless line costs
  // one block.
  std::vector<char> block(64 << 10);
  std::int64_t total = 0;
  std::int64_t line = 0;
  for (;;) {
    // A signal ends the look as it ends the run.
    if (sys_StopRequested()) return -1;
    size_t got = std::fread(block.data(), 1, block.size(), file.get());
    if (got == 0) break;
    total += static_cast<std::int64_t>(got);
    if (total > kNamesSettingsMaxBytes) {
      msg_ReportF(MSG_ERROR, "Read file: %s: larger than %lld bytes (the bound of a settings file)",
                  std::string(shown), static_cast<long long>(kNamesSettingsMaxBytes));
      return -1;
    }
    for (size_t i = 0; i < got; ++i) {
      line = block[i] == '\n' ? 0 : line + 1;
      if (line > kNamesSettingsMaxLine) {
        msg_ReportF(MSG_ERROR, "Read file: %s: a line longer than %lld bytes (the bound of a line of a settings file)",
                    std::string(shown), static_cast<long long>(kNamesSettingsMaxLine));
        return -1;
      }
    }
  }
  return 0;
}

int names_SettingsText(std::string& line, int encoding) {
  if (encoding == ENC_UTF16 || encoding == ENC_UTF16_SWAPPED) return 0;
  return sys_FromNativeName(line) ? 0 : 1;
}

int names_IsUrl(std::string_view name) {
  size_t marker = name.find("://");
  if (marker == std::string_view::npos || marker < 2) return 0;
  for (char c : name.substr(0, marker)) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return 0;
  }
  return 1;
}

int names_ReadLines(std::string_view path, const std::function<int(const std::string&)>& line) {
  SysFile file;
  std::string message;
  int not_found = 0;
  if (path.empty() || rafcc_OpenReadRegular(file, path, message, not_found) != 0) return -1;
  std::string text;
  for (;;) {
    int rc = rafcc_Read(file, text);
    if (rc == -2) return 0;
    if (rc != 0) return rc;
    if (int stop = line(text)) return stop;
  }
}

std::unique_ptr<EntryHandler> names_OpenEntries(std::string_view path, NamesFile kind) {
  if (path.empty()) return nullptr;
  const bool settings = kind == NamesFile::Settings || kind == NamesFile::MountTable;
  if (settings && ReadFailures().contains(std::string(path))) return nullptr;
  if (names_IsUrl(path)) {
    // Never taken for a local file name: a URL is fetched or not read.
    if (!Remote() || ReadFailures().contains(std::string(path))) return nullptr;
    std::string local;
    std::string failure;
    std::shared_ptr<void> keeper = Remote()(path, settings ? kNamesSettingsMaxBytes : 0, local, failure);
    if (!keeper || local.empty()) {
      if (!failure.empty()) {
        msg_ReportF(MSG_ERROR, "Read file: %s: %s", std::string(path), failure);
        ReadFailures().insert(std::string(path));
      }
      return nullptr;
    }
    auto source = std::make_unique<FileEntrySource>(local, kind, std::move(keeper), path);
    if (source->Open() != 0) {
      msg_ReportF(MSG_ERROR, "Read file: %s: its fetched copy %s cannot be read", std::string(path),
                  local);
      ReadFailures().insert(std::string(path));
      return nullptr;
    }
    // A copy the cache kept from an earlier fetch was not held to the bound.
    if (settings && names_CheckSettingsBounds(path, local) != 0) {
      ReadFailures().insert(std::string(path));
      return nullptr;
    }
    if (kind == NamesFile::MountTable && Check() && Check()(path, local) != 0) {
      ReadFailures().insert(std::string(path));
      return nullptr;
    }
    return source;
  }
  auto source = std::make_unique<FileEntrySource>(path, kind);
  const bool opened = source->Open() == 0;
  if (kind == NamesFile::AnyKind) return opened ? std::move(source) : nullptr;
  // One look at the file serves every check below.
  struct stat status {};
  const bool there = sys_Stat(path, status) == 0;
  // The file standard output or standard error writes is the program's
  // log: the warnings about its lines would be read back as lines, without
  // end. Nothing of it has been read yet.
  if (there) {
    if (std::string stream = sys_StandardStreamFile(status); !stream.empty()) {
      msg_ReportF(MSG_ERROR, "Open file: %s: %s", std::string(path), stream);
      if (settings) ReadFailures().insert(std::string(path));
      return nullptr;
    }
  }
  if (!opened) {
    if (settings) {
      // A settings, level or mount file that is there but cannot be read (no
      // right to read it) is said with its cause: the run goes on without
      // it, as without an absent one, but not in silence. One of another
      // kind (a directory, a device, a FIFO) is no file a person wrote: it
      // fails the run as a level the server failed to give does. One behind
      // a folder the reader may not enter is not known to be there (another
      // account's home): that is no file of this reader's.
      SysFile probe;
      std::string message;
      int not_found = 0;
      if (there && rafcc_OpenReadRegular(probe, path, message, not_found) != 0 && !not_found) {
        msg_Report(message, MSG_ERROR);
        if (!S_ISREG(status.st_mode)) ReadFailures().insert(std::string(path));
      }
    } else if (there) {
      ReportIfNotRegular(path, status);
    }
    return nullptr;
  }
  if (settings && names_CheckSettingsBounds(path, path) != 0) {
    ReadFailures().insert(std::string(path));
    return nullptr;
  }
  if (kind == NamesFile::MountTable && there) ReadTables().push_back({std::string(path), status.st_dev, status.st_ino});
  return source;
}
