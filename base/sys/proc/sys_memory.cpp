#include "base/sys/proc/sys_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

// size bytes (a whole number of large pages) aligned to a large page and
// marked for large pages; null when the memory could not be had.
void* MapAligned(std::size_t size) {
  // A large page more, so that an aligned run lies inside; the rest goes
  // back.
  const std::size_t span = size + kSysLargeChunk;
  void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kSysLargeChunk - 1) & ~(std::uintptr_t{kSysLargeChunk} - 1);
  const std::size_t before = aligned - start;
  const std::size_t after = span - before - size;
  if (before != 0) munmap(mapped, before);
  if (after != 0) munmap(reinterpret_cast<void*>(aligned + size), after);
  void* chunk = reinterpret_cast<void*>(aligned);
  // Only advice: without large pages the memory is ordinary memory.
  madvise(chunk, size, MADV_HUGEPAGE);
  return chunk;
}

}  // namespace

void* sys_MapLargeChunk() { return MapAligned(kSysLargeChunk); }

SysLargeBuffer::SysLargeBuffer(std::size_t size) {
  const std::size_t rounded = (size + kSysLargeChunk - 1) / kSysLargeChunk * kSysLargeChunk;
  if (rounded < size || rounded == 0) return;
  data_ = MapAligned(rounded);
  if (data_ != nullptr) size_ = rounded;
}

SysLargeBuffer::~SysLargeBuffer() {
  if (data_ != nullptr) munmap(data_, size_);
}
