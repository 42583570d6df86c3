// The version view's filling from the model: the versions and aliases of
// the shown product linked into a graph, document versions, tags of the
// parent product, the own-site marks and the refresh.
#include <unordered_map>

#include "base/text/cstr.h"
#include "client/items/item_kinds.h"
#include "client/items/item_tree.h"
#include "client/model/view_model.h"
#include "client/views/version_view.h"
#include "client/views/view_coordinator.h"
#include "client/views/view_state.h"

namespace {

// Rebuilds the view's item tree from the model and hangs the extra items under it. Fill makes a
// flat list of versions, links it into a graph by the based-on names and then adjusts the site
// marks, in that order, since each step reads what the one before left. Show, Reload and
// FollowSelection run Remember, Fill and Layout before AddDocVers, which places its boxes by the
// laid-out geometry of the versions. Refresh decides from the stamp, the current item and the
// bound version whether Show has to run again. Items are owned by the tree under root_, so plain
// pointers into it are good only until the next Fill.
bool SameName(std::string_view a, std::string_view b) { return cstr_CompareNoCase(a, b) == 0; }

// Gives the map key under which names differing only in case meet, so that a map search agrees
// with SameName: "Rel1" and "REL1" both become "REL1".
std::string Folded(std::string_view name) {
  std::string key(name);
  cstr_ToUpper(key);
  return key;
}

// The version items of a tree by folded name, the first of a name kept:
// one walk instead of a search per record.
std::unordered_map<std::string, TreeItem*> IndexVersions(TreeItem* tree) {
  // The map borrows the items, so the callers build it afresh for each pass and drop it before the
  // tree can be freed.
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

// The comparison has to come before the two assignments. The product is compared without regard to
// case but the version exactly, so "abc" to "ABC" counts as no change, although the new spelling
// is stored, while version "a" to "A" counts as one. The coordinator is told after both fields are
// set.
int VersionViewController::Remember(std::string_view product, std::string_view version) {
  const bool changed = !SameName(product, product_) || version != version_;
  product_ = product;
  version_ = version;
  if (changed && coordinator_ != nullptr) coordinator_->VersionProductChanged(product_);
  return changed ? 1 : 0;
}

void VersionViewController::Show(std::string_view name_to_select) {
  // Taken before Fill frees the tree the state is read from.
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
  // Has to follow Layout, because the boxes are placed from the versions' geometry, and precede
  // Restore, so that the saved state is applied to a tree that holds the document versions too.
  if (!product_.empty() && !document.empty()) AddDocVers(product_, directory_, document);
  // The saved state belongs to the old product and version, so it is put back only when neither
  // changed. If a named item was found, its scroll position from ScrollTo wins over the saved one.
  if (changed == 0 && state != nullptr) {
    state->Restore(root_.get());
    if (named == nullptr) scroll_ = state->scroll;
  }
  ClearSearch();
  UpdateScrollBars();
  Repaint(0, 0, 0, 0);
  NotifySelection();
}

// An empty product leaves the view without items. Link needs the flat list from MakeVersions, and
// MarkOwnSites needs the parents that Link sets.
void VersionViewController::Fill(std::string_view product, std::string_view directory, std::string_view version) {
  itemtree_FreeList(std::move(root_));
  if (product.empty()) return;
  MakeVersions(product, directory, version);
  Link();
  MarkOwnSites();
}

// The items are collected in a local list and reach root_ only when the whole read succeeded.
// After a failed read that list is dropped, the view stays empty and the former stamp is kept.
void VersionViewController::MakeVersions(std::string_view product, std::string_view directory,
                                         std::string_view current) {
  ViewModel& model = Model();
  // Read before the records: a change made while they are read makes the
  // next refresh read them again rather than miss it.
  std::string stamp = model.ProductStamp(product, directory);
  const bool icons = coordinator_ != nullptr && coordinator_->TestOptions(VIEW_OPTION_ICONS);
  std::vector<std::unique_ptr<TreeItem>> made;
  auto take = [&](const VersionRow& row) {
    auto item = itemtree_NewVersion(&painter_, product, row.name);
    if (item == nullptr) return;
    item->SetText(SLOT_LINE, row.line);
    item->SetText(SLOT_BASED_ON, row.based_on);
    if (row.working) item->state |= ITEM_WORKING;
    if (row.flag1) item->state |= ITEM_RECORD_FLAG1;
    if (row.flag2) item->state |= ITEM_RECORD_FLAG2;
    if (SameName(row.name, current)) item->state |= ITEM_CURRENT;
    // The empty third argument means that no alias gets the current mark here; only the version
    // itself can.
    if (!row.aliases.empty()) MakeAliases(item.get(), row.aliases, "");
    if (icons) item->state |= ITEM_SHOW_ICON;
    item->Measure();
    made.push_back(std::move(item));
  };
  std::string failure;
  const int found = model.Versions(product, directory, take, failure);
  // An empty view alone does not tell that the product's list is damaged;
  // a product simply not there shows nothing, as before.
  if (found != 0) {
    if (!failure.empty()) Inform(failure);
    return;
  }
  // Stored only after a complete read, as Refresh takes an equal stamp to mean that the shown
  // records are up to date.
  product_stamp_ = std::move(stamp);
  view_LinkInOrder(root_, std::move(made));
  // Must run while the versions are still one flat list, before Link. LayoutGraph later takes over
  // these left edges and sets only the height. With records A, B, C and advances 60, 50, 40, C
  // stands at 10, B at 50 and A at 100.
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

// Splits a comma-separated list and hangs one alias under the version for each name. Empty pieces
// are skipped and blanks are not trimmed: "a,,b" gives a and b.
void VersionViewController::MakeAliases(TreeItem* version, std::string_view names, std::string_view current) {
  const bool icons = coordinator_ != nullptr && coordinator_->TestOptions(VIEW_OPTION_ICONS);
  std::size_t start = 0;
  // The bound includes the end, so a last empty piece is still visited and then skipped. For "a,b"
  // start goes 0, 2, 4 and the loop ends, as 4 is past the size of 3.
  while (start <= names.size()) {
    std::size_t end = names.find(',', start);
    if (end == std::string_view::npos) end = names.size();
    const std::string_view name = names.substr(start, end - start);
    // Moved on before the tests below, since their continue would otherwise repeat the same piece
    // for ever.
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
    // A version without a base, with a base not in the list, or based on itself gets no parent and
    // becomes a root.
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
      // A reference into the map, so that clearing it below cuts the link itself and not a copy.
      TreeItem*& up = parent[at];
      // Say A is based on B, B on A and C on A, listed in that order. Walk 1 marks A, then B,
      // finds A marked 1 again and cuts B's link: B becomes a root with A under it. Walk 3 starts
      // at C, meets A with the older mark 1 and stops, so C stays under A.
      if (up != nullptr && mark[up] == walk) {
        up = nullptr;
        break;
      }
      at = up;
    }
  }
  std::unique_ptr<TreeItem> roots;
  // Takes the items off the front one at a time. Only ownership moves, not the objects, so the
  // pointers in the parent map hold throughout, and a version may receive successors before or
  // after it is itself moved.
  while (root_ != nullptr) {
    TreeItem* item = root_.get();
    std::unique_ptr<TreeItem> taken = TreeItem::Unlink(root_, item);
    TreeItem* up = parent[item];
    if (up != nullptr) {
      // The cast relies on IndexVersions, which puts only items of KIND_VERSION into the map.
      static_cast<VersionItem*>(up)->AddSuccessor(std::move(taken));
    } else if (SameName(item->GetText(SLOT_LINE), "w")) {
      // Pushing to the front turns the order of these roots round: of two read one after the
      // other, the later stands first.
      TreeItem::PushFront(roots, std::move(taken));
    } else {
      itemtree_InsertByLine(roots, 1, std::move(taken));
    }
  }
  root_ = std::move(roots);
}

// Looks only at versions where a line begins: the roots and those whose line differs from their
// parent's. Without a tree, a coordinator or site records the marks stay as they are.
void VersionViewController::MarkOwnSites() {
  if (root_ == nullptr || coordinator_ == nullptr) return;
  std::unique_ptr<SiteRecords> records = Model().Sites(product_);
  if (records == nullptr) return;
  std::string site;
  itemtree_FullWalk(root_.get(), [&](TreeItem& item) {
    if (!item.IsKind(KIND_VERSION)) return;
    const std::string& line = item.GetText(SLOT_LINE);
    if (line.empty()) return;
    TreeItem* up = item.parent();
    const bool root = up == nullptr;
    if (!root && SameName(up->GetText(SLOT_LINE), line)) return;
    // When the site of a line cannot be told, the item keeps the mark it has.
    if (records->BranchSite(line, site) != 0) return;
    const bool own = coordinator_->IsOwnSite(site) != 0;
    // A root can only lose the mark here, and one on an own site is left as it was; a branch has
    // it set or cleared to match.
    if (root) {
      if (!own) item.state &= ~ITEM_OWN_SITE;
    } else if (own) {
      item.state |= ITEM_OWN_SITE;
    } else {
      item.state &= ~ITEM_OWN_SITE;
    }
  });
}

// Puts the document's version under each shown version the model reports for it; rows naming a
// version that is not in the tree are passed over. Call it only after Layout.
void VersionViewController::AddDocVers(std::string_view product, std::string_view directory,
                                       std::string_view document) {
  const bool icons = coordinator_ != nullptr && coordinator_->TestOptions(VIEW_OPTION_ICONS);
  const std::unordered_map<std::string, TreeItem*> index = IndexVersions(root_.get());
  Model().DocumentVersions(product, directory, document, [&](const DocVersRow& row) {
    TreeItem* version = Lookup(index, row.version);
    if (version == nullptr) return;
    auto docvers = itemtree_NewDocVers(&painter_, product, row.version, row.document, row.number);
    if (docvers == nullptr) return;
    if (!row.path.empty()) docvers->SetText(SLOT_PATH, row.path);
    if (row.working) docvers->state |= ITEM_WORKING;
    if (icons) docvers->state |= ITEM_SHOW_ICON;
    docvers->Measure();
    // Ownership goes to the version here, so the placing below has to use the returned pointer and
    // no longer docvers.
    TreeItem* placed = version->SetDocVers(std::move(docvers));
    const Rect inner = version->geometry().AbsoluteInner();
    // Makes the box as wide as the inside of the version's. Both edges belong to the box, hence
    // the 1: from 20 to 79 is 60 wide.
    placed->MoveTo(inner.left, version->geometry().Outer().bottom + placed->StepY(), inner.right - inner.left + 1);
  });
}

// Refills only when Remember reports a change; otherwise just the document versions are exchanged
// and the graph with its scroll position stays. Any new way out after BeginBusy must pass EndBusy.
void VersionViewController::FollowSelection() {
  if (coordinator_ == nullptr) return;
  coordinator_->BeginBusy();
  const std::string product = coordinator_->CurrentProduct();
  const std::string document = coordinator_->CurrentDocument();
  // Counted before items are freed, because freeing a selected document version changes the
  // selection without a click.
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
    // The former document's boxes go first, since the new document may be held by fewer versions.
    itemtree_FreeSubLists(root_.get(), 0, 1, 1);
    AddDocVers(product_, directory_, document);
    attachments = true;
  } else if (!refilled) {
    // A tree just refilled has no attachments yet, so there is nothing to free; otherwise the
    // result tells whether a repaint is needed.
    attachments = itemtree_FreeSubLists(root_.get(), 0, 1, 0) != 0;
  }
  ClearSearch();
  if (refilled || attachments) {
    Repaint(0, 0, 0, 0);
    if (refilled || CountSelected(KIND_VERSION | KIND_ALIAS | KIND_DOCVERS) != before) NotifySelection();
  }
  coordinator_->EndBusy();
}

// Goes through Show and not just Layout, because the record order positions are set while the
// versions are made. The name is copied first, as Show frees the selected items.
void VersionViewController::ToggleLayoutMode() {
  layout_mode_ = layout_mode_ == 1 ? 2 : 1;
  std::string name;
  std::vector<TreeItem*> selected;
  CollectSelected(KIND_VERSION | KIND_ALIAS, selected);
  if (!selected.empty()) name = selected.front()->GetName();
  Show(name);
}

// Does nothing visible when the shown product has no parent product. Old attachments are freed
// before the tags are added, and the new layout then makes room for them.
void VersionViewController::ShowTags() {
  if (coordinator_ == nullptr) return;
  coordinator_->BeginBusy();
  TreeItem* shown = coordinator_->ShownProductItem();
  std::string parent_product;
  if (shown != nullptr) parent_product = Model().ParentProduct(shown->GetText(SLOT_PRODUCT), shown->GetText(SLOT_VERSION));
  if (!parent_product.empty()) {
    itemtree_FreeSubLists(root_.get(), 0, 1, 1);
    AddTags(product_, parent_product);
    Relayout(nullptr);
  }
  coordinator_->EndBusy();
}

// Several parent versions may bind the same version, and each adds a tag of its own under it.
void VersionViewController::AddTags(std::string_view product, std::string_view parent_product) {
  const bool icons = coordinator_ != nullptr && coordinator_->TestOptions(VIEW_OPTION_ICONS);
  const std::unordered_map<std::string, TreeItem*> index = IndexVersions(root_.get());
  // The one message of this view: the parent product is not there.
  Model().Bindings(parent_product, product, [&](const TagRow& row) {
    TreeItem* bound = Lookup(index, row.bound_version);
    if (bound == nullptr) return;
    auto tag = itemtree_NewTag(&painter_, row.parent_version);
    if (tag == nullptr) return;
    if (icons) tag->state |= ITEM_SHOW_ICON;
    // Tags are shown, never chosen.
    tag->state |= ITEM_NOT_SELECTABLE;
    tag->Measure();
    bound->AddTag(std::move(tag));
  });
}

// Answers 1 when the view was filled again and 0 when it was left alone. The tests run from the
// stamp to the bound version, and the first that finds a difference calls Show and ends the
// method.
int VersionViewController::Refresh() {
  if (coordinator_ == nullptr) return 0;
  const std::string product = coordinator_->CurrentProduct();
  const std::string directory = coordinator_->CurrentProductDirectory();
  if (product.empty()) return 0;
  // A product whose records cannot be read now shows what it showed.
  const std::string stamp = Model().ProductStamp(product, directory);
  if (stamp.empty()) return 0;
  if (stamp != product_stamp_) {
    Show("");
    return 1;
  }
  // No current item can also mean that the last fill failed and left the view empty; Show then
  // tries again.
  TreeItem* current = itemtree_FindCurrent(root_.get());
  if (current == nullptr) {
    Show("");
    return 1;
  }
  TreeItem* shown = coordinator_->ShownProductItem();
  std::string bound;
  if (shown != nullptr && shown->parent() != nullptr) {
    TreeItem* up = shown->parent();
    bound = Model().BoundVersion(up->GetText(SLOT_PRODUCT), up->GetText(SLOT_VERSION), product);
  }
  if (bound.empty()) return 0;
  const std::string name = current->IsKind(KIND_ALIAS) ? current->GetName() : current->GetText(SLOT_VERSION);
  if (SameName(bound, name)) return 0;
  // The parent may bind by alias. If version 4 is current and the parent binds "rel", the names
  // differ, but an alias "rel" on 4 means that the right version is already shown.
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

// Unlike Show, it applies the given state whether or not the product changed, and does no
// scrolling of its own. With no state, scroll_ stays as it was. The state remains the caller's.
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

// A version that is found narrows the later searches to its own aliases and document versions;
// otherwise they cover the whole tree. A name that is not found leaves the earlier result
// standing: version 3 with an unknown alias gives version 3.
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
