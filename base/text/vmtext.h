// Small blocks, node chains and VmText, the short-text record of the base
// library.
//
// Small blocks (swap_GetVm) hold at most 64 bytes and come cleared; asking
// for more is a programming error that ends the program. A handle is the
// block's address, reached through swap_GetPtr.
//
// A node chain is any run of ChainNode records linked both ways and held by
// a head/tail pair (both null when empty). The dlist_ functions link and
// unlink records; whoever holds the pair owns the records.
//
// A VmText holds at most 65535 bytes (the length is a 16-bit field of the
// stored record). An empty text is no VmText at all (null). Longer texts are
// refused with a message, never cut.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

constexpr int kSmallBlockMax = 64;

// Returns a cleared block of bytes (at most 64) and stores its handle.
void* swap_GetVm(int bytes, void** handle);
void* swap_GetPtr(void* handle);
void swap_FreeVm(void* handle);
void* mem_Alloc(std::size_t n);
void mem_Free(void* block);

// A record of a node chain; records are deleted through their destructor.
class ChainNode {
 public:
  virtual ~ChainNode() = default;
  ChainNode* next = nullptr;
  ChainNode* prev = nullptr;
};

void dlist_Init(ChainNode*& head, ChainNode*& tail);
void dlist_Append(ChainNode*& head, ChainNode*& tail, ChainNode* record);
void dlist_Prepend(ChainNode*& head, ChainNode*& tail, ChainNode* record);
void dlist_Unlink(ChainNode*& head, ChainNode*& tail, ChainNode* record);
void dlist_InsertBefore(ChainNode*& head, ChainNode* record, ChainNode* fresh);
void dlist_InsertAfter(ChainNode*& tail, ChainNode* record, ChainNode* fresh);
// Calls fn on every record from first on; the next link is read before each
// call, so fn may free the record.
template <class Fn>
void dlist_ForEach(ChainNode* first, Fn fn) {
  while (first != nullptr) {
    ChainNode* next = first->next;
    fn(first);
    first = next;
  }
}
// Deletes every record from first on.
void dlist_DeleteAll(ChainNode* first);
inline void obj_Delete(ChainNode* object) { delete object; }

class VmText : public ChainNode {
 public:
  static constexpr std::size_t kMaxLength = 65535;
  static constexpr int kChunkBytes = 50;

  std::string_view Text() const { return text_; }
  int Length() const { return static_cast<int>(text_.size()); }

 private:
  friend std::unique_ptr<VmText> vmtext_New(std::string_view text);
  friend int vmtext_Set(std::unique_ptr<VmText>& chain, std::string_view text);
  friend class MText;
  explicit VmText(std::string_view text) : text_(text) {}

  std::string text_;
};

using VmTextPtr = std::unique_ptr<VmText>;

// A VmText of the text; null for an empty text, and null with a message at
// level 8 for a text over 65535 bytes.
VmTextPtr vmtext_New(std::string_view text);
// The blocks a text of length bytes takes in the stored form.
inline int vmtext_ChunkCount(int length) { return (length + 49) / 50; }
int vmtext_Length(const VmText* chain);
// The text; "" for null.
std::string vmtext_Get(const VmText* chain);
// Replaces the text (an empty text frees the chain); 0, or -1 with a message
// and the chain unchanged when the text is over 65535 bytes.
int vmtext_Set(VmTextPtr& chain, std::string_view text);
inline void vmtext_Free(VmTextPtr& chain) { chain.reset(); }
VmTextPtr vmtext_Copy(const VmText* chain);
