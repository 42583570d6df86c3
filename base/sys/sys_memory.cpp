#include "base/sys/sys_memory.h"

#include <sys/mman.h>

#include <cstdint>

void* sys_MapLargeChunk() {
  // Twice the size, so that an aligned chunk lies inside; the rest goes back.
  const std::size_t span = 2 * kSysLargeChunk;
  void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kSysLargeChunk - 1) & ~(std::uintptr_t{kSysLargeChunk} - 1);
  const std::size_t before = aligned - start;
  const std::size_t after = span - before - kSysLargeChunk;
  if (before != 0) munmap(mapped, before);
  if (after != 0) munmap(reinterpret_cast<void*>(aligned + kSysLargeChunk), after);
  void* chunk = reinterpret_cast<void*>(aligned);
  // Only advice: without large pages the chunk is ordinary memory.
  madvise(chunk, kSysLargeChunk, MADV_HUGEPAGE);
  return chunk;
}
