// The product view's filling from the model: the top level and opened
// products, refreshing what changed, reloading from a saved state and the
// deep search.
#include <algorithm>
#include <set>

#include "base/text/cstr.h"
#include "base/text/message.h"
#include "base/text/strlist.h"
#include "client/items/item_paths.h"
#include "client/items/item_tree.h"
#include "client/model/view_model.h"
#include "client/views/product_view.h"
#include "client/views/view_coordinator.h"
#include "client/views/view_state.h"

namespace {

// Opened products keep their version's stamp in their number slot.
const std::string& StampOf(const TreeItem& item) { return item.GetText(SLOT_NUMBER); }

std::string Upper(std::string text) {
  cstr_ToUpper(text);
  return text;
}

bool SameName(std::string_view a, std::string_view b) { return cstr_CompareNoCase(a, b) == 0; }

// The components of an item path: runs of "/" between them, a backslash
// taking the next character as it is.
std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> out;
  for (const WString& component : PathList(path)) out.push_back(component.ToEscaped());
  return out;
}

}  // namespace

// Inline: asked of every row of a fill, here alone.
inline int ProductViewController::IsHidden(std::string_view name) const {
  if (hidden_.empty()) return 0;
  if (hidden_ending_ != std::string_view::npos) {
    const std::string_view ending = std::string_view(hidden_).substr(hidden_ending_);
    // Most names differ from the ending in their last character: they are
    // told apart without comparing the rest.
    if (!ending.empty() && (name.empty() || name.back() != ending.back())) return 0;
    return name.ends_with(ending) ? 1 : 0;
  }
  return cstr_Match(name, hidden_) == 1 ? 1 : 0;
}

std::unique_ptr<TreeItem> ProductViewController::MakeItem(TreeItem* parent, const EntryRow& row,
                                                          const SharedTexts& product_version,
                                                          std::unique_ptr<TreeItem>* old) {
  std::unique_ptr<TreeItem> item;
  bool measured = false;
  if (row.kind == EntryRow::Kind::kDocument) {
    if (parent == nullptr) return nullptr;
    if (IsHidden(row.name)) return nullptr;
    if (old != nullptr && *old != nullptr && product_version.Holders() != 0) {
      item = itemtree_RenewDocument(*old, &painter_, product_version, row.name, row.version, row.path);
      measured = item != nullptr;
      refill_misses_ = measured ? 0 : refill_misses_ + 1;
      if (refill_misses_ > kMostRefillMisses) itemtree_FreeList(std::move(*old));
    }
    if (item == nullptr) {
      measured = product_version.Holders() != 0;
      item = measured ? itemtree_NewMeasuredDocument(&painter_, product_version, row.name, row.version, row.path)
                      : itemtree_NewDocument(&painter_, parent->TextOf(SLOT_PRODUCT), parent->TextOf(SLOT_VERSION),
                                             row.name, row.version, row.path, "");
    }
    if (item == nullptr) return nullptr;
    if (row.working) item->state |= ITEM_WORKING;
  } else if (row.kind == EntryRow::Kind::kProduct || row.kind == EntryRow::Kind::kProductRef) {
    const std::uint32_t flags = row.hash_marked ? std::uint32_t{ITEM_HASH_MARKED} : 0u;
    item = row.kind == EntryRow::Kind::kProduct ? itemtree_NewProduct(&painter_, flags, row.name, row.version)
                                                : itemtree_NewProductRef(&painter_, flags, row.name, row.version);
    if (item == nullptr) return nullptr;
    item->SetText(SLOT_PATH, row.path);
    // A product overridden at the top stands there for all its
    // appearances: those below it cannot be chosen.
    if (parent != nullptr) {
      for (TreeItem* top = root_.get(); top != nullptr; top = top->next()) {
        if (top->Has(ITEM_HASH_MARKED) && top->IsKind(KIND_ANY_PRODUCT) &&
            SameName(top->GetText(SLOT_PRODUCT), row.name)) {
          item->state |= ITEM_NOT_SELECTABLE;
          break;
        }
      }
    }
  } else {
    return nullptr;
  }
  if (coordinator_ != nullptr && coordinator_->TestOptions(VIEW_OPTION_ICONS)) item->state |= ITEM_SHOW_ICON;
  item->SetParent(parent);
  if (!chosen_versions_.empty() && item->IsKind(KIND_ANY_PRODUCT)) TakeChosenVersion(*item);
  if (!measured) item->Measure();
  return item;
}

void ProductViewController::TakeChosenVersion(TreeItem& item) {
  const std::string product = item.GetText(SLOT_PRODUCT);
  const auto chosen = chosen_versions_.find(cstr_CompareKey(product));
  if (chosen == chosen_versions_.end()) return;
  // A version that went away (released, deleted) is not shown: the product
  // goes back to the version the list (or its parent) names, and the
  // person who chose the other one hears so.
  if (Model().VersionStamp(product, chosen->second.version).empty()) {
    const std::string gone = chosen->second.version;
    chosen_versions_.erase(chosen);
    const std::string& shown = item.GetText(SLOT_VERSION);
    Inform(shown.empty() ? msg_Format("Version %s of %s no longer exists: %s shows no version", gone,
                                           product, product)
                              : msg_Format("Version %s of %s no longer exists: showing %s %s", gone,
                                           product, product, shown));
    return;
  }
  item.SetText(SLOT_VERSION, chosen->second.version);
}

int ProductViewController::ChosenVersionGone(bool drop) {
  int gone = 0;
  for (auto it = chosen_versions_.begin(); it != chosen_versions_.end();) {
    if (Model().VersionStamp(it->second.product, it->second.version).empty()) {
      gone = 1;
      if (drop) {
        it = chosen_versions_.erase(it);
        continue;
      }
    }
    ++it;
  }
  return gone;
}

int ProductViewController::Fill(TreeItem* product) {
  ViewModel& model = Model();
  if (product != nullptr) {
    const std::string name = product->GetText(SLOT_PRODUCT);
    const std::string version = product->GetText(SLOT_VERSION);
    // The rows come in list order after the version's: each item goes
    // behind the one made before it. The documents all hold one copy of
    // the product's name and version.
    TreeItem* last = nullptr;
    SharedTexts product_version({{SLOT_PRODUCT, name}, {SLOT_VERSION, version}});
    // The items of the last fill, in order: a document that did not change
    // is taken again rather than freed and made anew; the rest are freed
    // once the rows are read.
    std::unique_ptr<TreeItem> old;
    auto take = [&](const EntryRow& row) {
      if (row.kind == EntryRow::Kind::kVersion) {
        // Read before the records: a change made while they are read makes
        // the next refresh read them again rather than miss it.
        product->SetText(SLOT_NUMBER, model.VersionStamp(name, version));
        itemtree_FreeList(std::move(old));
        old = std::move(product->children_head());
        refill_misses_ = 0;
        // Their documents hold one block of the product and version: when
        // it holds these, the documents made now hold it too.
        for (TreeItem* each = old.get(); each != nullptr; each = each->next()) {
          if (SharedTexts held = each->HeldShared(); held.Holders() != 0) {
            if (held.Holds({{SLOT_PRODUCT, name}, {SLOT_VERSION, version}})) product_version = held;
            break;
          }
        }
        last = nullptr;
      } else if (auto item = MakeItem(product, row, product_version, &old); item != nullptr) {
        last = TreeItem::InsertAfter(product->children_head(), last, std::move(item));
      }
    };
    std::string failure;
    const int found = model.Entries(name, product->GetFilePath(), version, take, failure);
    itemtree_FreeList(std::move(old));
    // A list that could not be read, not the product or the version, is
    // what the person must mend: its file, line and reason. The product is
    // kept as one to fill again: File > Refresh says it again, and a list
    // mended (its stamp, kept as an opened product's, changed) shows.
    std::string path;
    ItemPath(product).GetPath(path);
    if (found != 0 && !failure.empty()) {
      product->SetText(SLOT_NUMBER, model.VersionStamp(name, version));
      unread_products_.insert(std::move(path));
      Inform(failure);
      return 0;
    }
    unread_products_.erase(path);
    if (found == -1) {
      Inform(msg_Format("Unknown product: %s", name));
      return 0;
    }
    if (found != 0) {
      // A product the list names without a version has none to show.
      if (version.empty())
        Inform(msg_Format("Folder %s has no current version. Select a version in VersionView.", name));
      else
        Inform(msg_Format("Version %s of folder %s does not exist. Select a new version in VersionView.",
                               version, name));
      return 0;
    }
    return 1;
  }
  std::vector<std::unique_ptr<TreeItem>> made;
  base_stamp_ = model.BaseStamp();
  itemtree_FreeList(std::move(root_));
  std::string failure;
  model.TopProducts(
      [&](const EntryRow& row) {
        if (auto item = MakeItem(nullptr, row); item != nullptr) made.push_back(std::move(item));
      },
      failure);
  view_LinkInOrder(root_, std::move(made));
  // The list is read quietly, item by item; that it cannot be read at all
  // is said once, naming the file and the cause, since an empty view alone
  // does not tell a person why.
  if (!failure.empty() && failure != base_failure_) msg_Report(failure, MSG_ERROR);
  base_failure_ = std::move(failure);
  return 1;
}

int ProductViewController::Start() {
  Rebuild();
  return 0;
}

void ProductViewController::Rebuild() {
  ClearSearch();
  Fill(nullptr);
  Relayout(nullptr);
}

std::unique_ptr<ViewState> ProductViewController::SaveState() {
  auto state = std::make_unique<ProductViewState>(root_.get());
  state->scroll = scroll_;
  return state;
}

void ProductViewController::Reload(ViewState* state) {
  Fill(nullptr);
  if (auto* saved = dynamic_cast<ProductViewState*>(state); saved != nullptr) {
    // In list order: a product's parents were opened before it.
    for (const std::string& path : saved->opened) {
      TreeItem* item = ItemPath(nullptr).Find(root_.get(), path);
      if (item != nullptr && item->children() == nullptr) Fill(item);
    }
    FillUnread(false);
    saved->Restore(root_.get());
    scroll_.x = static_cast<float>(scroll_Round(saved->scroll.x) / step_x_ * step_x_);
    scroll_.y = static_cast<float>(scroll_Round(saved->scroll.y) / step_y_ * step_y_);
  }
  ClearSearch();
  Layout();
  UpdateScrollBars();
  Repaint(0, 0, 0, 0);
  if (coordinator_ != nullptr) coordinator_->ProductSelectionChanged();
}

int ProductViewController::Refresh() {
  // A chosen version that went away takes the product back to the list's
  // version wherever it shows: everything is made again, as for a change
  // of the list.
  if (Model().BaseStamp() != base_stamp_ || (!chosen_versions_.empty() && ChosenVersionGone() != 0)) {
    std::unique_ptr<ViewState> state = SaveState();
    Reload(state.get());
    // The items made again dropped the choices they met; one whose product
    // shows nowhere goes too, or every refresh would reload for it.
    if (!chosen_versions_.empty()) ChosenVersionGone(true);
    return 1;
  }
  const int before = CountSelected(KIND_ANY_PRODUCT | KIND_DOCUMENT);
  auto state = std::make_unique<ProductViewState>(root_.get());
  bool changed = false;
  for (const std::string& path : state->opened) {
    TreeItem* item = ItemPath(nullptr).Find(root_.get(), path);
    if (item == nullptr) continue;
    if (item->children() == nullptr) {
      changed = Fill(item) != 0 || changed;
      continue;
    }
    const std::string stamp = Model().VersionStamp(item->GetText(SLOT_PRODUCT), item->GetText(SLOT_VERSION));
    if (stamp.empty()) {
      itemtree_FreeList(std::move(item->children_head()));
      changed = true;
    } else if (stamp != StampOf(*item)) {
      // Filled over what it shows: the documents that did not change are
      // taken again. A product or version gone shows nothing.
      if (Fill(item) == 0) itemtree_FreeList(std::move(item->children_head()));
      changed = true;
    }
  }
  changed = FillUnread(true) != 0 || changed;
  state->Restore(root_.get());
  if (changed) Relayout(nullptr);
  if (CountSelected(KIND_ANY_PRODUCT | KIND_DOCUMENT) != before && coordinator_ != nullptr)
    coordinator_->ProductSelectionChanged();
  return changed ? 1 : 0;
}

int ProductViewController::FillUnread(bool changed_only) {
  int shown = 0;
  // Copied: each fill takes its product out of the set or puts it back.
  const std::set<std::string> unread = unread_products_;
  for (const std::string& path : unread) {
    TreeItem* item = ItemPath(nullptr).Find(root_.get(), path);
    // Gone from the view, or opened since: nothing is kept for it.
    if (item == nullptr || item->children() != nullptr) {
      unread_products_.erase(path);
      continue;
    }
    if (changed_only &&
        Model().VersionStamp(item->GetText(SLOT_PRODUCT), item->GetText(SLOT_VERSION)) == StampOf(*item))
      continue;
    shown = Fill(item) != 0 || shown;
  }
  return shown;
}

TreeItem* ProductViewController::OpenPath(std::string_view path) {
  TreeItem* list = root_.get();
  TreeItem* item = nullptr;
  for (const std::string& component : Components(path)) {
    item = nullptr;
    for (TreeItem* each = list; each != nullptr; each = each->next()) {
      if (each->IsKind(KIND_ANY_PRODUCT) && each->HasName(component)) {
        item = each;
        break;
      }
    }
    if (item == nullptr) return nullptr;
    if (item->children() == nullptr) Fill(item);
    list = item->children();
  }
  return item;
}

void ProductViewController::ShowProductPath(std::string_view path) {
  TreeItem* item = path.empty() ? nullptr : OpenPath(path);
  if (item != nullptr) {
    DeselectAll();
    if (item_IsSelectable(item)) item->state |= ITEM_SELECTED;
  }
  Layout();
  if (item != nullptr) ScrollTo(item, 0);
  UpdateScrollBars();
  Repaint(0, 0, 0, 0);
}

void ProductViewController::DeepSearch() {
  std::vector<TreeItem*> selected;
  CollectSelected(KIND_ANY_PRODUCT | KIND_DOCUMENT, selected);
  const int any_selected = selected.empty() ? 0 : 1;
  if (coordinator_ != nullptr) coordinator_->BeginBusy();
  ShowMessage(msg_Format("Deep search: %s", search_));
  const std::string pattern = Upper(search_);
  std::string group;
  std::string hit;
  Model().AllProducts([&](const ProductPlace& place) {
    if (cstr_Match(Upper(std::string(place.name)), pattern) != 1) return false;
    // The search goes on past what it found before: those are selected.
    const bool taken = std::any_of(selected.begin(), selected.end(), [&](TreeItem* item) {
      return item->IsKind(KIND_ANY_PRODUCT) && SameName(item->GetText(SLOT_PRODUCT), place.name);
    });
    if (taken) return false;
    hit = place.name;
    group = place.group;
    return true;
  });
  TreeItem* found = nullptr;
  if (!hit.empty()) {
    TreeItem* list = root_.get();
    bool reached = true;
    for (const std::string& component : Components(group)) {
      TreeItem* item = nullptr;
      for (TreeItem* each = list; each != nullptr; each = each->next()) {
        if (each->IsKind(KIND_ANY_PRODUCT) && SameName(each->GetText(SLOT_PRODUCT), component)) {
          item = each;
          break;
        }
      }
      if (item == nullptr) {
        reached = false;
        break;
      }
      if (item->children() == nullptr) Fill(item);
      list = item->children();
    }
    for (TreeItem* each = reached ? list : nullptr; each != nullptr; each = each->next()) {
      if (each->IsKind(KIND_ANY_PRODUCT) && SameName(each->GetText(SLOT_PRODUCT), hit) &&
          item_IsSelectable(each)) {
        found = each;
        break;
      }
    }
  }
  const int count = static_cast<int>(selected.size());
  if (found == nullptr) {
    if (count != 0) ShowMessage(msg_Format("No more Matching: %s  (%d found)", search_, count));
    else ShowMessage(msg_Format("Deep search: %s  not found", search_));
  } else {
    found->state |= ITEM_SELECTED;
    Layout();
    if (itemtree_IsFullyVisible(found, scroll_, window_width_, window_height_) == 0) ScrollTo(found, 1);
    UpdateScrollBars();
    Repaint(0, 0, 0, 0);
    ShowMessage(msg_Format("Matching: %s  %d found", search_, CountSelected(KIND_ANY_PRODUCT | KIND_DOCUMENT)));
  }
  if (coordinator_ != nullptr) coordinator_->EndBusy();
  // A hit changes the selection, which the script and the version view
  // must hear even when nothing was selected before.
  NotifyIfChanged(found != nullptr ? 1 : any_selected);
}
