// PtrList and ObjList: lists of element pointers that do not own their
// elements, with the quick sort they share.
//
// PtrList keeps a cursor: First/Last set it, Next/Prev move it and answer
// null at either end, after which there is no cursor and both keep
// answering null until First or Last. Removing the element under the cursor
// leaves no cursor. Sorting puts the cursor on the head.
//
// Both sort with the virtual Compare and the same quick sort (not stable:
// only a result below 0 moves an element before the pivot), so a derived
// list orders its elements by overriding Compare.
#pragma once

#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "base/text/wstring.h"

// The quick sort of every list: pivot in the middle, Lomuto partition; only
// compare(a, pivot) < 0 moves a before the pivot.
template <class Item, class Compare>
void list_QuickSort(std::vector<Item>& items, int lo, int hi, Compare compare) {
  while (lo < hi) {
    std::swap(items[lo], items[(lo + hi) / 2]);
    int last = lo;
    for (int i = lo + 1; i <= hi; ++i)
      if (compare(items[i], items[lo]) < 0) std::swap(items[++last], items[i]);
    std::swap(items[lo], items[last]);
    list_QuickSort(items, lo, last - 1, compare);
    lo = last + 1;
  }
}

template <class T = void>
class PtrList {
 public:
  PtrList() = default;
  // Frees the list's nodes, never the elements.
  virtual ~PtrList() = default;
  PtrList(const PtrList&) = delete;
  PtrList& operator=(const PtrList&) = delete;

  // Base order: 1 when a's address is below b's, else 0.
  virtual int Compare(const T* a, const T* b) const { return std::less<const T*>()(a, b) ? 1 : 0; }

  int Count() const { return static_cast<int>(items_.size()); }
  // Forgets every element; the elements are not touched.
  void Reset() { RemoveAll(); }
  void FreeNodes() { RemoveAll(); }
  void RemoveAll() {
    items_.clear();
    has_cursor_ = false;
  }
  // Deletes every element, then empties the list.
  void DeleteAll() {
    for (T* element : items_) delete element;
    RemoveAll();
  }

  // Both return the new count.
  int Append(T* element) {
    items_.push_back(element);
    return Count();
  }
  int Prepend(T* element) {
    items_.push_front(element);
    return Count();
  }
  // Unlinks the first node holding element.
  void Remove(const T* element) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (*it != element) continue;
      if (has_cursor_ && cursor_ == it) has_cursor_ = false;
      items_.erase(it);
      return;
    }
  }

  // Makes the n-th element (from 1) the cursor and answers it; null and no
  // cursor when the list is shorter.
  T* GetAt(int n) {
    if (n < 1 || n > Count()) return Place(items_.end());
    return Place(std::next(items_.begin(), n - 1));
  }
  // Links the new element after (or before) the first node holding element;
  // nothing when element is not in the list.
  void InsertAfterElement(const T* element, T* added) {
    auto it = std::find(items_.begin(), items_.end(), element);
    if (it != items_.end()) items_.insert(std::next(it), added);
  }
  void InsertBeforeElement(const T* element, T* added) {
    auto it = std::find(items_.begin(), items_.end(), element);
    if (it != items_.end()) items_.insert(it, added);
  }

  T* First() { return Place(items_.begin()); }
  T* Last() { return items_.empty() ? Place(items_.end()) : Place(std::prev(items_.end())); }
  T* Next() { return has_cursor_ ? Place(std::next(cursor_)) : nullptr; }
  T* Prev() {
    if (!has_cursor_) return nullptr;
    return cursor_ == items_.begin() ? Place(items_.end()) : Place(std::prev(cursor_));
  }

  void Sort() {
    std::vector<T*> items(items_.begin(), items_.end());
    list_QuickSort(items, 0, Count() - 1, [this](const T* a, const T* b) { return Compare(a, b); });
    std::copy(items.begin(), items.end(), items_.begin());
    First();
  }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  T* Place(typename std::list<T*>::iterator at) {
    has_cursor_ = at != items_.end();
    cursor_ = at;
    return has_cursor_ ? *at : nullptr;
  }

  std::list<T*> items_;
  typename std::list<T*>::iterator cursor_{};
  bool has_cursor_ = false;
};

// A PtrList of WString pointers ordered by their texts, case-sensitively
// unless told otherwise.
class StrPtrList : public PtrList<WString> {
 public:
  void SetCaseSensitive(int flag) { case_sensitive_ = flag; }
  int CaseSensitive() const { return case_sensitive_; }
  int Compare(const WString* a, const WString* b) const override {
    return case_sensitive_ ? a->Compare(*b) : a->CompareNoCase(*b);
  }

 private:
  int case_sensitive_ = 1;
};

// A list of object pointers; it does not own them. Compare answers 0 in the
// base class.
template <class T>
class ObjList {
 public:
  ObjList() = default;
  virtual ~ObjList() = default;
  ObjList(const ObjList&) = delete;
  ObjList& operator=(const ObjList&) = delete;

  virtual int Compare(const T* /*a*/, const T* /*b*/) const { return 0; }

  int Count() const { return static_cast<int>(items_.size()); }
  void Append(T* element) { items_.push_back(element); }
  void Prepend(T* element) { items_.push_front(element); }
  // 1 when a node holds element.
  int FindNode(const T* element) const {
    for (T* e : items_)
      if (e == element) return 1;
    return 0;
  }
  // Unlinks the first node holding element.
  void Remove(const T* element) {
    for (auto it = items_.begin(); it != items_.end(); ++it)
      if (*it == element) {
        items_.erase(it);
        return;
      }
  }
  void Clear() { items_.clear(); }
  void Sort() {
    std::vector<T*> items(items_.begin(), items_.end());
    list_QuickSort(items, 0, Count() - 1, [this](const T* a, const T* b) { return Compare(a, b); });
    std::copy(items.begin(), items.end(), items_.begin());
  }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  template <class>
  friend class ObjListIter;
  std::list<T*> items_;
};

// Walks an ObjList: the first Next starts at the head, the first Prev at the
// tail; both answer null at the end. The list must not change meanwhile.
template <class T>
class ObjListIter {
 public:
  explicit ObjListIter(const ObjList<T>& list) { Init(list); }
  void Init(const ObjList<T>& list) {
    list_ = &list;
    first_ = true;
  }
  T* Next() {
    if (first_) {
      first_ = false;
      at_ = list_->items_.begin();
    } else if (at_ != list_->items_.end()) {
      ++at_;
    }
    return at_ == list_->items_.end() ? nullptr : *at_;
  }
  T* Prev() {
    if (first_) {
      first_ = false;
      at_ = list_->items_.end();
      if (at_ != list_->items_.begin()) --at_;
      return list_->items_.empty() ? nullptr : *at_;
    }
    if (at_ == list_->items_.end()) return nullptr;
    if (at_ == list_->items_.begin()) {
      at_ = list_->items_.end();
      return nullptr;
    }
    return *--at_;
  }

 private:
  const ObjList<T>* list_ = nullptr;
  typename std::list<T*>::const_iterator at_{};
  bool first_ = true;
};

// A name and a value.
class NameValue {
 public:
  NameValue(WString name, WString value) : name_(std::move(name)), value_(std::move(value)) {}
  virtual ~NameValue() = default;
  void GetName(WString& out) const { out.Assign(name_); }
  void GetValue(WString& out) const { out.Assign(value_); }
  void SetValue(const WString& value) { value_.Assign(value); }
  const WString& Name() const { return name_; }
  const WString& Value() const { return value_; }

 private:
  WString name_;
  WString value_;
};

// A list of name/value pairs ordered by name (case-sensitive). It owns its
// pairs: every pair appended to it is deleted with the list.
class NameValueList : public PtrList<NameValue> {
 public:
  ~NameValueList() override { DeleteAll(); }
  using PtrList<NameValue>::Append;
  int Append(std::unique_ptr<NameValue> pair) { return PtrList<NameValue>::Append(pair.release()); }
  int Compare(const NameValue* a, const NameValue* b) const override { return a->Name().Compare(b->Name()); }
};
