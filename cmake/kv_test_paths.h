// The paths a test program names: the source tree (KV_SOURCE_DIR), the build
// tree (KV_BINARY_DIR) and the programs and files its folder gives it
// (KV_KIVRASTO and the like). Each such name stands on the compile line as
// kv_TestPath("NAME"), the same text in every tree, and the program answers
// it from the table of paths cmake/KvTesting.cmake wrote for its own tree.
// The test programs' precompiled header brings this declaration.
#pragma once

// The path given to the name, for as long as the program runs.
extern "C" const char* kv_TestPath(const char* name);
