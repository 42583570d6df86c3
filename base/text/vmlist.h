// VmList: an ordered list of ChainNode records with a current position and
// pluggable add, compare and free operations. The list owns its records:
// whatever is removed is freed through FreeRecord unless it is unlinked and
// handed back.
//
// Every add leaves the added record current. Locate moves the current record
// next to a key. The text lists hold VmText records compared byte by byte:
// a sorted text list keeps equal texts (a newer one after an older one), a
// sorted text set keeps only the first of equal texts.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/text/vmtext.h"

class VmList {
 public:
  enum class AddPolicy { AfterCurrent, Sorted, SortedUnique };

  explicit VmList(AddPolicy policy = AddPolicy::AfterCurrent) : policy_(policy) {}
  // Frees every record. A derived list with its own FreeRecord calls
  // DeleteAll in its own destructor, while its override is still there.
  virtual ~VmList();
  VmList(const VmList&) = delete;
  VmList& operator=(const VmList&) = delete;

  // Adds by the list's policy.
  virtual void Add(std::unique_ptr<ChainNode> record);
  // Before the current record, or at the tail when there is none.
  virtual void InsertBeforeCurrent(std::unique_ptr<ChainNode> record);
  // Order of key against a record: negative, 0 or positive. 0 in the base.
  virtual int Compare(const ChainNode* key, const ChainNode* record) const;
  virtual void FreeRecord(std::unique_ptr<ChainNode> record);

  void AddAfterCurrent(std::unique_ptr<ChainNode> record);
  void AddSorted(std::unique_ptr<ChainNode> record);
  void AddSortedUnique(std::unique_ptr<ChainNode> record);

  ChainNode* Head() const { return head_; }
  ChainNode* Tail() const { return tail_; }
  ChainNode* Current() const { return current_; }
  int Count() const;

  // Gives every record to the caller as a chain from the returned head and
  // leaves the list empty.
  ChainNode* Reset();
  void DeleteAll();
  // 1 when the list is not empty.
  int First();
  int Last();
  // 1 when moved; at either end 0 and the current record stays.
  int Next();
  int Prev();
  // Unlinks without freeing; when it was current, the head becomes current.
  std::unique_ptr<ChainNode> Unlink(ChainNode* record);
  void Remove(ChainNode* record);
  // The next record (at the end the previous one) becomes current, then the
  // old current record is removed.
  void RemoveCurrent();
  // Moves the current record next to key and returns the last comparison;
  // 1 for an empty list.
  int Locate(const ChainNode* key);

  // For lists of VmText records.
  int FindText(std::string_view text);
  std::string CurrentText() const;
  void AddText(std::string_view text);
  // Byte order (unsigned) of two texts, null counting as empty: -1, 0 or 1.
  static int CompareTexts(const VmText* a, const VmText* b);

 private:
  void LinkBefore(ChainNode* at, ChainNode* record);
  void LinkAfter(ChainNode* at, ChainNode* record);

  AddPolicy policy_;
  ChainNode* head_ = nullptr;
  ChainNode* tail_ = nullptr;
  ChainNode* current_ = nullptr;
};

// A list of VmText records in byte order: sorted (equal texts kept) or a
// set (equal texts dropped).
class VmTextList : public VmList {
 public:
  explicit VmTextList(AddPolicy policy = AddPolicy::Sorted) : VmList(policy) {}
  int Compare(const ChainNode* key, const ChainNode* record) const override {
    return CompareTexts(static_cast<const VmText*>(key), static_cast<const VmText*>(record));
  }
};
