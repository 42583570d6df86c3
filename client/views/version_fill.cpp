// The version view's reading of the database: the versions and aliases of
// the shown product linked into a graph, document versions, tags of the
// parent product, the own-site marks and the refresh.
#include <unordered_map>

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/text/cstr.h"
#include "base/text/silence_scope.h"
#include "client/items/item_kinds.h"
#include "client/items/item_tree.h"
#include "client/views/version_view.h"
#include "client/views/view_coordinator.h"
#include "client/views/view_stamps.h"
#include "client/views/view_state.h"
#include "engine/cil/product_checks.h"
#include "objects/model/kv_product.h"
#include "objects/model/kv_version.h"
#include "objects/model/product_global_attributes.h"

namespace {

bool SameName(std::string_view a, std::string_view b) { return cstr_CompareNoCase(a, b) == 0; }

// The name of a version record: field 3, else field 1.
std::string_view NameOf(const CilRecord& record) { return record.Field3().empty() ? record.Field1() : record.Field3(); }

std::string Folded(std::string_view name) {
  std::string key(name);
  cstr_ToUpper(key);
  return key;
}

// The version items of a tree by folded name, the first of a name kept:
// one walk instead of a search per record.
std::unordered_map<std::string, TreeItem*> IndexVersions(TreeItem* tree) {
  std::unordered_map<std::string, TreeItem*> index;
  itemtree_FullWalk(tree, [&](TreeItem& item) {
    if (item.IsKind(KIND_VERSION)) index.emplace(Folded(item.GetText(SLOT_VERSION)), &item);
  });
  return index;
}

TreeItem* Lookup(const std::unordered_map<std::string, TreeItem*>& index, std::string_view name) {
  auto it = index.find(Folded(name));
  return it != index.end() ? it->second : nullptr;
}

}  // namespace

int VersionViewController::Remember(std::string_view product, std::string_view version) {
  const bool changed = !SameName(product, product_) || version != version_;
  product_ = product;
  version_ = version;
  if (changed && coordinator_ != nullptr) coordinator_->VersionProductChanged(product_);
  return changed ? 1 : 0;
}

void VersionViewController::Show(std::string_view name_to_select) {
  std::unique_ptr<ViewState> state = SaveState();
  int changed = 0;
  std::string document;
  if (coordinator_ != nullptr) {
    changed = Remember(coordinator_->CurrentProduct(), coordinator_->CurrentVersion());
    directory_ = coordinator_->CurrentProductDirectory();
    document = coordinator_->CurrentDocument();
  }
  Fill(product_, directory_, version_);
  Layout();
  TreeItem* named = nullptr;
  if (!name_to_select.empty()) {
    named = itemtree_FindKindByName(root_.get(), name_to_select, KIND_VERSION);
    if (named == nullptr) named = itemtree_FindKindByName(root_.get(), name_to_select, KIND_ALIAS);
  }
  if (named != nullptr) ScrollTo(named, 1);
  else ScrollTo(nullptr, 1);
  if (!product_.empty() && !document.empty()) AddDocVers(product_, directory_, document);
  if (changed == 0 && state != nullptr) {
    state->Restore(root_.get());
    if (named == nullptr) scroll_ = state->scroll;
  }
  ClearSearch();
  UpdateScrollBars();
  Repaint(0, 0, 0, 0);
  NotifySelection();
}

void VersionViewController::Fill(std::string_view product, std::string_view directory, std::string_view version) {
  itemtree_FreeList(std::move(root_));
  if (product.empty()) return;
  MakeVersions(product, directory, version);
  Link();
  MarkOwnSites();
}

void VersionViewController::MakeVersions(std::string_view product, std::string_view directory,
                                         std::string_view current) {
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cursor.OpenProduct(product, directory) != 0) return;
  product_stamp_ = view_ProductStamp(product, directory);
  const bool icons = coordinator_ != nullptr && coordinator_->TestOptions(VIEW_OPTION_ICONS);
  std::vector<std::unique_ptr<TreeItem>> made;
  while (cursor.NextNamedVersion() == 0) {
    const CilRecord& record = cursor.Version();
    const std::string_view name = NameOf(record);
    auto item = itemtree_NewVersion(&painter_, product, name);
    if (item == nullptr) continue;
    item->SetText(SLOT_LINE, record.Field1());
    item->SetText(SLOT_BASED_ON, record.Field2());
    if (record.Field3().empty() && !record.Field1().empty()) item->state |= ITEM_WORKING;
    if (record.FlagBit1()) item->state |= ITEM_RECORD_FLAG1;
    if (record.FlagBit2()) item->state |= ITEM_RECORD_FLAG2;
    if (SameName(name, current)) item->state |= ITEM_CURRENT;
    if (!record.Field4().empty()) MakeAliases(item.get(), record.Field4(), "");
    if (icons) item->state |= ITEM_SHOW_ICON;
    item->Measure();
    made.push_back(std::move(item));
  }
  view_LinkInOrder(root_, std::move(made));
  if (layout_mode_ == 2) {
    // Record order: one row, the newest record on the left.
    std::vector<TreeItem*> items;
    for (TreeItem* item = root_.get(); item != nullptr; item = item->next()) items.push_back(item);
    int x = 10;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      (*it)->MoveTo(x, 0, 0);
      x += (*it)->geometry().advance;
    }
  }
}

void VersionViewController::MakeAliases(TreeItem* version, std::string_view names, std::string_view current) {
  const bool icons = coordinator_ != nullptr && coordinator_->TestOptions(VIEW_OPTION_ICONS);
  std::size_t start = 0;
  while (start <= names.size()) {
    std::size_t end = names.find(',', start);
    if (end == std::string_view::npos) end = names.size();
    const std::string_view name = names.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    auto alias = itemtree_NewAlias(&painter_, version->GetText(SLOT_PRODUCT), version->GetText(SLOT_VERSION), name);
    if (alias == nullptr) continue;
    if (!current.empty() && SameName(name, current)) alias->state |= ITEM_CURRENT;
    if (icons) alias->state |= ITEM_SHOW_ICON;
    alias->Measure();
    version->AddAlias(std::move(alias));
  }
}

void VersionViewController::Link() {
  // Each version's parent: the version named by its based-on field. A
  // chain that leads back to the version itself would hang it under its
  // own descendants, out of the tree: such a version stays a root.
  const std::unordered_map<std::string, TreeItem*> index = IndexVersions(root_.get());
  std::unordered_map<TreeItem*, TreeItem*> parent;
  for (TreeItem* item = root_.get(); item != nullptr; item = item->next()) {
    const std::string& based_on = item->GetText(SLOT_BASED_ON);
    TreeItem* found = based_on.empty() ? nullptr : Lookup(index, based_on);
    parent[item] = found != item ? found : nullptr;
  }
  // Each walk up marks what it passes with its own number; meeting its own
  // mark again closes a cycle, meeting an older mark joins a chain already
  // known to end at a root. So every item is passed once.
  std::unordered_map<TreeItem*, int> mark;
  int walk = 0;
  for (TreeItem* item = root_.get(); item != nullptr; item = item->next()) {
    ++walk;
    TreeItem* at = item;
    while (at != nullptr && mark[at] == 0) {
      mark[at] = walk;
      TreeItem*& up = parent[at];
      if (up != nullptr && mark[up] == walk) {
        up = nullptr;
        break;
      }
      at = up;
    }
  }
  std::unique_ptr<TreeItem> roots;
  while (root_ != nullptr) {
    TreeItem* item = root_.get();
    std::unique_ptr<TreeItem> taken = TreeItem::Unlink(root_, item);
    TreeItem* up = parent[item];
    if (up != nullptr) {
      static_cast<VersionItem*>(up)->AddSuccessor(std::move(taken));
    } else if (SameName(item->GetText(SLOT_LINE), "w")) {
      TreeItem::PushFront(roots, std::move(taken));
    } else {
      itemtree_InsertByLine(roots, 1, std::move(taken));
    }
  }
  root_ = std::move(roots);
}

void VersionViewController::MarkOwnSites() {
  if (root_ == nullptr || coordinator_ == nullptr) return;
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  KVProduct product(product_, nullptr);
  ProductGlobalAttributes records(product, "Sorvelain", 2);
  if (!records.IsOpen()) return;
  int status = 0;
  const std::string master = records.GetMasterSite(status);
  if (status != 0 || master.empty()) {
    records.Close();
    return;
  }
  itemtree_FullWalk(root_.get(), [&](TreeItem& item) {
    if (!item.IsKind(KIND_VERSION)) return;
    const std::string& line = item.GetText(SLOT_LINE);
    if (line.empty()) return;
    TreeItem* up = item.parent();
    const bool root = up == nullptr;
    if (!root && SameName(up->GetText(SLOT_LINE), line)) return;
    int failed = 0;
    const std::string site = records.ShowBranchSite(line, failed);
    if (failed != 0) return;
    const bool own = coordinator_->IsOwnSite(site) != 0;
    if (root) {
      if (!own) item.state &= ~ITEM_OWN_SITE;
    } else if (own) {
      item.state |= ITEM_OWN_SITE;
    } else {
      item.state &= ~ITEM_OWN_SITE;
    }
  });
  records.Close();
}

void VersionViewController::AddDocVers(std::string_view product, std::string_view directory,
                                       std::string_view document) {
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cursor.OpenProduct(product, directory) != 0) return;
  const bool icons = coordinator_ != nullptr && coordinator_->TestOptions(VIEW_OPTION_ICONS);
  const std::unordered_map<std::string, TreeItem*> index = IndexVersions(root_.get());
  while (cursor.NextNamedVersion() == 0) {
    const std::string name(NameOf(cursor.Version()));
    TreeItem* version = Lookup(index, name);
    if (version == nullptr) continue;
    while (cursor.NextEntry() == 0) {
      const CilRecord& record = cursor.Entry();
      if (!record.IsDocVersion() || !SameName(record.Field1(), document)) continue;
      const std::string number = std::string(record.Field2()) + std::string(record.Field3());
      auto docvers = itemtree_NewDocVers(&painter_, product, name, record.Field1(), number);
      if (docvers == nullptr) break;
      std::string file;
      if (cil_DocumentPath(cursor.ProductEntry(), cursor.Version(), record, file) == 0)
        docvers->SetText(SLOT_PATH, file);
      if (record.Field4().empty()) docvers->state |= ITEM_WORKING;
      if (icons) docvers->state |= ITEM_SHOW_ICON;
      docvers->Measure();
      TreeItem* placed = version->SetDocVers(std::move(docvers));
      const Rect inner = version->geometry().AbsoluteInner();
      placed->MoveTo(inner.left, version->geometry().Outer().bottom + placed->StepY(), inner.right - inner.left + 1);
      break;
    }
  }
}

void VersionViewController::FollowSelection() {
  if (coordinator_ == nullptr) return;
  coordinator_->BeginBusy();
  const std::string product = coordinator_->CurrentProduct();
  const std::string document = coordinator_->CurrentDocument();
  const int before = CountSelected(KIND_VERSION | KIND_ALIAS | KIND_DOCVERS);
  bool refilled = false;
  bool attachments = false;
  if (Remember(product, coordinator_->CurrentVersion()) != 0) {
    directory_ = coordinator_->CurrentProductDirectory();
    Fill(product_, directory_, version_);
    Layout();
    ScrollTo(nullptr, 1);
    UpdateScrollBars();
    refilled = true;
  }
  if (!product.empty() && !document.empty()) {
    itemtree_FreeSubLists(root_.get(), 0, 1, 1);
    AddDocVers(product_, directory_, document);
    attachments = true;
  } else if (!refilled) {
    attachments = itemtree_FreeSubLists(root_.get(), 0, 1, 0) != 0;
  }
  ClearSearch();
  if (refilled || attachments) {
    Repaint(0, 0, 0, 0);
    if (refilled || CountSelected(KIND_VERSION | KIND_ALIAS | KIND_DOCVERS) != before) NotifySelection();
  }
  coordinator_->EndBusy();
}

void VersionViewController::ToggleLayoutMode() {
  layout_mode_ = layout_mode_ == 1 ? 2 : 1;
  std::string name;
  std::vector<TreeItem*> selected;
  CollectSelected(KIND_VERSION | KIND_ALIAS, selected);
  if (!selected.empty()) name = selected.front()->GetName();
  Show(name);
}

void VersionViewController::ShowTags() {
  if (coordinator_ == nullptr) return;
  coordinator_->BeginBusy();
  TreeItem* shown = coordinator_->ShownProductItem();
  std::string parent_product;
  if (shown != nullptr) {
    SilenceScope quiet(SilenceScope::What::kReportsAndLines);
    KVVersion version(shown->GetText(SLOT_PRODUCT), shown->GetText(SLOT_VERSION), nullptr);
    int flag = 0;
    std::unique_ptr<ScriptBinding> parent = version.ShowParentVersion(flag);
    if (parent != nullptr) parent_product = static_cast<KVVersionBinding&>(*parent).GetProductName();
  }
  if (!parent_product.empty()) {
    itemtree_FreeSubLists(root_.get(), 0, 1, 1);
    AddTags(product_, parent_product);
    Relayout(nullptr);
  }
  coordinator_->EndBusy();
}

void VersionViewController::AddTags(std::string_view product, std::string_view parent_product) {
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  // The one message of this view: the parent product is not there.
  if (cmd_FindProduct("Sorvelain", parent_product, cursor, true) != 0) return;
  SilenceScope quiet(SilenceScope::What::kReportsAndLines);
  const bool icons = coordinator_ != nullptr && coordinator_->TestOptions(VIEW_OPTION_ICONS);
  const std::unordered_map<std::string, TreeItem*> index = IndexVersions(root_.get());
  while (cursor.NextNamedVersion() == 0) {
    const std::string parent_version(NameOf(cursor.Version()));
    while (cursor.NextEntry() == 0) {
      const CilRecord& record = cursor.Entry();
      if (!record.IsEntry() || !SameName(record.Field1(), product)) continue;
      TreeItem* bound = Lookup(index, cursor.EntryVersion());
      if (bound == nullptr) break;
      auto tag = itemtree_NewTag(&painter_, parent_version);
      if (tag == nullptr) break;
      if (icons) tag->state |= ITEM_SHOW_ICON;
      // Tags are shown, never chosen.
      tag->state |= ITEM_NOT_SELECTABLE;
      tag->Measure();
      bound->AddTag(std::move(tag));
      break;
    }
  }
}

int VersionViewController::Refresh() {
  if (coordinator_ == nullptr) return 0;
  const std::string product = coordinator_->CurrentProduct();
  const std::string directory = coordinator_->CurrentProductDirectory();
  if (product.empty()) return 0;
  {
    SilenceScope quiet(SilenceScope::What::kReportsAndLines);
    CilCursor cursor;
    cursor.SetFollowPaths(0);
    if (cursor.OpenProduct(product, directory) != 0) return 0;
  }
  if (view_ProductStamp(product, directory) != product_stamp_) {
    Show("");
    return 1;
  }
  TreeItem* current = itemtree_FindCurrent(root_.get());
  if (current == nullptr) {
    Show("");
    return 1;
  }
  TreeItem* shown = coordinator_->ShownProductItem();
  std::string bound;
  if (shown != nullptr && shown->parent() != nullptr) {
    SilenceScope quiet(SilenceScope::What::kReportsAndLines);
    TreeItem* up = shown->parent();
    KVVersion parent(up->GetText(SLOT_PRODUCT), up->GetText(SLOT_VERSION), nullptr);
    int flag = 0;
    std::unique_ptr<ScriptBinding> child = parent.ShowChildVersion(product, flag);
    if (child != nullptr && flag == 0) bound = static_cast<KVVersionBinding&>(*child).GetVersionName();
  }
  if (bound.empty()) return 0;
  const std::string name = current->IsKind(KIND_ALIAS) ? current->GetName() : current->GetText(SLOT_VERSION);
  if (SameName(bound, name)) return 0;
  for (TreeItem* alias = current->aliases(); alias != nullptr; alias = alias->next())
    if (SameName(alias->GetName(), bound)) return 0;
  Show("");
  return 1;
}

std::unique_ptr<ViewState> VersionViewController::SaveState() {
  auto state = std::make_unique<VersionViewState>(root_.get());
  state->scroll = scroll_;
  return state;
}

void VersionViewController::Reload(ViewState* state) {
  if (coordinator_ != nullptr) {
    Remember(coordinator_->CurrentProduct(), coordinator_->CurrentVersion());
    directory_ = coordinator_->CurrentProductDirectory();
  }
  Fill(product_, directory_, version_);
  Layout();
  if (coordinator_ != nullptr && !coordinator_->CurrentDocument().empty())
    AddDocVers(product_, directory_, coordinator_->CurrentDocument());
  if (state != nullptr) {
    state->Restore(root_.get());
    scroll_ = state->scroll;
  }
  ClearSearch();
  UpdateScrollBars();
  Repaint(0, 0, 0, 0);
  NotifySelection();
}

TreeItem* VersionViewController::FindItem(std::string_view version, std::string_view alias, std::string_view docvers) {
  TreeItem* found = nullptr;
  TreeItem* version_item = nullptr;
  if (!version.empty()) found = version_item = itemtree_FindKindByName(root_.get(), version, KIND_VERSION);
  if (!alias.empty()) {
    TreeItem* in = version_item != nullptr ? version_item->aliases() : root_.get();
    if (TreeItem* item = itemtree_FindKindByName(in, alias, KIND_ALIAS); item != nullptr) found = item;
  }
  if (!docvers.empty()) {
    TreeItem* in = version_item != nullptr ? version_item->docvers() : root_.get();
    if (TreeItem* item = itemtree_FindKindByName(in, docvers, KIND_DOCVERS); item != nullptr) found = item;
  }
  return found;
}
