/*
 * Keeps records in a doubly linked chain with a current position that steers both walking and
 * adding. Add picks one of three ways by the policy; the sorted ones call Locate, which walks from
 * the current record using Compare, and then link the new record on the side the last comparison
 * tells. Ownership passes from the unique_ptr to the chain on linking and back to a unique_ptr on
 * unlinking. The current record is null only while the list is empty, and each operation here
 * keeps it so.
 */
#include "base/text/vmlist.h"

#include <algorithm>

VmList::~VmList() { DeleteAll(); }

void VmList::Add(std::unique_ptr<ChainNode> record) {
  switch (policy_) {
    case AddPolicy::AfterCurrent: AddAfterCurrent(std::move(record)); break;
    case AddPolicy::Sorted: AddSorted(std::move(record)); break;
    case AddPolicy::SortedUnique: AddSortedUnique(std::move(record)); break;
  }
}

// With this base version all records count as equal: a sorted add goes right after the current
// record, and a sorted unique add frees every record after the first.
int VmList::Compare(const ChainNode*, const ChainNode*) const { return 0; }

void VmList::FreeRecord(std::unique_ptr<ChainNode> record) { record.reset(); }

// The tail is not passed to dlist_InsertBefore, because a record put before another can never
// become the last one.
void VmList::LinkBefore(ChainNode* at, ChainNode* record) {
  if (at == nullptr)
    dlist_Append(head_, tail_, record);
  else
    dlist_InsertBefore(head_, at, record);
  current_ = record;
}

void VmList::LinkAfter(ChainNode* at, ChainNode* record) {
  if (at == nullptr)
    dlist_Append(head_, tail_, record);
  else
    dlist_InsertAfter(tail_, at, record);
  current_ = record;
}

void VmList::AddAfterCurrent(std::unique_ptr<ChainNode> record) {
  if (record) LinkAfter(current_, record.release());
}

void VmList::InsertBeforeCurrent(std::unique_ptr<ChainNode> record) {
  if (record) LinkBefore(current_, record.release());
}

void VmList::AddSorted(std::unique_ptr<ChainNode> record) {
  if (!record) return;
  // An empty list has no current record to compare with, so the first record is linked without
  // calling Locate.
  if (tail_ == nullptr) {
    LinkAfter(nullptr, record.release());
    return;
  }
  // With "a" and "c" in the list and "a" current, adding "b" walks to "c", gets -1 and links
  // before it. Adding "d" stops at "c" with 1 and links after it.
  if (Locate(record.get()) < 0)
    LinkBefore(current_, record.release());
  else
    LinkAfter(current_, record.release());
}

void VmList::AddSortedUnique(std::unique_ptr<ChainNode> record) {
  if (!record) return;
  if (tail_ == nullptr) {
    LinkAfter(nullptr, record.release());
    return;
  }
  int order = Locate(record.get());
  if (order == 0)
    FreeRecord(std::move(record));  // the equal record stays current
  else if (order < 0)
    LinkBefore(current_, record.release());
  else
    LinkAfter(current_, record.release());
}

int VmList::Count() const {
  int n = 0;
  for (ChainNode* r = head_; r != nullptr; r = r->next) ++n;
  return n;
}

// The records stay linked to each other, and the caller now has to free them.
ChainNode* VmList::Reset() {
  ChainNode* chain = head_;
  head_ = tail_ = current_ = nullptr;
  return chain;
}

// The list is emptied first, so a FreeRecord override that looks at it finds no record about to be
// freed. The next link is read before the record goes.
void VmList::DeleteAll() {
  ChainNode* record = Reset();
  while (record != nullptr) {
    ChainNode* next = record->next;
    record->next = record->prev = nullptr;
    FreeRecord(std::unique_ptr<ChainNode>(record));
    record = next;
  }
}

int VmList::First() {
  current_ = head_;
  return head_ != nullptr;
}

int VmList::Last() {
  current_ = tail_;
  return tail_ != nullptr;
}

int VmList::Next() {
  if (current_ == nullptr || current_->next == nullptr) return 0;
  current_ = current_->next;
  return 1;
}

int VmList::Prev() {
  if (current_ == nullptr || current_->prev == nullptr) return 0;
  current_ = current_->prev;
  return 1;
}

std::unique_ptr<ChainNode> VmList::Unlink(ChainNode* record) {
  if (record == nullptr) return nullptr;
  dlist_Unlink(head_, tail_, record);
  // dlist_Unlink has already updated the head, so this is the new first record, or null when none
  // is left.
  if (current_ == record) current_ = head_;
  return std::unique_ptr<ChainNode>(record);
}

void VmList::Remove(ChainNode* record) {
  if (record != nullptr) FreeRecord(Unlink(record));
}

void VmList::RemoveCurrent() {
  ChainNode* old = current_;
  if (old == nullptr) return;
  // Chosen before unlinking, because dlist_Unlink clears the links of the old record.
  current_ = old->next != nullptr ? old->next : old->prev;
  dlist_Unlink(head_, tail_, old);
  FreeRecord(std::unique_ptr<ChainNode>(old));
}

// The walk goes one way only and stops when the sign changes, at an equal record or at the end, so
// it finds the right place only in a list that is already sorted. Starting at the current record
// makes adding nearly sorted input cheap.
int VmList::Locate(const ChainNode* key) {
  if (tail_ == nullptr) return 1;
  if (current_ == nullptr) current_ = head_;
  int order = Compare(key, current_);
  if (order > 0) {
    while (order > 0 && current_->next != nullptr) {
      current_ = current_->next;
      order = Compare(key, current_);
    }
  } else if (order < 0) {
    while (order < 0 && current_->prev != nullptr) {
      current_ = current_->prev;
      order = Compare(key, current_);
    }
  }
  return order;
}

int VmList::FindText(std::string_view text) {
  if (tail_ == nullptr) return 1;
  // An empty text gives a null key, which CompareTexts takes as empty.
  VmTextPtr key = vmtext_New(text);
  return Locate(key.get());
}

std::string VmList::CurrentText() const { return vmtext_Get(static_cast<const VmText*>(current_)); }

void VmList::AddText(std::string_view text) {
  VmTextPtr record = vmtext_New(text);
  if (record) Add(std::move(record));
}

// Bytes are compared as unsigned, so 0xE4 comes after "z". When one text begins the other, the
// shorter is first: "ab" against "abc" gives -1.
int VmList::CompareTexts(const VmText* a, const VmText* b) {
  std::string_view x = a == nullptr ? std::string_view() : a->Text();
  std::string_view y = b == nullptr ? std::string_view() : b->Text();
  size_t n = std::min(x.size(), y.size());
  for (size_t i = 0; i < n; ++i) {
    auto p = static_cast<unsigned char>(x[i]);
    auto q = static_cast<unsigned char>(y[i]);
    if (p != q) return p < q ? -1 : 1;
  }
  if (x.size() == y.size()) return 0;
  return x.size() < y.size() ? -1 : 1;
}
