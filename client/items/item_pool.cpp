#include "client/items/item_pool.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Sizes are rounded up to this; larger items than kLargest go to the heap.
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kPerChunk = 256;

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  FreeBlock* free[kLargest / kGrain + 1] = {};
  std::size_t in_use = 0;
  std::vector<std::unique_ptr<unsigned char[]>> chunks;
};

Pool& ThePool() {
  // Never destroyed: items held by statics may be freed after it would be.
  static Pool* pool = new Pool;
  return *pool;
}

}  // namespace

std::size_t itempool_InUse() noexcept { return ThePool().in_use; }

#if defined(__SANITIZE_ADDRESS__)
// Under the address checker every item is its own allocation, so that a
// use after free is still caught.
void* itempool_Allocate(std::size_t size) noexcept {
  void* memory = std::malloc(size);
  if (memory != nullptr) ThePool().in_use += size;
  return memory;
}
void itempool_Free(void* memory, std::size_t size) noexcept {
  if (memory != nullptr) ThePool().in_use -= size;
  std::free(memory);
}
#else
void* itempool_Allocate(std::size_t size) noexcept {
  if (size == 0 || size > kLargest) {
    void* memory = std::malloc(size);
    if (memory != nullptr) ThePool().in_use += size;
    return memory;
  }
  const std::size_t grains = (size + kGrain - 1) / kGrain;
  Pool& pool = ThePool();
  FreeBlock*& head = pool.free[grains];
  if (head == nullptr) {
    const std::size_t block = grains * kGrain;
    std::unique_ptr<unsigned char[]> chunk(new (std::nothrow) unsigned char[block * kPerChunk]);
    if (chunk == nullptr) return nullptr;
    // Linked so that the first block is handed out first: items made one
    // after the other lie in order.
    for (std::size_t i = kPerChunk; i-- > 0;) {
      auto* each = reinterpret_cast<FreeBlock*>(chunk.get() + i * block);
      each->next = head;
      head = each;
    }
    pool.chunks.push_back(std::move(chunk));
  }
  FreeBlock* taken = head;
  head = taken->next;
  pool.in_use += grains * kGrain;
  return taken;
}

void itempool_Free(void* memory, std::size_t size) noexcept {
  if (memory == nullptr) return;
  if (size == 0 || size > kLargest) {
    ThePool().in_use -= size;
    std::free(memory);
    return;
  }
  const std::size_t grains = (size + kGrain - 1) / kGrain;
  ThePool().in_use -= grains * kGrain;
  auto* block = static_cast<FreeBlock*>(memory);
  FreeBlock*& head = ThePool().free[grains];
  block->next = head;
  head = block;
}
#endif
