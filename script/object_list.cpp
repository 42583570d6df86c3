#include "script/object_list.h"

#include <algorithm>
#include <unordered_set>

#include "script/scalar_values.h"
#include "script/text_compare.h"

ValueHolder* ObjectListBinding::First() {
  cursor_ = elements_.begin();
  return cursor_ == elements_.end() ? nullptr : cursor_->get();
}

ValueHolder* ObjectListBinding::Next() {
  if (cursor_ == elements_.end()) return nullptr;
  ++cursor_;
  return cursor_ == elements_.end() ? nullptr : cursor_->get();
}

ValueHolder* ObjectListBinding::Last() {
  if (elements_.empty()) {
    cursor_ = elements_.end();
    return nullptr;
  }
  cursor_ = std::prev(elements_.end());
  return cursor_->get();
}

ValueHolder* ObjectListBinding::Prev() {
  if (cursor_ == elements_.end()) return nullptr;
  if (cursor_ == elements_.begin()) {
    cursor_ = elements_.end();
    return nullptr;
  }
  --cursor_;
  return cursor_->get();
}

std::vector<std::unique_ptr<ValueHolder>> ObjectListBinding::RemoveAll() {
  std::vector<std::unique_ptr<ValueHolder>> taken;
  taken.reserve(elements_.size());
  for (auto& element : elements_) taken.push_back(std::move(element));
  elements_.clear();
  cursor_ = elements_.end();
  return taken;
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
  list->Items().splice(list->Items().end(), other->Items());
}

void vlist_ConcatFirst(ObjectListBinding* list, std::unique_ptr<ObjectListBinding> other) {
  if (list == nullptr || other == nullptr) return;
  list->Items().splice(list->Items().begin(), other->Items());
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
  // Each display text is computed once, not once per comparison.
  std::vector<std::pair<std::string, std::unique_ptr<ValueHolder>>> keyed;
  for (auto& element : list->RemoveAll()) {
    std::string key = element->DisplayText();
    keyed.emplace_back(std::move(key), std::move(element));
  }
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return ScriptTextCompare(a.first, b.first) < 0;
  });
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

// The comparison texts of a list as keys, so that a set operation looks each
// element up once instead of walking the other list for it.
std::unordered_set<std::string> TextKeys(const ObjectListBinding& list) {
  std::unordered_set<std::string> keys;
  for (const auto& element : list.Items()) {
    std::string text = element->ComparisonText();
    if (!text.empty()) keys.insert(ScriptTextKey(text));
  }
  return keys;
}

bool HasKey(const std::unordered_set<std::string>& keys, const std::string& text) {
  return !text.empty() && keys.contains(ScriptTextKey(text));
}

// And (keep = true) and Minus (keep = false).
std::unique_ptr<ObjectListBinding> Filter(const ObjectListBinding* list,
                                          const ObjectListBinding* other, bool keep) {
  auto result = std::make_unique<ObjectListBinding>();
  if (list == nullptr || other == nullptr) return result;
  std::unordered_set<std::string> keys = TextKeys(*other);
  for (const auto& element : list->Items()) {
    if (HasKey(keys, element->ComparisonText()) == keep) AppendCopy(*result, *element);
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
    std::unordered_set<std::string> keys = TextKeys(*result);
    for (const auto& element : other->Items()) {
      std::string text = element->ComparisonText();
      if (HasKey(keys, text)) continue;
      AppendCopy(*result, *element);
      if (!text.empty()) keys.insert(ScriptTextKey(text));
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
