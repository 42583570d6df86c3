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
  std::vector<std::unique_ptr<unsigned char[]>> chunks;
};

Pool& ThePool() {
  // Never destroyed: items held by statics may be freed after it would be.
  static Pool* pool = new Pool;
  return *pool;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Under the address checker every item is its own allocation, so that a
// use after free is still caught.
void* itempool_Allocate(std::size_t size) noexcept { return std::malloc(size); }
void itempool_Free(void* memory, std::size_t) noexcept { std::free(memory); }
#else
void* itempool_Allocate(std::size_t size) noexcept {
  if (size == 0 || size > kLargest) return std::malloc(size);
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
  return taken;
}

void itempool_Free(void* memory, std::size_t size) noexcept {
  if (memory == nullptr) return;
  if (size == 0 || size > kLargest) {
    std::free(memory);
    return;
  }
  auto* block = static_cast<FreeBlock*>(memory);
  FreeBlock*& head = ThePool().free[(size + kGrain - 1) / kGrain];
  block->next = head;
  head = block;
}
#endif
