/*
 * Turns a dragged item into the values a receiver can ask for. ListTargets names what the item can
 * give and Convert fetches one value; both question the view, and both reach the subclasses' own
 * kinds through ListIdentities and Identity. A FILE_NAME request runs on into TemporaryCopy, which
 * keeps its books in made_ and copies_. Convert does not depend on an earlier ListTargets, so a
 * target that was listed can still answer -1.
 */
#include "client/views/selection_converter.h"

#include <cstdint>
#include <cstring>

#include "base/names/path_names.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/files/private_dir.h"
#include "base/text/message.h"
#include "client/items/item_rules.h"
#include "client/views/product_view.h"
#include "client/views/view_base.h"

namespace {

// The offering program's name ("NAME").
constexpr std::string_view kProgramName = "Kivrasto";

void SetText(DndValue* value, std::string_view type, std::string_view text) {
  value->type = type;
  value->format = 8;
  value->count = text.size();
  value->data.assign(text.begin(), text.end());
}

}  // namespace

std::string SelectionConverter::TypeTarget(int index) {
  if (view_->FileTypeName(index).empty()) return {};
  std::string target = dnd_StringTargetName();
  return target;
}

void SelectionConverter::ListTargets(int item, std::vector<std::string>* targets) {
  const int index = item + 1;
  targets->push_back("TARGETS");
  targets->push_back("NAME");
  const std::string type = TypeTarget(index);
  // STRING is left to the size check below. Added here as well, it would stand twice for a file
  // with contents, and be offered for an empty file, which Convert refuses.
  if (!type.empty() && type != "STRING") targets->push_back(type);
  if (view_->FileSize(index) != 0) {
    targets->push_back("STRING");
    targets->push_back("TEXT");
    targets->push_back("LENGTH");
  }
  if (!view_->WorkingFile(index).empty()) targets->push_back("FILE_NAME");
  if (!view_->DocumentIdentity(index).empty()) targets->push_back("_TALVRIND_DOC_ID");
  ListIdentities(index, targets);
}

// The value is cleared first and filled only once an answer is certain, so -1 leaves it empty
// whatever it held.
int SelectionConverter::Convert(int item, std::string_view, std::string_view target, DndValue* value) {
  *value = DndValue{};
  if (target == "DELETE") return -1;
  const int index = item + 1;
  const std::string type = TypeTarget(index);
  // Without a known type, type is empty; the guard keeps an empty target from matching it and
  // getting the contents.
  if (target == "STRING" || target == "TEXT" || (!type.empty() && target == type)) {
    std::vector<unsigned char> bytes;
    // A file that is empty, unreadable or shorter than its size a moment
    // ago gives nothing: no zeros stand in for what is missing.
    if (view_->FileSize(index) == 0 || view_->ReadFile(index, bytes) != 0) return -1;
    value->type = type.empty() ? "STRING" : type;
    value->format = 8;
    value->count = bytes.size();
    value->data = std::move(bytes);
    return 0;
  }
  if (target == "LENGTH") {
    const std::int64_t size = view_->FileSize(index);
    // The answer is one signed 32-bit number: 2147483647 is the largest size that fits, and a file
    // one byte longer is refused rather than given a wrong length.
    if (size <= 0 || size > INT32_MAX) return -1;
    const std::int32_t n = static_cast<std::int32_t>(size);
    value->type = "INTEGER";
    value->format = 32;
    value->count = 1;
    value->data.resize(sizeof n);
    std::memcpy(value->data.data(), &n, sizeof n);
    return 0;
  }
  if (target == "NAME") {
    SetText(value, "TEXT", kProgramName);
    return 0;
  }
  if (target == "FILE_NAME") {
    const std::string working = view_->WorkingFile(index);
    if (working.empty()) return -1;
    // A copy that failed names no file: it is no value.
    const std::string copy = TemporaryCopy(working, view_->DocumentName(index));
    if (copy.empty()) return -1;
    SetText(value, "TEXT", copy);
    return 0;
  }
  std::string text;
  if (target == "_TALVRIND_DOC_ID") text = view_->DocumentIdentity(index);
  else text = Identity(index, target);
  // Names that are no target end here too: Identity gives them an empty text, so "nonsense" or
  // "TARGETS" answers -1.
  if (text.empty()) return -1;
  SetText(value, "TEXT", text);
  return 0;
}

std::string SelectionConverter::TemporaryCopy(const std::string& working_file, const std::string& document) {
  const std::string directory = sys_PrivateDir();
  // The receiver sees the document's name (a released version's file has a
  // name of the store's own); only a name that is one plain component is
  // taken.
  std::string name = document;
  // A slash or a dot name could lead the copy out of its directory or onto the directory itself,
  // so "../a.txt" falls back to the working file's own name.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    name = path_SelectParts(working_file, PATH_NAME | PATH_EXTENSION);
  if (directory.empty() || name.empty()) return {};
  // The same file copied again replaces its copy; another file of the same
  // name gets a directory of its own, so that a list of dragged files never
  // names one copy twice.
  std::string copy = directory + "/" + name;
  // Three different files named a.txt get a.txt, 1/a.txt and 2/a.txt. The search ends because
  // made_ is finite and each n gives a new path.
  for (int n = 1;; ++n) {
    auto made = made_.find(copy);
    if (made == made_.end() || made->second == working_file) break;
    const std::string sub = directory + "/" + std::to_string(n);
    rafcc_MakeDir(sub);
    copy = sub + "/" + name;
  }
  if (rafcc_CopyFile(working_file, copy) != 1) {
    msg_ReportF(MSG_ERROR, "Drag: %s could not be copied to %s", working_file, copy);
    return {};
  }
  // Entered only after the copy succeeded, so a failed one leaves its path free. A repeated copy
  // finds its path already there, and the collector gets each path once.
  if (made_.emplace(copy, working_file).second) {
    WString name_of_copy;
    name_of_copy.AssignBytes(copy);
    copies_.Add(name_of_copy);
  }
  return copy;
}

void SelectionConverter::DragEnded() { view_->DragEnded(); }

ProductSelectionConverter::ProductSelectionConverter(ProductViewController* view)
    : SelectionConverter(view), product_(view) {}

int ProductSelectionConverter::Delete() {
  std::vector<TreeItem*> documents;
  product_->CollectSelected(KIND_DOCUMENT, documents);
  // The list is complete before the first document opens, so a selection changed by opening does
  // not alter the walk.
  for (TreeItem* item : documents)
    if (item_IsDocument(item)) product_->OpenDocument(item);
  product_->NotifySelection();
  return 0;
}

void ProductSelectionConverter::ListIdentities(int index, std::vector<std::string>* targets) {
  if (!view_->ProductIdentity(index).empty()) targets->push_back("_TALVRIND_PRODUCT");
}

std::string ProductSelectionConverter::Identity(int index, std::string_view target) {
  return target == "_TALVRIND_PRODUCT" ? view_->ProductIdentity(index) : std::string();
}

void VersionSelectionConverter::ListIdentities(int index, std::vector<std::string>* targets) {
  if (!view_->VersionIdentity(index).empty()) targets->push_back("_TALVRIND_PRODUCT_VERSION");
  if (!view_->AliasIdentity(index).empty()) targets->push_back("_TALVRIND_VERSION_ALIAS");
}

std::string VersionSelectionConverter::Identity(int index, std::string_view target) {
  if (target == "_TALVRIND_PRODUCT_VERSION") return view_->VersionIdentity(index);
  if (target == "_TALVRIND_VERSION_ALIAS") return view_->AliasIdentity(index);
  return {};
}
