#include "base/doc/typed_names.h"

#include "base/doc/doc_handle.h"
#include "base/doc/doc_source.h"
#include "base/names/settings_source.h"
#include "base/text/escaped_text.h"
#include "base/text/message.h"

namespace {

// The text after a name's last separator.
std::string_view LastComponent(std::string_view name) {
  const size_t separator = esc_Masked(name).find_last_of("/\\");
  return separator == std::string::npos ? name : name.substr(separator + 1);
}

}  // namespace

void doc_KeepTypedName(DocHandle& document, const std::string& path, std::vector<SysTypedName>& typed) {
  // The look at the name comes first: most names have no such dot, and the
  // source's kind is then never asked.
  if (!SysTypedName::HasDottedComponent(path)) return;
  DocSource& source = document.source();
  if (source.AsManaged() || source.AsWeb() || source.AsFileList() || source.AsManagedList() || source.AsLink()) return;
  typed.emplace_back(path);
}

bool doc_RefuseDottedName(const std::string& typed, const char* what) {
  // Without the dot the name is another file's, which would be written in
  // its place; with it, the file would be one the system never makes.
  if (!SysTypedName::HasDottedComponent(typed) || names_IsUrl(typed)) return false;
  const bool last = SysTypedName::HasDottedComponent(LastComponent(typed));
  msg_ReportF(MSG_ERROR, "Error: %s name %s in a dot: %s", what, last ? "ends" : "has a folder ending", typed.c_str());
  return true;
}

void doc_DropNoExtensionDot(std::string& full) {
  if (full.empty() || full.back() != '.' || names_IsUrl(full)) return;
  const std::string last = esc_Masked(LastComponent(full));
  if (!last.empty() && last.back() == '.' && last.find_first_not_of('.') != std::string::npos) full.pop_back();
}
