// Toolbars and their flat bitmap buttons.
//
// A toolbar is a panel embedded in its frame (class "ToolbarClass", with
// "FramePanel" so that it is never closed or hidden by Esc); the frame owns
// it and lays its panes out below it. Bitmap buttons are owner-drawn
// "button" windows showing a palette image; while the pointer is over one
// it shows a raised border, and a 200 ms timer on the button takes the
// border away once the pointer has left, even when the button never sees
// the pointer go.
#pragma once

#include <memory>
#include <string_view>

#include "platform/controls/controls.h"
#include "platform/core/gdi.h"
#include "toolkit/windows/tk_window.h"

class FrameWindow;
class HostServices;
class PanelWindow;

class ToolbarButton : public ToolkitView {
 public:
  using ToolkitView::ToolkitView;
  ~ToolbarButton() override;
  void PointerEnter() override;
  void PointerLeave() override;
  virtual void ShowHover() {}
  virtual void HideHover() {}
  virtual void DrawFace(pw::HDC /*dc*/, unsigned /*state*/) {}
  // Makes the memory contexts and the mask for one drawing, calls
  // DrawFace with the item state (bit 0 selected, bit 2 disabled) and
  // frees them.
  void Draw(pw::HDC dc, unsigned state);

  pw::HBITMAP bitmap = nullptr;
  int bitmap_height = 0;
  int bitmap_width = 0;
  // Only while drawing.
  pw::HDC colour_dc = nullptr;
  pw::HDC mono_dc = nullptr;
  pw::HBITMAP mask = nullptr;
  // The image services that supplied the image; null for a resource.
  std::unique_ptr<HostServices> image_object;
  pw::UINT_PTR hover_timer = 0;
};

class BitmapButton : public ToolbarButton {
 public:
  using ToolbarButton::ToolbarButton;
  ToolkitWindow* AsBitmapButton() override { return this; }
  void ShowHover() override;
  void HideHover() override;
  void DrawFace(pw::HDC dc, unsigned state) override;
};

// The button colours: fixed, not the system's.
constexpr pw::COLORREF kButtonFace = 0xC0C0C0;
constexpr pw::COLORREF kButtonShadow = 0x808080;
constexpr pw::COLORREF kButtonHighlight = 0xFFFFFF;
constexpr pw::UINT_PTR kHoverTimer = 9746;

PanelWindow* tk_CreateToolbar(FrameWindow* frame);
void tk_ShowToolbar(PanelWindow* toolbar, int flag);
// x and y are not used: the container's layout places the button. Null
// when the name gives no image or the layout refuses it.
BitmapButton* tk_CreateBitmapButton(ToolkitWindow* container, std::string_view image_name, int x, int y,
                                    int identifier, EventReceiver* receiver);
// WM_DRAWITEM for a bitmap button: draws it and answers 1; 0 when the item
// is no bitmap button.
int tk_DrawBitmapButton(const pw::DRAWITEMSTRUCT& item);
// For the frame's layout: moves a shown toolbar to the top at full width.
