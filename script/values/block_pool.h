// Recycled memory for the small objects the interpreter makes and frees on
// every call, expression and list element: expression value holders,
// variable symbols and scope entries. A class derives from
// PooledObject<Self> and its objects take blocks of exactly their size from
// a per-thread free list instead of the general allocator; objects of other
// sizes (derived classes) pass through to it.
//
// An empty list is refilled with a chunk of many blocks at once, so a long
// list costs one allocation per chunk, not one per element. The first chunk
// holds kChunkBlocks blocks and each next one twice as many, until one
// would be an eighth of a large page: from then on each is a large page from
// the kernel. A small program's pools stay small, and a program that makes
// a hundred thousand values fills them without a page fault every few dozen
// of them. Blocks go back to their list, never to the
// general allocator: a list holds at most twice what was alive at once at
// the peak (the last chunk's rest), and reuses it. The lists are
// never torn down: a holder freed by a static destructor late in the exit
// must still find its list, and the chunks are returned with the process.
//
// Under AddressSanitizer the pool is off: every object gets its own block,
// so a use after free is still caught.
#pragma once

#include <cstddef>
#include <new>

#include "base/text/sanitizer.h"

#if defined(KV_ADDRESS_SANITIZER)
#define KV_BLOCK_POOL_ENABLED 0
#else
#define KV_BLOCK_POOL_ENABLED 1
#endif

// A chunk of blocks of block_size bytes: blocks asks for that many and
// answers how many the chunk holds (at most a large page's worth, from the
// kernel when it is that large). Never given back.
void* blockpool_NewChunk(std::size_t block_size, std::size_t& blocks);

template <std::size_t kSize>
class BlockPool {
 public:
  static constexpr std::size_t kChunkBlocks = 128;

  static void* Take() {
    Block*& head = Free();
    if (head == nullptr) Refill(head);
    Block* block = head;
    head = block->next;
    return block;
  }
  static void Give(void* memory) {
    Block*& head = Free();
    auto* block = static_cast<Block*>(memory);
    block->next = head;
    head = block;
  }

 private:
  struct Block {
    Block* next;
  };
  // Blocks keep the alignment of anything the general allocator gives.
  static constexpr std::size_t kBlockSize =
      (kSize + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
  static_assert(kSize >= sizeof(Block), "a pooled object holds at least a pointer");

  [[gnu::noinline]] static void Refill(Block*& head) {
    std::size_t& next = NextChunkBlocks();
    std::size_t count = next;
    auto* chunk = static_cast<unsigned char*>(blockpool_NewChunk(kBlockSize, count));
    next = count * 2;
    for (std::size_t i = count; i > 0; --i) {
      auto* block = reinterpret_cast<Block*>(chunk + (i - 1) * kBlockSize);
      block->next = head;
      head = block;
    }
  }
  static Block*& Free() {
    thread_local Block* head = nullptr;
    return head;
  }
  static std::size_t& NextChunkBlocks() {
    thread_local std::size_t blocks = kChunkBlocks;
    return blocks;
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
