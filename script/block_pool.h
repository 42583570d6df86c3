// Recycled memory for the small objects the interpreter makes and frees on
// every call and expression: expression value holders, variable symbols and
// scope entries. A class derives from PooledObject<Self> and its new and
// delete take blocks of exactly its size from a per-thread free list instead
// of the general allocator; objects of other sizes (derived classes) pass
// through to it. The list keeps at most kMaxFree blocks, so a burst (a long
// list freed at once) gives its memory back. The lists are never torn down:
// a holder freed by a static destructor late in the exit must still find
// its list, and what the lists keep is returned with the process.
//
// Under AddressSanitizer the pool is off: every object gets its own block,
// so a use after free is still caught.
#pragma once

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KV_BLOCK_POOL_ENABLED 0
#else
#define KV_BLOCK_POOL_ENABLED 1
#endif

template <std::size_t kSize>
class BlockPool {
 public:
  static constexpr std::size_t kMaxFree = 1024;

  static void* Take() {
    Lists& lists = Free();
    if (lists.head == nullptr) return ::operator new(kSize);
    Block* block = lists.head;
    lists.head = block->next;
    --lists.count;
    return block;
  }
  static void Give(void* memory) {
    Lists& lists = Free();
    if (lists.count >= kMaxFree) {
      ::operator delete(memory);
      return;
    }
    auto* block = static_cast<Block*>(memory);
    block->next = lists.head;
    lists.head = block;
    ++lists.count;
  }

 private:
  struct Block {
    Block* next;
  };
  static_assert(kSize >= sizeof(Block), "a pooled object holds at least a pointer");
  struct Lists {
    Block* head = nullptr;
    std::size_t count = 0;
  };
  static Lists& Free() {
    thread_local Lists lists;
    return lists;
  }
};

template <typename Self>
class PooledObject {
 public:
#if KV_BLOCK_POOL_ENABLED
  static void* operator new(std::size_t size) {
    if (size != sizeof(Self)) return ::operator new(size);
    return BlockPool<sizeof(Self)>::Take();
  }
  static void operator delete(void* memory, std::size_t size) {
    if (memory == nullptr) return;
    if (size != sizeof(Self)) {
      ::operator delete(memory);
      return;
    }
    BlockPool<sizeof(Self)>::Give(memory);
  }
#endif
};
