#include "script/lexing/script_source.h"

#include <cstdio>

#include "base/names/entry_readers.h"
#include "base/names/logical_names.h"
#include "base/names/path_names.h"
#include "base/names/settings_source.h"
#include "base/sys/files/file_io.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_path.h"
#include "base/text/escaped_text.h"
#include "base/text/message.h"
#include "script/lexing/compile_messages.h"

TextLineSource::TextLineSource(std::string_view text) {
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

int TextLineSource::NextLine(std::string& line) {
  if (next_ >= lines_.size()) return -2;
  line = std::move(lines_[next_++]);
  return 0;
}

namespace {

int Quiet(std::string_view, int) { return 0; }

// Whether a script is read as UTF-8: under a UTF-8 locale, one that starts
// with the UTF-8 mark or whose every byte is UTF-8. Any other is 8-bit
// text, as scripts were always read, so that a Latin-1 script names what
// it named before.
bool ReadsAsUtf8(const std::string& prepared) {
  if (!sys_NamesAreUtf8()) return false;
  SysFile file;
  std::string message;
  int not_found = 0;
  if (rafcc_OpenReadRegular(file, prepared, message, not_found) != 0) return false;
  std::string bytes;
  char block[65536];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file.get())) > 0;) bytes.append(block, got);
  return bytes.starts_with(kNamesUtf8Mark) || sys_FirstNonUtf8Byte(bytes) == std::string::npos;
}

// The entries of a UTF-8 script in the system's form: every character
// outside Latin-1 an escape, as the same text typed at the console gives
// it; the mark at the start dropped. The escapes the document reader made
// (of ESC, GS and US) stay as they are.
class Utf8Entries : public EntryHandler {
 public:
  explicit Utf8Entries(std::unique_ptr<EntryHandler> source) : source_(std::move(source)) {}
  int NextEntry(DocEntry& entry) override {
    const int rc = source_->NextEntry(entry);
    if (rc != 0 || !entry.IsText()) return rc;
    std::string_view text = entry.text;
    if (first_ && text.starts_with(kNamesUtf8Mark)) text.remove_prefix(kNamesUtf8Mark.size());
    first_ = false;
    std::string out;
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); i += esc_CharLength(text, i)) {
      if (esc_CharLength(text, i) == 1) continue;
      out += sys_FromNativeText(text.substr(run, i - run));
      out += text.substr(i, 3);
      run = i + 3;
    }
    out += sys_FromNativeText(text.substr(run));
    entry.text.swap(out);
    return 0;
  }

 private:
  std::unique_ptr<EntryHandler> source_;
  bool first_ = true;
};

// The line pipeline from the script's entries to the lexer: the whole
// document as one block, IF and DEFINE carried out against a condition
// environment that holds only os and arch, comment directives dropped,
// entries turned into lines, and lines starting with "%" dropped.
class ScriptFileSource : public ScriptLineSource {
 public:
  explicit ScriptFileSource(std::unique_ptr<EntryHandler> entries)
      : entries_(std::move(entries)),
        conditional_(block_, conditions_),
        comments_(conditional_),
        lines_(comments_),
        directives_(lines_) {
    std::string message;
    ReportSinkScope quiet(Quiet);
    block_.Find(*entries_, "", message);
  }
  int NextLine(std::string& line) override { return directives_.ReadLine(line); }

 private:
  std::unique_ptr<EntryHandler> entries_;
  KeywordBlockReader block_;
  LogicalNames conditions_;  // fresh: only the variables os and arch
  ConditionalReader conditional_;
  CommentFilter comments_;
  EntryLineAdapter lines_;
  DirectiveLineFilter directives_;
};

}  // namespace

std::unique_ptr<ScriptLineSource> OpenScriptSource(std::string_view path) {
  // A directory opens and reads as an empty script: the run would fail
  // later for want of StartUp, or a check would pass it as sound.
  // A device (a link to /dev/zero) would be read without end: a script
  // is only ever a regular file.
  const std::string prepared = path_Prepare(path);
  int error = 0;
  const unsigned mode = sys_FileMode(prepared, error);
  if (error == 0 && !S_ISREG(mode)) {
    script_PrintCompileMessage(msg_Format("Open file: %.*s: %s", static_cast<int>(path.size()), path.data(),
                                          S_ISDIR(mode) ? "Is a directory" : "not a regular file"),
                               MSG_ERROR);
    return nullptr;
  }
  std::unique_ptr<EntryHandler> entries = names_OpenEntries(prepared, NamesFile::Regular);
  if (entries == nullptr) {
    // A file that is there but cannot be opened (no read permission) is
    // said with the reason: "not found" would send the user looking for it.
    SysFile file;
    std::string message;
    int not_found = 0;
    if (rafcc_Exists(path_Prepare(path)) &&
        rafcc_OpenReadRegular(file, path_Prepare(path), message, not_found) != 0 && not_found == 0) {
      script_PrintCompileMessage(message, MSG_ERROR);
      return nullptr;
    }
    script_PrintCompileMessage(msg_Format("File not found: %.*s", static_cast<int>(path.size()), path.data()),
                    MSG_ERROR);
    return nullptr;
  }
  if (ReadsAsUtf8(prepared)) entries = std::make_unique<Utf8Entries>(std::move(entries));
  return std::make_unique<ScriptFileSource>(std::move(entries));
}
