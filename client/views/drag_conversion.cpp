// What a view's dragged items give a drag: their files, names and
// identities, as the selection converters hand them on.
#include "base/sys/file_tests.h"
#include "base/sys/files/random_file.h"
#include "client/items/item_tree.h"
#include "client/launch/launch_document.h"
#include "client/views/view_base.h"

TreeItem* ViewBase::ConvertedItem(int index) const {
  if (index < 1) return nullptr;
  const auto at = static_cast<std::size_t>(index - 1);
  if (drag_.own) return at < drag_.items.size() ? drag_.items[at] : nullptr;
  // The view runs no drag of its own: its selection is asked for.
  std::vector<TreeItem*> selected;
  CollectWalk(root_.get(), [&](TreeItem& item) {
    if (item.Has(ITEM_SELECTED)) selected.push_back(&item);
  });
  return at < selected.size() ? selected[at] : nullptr;
}

std::string ViewBase::WorkingFile(int index) {
  // The document's own file: a drag only reads it (the converter copies
  // it), so no lock is taken and no working copy made.
  TreeItem* item = ConvertedItem(index);
  if (item == nullptr || item->IsKind(FileKinds()) == 0) return {};
  const std::string& path = item->GetFilePath();
  return !path.empty() && rafcc_Exists(path) != 0 ? path : std::string();
}

std::string ViewBase::DocumentName(int index) {
  TreeItem* item = ConvertedItem(index);
  if (item == nullptr || item->IsKind(FileKinds()) == 0) return {};
  return item->GetText(SLOT_DOCUMENT);
}

std::string ViewBase::FileTypeName(int index) {
  TreeItem* item = ConvertedItem(index);
  if (item == nullptr || item->IsKind(FileKinds()) == 0) return {};
  std::string type;
  if (launch_FileTypeName(item->GetFilePath(), item->GetText(SLOT_DOCUMENT), type) != 0) type.clear();
  return type;
}

std::int64_t ViewBase::FileSize(int index) {
  const std::string file = WorkingFile(index);
  if (file.empty()) return 0;
  int error = 0;
  const std::int64_t size = rafcc_FileSize(file, error);
  return error != 0 || size < 0 ? 0 : size;
}

int ViewBase::ReadFile(int index, std::vector<unsigned char>& bytes) {
  bytes.clear();
  const std::int64_t size = FileSize(index);
  if (size <= 0) return -1;
  return rafcc_ReadFileExactly(WorkingFile(index), size, bytes);
}
