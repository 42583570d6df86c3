// The attribute members of KVDocument: each loads the document's attribute
// file (or the "dba.oaf" of a product directory under a root) into an
// attribute object, asks or changes it and unloads it, saving a change.
// They stand in a file of their own above kv_document.cpp: the attribute
// objects load through a KVDocument, so the document's own file knows
// nothing of them.
#include <utility>

#include "objects/model/kv_attribute.h"
#include "objects/model/kv_document.h"

// The flag ends with the first failure met. A failed load returns before anything is changed, a
// failed change keeps its own flag, and the result of the save counts only after a successful
// change.
void KVDocument::SetMultiAttribute(std::string_view name, const std::vector<std::string>& values, int& flag) {
  flag = 1;
  TraceCall("SetAttribute", name);
  KVAttribute attribute(nullptr);
  attribute.LoadReadWrite(*this, flag);
  if (flag != 0) return;
  attribute.SetMultiAttribute(name, values, flag);
  // The save reports into its own variable, starting as failed, so that a good save cannot hide a
  // failed change. The unload runs after a failed change too, so each successful load is paired
  // with one.
  int saved = 1;
  attribute.UnLoadReadWrite(saved);
  if (flag == 0) flag = saved;
}

std::string KVDocument::ShowSingleAttribute(std::string_view name, int& flag) {
  flag = 1;
  TraceCall("ShowAttribute", name);
  KVAttribute attribute(nullptr);
  attribute.LoadReadOnly(*this, flag);
  if (flag != 0) return {};
  std::string value = attribute.GetSingleAttribute(name, flag);
  // The result of the unload is dropped, as nothing was changed: the flag tells only whether the
  // attribute was read.
  int unloaded = 1;
  attribute.UnLoadReadOnly(unloaded);
  return value;
}

std::vector<std::string> KVDocument::ShowMultiAttribute(std::string_view name, int& flag) {
  flag = 1;
  TraceCall("ShowAttribute", name);
  KVAttribute attribute(nullptr);
  attribute.LoadReadOnly(*this, flag);
  if (flag != 0) return {};
  // The values are taken into a local vector before the unload, so the result does not depend on
  // the attribute object, which ends with this call.
  std::vector<std::string> values = attribute.GetMultiAttribute(name, flag);
  int unloaded = 1;
  attribute.UnLoadReadOnly(unloaded);
  return values;
}

namespace {

// Loads the file attributes of the document, runs the change and saves it.
template <class Change>
void ChangeFileAttribute(KVDocument& document, std::string_view root, Change&& change, int& flag) {
  // The change must report into the same variable that is passed as flag; the callers' lambdas do
  // so by capturing it by reference. For example, a load leaves 0, the change sets 1 and the save
  // gives 0: the caller gets 1.
  KVFileAttribute attribute(nullptr);
  attribute.LoadReadWrite(root, document, flag);
  if (flag != 0) return;
  change(attribute);
  int saved = 1;
  attribute.UnLoadReadWrite(saved);
  if (flag == 0) flag = saved;
}

// The result type is that of the read, so after a failed load the empty braces give an empty text
// or an empty vector. As with a change, the read itself must set the caller's flag.
template <class Read>
auto ReadFileAttribute(KVDocument& document, std::string_view root, Read&& read, int& flag)
    -> decltype(read(std::declval<KVFileAttribute&>())) {
  KVFileAttribute attribute(nullptr);
  attribute.LoadReadOnly(root, document, flag);
  if (flag != 0) return {};
  auto value = read(attribute);
  int unloaded = 1;
  attribute.UnLoadReadOnly(unloaded);
  return value;
}

}  // namespace

void KVDocument::SetSingleFileAttribute(std::string_view root, std::string_view a, std::string_view b,
                                        std::string_view value, int& flag) {
  flag = 1;
  TraceCall("SetFileAttribute", a, value);
  ChangeFileAttribute(*this, root, [&](KVFileAttribute& file) { file.SetSingleAttribute(a, b, value, flag); },
                      flag);
}

void KVDocument::SetMultiFileAttribute(std::string_view root, std::string_view a, std::string_view b,
                                       const std::vector<std::string>& values, int& flag) {
  flag = 1;
  TraceCall("SetFileAttribute", a);
  // The flag is both captured and passed: the load must have cleared it before the lambda runs,
  // and the lambda then sets it again.
  ChangeFileAttribute(*this, root, [&](KVFileAttribute& file) { file.SetMultiAttribute(a, b, values, flag); },
                      flag);
}

void KVDocument::DeleteFileAttribute(std::string_view root, std::string_view a, std::string_view b, int& flag) {
  flag = 1;
  TraceCall("DeleteFileAttribute", a);
  ChangeFileAttribute(*this, root, [&](KVFileAttribute& file) { file.Remove(a, b, flag); }, flag);
}

std::string KVDocument::ShowSingleFileAttribute(std::string_view root, std::string_view a, std::string_view b,
                                                int& flag) {
  flag = 1;
  TraceCall("ShowFileAttribute", a);
  return ReadFileAttribute(*this, root, [&](KVFileAttribute& file) { return file.GetSingleAttribute(a, b, flag); },
                           flag);
}

std::vector<std::string> KVDocument::ShowMultiFileAttribute(std::string_view root, std::string_view a,
                                                            std::string_view b, int& flag) {
  flag = 1;
  TraceCall("ShowFileAttribute", a);
  return ReadFileAttribute(*this, root, [&](KVFileAttribute& file) { return file.GetMultiAttribute(a, b, flag); },
                           flag);
}
