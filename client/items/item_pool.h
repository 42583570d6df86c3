// The memory of tree items: items of one size come from chunks of many and
// go back to a list of their size when freed, so that filling a view of
// thousands of documents makes a few allocations, not one per item, and the
// items of one list lie next to each other as a walk reads them.
//
// Memory given back stays with the pool for the next items; the pool keeps
// at most what the most items alive at once took. One thread only.
#pragma once

#include <cstddef>

void* itempool_Allocate(std::size_t size) noexcept;
void itempool_Free(void* memory, std::size_t size) noexcept;
// Bytes held by the items alive now (as the pool rounds their sizes).
std::size_t itempool_InUse() noexcept;
