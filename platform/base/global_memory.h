// Movable memory blocks: what common dialogs hand back and what dragged
// data travels in.
//
// Life of a block: GlobalAlloc makes it with its bytes zeroed, GlobalLock
// shows its bytes until GlobalUnlock, GlobalFree ends it. Handles count up
// from 1 and are never reused within a run, so a freed one stays dead and
// every call on it fails.
#pragma once

#include <cstddef>

#include "platform/base/pw_types.h"

namespace pw {

using HGLOBAL = HANDLE;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
void* GlobalLock(HGLOBAL memory);  // a zero-sized block still shows an address
BOOL GlobalUnlock(HGLOBAL memory);
size_t GlobalSize(HGLOBAL memory);
HGLOBAL GlobalFree(HGLOBAL memory);  // null when freed
// A new block holding a copy of the bytes.
HGLOBAL GlobalFromBytes(const void* bytes, size_t size);

}  // namespace pw
