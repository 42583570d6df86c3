// AttrFile on document handles: the local file of the handle is what is
// read and replaced.
#include "base/doc/attr_file.h"
#include "base/doc/doc_handle.h"
#include "base/names/uncdoc_nodes.h"
#include "base/text/wstring.h"

int AttrFile::Load(DocHandle* document, bool create) {
  if (!document) return -1;
  if (create && !document->ExistsOnDisk()) {
    InitEmpty();
    return 0;
  }
  // An attribute file is only ever a regular file of the store.
  auto reader = doc_NewRegularFileReader(document, std::string_view(document->PathName()), 4);
  int result = reader->Open();
  if (result == 0) result = ReadFrom(*reader);
  int closed = reader->Close();
  return result != 0 ? result : closed;
}

int AttrFile::Save(DocHandle* document) {
  if (!document) return -1;
  return SaveFile(document->PathName());
}

int AttrFile::WriteEntries(DocHandle& document) {
  auto writer = document.OpenWrite(0, 0, 4);
  int result = writer->Open();
  if (result == 0) result = WriteInto(*writer);
  int closed = writer->Close();
  return closed != 0 ? closed : result;
}
