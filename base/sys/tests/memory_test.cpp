// Large chunks from the kernel: aligned to their size, zeroed and writable
// to their last byte.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/sys/sys_memory.h"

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
