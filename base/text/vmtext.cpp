/*
 * Supplies the storage under the record lists: fixed-size cleared blocks, linking operations on a
 * head/tail pair, and short texts that are themselves chain records. The dlist_ functions only
 * rewire pointers and allocate nothing; dlist_DeleteAll is the one that frees. Text enters through
 * vmtext_New or vmtext_Set, and both check the length limit before anything is stored, so a
 * refused text leaves existing data as it was.
 */
#include "base/text/vmtext.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/text/message.h"

void* swap_GetVm(int bytes, void** handle) {
  // Callers size their records at compile time; a larger request is a
  // programming error that must not go on with a short block.
  if (bytes > kSmallBlockMax) {
    std::fprintf(stderr, "swap_GetVm: too many bytes: %d\n", bytes);
    std::exit(1);
  }
  // The block has the full 64 bytes whatever size was asked for, and calloc clears it.
  void* block = std::calloc(1, kSmallBlockMax);
  if (block == nullptr) {
    msg_SystemError("swap_GetVm");
    std::exit(1);
  }
  if (handle != nullptr) *handle = block;
  return block;
}

void* swap_GetPtr(void* handle) { return handle; }

void swap_FreeVm(void* handle) { std::free(handle); }

// Unlike swap_GetVm, this neither clears the block nor ends the program on failure: the caller
// gets malloc's null.
void* mem_Alloc(std::size_t n) { return std::malloc(n); }

void mem_Free(void* block) { std::free(block); }

void dlist_Init(ChainNode*& head, ChainNode*& tail) { head = tail = nullptr; }

void dlist_Append(ChainNode*& head, ChainNode*& tail, ChainNode* record) {
  record->next = nullptr;
  record->prev = tail;
  if (tail != nullptr)
    tail->next = record;
  else
    head = record;
  tail = record;
}

void dlist_Prepend(ChainNode*& head, ChainNode*& tail, ChainNode* record) {
  record->prev = nullptr;
  record->next = head;
  if (head != nullptr)
    head->prev = record;
  else
    tail = record;
  head = record;
}

// The head and tail move only if they point at this record, so unlinking a record whose links are
// already null leaves another chain's ends alone.
void dlist_Unlink(ChainNode*& head, ChainNode*& tail, ChainNode* record) {
  if (record->prev != nullptr)
    record->prev->next = record->next;
  else if (head == record)
    head = record->next;
  if (record->next != nullptr)
    record->next->prev = record->prev;
  else if (tail == record)
    tail = record->prev;
  record->next = record->prev = nullptr;
}

// The head is replaced only when the new record goes before the first one; the tail cannot change.
void dlist_InsertBefore(ChainNode*& head, ChainNode* record, ChainNode* fresh) {
  fresh->next = record;
  fresh->prev = record->prev;
  if (record->prev != nullptr)
    record->prev->next = fresh;
  else
    head = fresh;
  record->prev = fresh;
}

void dlist_InsertAfter(ChainNode*& tail, ChainNode* record, ChainNode* fresh) {
  fresh->prev = record;
  fresh->next = record->next;
  if (record->next != nullptr)
    record->next->prev = fresh;
  else
    tail = fresh;
  record->next = fresh;
}

// The caller's head and tail are not reset and must not be followed afterwards.
void dlist_DeleteAll(ChainNode* first) {
  dlist_ForEach(first, [](ChainNode* record) { delete record; });
}

namespace {

bool Fits(std::string_view text) {
  if (text.size() <= VmText::kMaxLength) return true;
  msg_ReportF(MSG_ERROR, "VmText: text too long: %zu bytes (at most %zu)", text.size(), VmText::kMaxLength);
  return false;
}

}  // namespace

VmTextPtr vmtext_New(std::string_view text) {
  if (text.empty() || !Fits(text)) return nullptr;
  return VmTextPtr(new VmText(text));
}

int vmtext_Length(const VmText* chain) { return chain == nullptr ? 0 : chain->Length(); }

std::string vmtext_Get(const VmText* chain) { return chain == nullptr ? std::string() : std::string(chain->Text()); }

// An empty text becomes null, not an empty record, so the chain pointer may change here. A record
// that belongs to a list must therefore not be emptied this way while still linked.
int vmtext_Set(VmTextPtr& chain, std::string_view text) {
  if (!Fits(text)) return -1;
  if (text.empty()) {
    chain.reset();
  } else if (chain) {
    chain->text_.assign(text);  // in place: links to a list stay valid
  } else {
    chain = vmtext_New(text);
  }
  return 0;
}

VmTextPtr vmtext_Copy(const VmText* chain) { return chain == nullptr ? nullptr : vmtext_New(chain->Text()); }
