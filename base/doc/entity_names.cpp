// The entity store's questions about other documents' names.
#include "base/doc/doc_handle.h"
#include "base/doc/entity.h"
#include "base/names/path_names.h"

// The handle lives only for this call, and the path is copied out of it. The name and base must
// not view into out, which is cleared before they are read.
void EntityStore::LocalPath(std::string_view name, std::string_view base, std::string& out) const {
  out.clear();
  std::unique_ptr<DocHandle> document = doc_Open(name, base);
  if (document) out = document->PathName();
}

void EntityStore::RelativeName(std::string_view name, std::string_view base, std::string& out) const {
  int error = 0;
  out = path_FullShortName(name, base, error);
  if (error != 0) out.clear();
}

void EntityStore::FileName(std::string_view name, std::string& out) const {
  out = path_SelectParts(name, PATH_NAME | PATH_EXTENSION);
}

void EntityStore::ExistingPath(std::string_view name, std::string_view base, std::string& out) const {
  out.clear();
  std::unique_ptr<DocHandle> document = doc_Open(name, base);
  // A document that opens but does not exist leaves out empty, unlike in LocalPath.
  if (document && document->Exists()) out = document->PathName();
}

void EntityStore::CanonicalName(std::string_view name, std::string_view base, std::string& out) const {
  out.clear();
  std::unique_ptr<DocHandle> document = doc_Open(name, base);
  // A failed GetUrl may have left text in out, so it is cleared again.
  if (document && document->GetUrl(out) != 0) out.clear();
}
