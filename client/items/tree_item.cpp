/*
 * Keeps the nodes of an item tree. An item owns its next sibling and its lists of children,
 * aliases, tags and document version, while the links to parent and previous item are plain
 * pointers back. Construction enters an item in a table of ids and destruction takes it out, so an
 * id kept elsewhere leads to the live item or to null. Insertions, removals and frees raise one
 * shared count by which a holder of pointers can tell that lists changed. Texts live in a compact
 * store, with string copies made at the first GetText and kept in step from then on. Boxes are in
 * tree coordinates; the window's come from taking off the rounded scroll offset.
 */
#include "client/items/tree_item.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/sys/file_tests.h"
#include "client/items/item_pool.h"
#include "client/items/never_destroyed.h"
#include "base/text/cstr.h"
#include "client/paint/row_painter.h"
#include "toolkit/frames/tk_graphics.h"
#include "toolkit/windows/tk_palette.h"

// Rounds to the nearest whole pixel, halves away from zero: 99.6 gives 100 and -2.5 gives -3.
// Boxes and backgrounds both shift by this value, so they stay aligned.
int scroll_Round(float offset) { return static_cast<int>(std::lround(offset)); }

void ItemGeometry::SetOuter(int x, int y, int width, int height) { rect_FromSize(outer_, x, y, width, height); }

Rect ItemGeometry::AbsoluteInner() const {
  return Rect{outer_.left + inner_.left, outer_.top + inner_.top, outer_.left + inner_.right,
              outer_.top + inner_.bottom};
}

// Both edges count as inside: an inner box 0..46 in an outer one at 100 is hit from 100 to 146.
// One with right and bottom of -1 is never hit.
bool ItemGeometry::HitsInner(int x, int y) const {
  const Rect r = AbsoluteInner();
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

bool ItemGeometry::Meets(const Rect& clip) const {
  Rect common;
  rect_Intersect(outer_, clip, common);
  return !rect_IsEmpty(common) && !rect_IsEmpty(outer_);
}

namespace {

// The live items by id. One thread makes and frees items. An id is a slot
// of the table (low 32 bits) and the count of items that slot held before
// (high bits): a freed item's slot goes to the next item made, under an id
// never given before, and making an item allocates nothing once the table
// is as large as the most items alive at once.
struct ItemRegistry {
  // Generation 0 means never filled. Fill raises it before giving an id, so the first id of slot 0
  // is 1 << 32 and an id of 0 finds nothing.
  struct Slot {
    TreeItem* item = nullptr;
    std::uint32_t generation = 0;
  };
  std::vector<Slot> slots;
  std::vector<std::uint32_t> free;

  std::uint64_t Add(TreeItem* item) {
    if (free.empty()) return AddSlot(item);
    const std::uint32_t index = free.back();
    free.pop_back();
    return Fill(index, item);
  }
  // A slot more, apart from Add so that taking a free one, as a fill does
  // for thousands of items, saves no registers.
  [[gnu::noinline]] std::uint64_t AddSlot(TreeItem* item) {
    const auto index = static_cast<std::uint32_t>(slots.size());
    slots.emplace_back();
    return Fill(index, item);
  }
  std::uint64_t Fill(std::uint32_t index, TreeItem* item) {
    Slot& slot = slots[index];
    slot.item = item;
    ++slot.generation;
    return (static_cast<std::uint64_t>(slot.generation) << 32) | index;
  }
  // A freed slot keeps its generation but has no item, and a refilled one has a higher generation;
  // either way an old id gives null.
  TreeItem* Find(std::uint64_t id) const {
    const std::uint64_t index = id & 0xFFFFFFFFu;
    if (index >= slots.size()) return nullptr;
    const Slot& slot = slots[index];
    return slot.generation == (id >> 32) ? slot.item : nullptr;
  }
  // A new id for the item of the id, as Remove then Add would give it: the
  // next of its slot.
  std::uint64_t Renumber(TreeItem* item, std::uint64_t id) {
    const std::uint64_t index = id & 0xFFFFFFFFu;
    if (index < slots.size() && slots[index].item == item && slots[index].generation == (id >> 32) &&
        slots[index].generation != 0xFFFFFFFFu)
      return (static_cast<std::uint64_t>(++slots[index].generation) << 32) | index;
    Remove(id);
    return Add(item);
  }
  void Remove(std::uint64_t id) {
    const std::uint64_t index = id & 0xFFFFFFFFu;
    // A second removal must do nothing: a slot twice on the free list would be given to two items.
    if (index >= slots.size() || slots[index].generation != (id >> 32) || slots[index].item == nullptr) return;
    slots[index].item = nullptr;
    // A slot whose count would wrap is retired: its ids would repeat.
    if (slots[index].generation != 0xFFFFFFFFu) free.push_back(static_cast<std::uint32_t>(index));
  }
};

// Being constinit, the table is ready before any constructor of a static object runs.
constinit NeverDestroyed<ItemRegistry> registry_storage;

ItemRegistry& Registry() { return registry_storage.value; }

// Tells that something changed, not how many items did: unlinking an item and then freeing it
// raises it twice.
std::uint64_t list_changes = 0;

}  // namespace

TreeItem::TreeItem(RowPainter* painter) : painter_(painter), id_(Registry().Add(this)) {}

void* TreeItem::operator new(std::size_t size) {
  void* memory = itempool_Allocate(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void* TreeItem::operator new(std::size_t size, const std::nothrow_t&) noexcept { return itempool_Allocate(size); }

void TreeItem::operator delete(void* memory, std::size_t size) noexcept { itempool_Free(memory, size); }

TreeItem* TreeItem::FromId(std::uint64_t id) { return Registry().Find(id); }

std::uint64_t TreeItem::ListChanges() { return list_changes; }

// The item leaves the table before its lists go, so its id no longer finds it while they are being
// freed. The lists go through FreeList to keep the stack flat along siblings; only the depth of
// the tree still nests calls.
TreeItem::~TreeItem() {
  ++list_changes;
  Registry().Remove(id_);
  // Most items have no lists and are freed by a walk of their list that
  // took the next one already.
  if (next_ != nullptr) FreeList(std::move(next_));
  if (children_ != nullptr) FreeList(std::move(children_));
  if (aliases_ != nullptr) FreeList(std::move(aliases_));
  if (docvers_ != nullptr) FreeList(std::move(docvers_));
  if (tags_ != nullptr) FreeList(std::move(tags_));
}

// Keeps the painter, the texts, the size of the box and the links to its neighbours, so an item
// that should stand alone has to be unlinked by the caller.
void TreeItem::StartOver() {
  id_ = Registry().Renumber(this, id_);
  parent_ = nullptr;
  state = 0;
  cache = 0;
  display_ = 0;
  number_ = 0;
  geometry_.MoveTo(0, 0);
  // Most items taken again were only shown: nothing more to let go of.
  if (children_ != nullptr || aliases_ != nullptr || docvers_ != nullptr || tags_ != nullptr || strings_ != nullptr ||
      label_ != nullptr)
    DropOwnLists();
}

void TreeItem::DropOwnLists() {
  label_.reset();
  // The next GetText copies the strings anew from the compact store, which stays.
  strings_.reset();
  if (children_ != nullptr) FreeList(std::move(children_));
  if (aliases_ != nullptr) FreeList(std::move(aliases_));
  if (docvers_ != nullptr) FreeList(std::move(docvers_));
  if (tags_ != nullptr) FreeList(std::move(tags_));
}

void TreeItem::FreeList(std::unique_ptr<TreeItem> first) {
  while (first != nullptr) {
    // The rest must be taken off first; otherwise freeing the item would take the whole list with
    // it.
    std::unique_ptr<TreeItem> rest = std::move(first->next_);
    first.reset();
    first = std::move(rest);
  }
}

TreeItem* TreeItem::Append(std::unique_ptr<TreeItem>& head, std::unique_ptr<TreeItem> item) {
  return InsertBefore(head, nullptr, std::move(item));
}

TreeItem* TreeItem::PushFront(std::unique_ptr<TreeItem>& head, std::unique_ptr<TreeItem> item) {
  return InsertBefore(head, head.get(), std::move(item));
}

// Without an item to go before, the new one is appended by a walk to the end, so the cost grows
// with the list.
TreeItem* TreeItem::InsertBefore(std::unique_ptr<TreeItem>& head, TreeItem* before, std::unique_ptr<TreeItem> item) {
  if (item == nullptr) return nullptr;
  ++list_changes;
  TreeItem* raw = item.get();
  if (before == nullptr) {
    TreeItem* last = head.get();
    while (last != nullptr && last->next_ != nullptr) last = last->next_.get();
    raw->previous_ = last;
    (last == nullptr ? head : last->next_) = std::move(item);
    return raw;
  }
  // The slot is whichever pointer owns the item to go before. Its content moves into the new item
  // before the slot is overwritten, or that item and all after it would be freed.
  std::unique_ptr<TreeItem>& slot = before->previous_ == nullptr ? head : before->previous_->next_;
  raw->previous_ = before->previous_;
  raw->next_ = std::move(slot);
  before->previous_ = raw;
  slot = std::move(item);
  return raw;
}

// Takes the same time at any place in the list. The new item must come alone: a rest hanging on
// its next link would be freed when that link is set.
TreeItem* TreeItem::InsertAfter(std::unique_ptr<TreeItem>& head, TreeItem* after, std::unique_ptr<TreeItem> item) {
  if (item == nullptr) return nullptr;
  ++list_changes;
  TreeItem* raw = item.get();
  std::unique_ptr<TreeItem>& slot = after == nullptr ? head : after->next_;
  raw->previous_ = after;
  raw->next_ = std::move(slot);
  if (raw->next_ != nullptr) raw->next_->previous_ = raw;
  slot = std::move(item);
  return raw;
}

std::unique_ptr<TreeItem> TreeItem::Unlink(std::unique_ptr<TreeItem>& head, TreeItem* item) {
  if (item == nullptr) return nullptr;
  std::unique_ptr<TreeItem>& slot = item->previous_ == nullptr ? head : item->previous_->next_;
  // Catches a first item that isn't the head given, for instance one from another list; nothing is
  // changed then.
  if (slot.get() != item) return nullptr;
  ++list_changes;
  std::unique_ptr<TreeItem> taken = std::move(slot);
  // Moving the next link out leaves the taken item without followers. Its parent is left as it
  // was.
  slot = std::move(taken->next_);
  if (slot != nullptr) slot->previous_ = taken->previous_;
  taken->previous_ = nullptr;
  return taken;
}

TreeItem* TreeItem::AddChild(std::unique_ptr<TreeItem> item) {
  // Set before the move, which leaves the pointer empty. A null item passes through and gives
  // null.
  if (item != nullptr) item->parent_ = this;
  return Append(children_, std::move(item));
}

TreeItem* TreeItem::AddAlias(std::unique_ptr<TreeItem> item) {
  if (item != nullptr) item->parent_ = this;
  return Append(aliases_, std::move(item));
}

// Unlike children and aliases, tags go in at the front, so the latest comes first.
TreeItem* TreeItem::AddTag(std::unique_ptr<TreeItem> item) {
  if (item != nullptr) item->parent_ = this;
  return PushFront(tags_, std::move(item));
}

TreeItem* TreeItem::SetDocVers(std::unique_ptr<TreeItem> item) {
  // The old one is freed even when the new one is null, which is how it is cleared.
  FreeList(std::move(docvers_));
  ++list_changes;
  if (item != nullptr) item->parent_ = this;
  docvers_ = std::move(item);
  return docvers_.get();
}

void TreeItem::TopAnchor(int& x, int& y) {
  const Rect& r = geometry_.Outer();
  x = (r.left + r.right) / 2;
  y = r.top;
}

void TreeItem::BottomAnchor(int& x, int& y) {
  const Rect& r = geometry_.Outer();
  x = (r.left + r.right) / 2;
  y = r.bottom;
}

// The column width goes unused here; kinds that centre themselves in a column need it.
void TreeItem::MoveTo(int x, int y, int) { geometry_.MoveTo(x, y); }

// Only the name is raised, so a pattern with lower case letters doesn't match them.
int TreeItem::MatchesPattern(std::string_view pattern) const {
  std::string name = GetName();
  cstr_ToUpper(name);
  return cstr_Match(name, pattern) ? 1 : 0;
}

// The disk is asked at most once until the cache bit is cleared. The bit is also set when icons
// are off, so showing the icon later doesn't by itself start a lookup.
int TreeItem::ExistsOnDisk() {
  if ((cache & ITEM_CACHE_EXISTS) == 0) {
    cache |= ITEM_CACHE_EXISTS;
    const std::string& path = GetFilePath();
    if ((state & ITEM_SHOW_ICON) != 0 && !path.empty() && rafcc_Exists(path) == 0) {
      state &= ~ITEM_SHOW_ICON;
      state |= ITEM_MISSING;
    }
  }
  return (state & ITEM_MISSING) != 0 ? 0 : 1;
}

const std::string& TreeItem::GetText(int slot) const {
  static const std::string kNone;
  if (slot < 0 || slot >= kSlots) return kNone;
  if (strings_ == nullptr) {
    // Filled before the member takes it, so a failed copy leaves no half-filled strings behind.
    auto strings = std::make_unique<std::string[]>(kSlots);
    for (int each = 0; each < kSlots; ++each) strings[each].assign(texts_.Get(each));
    strings_ = std::move(strings);
  }
  return strings_[slot];
}

// Until a GetText has made string copies only the compact store is written; after that both are. A
// slot out of range is ignored.
void TreeItem::SetText(int slot, std::string_view text) {
  if (slot < 0 || slot >= kSlots) return;
  if (strings_ == nullptr) {
    texts_.Set(slot, text);
    return;
  }
  // The text may be one of the item's own, in either place.
  std::string copy(text);
  texts_.Set(slot, copy);
  strings_[slot] = std::move(copy);
}

void TreeItem::SetTexts(std::initializer_list<ItemTexts::Text> texts) {
  if (strings_ == nullptr) {
    texts_.Assign(texts);
    return;
  }
  for (const ItemTexts::Text& each : texts) SetText(each.slot, each.text);
}

// Any slot may have changed, so existing copies are all taken again.
void TreeItem::SetTextsOver(const SharedTexts& shared, std::initializer_list<ItemTexts::Text> texts) {
  texts_.AssignOver(shared, texts);
  if (strings_ != nullptr) CopyStrings();
}

void TreeItem::CopyStrings() const {
  for (int slot = 0; slot < kSlots; ++slot) strings_[slot].assign(texts_.Get(slot));
}

void TreeItem::MoveText(int slot, std::string text) { SetText(slot, text); }

// An empty text removes the label, and a longer one than kMaxLabel is cut to it.
void TreeItem::SetLabel(std::string_view text) {
  if (text.empty()) {
    label_.reset();
    return;
  }
  label_ = std::make_unique<WString>(text.substr(0, kMaxLabel));
}

std::string TreeItem::GetLabel() const { return label_ != nullptr ? label_->ToLatin1() : std::string(); }

Rect TreeItem::WindowOuter(const ScrollRecord& scroll) const {
  Rect r = geometry_.Outer();
  const int dx = scroll_Round(scroll.x);
  const int dy = scroll_Round(scroll.y);
  return Rect{r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
}

Rect TreeItem::WindowInner(const ScrollRecord& scroll) const {
  Rect r = geometry_.AbsoluteInner();
  const int dx = scroll_Round(scroll.x);
  const int dy = scroll_Round(scroll.y);
  return Rect{r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
}

// The clip is in tree coordinates like the box, so the two are intersected before the scroll is
// taken off. Pen and fill end up black even when nothing was drawn.
void TreeItem::PaintBackground(CanvasView* canvas, const ScrollRecord& scroll, const Rect& clip) const {
  Rect common;
  rect_Intersect(geometry_.Outer(), clip, common);
  if (!rect_IsEmpty(common)) {
    const int dx = scroll_Round(scroll.x);
    const int dy = scroll_Round(scroll.y);
    tk_SetFillColor(canvas, kTkSystemWindowColour);
    tk_DrawRectangle(canvas, common.left - dx, common.top - dy, common.right - dx, common.bottom - dy, 2);
  }
  tk_SetPenColor(canvas, kTkBlack);
  tk_SetFillColor(canvas, kTkBlack);
}

// An item without a painter answers 0, as it does for the line height.
int TreeItem::CharWidth() const { return painter_ != nullptr ? painter_->CharWidth() : 0; }

int TreeItem::LineHeight() const { return painter_ != nullptr ? painter_->LineHeight() : 0; }
