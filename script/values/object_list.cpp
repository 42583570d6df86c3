#include "script/values/object_list.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "script/values/scalar_values.h"
#include "base/sys/proc/sys_memory.h"
#include "base/text/cstr.h"
#include "base/text/latin1.h"
#include "script/values/text_compare.h"

namespace {

// The text an element is compared (ComparisonText) or sorted (DisplayText)
// by: a text value is read in place, which both answer for it; anything
// else gives its text through scratch.
std::string_view ElementText(const ValueHolder& element, std::string& scratch,
                             std::string (ValueHolder::*text)() const = &ValueHolder::ComparisonText) {
  if (const ExpressionValueHolder* value = AsExpressionHolder(&element);
      value != nullptr && value->Scalar().has_value() && value->Scalar()->kind == ScalarValue::Kind::kString) {
    return value->Scalar()->text;
  }
  scratch = (element.*text)();
  return scratch;
}

// A text's first sixteen bytes folded as the comparison ignoring case
// folds them (zeros after the end), as two numbers that compare as those
// bytes do. With the text's length it decides every comparison of texts no
// longer than that without reading them again.
struct FoldedHead {
  static constexpr std::size_t kBytes = 16;
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  bool operator==(const FoldedHead& other) const { return high == other.high && low == other.low; }
  bool operator<(const FoldedHead& other) const {
    return high != other.high ? high < other.high : low < other.low;
  }
};

FoldedHead FoldHead(std::string_view text) {
  unsigned char bytes[FoldedHead::kBytes] = {};
  if (!text.empty()) std::memcpy(bytes, text.data(), std::min(text.size(), FoldedHead::kBytes));
  FoldedHead head;
  for (std::size_t i = 0; i < 8; ++i) {
    head.high = head.high << 8 | latin1_CompareFold(bytes[i]);
    head.low = head.low << 8 | latin1_CompareFold(bytes[i + 8]);
  }
  return head;
}

// A hash of the whole folded text: texts alike in their head spread over
// the table by the rest.
std::size_t FoldedHash(const FoldedHead& head, std::string_view text) {
  std::uint64_t hash = (head.high * 0x9E3779B97F4A7C15ULL) ^ (head.low + text.size()) * 0xC2B2AE3D27D4EB4FULL;
  for (std::size_t i = FoldedHead::kBytes; i < text.size(); ++i) {
    hash = (hash ^ latin1_CompareFold(static_cast<unsigned char>(text[i]))) * 0x100000001B3ULL;
  }
  hash ^= hash >> 31;
  hash *= 0xBF58476D1CE4E5B9ULL;
  return static_cast<std::size_t>(hash ^ (hash >> 29));
}

}  // namespace

ValueHolder* ObjectListBinding::Place(std::size_t at) {
  cursor_ = at < elements_.size() ? at : kNoCursor;
  return cursor_ == kNoCursor ? nullptr : elements_[cursor_].get();
}

ValueHolder* ObjectListBinding::First() { return Place(0); }

ValueHolder* ObjectListBinding::Next() { return cursor_ == kNoCursor ? nullptr : Place(cursor_ + 1); }

ValueHolder* ObjectListBinding::Last() { return Place(elements_.size() - 1); }

ValueHolder* ObjectListBinding::Prev() { return cursor_ == kNoCursor ? nullptr : Place(cursor_ - 1); }

void ObjectListBinding::RemoveWatch(ListWatch* watch) {
  watches_.erase(std::remove(watches_.begin(), watches_.end(), watch), watches_.end());
}

void ObjectListBinding::TellWatches() {
  // Each is told once: a watch told is no longer one.
  std::vector<ListWatch*> told;
  told.swap(watches_);
  for (ListWatch* watch : told) watch->BeforeChange();
}

std::vector<std::unique_ptr<ValueHolder>> ObjectListBinding::RemoveAll() {
  WillChange();
  std::vector<std::unique_ptr<ValueHolder>> taken(std::make_move_iterator(elements_.begin()),
                                                  std::make_move_iterator(elements_.end()));
  elements_.clear();
  cursor_ = kNoCursor;
  return taken;
}

void ObjectListBinding::AppendAll(ObjectListBinding& other) {
  WillChange();
  other.WillChange();
  elements_.insert(elements_.end(), std::make_move_iterator(other.elements_.begin()),
                   std::make_move_iterator(other.elements_.end()));
  other.elements_.clear();
  other.cursor_ = kNoCursor;
}

void ObjectListBinding::PrependAll(ObjectListBinding& other) {
  WillChange();
  other.WillChange();
  const std::size_t count = other.elements_.size();
  elements_.insert(elements_.begin(), std::make_move_iterator(other.elements_.begin()),
                   std::make_move_iterator(other.elements_.end()));
  if (cursor_ != kNoCursor) cursor_ += count;
  other.elements_.clear();
  other.cursor_ = kNoCursor;
}

int vlist_ContainsText(const ObjectListBinding* list, std::string_view text) {
  if (list == nullptr || text.empty()) return 0;
  for (const auto& element : list->Items()) {
    if (ScriptTextEqual(element->ComparisonText(), text)) return 1;
  }
  return 0;
}

void vlist_ConcatLast(ObjectListBinding* list, std::unique_ptr<ObjectListBinding> other) {
  if (list == nullptr || other == nullptr) return;
  list->AppendAll(*other);
}

void vlist_ConcatFirst(ObjectListBinding* list, std::unique_ptr<ObjectListBinding> other) {
  if (list == nullptr || other == nullptr) return;
  list->PrependAll(*other);
}

std::unique_ptr<ObjectListBinding> vlist_Reverse(std::unique_ptr<ObjectListBinding> list) {
  auto result = std::make_unique<ObjectListBinding>();
  if (list == nullptr) return result;
  for (auto& element : list->RemoveAll()) result->Prepend(std::move(element));
  return result;
}

std::unique_ptr<ObjectListBinding> vlist_RemoveFirstText(std::unique_ptr<ObjectListBinding> list,
                                                         std::string_view text) {
  auto result = std::make_unique<ObjectListBinding>();
  if (list == nullptr) return result;
  bool removed = false;
  for (auto& element : list->RemoveAll()) {
    if (!removed && ScriptTextEqual(element->DisplayText(), text)) {
      removed = true;
      continue;  // destroyed here, with the moved-from slot
    }
    result->Append(std::move(element));
  }
  return result;
}

namespace {

// Doubles an open-addressed table whose slots keep their key's hash: every
// taken slot (its member `taken` not 0) moves to its hash's place in the
// larger table without its key being read again.
template <typename Slot, typename Number>
void DoubleSlots(std::vector<Slot>& slots, Number Slot::*taken) {
  std::vector<Slot> old(slots.size() * 2);
  old.swap(slots);
  const std::size_t mask = slots.size() - 1;
  for (const Slot& slot : old) {
    if (slot.*taken == 0) continue;
    std::size_t at = slot.hash & mask;
    while (slots[at].*taken != 0) at = (at + 1) & mask;
    slots[at] = slot;
  }
}

// The order of a sort: texts equal ignoring case are first gathered into
// groups, in the order they come, through a hash table; then only the groups
// are sorted. A list of few distinct texts (words, codes, names) so sorts in
// about linear time, and equal texts keep their order.
//
// A list of nearly all distinct texts (records, keys) gains nothing from
// the table, which would grow to twice its length and be probed at random:
// once the groups are many and most elements have started one, gathering
// stops, and every further element is a group of its own. Equal texts may
// then be in more than one group; the groups sort by text and then by
// their first element, and every element gathered comes before every one
// that was not, so equal texts still keep their order.
//
// Index numbers elements and groups: 32 bits for every list of a size met
// in practice, which halves the table and the chains that a list of many
// distinct texts fills.
template <typename Index>
class TextGroups {
 public:
  // Every element may start a group: room for as many groups as elements
  // is taken at once, so the groups are never moved while they grow, and
  // only the part filled is touched. A long list's groups and chains take
  // megabytes that the sort fills and drops: they come in large pages.
  explicit TextGroups(std::size_t count) : slots_(kFirstCapacity) {
    const std::size_t bytes = GroupsOffset(count) + count * sizeof(Group);
    if (bytes >= kSysLargeChunk / 2) large_.emplace(bytes);
    std::byte* memory = large_.has_value() ? static_cast<std::byte*>(large_->Data()) : nullptr;
    if (memory == nullptr) {
      heap_ = std::make_unique_for_overwrite<std::byte[]>(bytes);
      memory = heap_.get();
    }
    // The chains first, then the groups: a list of few distinct texts
    // touches the chains and the groups' first pages only.
    next_ = reinterpret_cast<Index*>(memory);
    groups_ = reinterpret_cast<Group*>(memory + GroupsOffset(count));
  }

  // Element number i, of the given text, joins its group.
  void Add(Index i, std::string_view text) {
    const FoldedHead head = FoldHead(text);
    if (slots_.empty()) {
      NewGroup(head, text, i);
      return;
    }
    const auto hash = static_cast<Index>(FoldedHash(head, text));
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.group == 0) {
        NewGroup(head, text, i);
        slot = {hash, static_cast<Index>(group_count_)};
        if (2 * group_count_ > slots_.size()) {
          if (MostlyDistinct(i)) {
            std::vector<Slot>().swap(slots_);
          } else {
            Grow();
          }
        }
        return;
      }
      if (slot.hash != hash) continue;
      Group& group = groups_[slot.group - 1];
      if (group.head == head && group.text.size() == text.size() &&
          (text.size() <= FoldedHead::kBytes ||
           cstr_CompareNoCase(group.text.substr(FoldedHead::kBytes), text.substr(FoldedHead::kBytes)) == 0)) {
        next_[group.last] = i;
        group.last = i;
        return;
      }
    }
  }

  // The element numbers, group after group in the order of their texts.
  template <typename Visit>
  void Walk(Visit&& visit) {
    std::sort(groups_, groups_ + group_count_, [](const Group& a, const Group& b) {
      if (a.head != b.head) return a.head < b.head;
      // Alike in the head: a text that ends there or before is a prefix of
      // the other (a zero it lacks is one it would have).
      if (a.text.size() <= FoldedHead::kBytes || b.text.size() <= FoldedHead::kBytes) {
        if (a.text.size() != b.text.size()) return a.text.size() < b.text.size();
      } else if (const int order =
                     cstr_CompareNoCase(a.text.substr(FoldedHead::kBytes), b.text.substr(FoldedHead::kBytes));
                 order != 0) {
        return order < 0;
      }
      return a.first < b.first;
    });
    for (const Group& group : std::span<const Group>(groups_, group_count_)) {
      // A chain ends at the group's last element: next_ is only written
      // for the elements that another one follows.
      for (Index i = group.first;; i = next_[i]) {
        visit(i);
        if (i == group.last) break;
      }
    }
  }

 private:
  static constexpr std::size_t kFirstCapacity = 64;
  // Gathering stops at a table growth only past this many groups: a list
  // of words starts with nearly every word new.
  static constexpr std::size_t kGatheredAtLeast = 16384;
  struct Group {
    FoldedHead head;
    std::string_view text;  // of its first element
    Index first;
    Index last;
  };
  // A slot keeps its group's hash: a probe past other groups compares
  // numbers, and the table grows without reading a text again.
  struct Slot {
    Index hash = 0;
    Index group = 0;  // 1 + the group's number; 0: free
  };

  static std::size_t GroupsOffset(std::size_t count) {
    return (count * sizeof(Index) + alignof(Group) - 1) / alignof(Group) * alignof(Group);
  }

  // Whether, with element i the last one added, the groups are many and
  // at least three in four elements started one.
  bool MostlyDistinct(Index i) const {
    const std::size_t added = std::size_t{i} + 1;
    return group_count_ >= kGatheredAtLeast && 4 * group_count_ > 3 * added;
  }

  void NewGroup(const FoldedHead& head, std::string_view text, Index i) {
    std::construct_at(groups_ + group_count_, Group{head, text, i, i});
    ++group_count_;
  }

  void Grow() { DoubleSlots(slots_, &Slot::group); }

  std::optional<SysLargeBuffer> large_;
  std::unique_ptr<std::byte[]> heap_;  // when not in large pages
  Group* groups_ = nullptr;
  std::size_t group_count_ = 0;
  Index* next_ = nullptr;  // the element after each in its group
  // Grows with the groups, not with the elements, and stays at most half
  // full; empty once gathering stopped.
  std::vector<Slot> slots_;
};

template <typename Index>
void SortInto(ObjectListBinding& result, std::vector<std::unique_ptr<ValueHolder>> elements) {
  TextGroups<Index> groups(elements.size());
  // The texts of elements that are not text values; a deque keeps each
  // where it was made, as the views into it need.
  std::deque<std::string> made;
  std::string scratch;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    std::string_view text = ElementText(*elements[i], scratch, &ValueHolder::DisplayText);
    if (text.data() == scratch.data()) text = made.emplace_back(std::move(scratch));
    groups.Add(static_cast<Index>(i), text);
  }
  groups.Walk([&](Index i) { result.Append(std::move(elements[i])); });
}

}  // namespace

std::unique_ptr<ObjectListBinding> vlist_Sort(std::unique_ptr<ObjectListBinding> list) {
  auto result = std::make_unique<ObjectListBinding>();
  if (list == nullptr) return result;
  std::vector<std::unique_ptr<ValueHolder>> elements = list->RemoveAll();
  // With 32-bit numbers the table, twice the groups at most, still fits
  // its slots' hashes.
  if (elements.size() < (std::size_t{1} << 30)) {
    SortInto<std::uint32_t>(*result, std::move(elements));
  } else {
    SortInto<std::size_t>(*result, std::move(elements));
  }
  return result;
}

void vlist_ReplaceText(ObjectListBinding* list, TypeCode list_type, std::string_view old_text,
                       std::string_view new_text) {
  if (list == nullptr || list_type != TC_STRINGLIST) return;
  for (auto& element : list->Items()) {
    if (!ScriptTextEqual(element->DisplayText(), old_text)) continue;
    if (auto* text = dynamic_cast<ExpressionValueHolder*>(element.get()); text != nullptr) {
      list->WillChange();
      text->SetScalar(ScalarValue::String(std::string(new_text)));
    }
    return;
  }
}

namespace {

void AppendCopy(ObjectListBinding& to, const ValueHolder& element) {
  if (std::unique_ptr<ValueHolder> copy = element.Copy(); copy != nullptr) {
    to.Append(std::move(copy));
  }
}

// A set of texts compared as ScriptTextKey compares them (ignoring case),
// in one open-addressed table: a set operation looks up every element of
// two lists, and a node or a folded copy made per text would cost more than
// the look-up itself. The texts are read where they are: they must outlive
// the set. The empty text, which matches nothing, is never a member.
class TextSet {
 public:
  explicit TextSet(std::size_t expected) {
    std::size_t size = 16;
    while (size < expected + expected / 2) size *= 2;
    slots_.assign(size, Slot{});
    texts_.reserve(expected);
  }
  bool Contains(std::string_view text) const {
    return !text.empty() && slots_[Find(text, Hash(text))].index != 0;
  }
  // Adds the text unless it is empty or a member already.
  void Insert(std::string_view text) {
    if (text.empty()) return;
    const std::uint32_t hash = Hash(text);
    Slot& slot = slots_[Find(text, hash)];
    if (slot.index != 0) return;
    texts_.push_back(text);
    slot = {hash, static_cast<std::uint32_t>(texts_.size())};
    if (texts_.size() * 3 > slots_.size() * 2) Grow();
  }

 private:
  // A text's slot keeps its hash: a probe past other texts compares
  // numbers, not texts stored elsewhere.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t index = 0;  // 1 + the text's index in texts_; 0: free
  };

  static unsigned char Fold(char c) { return latin1_Lower(static_cast<unsigned char>(c)); }
  // FNV-1a over the folded bytes.
  static std::uint32_t Hash(std::string_view text) {
    std::uint32_t hash = 2166136261U;
    for (char c : text) hash = (hash ^ Fold(c)) * 16777619U;
    return hash;
  }
  static bool Same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i] && Fold(a[i]) != Fold(b[i])) return false;
    }
    return true;
  }
  // The slot holding the text, or the free slot where it belongs.
  std::size_t Find(std::string_view text, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.index == 0 || (slot.hash == hash && Same(texts_[slot.index - 1], text))) return at;
    }
  }
  void Grow() { DoubleSlots(slots_, &Slot::index); }

  std::vector<std::string_view> texts_;
  std::vector<Slot> slots_;
};

// The comparison texts of list elements that are not read in place, kept
// while a set refers to them.
using TextStore = std::deque<std::string>;

// The comparison text of an element for a set: in place, or kept in store.
std::string_view SetText(const ValueHolder& element, TextStore& store) {
  std::string scratch;
  std::string_view text = ElementText(element, scratch);
  if (text.data() != scratch.data()) return text;
  store.push_back(std::move(scratch));
  return store.back();
}

// The comparison texts of a list as a set, so that a set operation looks
// each element up once instead of walking the other list for it.
TextSet TextsOf(const ObjectListBinding& list, TextStore& store) {
  TextSet texts(list.Count());
  for (const auto& element : list.Items()) texts.Insert(SetText(*element, store));
  return texts;
}

// And (keep = true) and Minus (keep = false).
std::unique_ptr<ObjectListBinding> Filter(const ObjectListBinding* list,
                                          const ObjectListBinding* other, bool keep) {
  auto result = std::make_unique<ObjectListBinding>();
  if (list == nullptr || other == nullptr) return result;
  TextStore store;
  TextSet texts = TextsOf(*other, store);
  std::string scratch;
  for (const auto& element : list->Items()) {
    if (texts.Contains(ElementText(*element, scratch)) == keep) AppendCopy(*result, *element);
  }
  return result;
}

}  // namespace

std::unique_ptr<ObjectListBinding> vlist_Union(const ObjectListBinding* list,
                                               const ObjectListBinding* other) {
  auto result = std::make_unique<ObjectListBinding>();
  if (list != nullptr) {
    for (const auto& element : list->Items()) AppendCopy(*result, *element);
  }
  if (other != nullptr) {
    // The texts of the copies, which live in the result.
    TextStore store;
    TextSet texts = TextsOf(*result, store);
    for (const auto& element : other->Items()) {
      std::string_view text = SetText(*element, store);
      if (texts.Contains(text)) continue;
      texts.Insert(text);
      AppendCopy(*result, *element);
    }
  }
  return result;
}

std::unique_ptr<ObjectListBinding> vlist_Intersection(const ObjectListBinding* list,
                                                      const ObjectListBinding* other) {
  return Filter(list, other, true);
}

std::unique_ptr<ObjectListBinding> vlist_Difference(const ObjectListBinding* list,
                                                    const ObjectListBinding* other) {
  return Filter(list, other, false);
}

std::vector<std::string> vlist_DisplayTexts(const ObjectListBinding* list) {
  std::vector<std::string> texts;
  if (list == nullptr) return texts;
  for (const auto& element : list->Items()) texts.push_back(element->DisplayText());
  return texts;
}

BindingList vlist_DropAttributeFiles(BindingList list) {
  BindingList kept;
  for (auto& binding : list) {
    if (binding == nullptr) continue;
    int failed = 0;
    int is_attribute_file = binding->IsAttributeFile(failed);
    if (is_attribute_file == 1 && failed == 0) continue;
    kept.push_back(std::move(binding));
  }
  return kept;
}
