#include "compiler/fensil/fensil_driver.h"

#include <sys/stat.h>

#include <memory>
#include <tuple>
#include <vector>

#include "base/doc/doc_handle.h"
#include "base/doc/doc_names.h"
#include "base/doc/doc_source.h"
#include "base/doc/typed_names.h"
#include "base/doc/web_connection.h"
#include "base/doc/web_source.h"
#include "base/names/convert_table.h"
#include "base/names/line_entry_io.h"
#include "base/names/entry_directive.h"
#include "base/names/logical_names.h"
#include "base/names/path_names.h"
#include "base/names/settings_source.h"
#include "base/sys/files/file_io.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/files/temp_names.h"
#include "base/sys/file_tests.h"
#include "base/sys/proc/sys_interrupt.h"
#include "base/sys/sys_path.h"
#include "base/text/cstr.h"
#include "base/text/escaped_text.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "base/text/wchar.h"
#include "compiler/inputs/format_settings.h"
#include "compiler/lowest/lowest_reader.h"
#include "compiler/lowest/lowest_text.h"
#include "compiler/lowest/lowest_writer.h"
#include "web/dav_connection.h"
#include "web/url_split.h"
#include "web/web_cache.h"
#include "web/web_dirs.h"

namespace {
#include "fensil_options.inc"

constexpr char kBanner[] = "Fensil R7A - document compiler";

// The local path of a document name opened against a base name; "" when
// no source takes the name or it has no local file. The names are those of
// one file each (the output, the xtr file, the reference): a '?' or '*' in
// one is a character of the name, not a pattern whose listing would be
// written in its place.
std::string LocalPath(std::string_view name, std::string_view base) {
  std::unique_ptr<DocHandle> document = doc_OpenFile(name, base);
  if (!document) return "";
  return document->PathName();
}

// The text after a name's last separator.
std::string LastComponent(std::string_view name) {
  const size_t separator = esc_Masked(name).find_last_of("/\\");
  return std::string(separator == std::string::npos ? name : name.substr(separator + 1));
}

// A file name spelt as the default name of path_FullName, so that its
// split gives back the name's own parts. A ':' is a character of a file
// name: in a name without a folder it would end a drive ("x:y.txt" would be
// y.txt on the drive x:), so such a name is put under "./", the current
// folder, where a default without a folder leads anyway. A dot that only
// dots come before (".alpha", a hidden file) starts no extension: a final
// '.' says that the name has none, and the full name drops it again.
std::string DefaultNameSpelling(std::string_view name) {
  if (name.empty()) return "";
  // Separators and dots are characters, not code bytes of escapes.
  const std::string mask = esc_Masked(name);
  const size_t separator = mask.find_last_of("/\\");
  std::string spelt = separator == std::string::npos ? "./" + std::string(name) : std::string(name);
  const std::string_view last = std::string_view(mask).substr(separator == std::string::npos ? 0 : separator + 1);
  const size_t dot = last.rfind('.');
  if (dot != std::string_view::npos && last.substr(0, dot).find_first_not_of('.') == std::string_view::npos) {
    spelt += '.';
  }
  return spelt;
}

// The option parser splits words at blanks and reads quotes, while the two
// code bytes of an escape (a character outside Latin-1) may be any bytes:
// U+0420 is ESC 0x04 0x20. For the parse each escape is spelt as ESC and
// four hexadecimal digits, and the texts of the options get it back.
std::string HideEscapes(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != kEscapeByte || i + 2 >= text.size()) {
      out += text[i];
      continue;
    }
    out += kEscapeByte;
    for (size_t k = 1; k <= 2; ++k) {
      unsigned char c = static_cast<unsigned char>(text[i + k]);
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
    i += 2;
  }
  return out;
}

std::string RestoreEscapes(std::string_view text) {
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    bool hidden = text[i] == kEscapeByte && i + 4 < text.size();
    for (size_t k = 1; hidden && k <= 4; ++k) hidden = hex(text[i + k]) >= 0;
    if (!hidden) {
      out += text[i];
      continue;
    }
    out += kEscapeByte;
    out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
    out += static_cast<char>(hex(text[i + 3]) * 16 + hex(text[i + 4]));
    i += 4;
  }
  return out;
}

// The character of the escape at name[at], for a message: "U+4E00", or
// "the byte 0xE9" for a byte that came as no UTF-8.
std::string CharacterName(std::string_view name, size_t at) {
  const std::string utf8 = sys_ToUtf8Name(name.substr(at, 6));
  const auto byte = [&utf8](size_t k) { return static_cast<unsigned char>(utf8[k]); };
  unsigned code = 0;
  size_t extra = 0;
  if (utf8.empty()) return "?";
  if (byte(0) >= 0xC0 && byte(0) < 0xE0) {
    code = byte(0) & 0x1F, extra = 1;
  } else if (byte(0) >= 0xE0 && byte(0) < 0xF0) {
    code = byte(0) & 0x0F, extra = 2;
  } else if (byte(0) >= 0xF0 && byte(0) < 0xF8) {
    code = byte(0) & 0x07, extra = 3;
  } else {
    return msg_Format("the byte 0x%02X", byte(0));
  }
  for (size_t k = 1; k <= extra; ++k) {
    // A byte that is no UTF-8 is followed by the next character, not by
    // the rest of its sequence.
    if (k >= utf8.size() || (byte(k) & 0xC0) != 0x80) return msg_Format("the byte 0x%02X", byte(0));
    code = (code << 6) | (byte(k) & 0x3F);
  }
  return msg_Format("U+%04X", code);
}

// Under a locale whose names are not UTF-8 the kernel takes a name's bytes
// as they are: a character outside Latin-1 (an escape of the system's form)
// has no byte there, and its escape would reach the file's name (with a
// zero byte in it, the name would even end there); so would the escape of
// a server's byte that is no UTF-8. Such a name is refused, naming the URL
// and the character or byte. True when it was refused.
bool RefuseUnwritableCharacter(std::string_view name, const std::string& url) {
  if (sys_NamesAreUtf8()) return false;
  const size_t at = name.find(kEscapeByte);
  if (at == std::string_view::npos || at + 2 >= name.size()) return false;
  const std::string character = CharacterName(name, at);
  if (character.starts_with("the byte")) {
    // A byte of a name that is no UTF-8 (a server naming in Latin-1): as
    // itself it would be the character of that byte, another URL's name.
    msg_ReportF(MSG_ERROR,
                "Open file: %s: the name holds a byte that is no UTF-8 (%s), which a file name in this locale's "
                "encoding cannot tell from a character",
                url, character.substr(9));
  } else {
    msg_ReportF(MSG_ERROR,
                "Open file: %s: the name holds a character that no file name can hold in this locale's encoding (%s)",
                url, character);
  }
  return true;
}

// What stat(2) says of a local file name (links followed), or null when it
// cannot be examined (not there).
const struct stat* Seen(const std::string& name, struct stat& status) {
  return sys_Stat(rafcc_TrimmedName(name), status) == 0 ? &status : nullptr;
}

// The names a listing file lists ("d" and "f" lines); -1 when it cannot
// be read.
int ListedNames(const std::string& listing) {
  if (listing.empty()) return -1;
  SysFile lines;
  std::string message;
  int not_found = 0;
  if (rafcc_OpenRead(lines, listing, message, not_found) != 0) return -1;
  int count = 0;
  for (std::string line; rafcc_Read(lines, line) == 0;)
    if (line.starts_with('f') || line.starts_with('d')) ++count;
  return count;
}

// The local name of a URL's last segment stands for it alone only where
// every character of the decoded segment is kept: a separator, a control
// character (C1 ones too) or a name of dots alone would become "_", and
// "a%2Fb", "a%0Ab" and "a_b" would all write "a_b.pri". Such a name is
// refused, naming the character as the URL escapes it. True when it was
// refused.
bool RefuseUnkeptCharacter(std::string_view segment, const std::string& url) {
  const std::string bytes = url_PercentDecode(segment.substr(0, segment.find_first_of("?#")));
  if (!bytes.empty() && bytes.find_first_not_of('.') == std::string::npos) {
    msg_ReportF(MSG_ERROR, "Open file: %s: a name of dots alone names no file of its own", url);
    return true;
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    const size_t unkept = web_UnkeptCharacter(bytes, i);
    if (unkept == 0) continue;
    std::string escaped;
    for (size_t k = 0; k < unkept; ++k) escaped += msg_Format("%%%02X", static_cast<unsigned char>(bytes[i + k]));
    msg_ReportF(MSG_ERROR, "Open file: %s: the name holds %s, which a local file name cannot keep", url,
                escaped);
    return true;
  }
  return false;
}

// A line the line reader could not read is said as a failed read of the
// input, with the system's reason: the reader's own message names a
// function of ours, not the file.
class InputReadReports : public ReportCatcher {
 public:
  // `input` is the run's input name, whichever file that becomes; `given`
  // the name given, until the input name is made.
  InputReadReports(const std::string& input, std::string given)
      : input_(input), given_(std::move(given)), previous_(msg_SetCatcher(this)) {}
  ~InputReadReports() override { msg_SetCatcher(previous_); }
  InputReadReports(const InputReadReports&) = delete;
  InputReadReports& operator=(const InputReadReports&) = delete;

  void Catch(std::string_view text, int level) override {
    constexpr std::string_view kReadLine = "rafcc_Read: error in fgets: ";
    std::string shown(text);
    if (text.starts_with(kReadLine)) {
      shown = "Read file: " + (input_.empty() ? given_ : input_) + ": " + std::string(text.substr(kReadLine.size()));
    }
    // Passed on to whatever took the reports before.
    CatcherScope before(previous_);
    msg_Report(shown, level);
  }

 private:
  const std::string& input_;
  std::string given_;
  ReportCatcher* previous_;
};

// A settings document the run names (the FORMAT or the definitions file):
// its local file, fetched once and within the bounds of a settings file
// when named by URL, is looked at before it is read. It must be there, be
// a regular file this user may read, keep within those bounds and not be
// the file standard output or standard error writes (the run's own log,
// whose lines would be read back). 0 with its local file in path; -1 after
// one message that names the file and the cause.
int CheckSettingsDocument(DocHandle& document, const std::string& given, std::string& path) {
  int got = 0;
  {
    WebBodyBoundScope bound(kNamesSettingsMaxBytes, "the bound of a settings file");
    // The fetch's own report would say the failure a second time.
    SilenceScope quiet;
    got = document.GetPath(path);
  }
  if (got != 0 || path.empty()) {
    const WebSource* web = document.source().AsWeb();
    msg_ReportF(MSG_ERROR, "Read file: %s: %s", given,
                web == nullptr                   ? "no local file"
                : web->fetch_failure().empty() ? "the fetch failed"
                                                 : web->fetch_failure());
    return -1;
  }
  if (std::string stream = sys_StandardStreamFile(path); !stream.empty()) {
    msg_ReportF(MSG_ERROR, "Open file: %s: %s", path, stream);
    return -1;
  }
  SysFile probe;
  std::string message;
  int not_found = 0;
  if (rafcc_OpenReadRegular(probe, path, message, not_found) != 0) {
    // A fetched copy that cannot be read is named by its URL.
    if (names_IsUrl(given)) message = "Read file: " + given + ": its fetched copy " + path + " cannot be read";
    msg_Report(message, MSG_ERROR);
    return -1;
  }
  probe.Close();
  return names_CheckSettingsBounds(names_IsUrl(given) ? given : path, path);
}

// A file the run reads besides its input (the FORMAT or the definitions
// file, a mount table): its name for messages, its local file and what it
// is (none for a mount table: MountTableWhat tells it when a message needs
// it); for a mount table also what stat(2) said of it when it was read.
struct ReadSettingsFile {
  std::string shown;
  std::string path;
  const char* what;
  std::optional<struct stat> status = std::nullopt;
};

// What a mount table the run read is, by the level whose file it is. Asked
// only for a refusal's message: the levels' names are not made for a run
// that writes none of them.
const char* MountTableWhat(const std::string& path) {
  static constexpr const char* kWhat[] = {"", "personal mount table", "project mount table", "company mount table"};
  const char* what = "mount table";
  for (int level = 1; level <= 3; ++level) {
    const std::string name = ConvertTable::FileName(level);
    if (!name.empty() && path_ExpandLogical(name) == path) what = kWhat[level];
  }
  return what;
}

// Two files seen are one: the same device and inode.
bool SameFile(const std::optional<struct stat>& a, const std::optional<struct stat>& b) {
  return a && b && a->st_dev == b->st_dev && a->st_ino == b->st_ino;
}

// The output and the xtr file are written (the xtr file is read back as
// one in the ORVA direction): one that is a file the run reads for its
// settings or its names would lose them, or be read as what it is not.
// Refused before anything is written, naming both files; true when
// refused. Files are the same only as device and inode: an output whose
// name differs from a settings file's in case only is a file of its own.
bool RefuseSettingsFileAsWritten(const FensilNames& names, const std::vector<ReadSettingsFile>& read) {
  // Nothing written is there yet: no file read can be it.
  if (!names.output_status && !names.xtr_status) return false;
  for (const ReadSettingsFile& file : read) {
    struct stat status;
    if (file.status) {
      status = *file.status;
    } else if (file.path.empty() || sys_Stat(file.path, status) != 0) {
      continue;
    }
    for (const auto& [written, seen, what] : {std::tuple{&names.output, &names.output_status, "output file"},
                                              std::tuple{&names.xtr, &names.xtr_status, "xtr file"}}) {
      if (!SameFile(*seen, status)) continue;
      const char* const read_what = file.what ? file.what : MountTableWhat(file.path);
      if (*written == file.shown) {
        msg_ReportF(MSG_ERROR, "Error: %s and %s are identical: %s", what, read_what, *written);
      } else {
        msg_ReportF(MSG_ERROR, "Error: %s and %s are identical: %s is %s", what, read_what, *written,
                    file.shown);
      }
      return true;
    }
  }
  return false;
}

// A file the run would write over that is write-protected (no write bits,
// which root keeps to as well, or none this user has) stays as it is, as
// tolbun and the copy commands keep it: refused before anything is
// written, naming it; true when refused. What the names' checks saw of
// the files answers, without another look at a file this user owns.
bool RefuseWriteProtected(const FensilNames& names, int direction) {
  const bool xtr_written = direction == FENSIL_ASCII || (direction == FENSIL_LOWEST && !names.xtr_made);
  for (const auto& [path, status, written] : {std::tuple{&names.output, &names.output_status, true},
                                              std::tuple{&names.xtr, &names.xtr_status, xtr_written}}) {
    if (written && *status && rafcc_NoWriteAccessSeen(*path, **status)) {
      msg_ReportF(MSG_ERROR, "Write file: %s: the file is write-protected", *path);
      return true;
    }
  }
  return false;
}

// The mount tables the run read its names through, those that are local
// files: an output written over one would change what every program's
// names mean. They were looked at when they were read.
void AddMountTables(std::vector<ReadSettingsFile>& read) {
  for (const NamesReadTable& table : names_ReadTables()) {
    struct stat status {};
    status.st_dev = table.device;
    status.st_ino = table.inode;
    read.push_back({table.path, table.path, nullptr, status});
  }
}

}  // namespace

void fensil_web_setup() {
  // Web names are then fetched by the web client, through the page cache.
  web_InstallSession();
  std::string directory;
  if (web_GetCacheDir(directory)) {
    web_InitStores(directory, 0);
    return;
  }
  // The default is the web client's alone: put into ORVA_HOME, it would
  // move the program's personal files (the personal mount table that
  // porwick edits) away from the user's home directory.
  if (!web_GetHomeDir(directory)) directory = web_DefaultHomeDir();
  std::string home = LocalPath(directory, "");
  if (!home.empty()) web_InitStores(home, 1);
}

int FensilOptions::HandleOption(int id, int value, const std::string& name, int kind, const std::string& text) {
  switch (id) {
    case FENSIL_OPT_INPUT:
      if (Slot(id).given) {
        msg_Report("More than one input file.", MSG_ERROR);
        return -1;
      }
      SetOptionString(id, RestoreEscapes(text));
      return 0;
    case FENSIL_OPT_OUTPUT:
    case FENSIL_OPT_XTRFILE:
    case FENSIL_OPT_FORMAT:
    case FENSIL_OPT_DEFINEFILE:
    case FENSIL_OPT_VERBOSE:
    case FENSIL_OPT_BEGINCOMMENT:
    case FENSIL_OPT_ENDCOMMENT:
    case FENSIL_OPT_REFFILE:
      SetOptionString(id, RestoreEscapes(text));
      return 0;
    case FENSIL_OPT_NOOPTIMIZE:
    case FENSIL_OPT_SILENT:
    case FENSIL_OPT_R5:
      Slot(id).flag = 1;
      return 0;
    case FENSIL_OPT_DIRECTION:
      Slot(id).value = value;
      return 0;
    case -1:
      fensil_add_definition(names_, RestoreEscapes(name), kind, RestoreEscapes(text));
      return 0;
    default:
      return 0;
  }
}

void fensil_add_definition(LogicalNames& names, std::string_view name, int kind, std::string_view text) {
  ExprPtr value;
  switch (kind) {
    case GENPC_KIND_TRUE: value = expr_NewBoolean(1); break;
    case GENPC_KIND_FALSE: value = expr_NewBoolean(0); break;
    case GENPC_KIND_DECIMAL: value = expr_NewInteger(static_cast<std::int32_t>(std::strtol(std::string(text).c_str(), nullptr, 10))); break;
    case GENPC_KIND_STRING: value = expr_NewString(text); break;
    default: return;
  }
  std::string upper(name);
  cstr_ToUpper(upper);
  names.AddVariable(upper, std::move(value), 1);
}

int fensil_read_define_file(LogicalNames& names, std::string_view name, std::string* local,
                            std::vector<SysTypedName>* typed) {
  std::unique_ptr<DocHandle> document = doc_Open(name);
  if (!document) return -1;
  std::vector<SysTypedName> kept;
  doc_KeepTypedName(*document, document->PathName(), typed != nullptr ? *typed : kept);
  std::string path;
  if (CheckSettingsDocument(*document, std::string(name), path) != 0) return -1;
  if (local != nullptr) *local = path;
  // Only a regular file: a FIFO would block the open, a device never end.
  int opened = 0;
  std::unique_ptr<UncDocReader> node = document->OpenRegularForReading(ENC_UNKNOWN, opened);
  if (!node) {
    // The run ends without its definitions: say which file and why (one of
    // another kind the open has named already; one by URL, its fetch).
    const std::string path = document->PathName();
    SysFile probe;
    std::string message;
    int not_found = 0;
    if (!names_IsUrl(name) && !path.empty() && rafcc_OpenReadRegular(probe, path, message, not_found) != 0 &&
        message.find(": not a regular file") == std::string::npos) {
      msg_Report(message, MSG_ERROR);
    }
    return opened != 0 ? opened : -1;
  }
  LineEntryReader reader(node.get(), 1);
  DocEntry entry;
  EntryDirective directive;
  int rc = 0;
  for (;;) {
    // A signal ends a long read as it ends the run.
    if (sys_StopRequested()) {
      rc = -1;
      break;
    }
    entry.Reset();
    rc = reader.Next(entry);
    if (rc != 0) break;
    std::string line = entry.text;
    for (;;) {
      int kind = directive.Parse(line);
      if (kind == DIRECTIVE_DEFINE && directive.expression) {
        if (names.DefineVariable(directive.name, *directive.expression, 1) != 0) break;
      } else if (kind == DIRECTIVE_IF && directive.expression) {
        if (!names.EvalCondition(*directive.expression)) break;
      } else {
        break;
      }
      if (directive.end == 0) break;
      line.erase(0, directive.end);
    }
  }
  node->Close();
  return rc == -2 ? 0 : rc;
}

void fensil_comment_markers(const FensilOptions& options, const FormatSettings& settings, std::string& begin,
                            std::string& end) {
  begin = options.GetOptionString(FENSIL_OPT_BEGINCOMMENT);
  if (begin.empty()) settings.GetValue(FORMAT_BEGINCOMMENT, begin);
  end = options.GetOptionString(FENSIL_OPT_ENDCOMMENT);
  if (end.empty()) settings.GetValue(FORMAT_ENDCOMMENT, end);
}

int fensil_make_names(int direction, const FensilOptions& options, FensilNames& names) {
  std::string default_name;
  {
    std::unique_ptr<DocHandle> input = doc_Open(options.GetOptionString(FENSIL_OPT_INPUT));
    if (!input) return -1;
    // A web document's local file is a page-cache copy under a made-up
    // name: its other files are named after the URL's last part instead,
    // decoded, so that one URL gives one name whichever escapes a server
    // writes.
    const bool web = input->source().AsWeb() != nullptr;
    if (web) {
      std::string url;
      input->GetUrl(url);
      // The last segment of the path as every server serves it: a ';' is a
      // character of the name ("a;b.txt" is the file of that name, whether
      // a server writes the ';' raw or escaped), so the name is not cut
      // there. Made into the output's name, a ';' after the extension
      // ("x.txt;3") still goes with it, as it does for a local name.
      const std::string_view path = web_UrlPath(url);
      const std::string segment(path.substr(path.rfind('/') + 1));
      // No file name holds a zero byte: the kernel would end the name there,
      // so any local name for it would be one the server never gave.
      if (url_PercentDecode(segment).find('\0') != std::string::npos) {
        msg_ReportF(MSG_ERROR, "Open file: %s: the name holds a zero byte (%%00), which no local file name can hold",
                    url);
        return -1;
      }
      if (RefuseUnkeptCharacter(segment, url)) return -1;
      default_name = web_LocalName(segment);
      if (RefuseUnwritableCharacter(default_name, url)) return -1;
    }
    // A '*' or '?' in a name that is no file is a pattern: its listing is
    // made under the temporary folder and is no document to compile. The
    // message says whether it matched anything.
    if (input->source().AsFileList()) {
      const std::string given = options.GetOptionString(FENSIL_OPT_INPUT);
      const int matches = ListedNames(input->PathName());
      if (matches <= 0) {
        msg_ReportF(MSG_ERROR, "Open file: %s: No such file or directory", given);
      } else {
        msg_ReportF(MSG_ERROR, "Open file: %s: the name is a pattern matching %d name%s; one document is compiled at a time",
                    given, matches, matches == 1 ? "" : "s");
      }
      return -1;
    }
    names.input = input->PathName();
    if (names.input.empty()) return -1;
    // A folder's URL ("http://host/dir/*") gives the folder's listing, a
    // temporary file that is no document either.
    if (input->IsWild()) {
      std::string url;
      input->GetUrl(url);
      msg_ReportF(MSG_ERROR, "Open file: %s: the name is a folder's listing; one document is compiled at a time",
                  url);
      return -1;
    }
    doc_KeepTypedName(*input, names.input, names.typed);
    input->GetUrl(names.canonical);
    if (doc_IsTypedWithBlanks(options.GetOptionString(FENSIL_OPT_INPUT))) {
      names.typed_blanks.Hold(names.canonical);
      names.typed_blanks.Hold(names.input);
    }
    if (!web) {
      // A managed document is named by its identity's path. Any other by
      // its local file's last component as it is: the name's parts made
      // again from the text would take a ':' in it for a drive's.
      if (input->source().AsManaged()) {
        input->GetNameParts(PATH_NAME | PATH_EXTENSION, default_name);
      } else {
        default_name = LastComponent(names.input);
      }
    }
  }
  std::string output = options.GetOptionString(FENSIL_OPT_OUTPUT);
  names.output_given = !output.empty();
  if (doc_RefuseDottedName(output, "output file") ||
      doc_RefuseDottedName(options.GetOptionString(FENSIL_OPT_XTRFILE), "xtr file"))
    return -1;
  if (output.empty()) output = ".pri";
  int error = 0;
  std::string expanded = path_FullName(output, DefaultNameSpelling(LastComponent(default_name)), error);
  if (error != 0) return -1;
  doc_DropNoExtensionDot(expanded);
  names.output = LocalPath(expanded, "");
  if (names.output.empty()) return -1;
  // Each of the three names is looked at once for all the checks below.
  struct stat status;
  if (Seen(names.input, status)) names.input_status = status;
  if (sys_StatAsWritten(names.output, status) == 0) names.output_status = status;
  names.input_kind = names.input_status ? lfmt_DetectKind(names.input) : 0;
  // The same file under two spellings (a "./", a symbolic link) would be
  // read and overwritten in one run. An output named as the input in
  // another case only is written as spelled, beside it.
  if (names.input == names.output || SameFile(names.input_status, names.output_status)) {
    msg_Report("Error: input and outputfile are identical", MSG_ERROR);
    return -1;
  }
  if (options.Slot(FENSIL_OPT_REFFILE).given) {
    std::unique_ptr<DocHandle> reference = doc_OpenFile(options.GetOptionString(FENSIL_OPT_REFFILE), names.output);
    if (!reference) return -1;
    names.reference = reference->PathName();
    if (names.reference.empty()) return -1;
    doc_KeepTypedName(*reference, names.reference, names.typed);
  }
  std::string xtr = options.GetOptionString(FENSIL_OPT_XTRFILE);
  names.xtr_given = !xtr.empty();
  if (xtr.empty()) xtr = ".xtr";
  bool beside_input = names.input_kind == 0 && direction != FENSIL_LOWEST && direction != FENSIL_ASCII &&
                      names.reference.empty();
  expanded = path_FullName(xtr, DefaultNameSpelling(beside_input ? names.input : names.output), error);
  if (error != 0) return -1;
  doc_DropNoExtensionDot(expanded);
  names.xtr = LocalPath(expanded, "");
  if (names.xtr.empty()) return -1;
  if (direction == FENSIL_LOWEST && !names.xtr_given) {
    // The LOWEST run removes its xtr file at its end, so it writes one of
    // its own under a fresh name beside the output: a `<name>.xtr` there
    // (the user's, a link to a file elsewhere) is not the run's to remove.
    const size_t separator = esc_Masked(names.xtr).find_last_of("/\\");
    const std::string directory = separator == std::string::npos ? "" : names.xtr.substr(0, separator + 1);
    std::string stem = LastComponent(names.xtr);
    if (const size_t dot = esc_Masked(stem).rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
    UniqueFd made;
    names.xtr = rafcc_CreateTempFile(made, directory.empty() ? "./" : directory, stem, "xtr");
    if (names.xtr.empty()) return -1;
    names.xtr_made = true;
    // Nothing the run reads can be a file made just now.
    return 0;
  }
  // The xtr file is written beside the text, or read with it: one that is
  // the input or the output would be emptied by the other's write, or
  // would take its place.
  if (Seen(names.xtr, status)) names.xtr_status = status;
  const auto seen = [](const std::optional<struct stat>& file) { return file ? &*file : nullptr; };
  for (const auto& [other, other_status, what] : {std::tuple{&names.input, &names.input_status, "input file"},
                                                  std::tuple{&names.output, &names.output_status, "output file"}}) {
    if (names.xtr == *other || rafcc_SameFile(names.xtr, seen(names.xtr_status), *other, seen(*other_status)) == 1) {
      msg_ReportF(MSG_ERROR, "Error: xtr file and %s are identical: %s", what, names.xtr);
      return -1;
    }
  }
  return 0;
}

int fensil_time_order(std::int64_t a, std::int64_t b, std::int64_t c) {
  if (a >= b) {
    if (b > c) return 1;
    return c < a ? 2 : 5;
  }
  if (a > c) return 3;
  return c < b ? 4 : 6;
}

int fensil_automatic_direction(FensilNames& names) {
  if (names.reference.empty()) return names.input_kind != 0 ? FENSIL_ASCII : FENSIL_ORVA;
  auto time_of = [](const std::string& path) {
    int error = 0;
    std::int64_t time = rafcc_FileTime(path, error);
    return error != 0 ? std::int64_t{0} : time;
  };
  std::int64_t a = time_of(names.input);
  std::int64_t b = time_of(names.output);
  std::int64_t c = time_of(names.reference);
  int order = fensil_time_order(a, b, c);
  if ((order == 1 || order == 3) && c != 0) {
    msg_Report("Error: Both files updated", MSG_ERROR);
    return -1;
  }
  switch (order) {
    case 1:
    case 2: return FENSIL_ASCII;
    case 5: return FENSIL_NOTHING;
    default: break;
  }
  // The text is the newer file: it is read back into the document.
  std::swap(names.input, names.output);
  std::swap(names.input_status, names.output_status);
  // The document is written back under the name it was read by.
  names.output_given = true;
  names.canonical = names.input;
  return order == 6 ? FENSIL_NOTHING : FENSIL_ORVA;
}

int fensil_convert(int direction, const FensilNames& names, std::string_view begin, std::string_view end,
                   LogicalNames& environment, FormatSettings& settings, bool optimise, bool r5) {
  if (direction == FENSIL_ORVA) {
    LowestReader reader;
    reader.SetOwnFileOnly(!names.output_given);
    return reader.Run(names.canonical, names.output, names.xtr, begin, end);
  }
  if (direction == FENSIL_ASCII || direction == FENSIL_LOWEST) {
    LowestWriter writer(environment, settings);
    writer.SetR5(direction == FENSIL_LOWEST && r5);
    writer.SetOwnFilesOnly(!names.output_given, !names.xtr_given);
    return writer.Run(direction, names.canonical, names.output, names.xtr, begin, end, optimise);
  }
  return 0;
}

int fensil_main(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc && argv != nullptr; ++i) arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
  return fensil_main(arguments);
}

int fensil_main(const std::vector<std::string>& arguments) {
  LogicalNames environment;
  environment.ResetConditions();
  FormatSettings settings;
  // The cookies must be there before the first document is opened, which
  // may be a web document.
  fensil_web_setup();
  FensilOptions options(environment);
  std::vector<std::string> hidden;
  hidden.reserve(arguments.size());
  for (const std::string& argument : arguments) hidden.push_back(HideEscapes(argument));
  if (int parsed = options.ParseArguments(hidden, fensil_options)) return parsed;
  if (!options.Slot(FENSIL_OPT_INPUT).given) {
    msg_Report(kBanner, MSG_INFO);
    msg_Report("Usage: fensil [ options... ] filename", MSG_ERROR);
    return -1;
  }
  std::string verbose = options.GetOptionString(FENSIL_OPT_VERBOSE);
  if (options.Slot(FENSIL_OPT_SILENT).flag) verbose += "FE";
  if (!verbose.empty()) msg_SetLevelMask(genpcqual_VerboseMask(verbose));
  msg_Report(kBanner, MSG_INFO);
  // The files the run reads, typed with a blank at an end, are the files
  // of those names.
  DocTypedBlanks blanks({options.GetOptionString(FENSIL_OPT_INPUT), options.GetOptionString(FENSIL_OPT_FORMAT),
                         options.GetOptionString(FENSIL_OPT_DEFINEFILE), options.GetOptionString(FENSIL_OPT_REFFILE)});
  std::vector<ReadSettingsFile> settings_files;
  // The settings files' names as typed, for their reads and for the checks
  // against what the run writes.
  std::vector<SysTypedName> typed;
  if (options.Slot(FENSIL_OPT_DEFINEFILE).given) {
    const std::string definitions = options.GetOptionString(FENSIL_OPT_DEFINEFILE);
    std::string path;
    if (int rc = fensil_read_define_file(environment, definitions, &path, &typed)) return rc;
    settings_files.push_back({names_IsUrl(definitions) ? definitions : path, path, "definitions file"});
  }
  // The FORMAT file named is read, or the run ends: compiled with the
  // defaults, the document would get settings nobody chose.
  if (options.Slot(FENSIL_OPT_FORMAT).given) {
    const std::string format = options.GetOptionString(FENSIL_OPT_FORMAT);
    std::unique_ptr<DocHandle> document = doc_Open(format);
    if (!document) {
      msg_ReportF(MSG_ERROR, "Open file: %s: no file or document has this name", format);
      return -1;
    }
    doc_KeepTypedName(*document, document->PathName(), typed);
    std::string path;
    if (CheckSettingsDocument(*document, format, path) != 0) return -1;
    fensil_read_format_document(*document, environment, settings);
    settings_files.push_back({names_IsUrl(format) ? format : path, path, "format file"});
  }
  // A signal during those reads ends the run before the document is read.
  if (sys_StopRequested()) return -1;
  int direction = options.Slot(FENSIL_OPT_DIRECTION).value;
  FensilNames names;
  // The xtr file the run made is gone at its end, whichever way the run ends.
  struct MadeXtrRemoval {
    const FensilNames& names;
    ~MadeXtrRemoval() {
      if (names.xtr_made) rafcc_DeleteFile(names.xtr, 0);
    }
  } made_xtr{names};
  InputReadReports reads(names.input, options.GetOptionString(FENSIL_OPT_INPUT));
  if (fensil_make_names(direction, options, names) != 0) return -1;
  // The names went through the mount tables: a level the server failed to
  // give (reported with its URL), or one that could not be read, would have
  // mapped them to other files. A signal during their read ends the run
  // here too.
  if (names_ReadFailures() != 0 || sys_StopRequested()) return -1;
  if (direction == FENSIL_AUTOMATIC) {
    direction = fensil_automatic_direction(names);
    if (direction < 0) return -1;
  }
  AddMountTables(settings_files);
  if (RefuseSettingsFileAsWritten(names, settings_files)) return -1;
  if (direction == FENSIL_NOTHING) return 0;
  // Every direction reads the input: one that is not there is named here,
  // not left to fail without a word further down.
  struct stat input_status;
  if (!Seen(names.input, input_status)) {
    msg_ReportF(MSG_ERROR, "Open file: %s: No such file or directory", names.input);
    return -1;
  }
  // A directory opens, and its first read fails with a message about the
  // read, not about the name the user gave.
  if (S_ISDIR(input_status.st_mode)) {
    msg_ReportF(MSG_ERROR, "Open file: %s: Is a directory", names.input);
    return -1;
  }
  // One this user may not read fails its open further down without a word.
  {
    SysFile input;
    std::string message;
    int not_found = 0;
    if (rafcc_OpenReadRegular(input, names.input, message, not_found) != 0) {
      msg_Report(message, MSG_ERROR);
      return -1;
    }
  }
  std::string begin;
  std::string end;
  fensil_comment_markers(options, settings, begin, end);
  if (RefuseWriteProtected(names, direction)) return -1;
  if (int rc = fensil_convert(direction, names, begin, end, environment, settings,
                              options.Slot(FENSIL_OPT_NOOPTIMIZE).flag == 0, options.Slot(FENSIL_OPT_R5).flag != 0))
    return rc;
  if (int error = environment.ConditionError()) return error;
  // A settings file read later in the run failed the same way.
  if (names_ReadFailures() != 0) return -1;
  msg_Report(names.output, MSG_INFO);
  return 0;
}
