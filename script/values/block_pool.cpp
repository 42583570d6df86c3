#include "script/values/block_pool.h"

#include "base/sys/proc/sys_memory.h"

void* blockpool_NewChunk(std::size_t block_size, std::size_t& blocks) {
  const std::size_t most = kSysLargeChunk / block_size;
  // A chunk of an eighth of a large page is already one fault every 4 KiB
  // for some hundred KiB: the next one is the whole large page, filled with
  // one fault.
  if (blocks >= most / 8) {
    blocks = most;
    if (void* chunk = sys_MapLargeChunk(); chunk != nullptr) return chunk;
  }
  return ::operator new(block_size * blocks);
}
