// Internal to the window layer: what a device context holds. Drawing code
// (here and in later layers) turns logical coordinates into surface ones
// with `origin` and keeps to `clip`: the part of the window it may touch
// (`visible`, the whole bitmap for a memory context) cut by any clip the
// caller set.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/gdi.h"
#include "platform/base/region.h"
#include "platform/core/state.h"

namespace pw::detail {

struct DeviceContext {
  HDC handle = nullptr;
  HWND hwnd = nullptr;
  HWND top = nullptr;
  bool wholeWindow = false;
  POINT origin;    // surface position of logical 0, 0
  Region visible;  // surface coordinates
  Region clip;     // surface coordinates
  // The geometry the origin and visible part were taken at; a context
  // limited to an update region (BeginPaint's) is never retaken.
  std::uint64_t geometry = 0;
  bool limited = false;
  bool userClip = false;  // the program narrowed the clip itself
  RECT dirty;      // surface coordinates drawn into since the last Present
  // A memory context draws into its bitmap instead of a window.
  bool memory = false;
  HBITMAP bitmap = nullptr;
  // Drawing state.
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  HPALETTE palette = nullptr;
  int rop2 = R2_COPYPEN;
  int bkMode = OPAQUE;
  COLORREF bkColor = RGB(255, 255, 255);
  COLORREF textColor = RGB(0, 0, 0);
  UINT textAlign = TA_TOP | TA_LEFT;
  POINT position;  // logical
  // A printer's page: its resolution and size answer GetDeviceCaps, and
  // the context owns the page's bitmap.
  int pageDpi = 0;
  SIZE pageSize;
  HBITMAP pageBitmap = nullptr;
};

// Gives a new context its stock pen, brush, font (and for a memory
// context its 1 x 1 monochrome bitmap).
void InitDrawingState(DeviceContext& dc);

// The context and its top-level surface, or null when either is gone.
DeviceContext* FindDc(HDC dc, Surface** surface);
HDC OpenDc(HWND hwnd, bool wholeWindow, const Region* limit);
// Gives the context its handle and keeps it with the layer's contexts.
HDC AddDc(std::unique_ptr<DeviceContext> dc);
void CloseDc(HDC dc);
void FillSurface(DeviceContext& dc, Surface& s, const RECT& logical, COLORREF color);

}  // namespace pw::detail
