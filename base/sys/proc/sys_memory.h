// Memory straight from the kernel, for allocators that carve many small
// objects out of large chunks and keep them for the life of the process.
#pragma once

#include <cstddef>

// The size of the chunks sys_MapLargeChunk gives: one large page.
inline constexpr std::size_t kSysLargeChunk = std::size_t{2} << 20;

// kSysLargeChunk bytes of zeroed read-write memory aligned to their size and
// marked for large pages where the kernel offers them, so that filling it
// costs one page fault instead of one per 4 KiB. Null when the memory could
// not be had. Never given back: the chunk lives as long as the process.
void* sys_MapLargeChunk();

// Work memory of some megabytes that one operation fills and then drops
// (a sort's arrays): size bytes, rounded up to whole large pages, of zeroed
// memory aligned to a large page and marked for large pages, so that
// filling it costs a page fault per large page instead of one per 4 KiB.
// Given back when the buffer is destroyed. Data() is null when the memory
// could not be had.
class SysLargeBuffer {
 public:
  explicit SysLargeBuffer(std::size_t size);
  ~SysLargeBuffer();
  SysLargeBuffer(const SysLargeBuffer&) = delete;
  SysLargeBuffer& operator=(const SysLargeBuffer&) = delete;

  void* Data() const { return data_; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};
