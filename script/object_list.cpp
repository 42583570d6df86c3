#include "script/object_list.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string_view>
#include <utility>

#include "script/scalar_values.h"
#include "base/text/cstr.h"
#include "script/text_compare.h"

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

}  // namespace

ValueHolder* ObjectListBinding::Place(std::size_t at) {
  cursor_ = at < elements_.size() ? at : kNoCursor;
  return cursor_ == kNoCursor ? nullptr : elements_[cursor_].get();
}

ValueHolder* ObjectListBinding::First() { return Place(0); }

ValueHolder* ObjectListBinding::Next() { return cursor_ == kNoCursor ? nullptr : Place(cursor_ + 1); }

ValueHolder* ObjectListBinding::Last() { return Place(elements_.size() - 1); }

ValueHolder* ObjectListBinding::Prev() { return cursor_ == kNoCursor ? nullptr : Place(cursor_ - 1); }

std::vector<std::unique_ptr<ValueHolder>> ObjectListBinding::RemoveAll() {
  std::vector<std::unique_ptr<ValueHolder>> taken(std::make_move_iterator(elements_.begin()),
                                                  std::make_move_iterator(elements_.end()));
  elements_.clear();
  cursor_ = kNoCursor;
  return taken;
}

void ObjectListBinding::AppendAll(ObjectListBinding& other) {
  elements_.insert(elements_.end(), std::make_move_iterator(other.elements_.begin()),
                   std::make_move_iterator(other.elements_.end()));
  other.elements_.clear();
  other.cursor_ = kNoCursor;
}

void ObjectListBinding::PrependAll(ObjectListBinding& other) {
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

std::unique_ptr<ObjectListBinding> vlist_Sort(std::unique_ptr<ObjectListBinding> list) {
  auto result = std::make_unique<ObjectListBinding>();
  if (list == nullptr) return result;
  // Each text is folded once into a key that sorts bytewise, not once per
  // comparison.
  std::vector<std::pair<std::string, std::unique_ptr<ValueHolder>>> keyed;
  keyed.reserve(list->Count());
  std::string scratch;
  for (auto& element : list->RemoveAll()) {
    std::string key = cstr_CompareKey(ElementText(*element, scratch, &ValueHolder::DisplayText));
    keyed.emplace_back(std::move(key), std::move(element));
  }
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& entry : keyed) result->Append(std::move(entry.second));
  return result;
}

void vlist_ReplaceText(ObjectListBinding* list, TypeCode list_type, std::string_view old_text,
                       std::string_view new_text) {
  if (list == nullptr || list_type != TC_STRINGLIST) return;
  for (auto& element : list->Items()) {
    if (!ScriptTextEqual(element->DisplayText(), old_text)) continue;
    if (auto* text = dynamic_cast<ExpressionValueHolder*>(element.get()); text != nullptr) {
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

// A set of comparison keys (ScriptTextKey) in one open-addressed table: a
// set operation looks up every element of two lists, and a node allocated
// per key would cost more than the look-up itself. The empty text, which
// matches nothing, is never a member.
class KeySet {
 public:
  explicit KeySet(std::size_t expected) {
    std::size_t size = 16;
    while (size < expected * 2) size *= 2;
    slots_.assign(size, 0);
    keys_.reserve(expected);
  }
  bool Contains(std::string_view text) const {
    return !text.empty() && slots_[Find(ScriptTextKey(text))] != 0;
  }
  // false when the text was a member already or is empty.
  bool Insert(std::string_view text) {
    if (text.empty()) return false;
    std::string key = ScriptTextKey(text);
    std::size_t at = Find(key);
    if (slots_[at] != 0) return false;
    keys_.push_back(std::move(key));
    slots_[at] = keys_.size();
    if (keys_.size() * 2 > slots_.size()) Grow();
    return true;
  }

 private:
  // The slot holding the key, or the free slot where it belongs.
  std::size_t Find(std::string_view key) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = std::hash<std::string_view>{}(key) & mask;; at = (at + 1) & mask) {
      if (slots_[at] == 0 || keys_[slots_[at] - 1] == key) return at;
    }
  }
  void Grow() {
    slots_.assign(slots_.size() * 2, 0);
    for (std::size_t i = 0; i < keys_.size(); ++i) slots_[Find(keys_[i])] = i + 1;
  }

  std::vector<std::string> keys_;
  std::vector<std::size_t> slots_;  // 1 + the key's index in keys_; 0: free
};

// The comparison texts of a list as keys, so that a set operation looks each
// element up once instead of walking the other list for it.
KeySet TextKeys(const ObjectListBinding& list) {
  KeySet keys(list.Count());
  std::string scratch;
  for (const auto& element : list.Items()) keys.Insert(ElementText(*element, scratch));
  return keys;
}

// And (keep = true) and Minus (keep = false).
std::unique_ptr<ObjectListBinding> Filter(const ObjectListBinding* list,
                                          const ObjectListBinding* other, bool keep) {
  auto result = std::make_unique<ObjectListBinding>();
  if (list == nullptr || other == nullptr) return result;
  KeySet keys = TextKeys(*other);
  std::string scratch;
  for (const auto& element : list->Items()) {
    if (keys.Contains(ElementText(*element, scratch)) == keep) AppendCopy(*result, *element);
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
    KeySet keys = TextKeys(*result);
    std::string scratch;
    for (const auto& element : other->Items()) {
      std::string_view text = ElementText(*element, scratch);
      if (keys.Contains(text)) continue;
      // Inserted before the copy: text may be read in the element.
      keys.Insert(text);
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
