// The file behind a "(product)document" argument, for the commands that act
// on a document's file and for the object model.
#include "base/doc/doc_handle.h"
#include "base/doc/managed_source.h"
#include "base/names/identity_text.h"
#include "base/text/message.h"
#include "engine/commands/show.h"
#include "engine/attributes/identity_cause.h"

// Turns the argument into a file path in out, which is also what is returned: an empty string
// means failure, so callers test the string and not a code.
std::string& cmd_ResolveDocumentFile(const char* context, std::string_view argument, std::string& out,
                                     std::string* extension) {
  out.clear();
  if (extension) extension->clear();
  const std::size_t start = argument.find_first_not_of(' ');
  // For two blanks and then "(prod)a.txt" start is 2 and the argument passes; an empty or
  // all-blank one gives npos and is refused.
  if (start == std::string_view::npos || argument[start] != '(') {
    msg_ReportF(MSG_ERROR, "%s: Specify (product)document", context);
    return out;
  }
  const std::unique_ptr<DocHandle> document = doc_Open(argument);
  if (!document) return out;
  ManagedSource* managed = document->source().AsManaged();
  if (!managed) return out;
  if (const int resolved = managed->ResolveResult(); resolved != MANAGED_RESOLVED) {
    if (resolved == MANAGED_NO_DOCUMENT) cmd_ReportNoDocument(context, argument);
    return out;
  }
  std::string path;
  if (document->GetPath(path) != 0 || path.empty()) return out;
  // The extension is an extra: if the URL cannot be had or parsed it stays empty, and the path is
  // still returned.
  if (extension) {
    std::string url;
    VersionSpec spec;
    if (document->GetUrl(url) == 0 && spec.Parse(url) == 0) *extension = spec.PathExtension();
  }
  out = std::move(path);
  return out;
}
