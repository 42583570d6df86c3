/*
 * Emulates movable global memory with a process-wide table that maps handle numbers to byte
 * vectors and lock counts. Handles are plain counters cast to pointers, so they must go through
 * GlobalLock before bytes can be read. On top of the table, GetGlobalBytes copies a data object's
 * block out and releases the medium. The table takes no lock of its own, so callers on several
 * threads must serialize their calls.
 */
#include "platform/base/global_memory.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "platform/base/pw_ole.h"

namespace pw {

namespace {

struct Block {
  std::vector<unsigned char> bytes;
  int locks = 0;
};

struct GlobalTable {
  std::map<std::uintptr_t, Block> blocks;
  std::uintptr_t next = 1;
};

GlobalTable& Globals() {
  static GlobalTable table;
  return table;
}

// The pointer stays good while other blocks come and go, because map nodes do not move, but ends
// when this block is erased.
Block* FindBlock(HGLOBAL memory) {
  auto& blocks = Globals().blocks;
  auto it = blocks.find(reinterpret_cast<std::uintptr_t>(memory));
  return it != blocks.end() ? &it->second : nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  (void)flags;  // the bytes always start zeroed: no reader sees old memory
  GlobalTable& t = Globals();
  std::uintptr_t id = t.next++;
  t.blocks[id].bytes.assign(bytes, 0);
  return reinterpret_cast<HGLOBAL>(id);
}

void* GlobalLock(HGLOBAL memory) {
  Block* b = FindBlock(memory);
  if (b == nullptr) return nullptr;
  ++b->locks;
  // An empty vector may have a null data(), which would look like a failed lock; the Block's own
  // address stands in and must not be read or written as data.
  return b->bytes.empty() ? static_cast<void*>(b) : b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL memory) {
  Block* b = FindBlock(memory);
  if (b == nullptr || b->locks == 0) return FALSE;
  // With two locks held, the first unlock returns TRUE and the second FALSE, so FALSE also means
  // fully unlocked.
  return --b->locks > 0 ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL memory) {
  Block* b = FindBlock(memory);
  return b != nullptr ? b->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  // The lock count is not consulted: pointers from GlobalLock end here too.
  if (Globals().blocks.erase(reinterpret_cast<std::uintptr_t>(memory)) == 0) return memory;
  return nullptr;
}

HGLOBAL GlobalFromBytes(const void* bytes, size_t size) {
  HGLOBAL h = GlobalAlloc(GHND, size);
  if (size > 0) std::memcpy(FindBlock(h)->bytes.data(), bytes, size);
  return h;
}

void ReleaseStgMedium(STGMEDIUM* medium) {
  if (medium == nullptr) return;
  // When a release object is set, it owns the storage, so the handle must not be freed here as
  // well.
  if (medium->pUnkForRelease != nullptr) {
    medium->pUnkForRelease->Release();
  } else if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal != nullptr) {
    GlobalFree(medium->hGlobal);
  }
  *medium = STGMEDIUM{};
}

HRESULT GetGlobalBytes(IDataObject* data, CLIPFORMAT format, std::vector<unsigned char>* out) {
  out->clear();
  if (data == nullptr) return E_POINTER;
  FORMATETC f;
  f.cfFormat = format;
  STGMEDIUM medium;
  HRESULT hr = data->GetData(&f, &medium);
  if (FAILED(hr)) return hr;
  if (medium.tymed != TYMED_HGLOBAL || medium.hGlobal == nullptr) {
    ReleaseStgMedium(&medium);
    return DV_E_TYMED;
  }
  size_t n = GlobalSize(medium.hGlobal);
  const auto* p = static_cast<const unsigned char*>(GlobalLock(medium.hGlobal));
  // The copy must come before ReleaseStgMedium, which may free the block.
  if (p != nullptr && n > 0) out->assign(p, p + n);
  GlobalUnlock(medium.hGlobal);
  ReleaseStgMedium(&medium);
  return S_OK;
}

}  // namespace pw
