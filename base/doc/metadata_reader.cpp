/*
 * Collects the keyword directives from one block of a document into a list of name and value
 * pairs. The document is first opened to resolve its name, and the resolved path then feeds an
 * entry source that a block reader walks.
 */
#include "base/doc/metadata_reader.h"

#include <memory>

#include "base/doc/doc_handle.h"
#include "base/names/entry_directive.h"
#include "base/names/entry_readers.h"
#include "base/names/settings_source.h"
#include "base/text/cstr.h"

void NamePairList::Add(std::string_view name, std::string_view value) {
  if (!name.empty() && name.front() == '%') name.remove_prefix(1);
  std::string upper(name);
  cstr_ToUpper(upper);
  pairs_.push_front({std::move(upper), std::string(value)});
}

int entry_ReadMetadata(std::string_view document, std::string_view keyword, std::string_view second_name,
                       NamePairList& out) {
  out.FreeAll();
  // Opened as every document is, so a managed identity or a URL names the
  // same file here as anywhere else.
  std::unique_ptr<DocHandle> handle = doc_Open(document, second_name);
  if (!handle) return -1;
  std::unique_ptr<EntryHandler> source = names_OpenEntries(handle->PathName(), NamesFile::AnyKind);
  if (!source) return -1;
  KeywordBlockReader block;
  std::string message;
  if (int rc = block.Find(*source, keyword, message)) return rc;
  DocEntry entry;
  EntryDirective directive;
  int rc = 0;
  while ((rc = block.NextEntry(entry)) == 0) {
    if (directive.Parse(entry.text) == DIRECTIVE_KEYWORD) out.Add(directive.keyword, directive.Value(entry.text));
  }
  // The loop ends on a nonzero result. -2 is the normal end of the entries and becomes 0; on
  // another failure the pairs already found stay in the list.
  return rc == -2 ? 0 : rc;
}
