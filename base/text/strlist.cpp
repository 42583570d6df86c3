/*
 * Keeps an ordered list of owned texts in a std::list and walks it with one iterator, current_,
 * where items_.end() means that there is no current element. The First, Next, Last and Prev
 * readers go through Take, which moves current_ and copies the text out in wide or 8-bit form.
 * Contains and ContainsNoCase leave current_ alone, while FindNoCase moves it. StrListIter keeps a
 * position of its own, so it can run beside a walk with current_.
 */
#include "base/text/strlist.h"

#include <vector>

#include "base/text/ptrlist.h"

void StrList::Clear() {
  items_.clear();
  // Clearing destroys the node current_ may stand on, so it must be set anew here.
  current_ = items_.end();
}

int StrList::Add(std::string_view latin1) {
  items_.emplace_back(latin1);
  return Count();
}

int StrList::AddFirst(std::string_view latin1) {
  items_.emplace_front(latin1);
  return Count();
}

int StrList::AddString(const WString& text) {
  items_.push_back(text);
  return Count();
}

void StrList::CopyInto(StrList& other) const {
  if (&other == this) return;
  for (const WString& s : items_) other.AddString(s);
}

void StrList::AppendAll(const StrList& other) {
  if (&other == this) {
    // Copy first: appending to the walked list would never end.
    std::vector<WString> copies(items_.begin(), items_.end());
    for (WString& s : copies) items_.push_back(std::move(s));
    return;
  }
  other.CopyInto(*this);
}

// current_ moves before the end check: a failed step thus clears the current element, and the
// caller's out text keeps its old content.
int StrList::Take(Items::iterator at, WString* wide, ByteString* bytes) {
  current_ = at;
  if (at == items_.end()) return 0;
  if (wide != nullptr) wide->Assign(*at);
  if (bytes != nullptr) bytes->AssignWide(*at);
  return 1;
}

int StrList::First(WString& out) { return Take(items_.begin(), &out, nullptr); }

int StrList::Next(WString& out) {
  // Stepping on from end() is undefined, so a finished walk keeps answering 0 until a First, Last
  // or successful find.
  if (current_ == items_.end()) return 0;
  return Take(std::next(current_), &out, nullptr);
}

int StrList::FirstBytes(ByteString& out) { return Take(items_.begin(), nullptr, &out); }

int StrList::LastBytes(ByteString& out) {
  return Take(items_.empty() ? items_.end() : std::prev(items_.end()), nullptr, &out);
}

int StrList::NextBytes(ByteString& out) {
  if (current_ == items_.end()) return 0;
  return Take(std::next(current_), nullptr, &out);
}

int StrList::PrevBytes(ByteString& out) {
  if (current_ == items_.end()) return 0;
  return Take(current_ == items_.begin() ? items_.end() : std::prev(current_), nullptr, &out);
}

int StrList::CurrentBytes(ByteString& out) const {
  if (current_ == items_.end()) return 0;
  out.AssignWide(*current_);
  return 1;
}

const WString* StrList::Current() const { return current_ == items_.end() ? nullptr : &*current_; }

int StrList::SetCurrent(std::string_view latin1) {
  if (current_ == items_.end()) return 0;
  current_->AssignBytes(latin1);
  return 1;
}

int StrList::RemoveCurrent() {
  if (current_ == items_.end()) return 0;
  items_.erase(current_);
  // The erased node's iterator is dead. The walk does not slide to the neighbour; the caller must
  // position it again.
  current_ = items_.end();
  return 1;
}

int StrList::Contains(std::string_view latin1) const {
  WString text(latin1);
  for (const WString& s : items_)
    if (s.Compare(text) == 0) return 1;
  return 0;
}

int StrList::ContainsNoCase(std::string_view latin1) const {
  WString text(latin1);
  for (const WString& s : items_)
    if (s.CompareNoCase(text) == 0) return 1;
  return 0;
}

int StrList::FindNoCase(const WString& text) {
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (it->CompareNoCase(text) == 0) {
      current_ = it;
      return 1;
    }
  current_ = items_.end();
  return 0;
}

void StrList::Sort(int case_sensitive) {
  case_sensitive_ = case_sensitive;
  std::vector<Items::iterator> order;
  for (auto it = items_.begin(); it != items_.end(); ++it) order.push_back(it);
  // The bounds are inclusive, so an empty list passes 0 and -1. Moving each node to the end in
  // sorted order rebuilds the list: b, A, C becomes b, C, A, then C, A, b, then A, b, C.
  list_QuickSort(order, 0, static_cast<int>(order.size()) - 1, [this](Items::iterator a, Items::iterator b) {
    return case_sensitive_ ? a->Compare(*b) : a->CompareNoCase(*b);
  });
  // Splicing moves nodes, not texts, so the current element stays current.
  for (auto it : order) items_.splice(items_.end(), items_, it);
}

// begin() is taken at the first step, not at construction, so elements put in front before that
// are still seen. The element at_ stands on must stay in the list until the next step.
const WString* StrListIter::Step() {
  if (list_ == nullptr) return nullptr;
  if (first_) {
    first_ = false;
    at_ = list_->items_.begin();
  } else if (at_ != list_->items_.end()) {
    ++at_;
  }
  return at_ == list_->items_.end() ? nullptr : &*at_;
}

int StrListIter::Next(WString& out) {
  const WString* s = Step();
  if (s == nullptr) return 0;
  out.Assign(*s);
  return 1;
}

int StrListIter::NextBytes(ByteString& out) {
  const WString* s = Step();
  if (s == nullptr) return 0;
  out.AssignWide(*s);
  return 1;
}
