#include "script/values/block_pool.h"

#include "base/sys/sys_memory.h"

void* blockpool_NewChunk(std::size_t block_size, std::size_t& blocks) {
  const std::size_t most = kSysLargeChunk / block_size;
  if (blocks >= most) {
    blocks = most;
    if (void* chunk = sys_MapLargeChunk(); chunk != nullptr) return chunk;
  }
  return ::operator new(block_size * blocks);
}
