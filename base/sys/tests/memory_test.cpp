// Large chunks from the kernel: aligned to their size, zeroed and writable
// to their last byte.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "base/sys/proc/sys_memory.h"

TEST(SysMemory, LargeChunksAreAlignedZeroedAndWritable) {
  for (int i = 0; i < 2; ++i) {
    auto* chunk = static_cast<unsigned char*>(sys_MapLargeChunk());
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(chunk) % kSysLargeChunk, 0U);
    EXPECT_EQ(chunk[0], 0);
    EXPECT_EQ(chunk[kSysLargeChunk - 1], 0);
    chunk[0] = 1;
    chunk[kSysLargeChunk - 1] = 2;
    EXPECT_EQ(chunk[0] + chunk[kSysLargeChunk - 1], 3);
  }
}

// Work buffers of any size: whole large pages, aligned, zeroed and writable
// to the last byte asked for; given back when destroyed.
TEST(SysMemory, LargeBuffersCoverTheSizeAskedFor) {
  for (std::size_t size : {std::size_t{100}, kSysLargeChunk, kSysLargeChunk * 3 + 5}) {
    SysLargeBuffer buffer(size);
    auto* bytes = static_cast<unsigned char*>(buffer.Data());
    ASSERT_NE(bytes, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % kSysLargeChunk, 0U) << size;
    EXPECT_EQ(bytes[0] + bytes[size - 1], 0) << size;
    bytes[0] = 1;
    bytes[size - 1] = 2;
    EXPECT_EQ(bytes[0] + bytes[size - 1], 3) << size;
  }
  EXPECT_EQ(SysLargeBuffer(0).Data(), nullptr);
}
