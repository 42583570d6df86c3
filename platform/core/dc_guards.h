// Scope guards for device contexts and the objects selected into them, so
// that a context is given back, a memory context freed and a selection undone
// on every way out of a drawing function, early returns included.
//
//   WindowDC     GetDC (or GetWindowDC) ... ReleaseDC
//   PaintScope   BeginPaint ... EndPaint, keeping the PAINTSTRUCT
//   MemoryDC     CreateCompatibleDC ... DeleteDC
//   Selection    SelectObject ... SelectObject of what it replaced
//
// Guards are made and ended in the usual nesting: a Selection into a context
// ends before the guard of that context does. A guard whose context could
// not be had holds null and gives nothing back.
#pragma once

#include <utility>

#include "platform/core/gdi.h"
#include "platform/core/paint.h"

namespace pw {

class WindowDC {
 public:
  // The client area of the window (null: the screen).
  explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  // The whole window, non-client parts included.
  static WindowDC Whole(HWND window) { return WindowDC(window, GetWindowDC(window)); }
  ~WindowDC() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  WindowDC(WindowDC&& other) noexcept
      : window_(other.window_), dc_(std::exchange(other.dc_, nullptr)) {}
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  WindowDC& operator=(WindowDC&&) = delete;

  HDC get() const { return dc_; }
  operator HDC() const { return dc_; }

 private:
  WindowDC(HWND window, HDC dc) : window_(window), dc_(dc) {}
  HWND window_;
  HDC dc_;
};

class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window), dc_(BeginPaint(window, &ps_)) {}
  ~PaintScope() {
    if (dc_ != nullptr) EndPaint(window_, &ps_);
  }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

  HDC get() const { return dc_; }
  operator HDC() const { return dc_; }
  const PAINTSTRUCT& paint() const { return ps_; }
  PAINTSTRUCT& paint() { return ps_; }

 private:
  HWND window_;
  PAINTSTRUCT ps_{};
  HDC dc_;
};

class MemoryDC {
 public:
  // A memory context compatible with dc (null: the screen).
  explicit MemoryDC(HDC dc) : dc_(CreateCompatibleDC(dc)) {}
  // No context yet.
  MemoryDC() : dc_(nullptr) {}
  ~MemoryDC() {
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  MemoryDC(MemoryDC&& other) noexcept : dc_(std::exchange(other.dc_, nullptr)) {}
  MemoryDC& operator=(MemoryDC&& other) noexcept {
    if (this != &other) {
      if (dc_ != nullptr) DeleteDC(dc_);
      dc_ = std::exchange(other.dc_, nullptr);
    }
    return *this;
  }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;

  HDC get() const { return dc_; }
  operator HDC() const { return dc_; }

 private:
  HDC dc_;
};

class Selection {
 public:
  // Selects object into dc; a null dc or object selects nothing.
  Selection(HDC dc, HGDIOBJ object)
      : dc_(dc), previous_(dc != nullptr && object != nullptr ? SelectObject(dc, object) : nullptr) {}
  ~Selection() { Restore(); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

  // Selects another object in the same place; what the first selection
  // replaced is what comes back at the end.
  void Change(HGDIOBJ object) {
    if (dc_ == nullptr || object == nullptr) return;
    HGDIOBJ replaced = SelectObject(dc_, object);
    if (previous_ == nullptr) previous_ = replaced;
  }
  // Puts back what was selected before, now rather than at the end.
  void Restore() {
    if (previous_ != nullptr) SelectObject(dc_, previous_);
    previous_ = nullptr;
  }
  // Leaves the object selected when the guard ends: for a context that
  // outlives the scope and is to keep it.
  void Keep() { previous_ = nullptr; }
  HGDIOBJ previous() const { return previous_; }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace pw
