#include "base/doc/typed_names.h"

#include <sys/stat.h>

#include <algorithm>

#include "base/doc/doc_handle.h"
#include "base/doc/doc_source.h"
#include "base/names/settings_source.h"
#include "base/sys/file_tests.h"
#include "base/sys/files/file_io.h"
#include "base/text/escaped_text.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"

namespace {

// The text after a name's last separator.
std::string_view LastComponent(std::string_view name) {
  const size_t separator = esc_Masked(name).find_last_of("/\\");
  return separator == std::string::npos ? name : name.substr(separator + 1);
}

bool IsNameBlank(char c) { return c == ' ' || c == '\t'; }

bool HasEdgeBlank(std::string_view name) {
  return !name.empty() && (IsNameBlank(name.front()) || IsNameBlank(name.back()));
}

// The names DocTypedBlanks scopes hold; a run holds a few at most.
std::vector<std::string>& TypedWithBlanks() {
  static std::vector<std::string> held;
  return held;
}

}  // namespace

DocTypedBlanks::DocTypedBlanks(std::initializer_list<std::string_view> typed) {
  for (std::string_view name : typed) Hold(name);
}

void DocTypedBlanks::Hold(std::string_view name) {
  if (!HasEdgeBlank(name)) return;
  kept_.emplace_back(name);
  TypedWithBlanks().emplace_back(name);
}

DocTypedBlanks::~DocTypedBlanks() {
  std::vector<std::string>& held = TypedWithBlanks();
  for (const std::string& name : kept_) {
    const auto found = std::find(held.rbegin(), held.rend(), name);
    if (found != held.rend()) held.erase(std::next(found).base());
  }
}

bool doc_IsTypedWithBlanks(std::string_view name) {
  const std::vector<std::string>& held = TypedWithBlanks();
  return !held.empty() && HasEdgeBlank(name) && std::find(held.begin(), held.end(), name) != held.end();
}

void doc_KeepTypedName(DocHandle& document, const std::string& path, std::vector<SysTypedName>& typed) {
  // The look at the name comes first: most names have no such dot, and the
  // source's kind is then never asked.
  if (!SysTypedName::HasDottedComponent(path)) return;
  DocSource& source = document.source();
  if (source.AsManaged() || source.AsWeb() || source.AsFileList() || source.AsManagedList() || source.AsLink()) return;
  typed.emplace_back(path);
}

bool doc_RefuseDottedName(const std::string& typed, const char* what, const char* context) {
  const char* lead = context != nullptr ? context : "Error";
  // A blank the name ends in would be dropped on its way to a file, and
  // another file written in its place; one it starts with likewise.
  // The code bytes of an escape are no blanks (U+0420 is ESC 0x04 0x20).
  if (!names_IsUrl(typed)) {
    const std::string mask = esc_Masked(typed);
    const std::string_view last = LastComponent(mask);
    if (!last.empty() && (IsNameBlank(last.back()) || IsNameBlank(last.front()))) {
      msg_ReportF(MSG_ERROR, "%s: %s name %s a blank: %s", lead, what,
                  IsNameBlank(last.back()) ? "ends in" : "starts with", typed);
      return true;
    }
  }
  // Without the dot the name is another file's, which would be written in
  // its place; with it, the file would be one the system never makes.
  if (!SysTypedName::HasDottedComponent(typed) || names_IsUrl(typed)) return false;
  const bool last = SysTypedName::HasDottedComponent(LastComponent(typed));
  msg_ReportF(MSG_ERROR, "%s: %s name %s in a dot: %s", lead, what, last ? "ends" : "has a folder ending",
              typed);
  return true;
}

bool doc_RefuseBlankName(const std::string& typed, const char* what, const char* context) {
  std::string_view name = typed;
  while (!name.empty() && sys_IsSeparator(name.back())) name.remove_suffix(1);
  if (name.empty() || name == "." || name == ".." || name.find_first_not_of(" \t.") != std::string_view::npos) {
    return false;
  }
  msg_ReportF(MSG_ERROR, "%s: %s name is only blanks or dots: '%s'", context != nullptr ? context : "Error", what,
              typed);
  return true;
}

std::string doc_KeepLeadingBlanks(std::string_view typed) {
  if (typed.empty() || !IsNameBlank(typed.front())) return std::string(typed);
  const size_t start = typed.find_first_not_of(" \t");
  if (start == std::string_view::npos || typed[start] == '(' || names_IsUrl(typed.substr(start))) {
    return std::string(typed);
  }
  return "./" + std::string(typed);
}

bool doc_IsOtherCaseFile(const std::string& path, std::string& found) {
  found.clear();
  struct stat status;
  if (sys_Stat(path, status, false) != 0) return false;
  // The last component decides: a folder found in another case may well
  // hold the file as spelled, and a link there as spelled is that name's
  // whatever it points to.
  const std::string native = sys_NativePath(path);
  const std::string spelled = sys_SpelledPath(path);
  const auto last = [](std::string_view name) { return name.substr(name.rfind('/') + 1); };
  if (native.empty() || spelled.empty() || last(native) == last(spelled)) return false;
  found = sys_FromNative(native);
  return !found.empty();
}

int doc_KeepFileInTheWay(const char* context, const std::string& shown, const std::string& path) {
  std::string backup;
  if (rafcc_KeepBackup(path, backup, ProtectedBackup::Replace) != 0) {
    msg_ReportF(MSG_ERROR, "%s: a file was there already: %s: it could not be kept as %s", context, shown,
                backup);
    return -1;
  }
  msg_ReportF(MSG_WARNING, "%s: a file was there already: %s: kept as %s", context, shown, backup);
  return 0;
}

int doc_KeepOtherCaseFile(const char* context, const std::string& typed, std::string& path) {
  std::string found;
  if (!doc_IsOtherCaseFile(path, found)) return 0;
  struct stat status;
  // Only a regular file has a text to keep; the writer judges anything else.
  if (sys_Stat(found, status, false) != 0 || !S_ISREG(status.st_mode)) return 0;
  std::string backup;
  if (rafcc_KeepBackup(found, backup, ProtectedBackup::Replace) != 0) {
    msg_ReportF(MSG_ERROR, "%s: %s is the file %s, in another case: its old text could not be kept as %s", context,
                typed, found, backup);
    return -1;
  }
  msg_ReportF(MSG_WARNING, "%s: %s is the file %s, in another case: its old text kept as %s", context, typed,
              found, backup);
  path = std::move(found);
  return 0;
}

bool DocTypedName::IsHeldForm(std::string_view typed) {
  if (!HasEdgeBlank(typed) && !SysTypedName::HasDottedComponent(typed)) return false;
  // An identity names the store's file, whatever its text ends in.
  const size_t start = typed.find_first_not_of(" \t");
  return start != std::string_view::npos && typed[start] != '(' && !names_IsUrl(typed);
}

DocTypedName::DocTypedName(std::string_view typed) {
  if (!IsHeldForm(typed)) return;
  std::unique_ptr<DocHandle> document;
  {
    // Only to learn what the name is and where it lies: the command's own
    // open reports what is wrong with it.
    const DocTypedBlanks trial({typed});
    const SilenceScope quiet(SilenceScope::What::kReportsAndLines);
    document = doc_Open(typed);
  }
  if (!document) return;
  DocSource& source = document->source();
  if (source.AsManaged() || source.AsWeb() || source.AsFileList() || source.AsManagedList() || source.AsLink()) return;
  const std::string path = document->PathName();
  blanks_.Hold(typed);
  blanks_.Hold(path);
  doc_KeepTypedName(*document, path, dotted_);
  // A command may test the name as typed before it opens it (whether it
  // is the target's file): that is the same file.
  if (path != typed && SysTypedName::HasDottedComponent(typed)) dotted_.emplace_back(typed);
}

void doc_DropNoExtensionDot(std::string& full) {
  if (full.empty() || full.back() != '.' || names_IsUrl(full)) return;
  const std::string last = esc_Masked(LastComponent(full));
  if (!last.empty() && last.back() == '.' && last.find_first_not_of('.') != std::string::npos) full.pop_back();
}
