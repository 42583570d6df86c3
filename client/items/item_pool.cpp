#include "client/items/item_pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/text/sanitizer.h"
#include "client/items/never_destroyed.h"

namespace {

// Sizes are rounded up to this; larger items than kLargest go to the heap.
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kPerChunk = 256;  // blocks in the first chunk of a size

struct FreeBlock {
  FreeBlock* next;
};

// A chunk's memory, mapped with its pages made at once: one call instead
// of a fault for every page the items touch first.
struct Chunk {
  void* memory = nullptr;
  std::size_t bytes = 0;
};

struct Pool {
  FreeBlock* free[kLargest / kGrain + 1] = {};
  // The untouched rest of each size's newest chunk: blocks are cut from it
  // one at a time as items are made, so that a new chunk is not walked
  // (and every page of it read into the cache) to link its blocks first.
  unsigned char* fresh[kLargest / kGrain + 1] = {};
  unsigned char* fresh_end[kLargest / kGrain + 1] = {};
  // How many blocks the next chunk of a size holds: doubled with each chunk
  // up to kMostPerChunk, so that a view of a few items keeps little and
  // one of thousands few chunks.
  std::size_t next_count[kLargest / kGrain + 1] = {};
  std::size_t in_use = 0;
  std::vector<Chunk> chunks;
};

constexpr std::size_t kMostPerChunk = 4096;

[[maybe_unused]] void* MapChunk(std::size_t bytes) {  // unused under the address sanitizer
  void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  return memory == MAP_FAILED ? nullptr : memory;
}

constinit NeverDestroyed<Pool> pool_storage;

Pool& ThePool() { return pool_storage.value; }

}  // namespace

std::size_t itempool_InUse() noexcept { return ThePool().in_use; }

#if defined(KV_ADDRESS_SANITIZER)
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
namespace {

// The ways to a block other than the list of those given back, apart so
// that the common one saves and restores no registers: a fill takes two
// blocks a document. Sizes of no chunk go to the heap; the others are cut
// from their newest chunk, a new one mapped when it is used up.
[[gnu::noinline]] void* AllocateLarge(std::size_t size) noexcept {
  void* memory = std::malloc(size);
  if (memory != nullptr) ThePool().in_use += size;
  return memory;
}

[[gnu::noinline]] void* AllocateFresh(std::size_t grains) noexcept {
  Pool& pool = ThePool();
  const std::size_t block = grains * kGrain;
  unsigned char*& fresh = pool.fresh[grains];
  if (fresh == pool.fresh_end[grains]) {
    std::size_t& count = pool.next_count[grains];
    if (count == 0) count = kPerChunk;
    const std::size_t bytes = block * count;
    auto* chunk = static_cast<unsigned char*>(MapChunk(bytes));
    if (chunk == nullptr) return nullptr;
    pool.chunks.push_back(Chunk{chunk, bytes});
    fresh = chunk;
    pool.fresh_end[grains] = chunk + bytes;
    count = std::min(count * 2, kMostPerChunk);
  }
  // In address order: items made one after the other lie in order.
  void* taken = fresh;
  fresh += block;
  pool.in_use += block;
  return taken;
}

}  // namespace

void* itempool_Allocate(std::size_t size) noexcept {
  if (size == 0 || size > kLargest) return AllocateLarge(size);
  const std::size_t grains = (size + kGrain - 1) / kGrain;
  Pool& pool = ThePool();
  FreeBlock*& head = pool.free[grains];
  if (head == nullptr) return AllocateFresh(grains);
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
  Pool& pool = ThePool();
  pool.in_use -= grains * kGrain;
  auto* block = static_cast<FreeBlock*>(memory);
  FreeBlock*& head = pool.free[grains];
  block->next = head;
  head = block;
}
#endif
