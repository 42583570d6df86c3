// Internal to the window layer: what a device context holds. Drawing code
// (here and in later layers) turns logical coordinates into surface ones
// with `origin` and keeps to `clip`.
#pragma once

#include <cstdint>

#include "platform/region.h"
#include "platform/state.h"

namespace pw::detail {

struct DeviceContext {
  HDC handle = nullptr;
  HWND hwnd = nullptr;
  HWND top = nullptr;
  bool wholeWindow = false;
  POINT origin;  // surface position of logical 0, 0
  Region clip;   // surface coordinates
  RECT dirty;    // surface coordinates drawn into since the last Present
};

// The context and its top-level surface, or null when either is gone.
DeviceContext* FindDc(HDC dc, Surface** surface);
HDC OpenDc(HWND hwnd, bool wholeWindow, const Region* limit);
void CloseDc(HDC dc);
void FillSurface(DeviceContext& dc, Surface& s, const RECT& logical, COLORREF color);

}  // namespace pw::detail
