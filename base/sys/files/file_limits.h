// The limits the system sets on the files this process writes.
#pragma once

#include <cstdint>

// The largest file this process may write (its file-size limit), or -1
// when it has none.
std::int64_t sys_FileSizeLimit();
