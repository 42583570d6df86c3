// Toolbars, the hover border of toolbar buttons, and bitmap buttons with
// their pressed, disabled and hovered faces.
#include "toolkit/controls/tk_toolbar.h"

#include <cstdint>

#include "base/doc/host_services.h"
#include "platform/core/dc_guards.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "toolkit/controls/tk_buttons.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/windows/tk_images.h"
#include "toolkit/controls/tk_panel.h"
#include "toolkit/frames/tk_panes.h"
#include "toolkit/windows/tk_state.h"

namespace {

constexpr int kToolbarHeight = 40;
// Where the mask is 0 the brush paints; where it is 1 the target stays.
constexpr pw::DWORD kPaintWhereMaskIsZero = 0x00B8074A;

// FillRect leaves out the right and bottom edges, so a span such as 0 to 1 paints exactly one
// pixel row; DrawBorder builds its lines on that.
void Fill(pw::HDC dc, int left, int top, int right, int bottom, pw::COLORREF colour) {
  pw::HBRUSH brush = pw::CreateSolidBrush(colour);
  pw::RECT r{left, top, right, bottom};
  pw::FillRect(dc, &r, brush);
  pw::DeleteObject(brush);
}

// The four one-pixel lines round a button of w x h: raised, sunken, or
// erased in the face colour.
enum class Border { kRaised, kSunken, kErased };

// The dark lines go last and so own the two shared corners, top right and bottom left. Sunken
// swaps the two colours of raised, and erased uses the face colour for both.
void DrawBorder(pw::HDC dc, int w, int h, Border kind) {
  pw::COLORREF light = kind == Border::kRaised ? kButtonHighlight : kind == Border::kSunken ? kButtonShadow : kButtonFace;
  pw::COLORREF dark = kind == Border::kRaised ? kButtonShadow : kind == Border::kSunken ? kButtonHighlight : kButtonFace;
  Fill(dc, 0, 0, w, 1, light);
  Fill(dc, 0, 0, 1, h, light);
  Fill(dc, 0, h - 1, w, h, dark);
  Fill(dc, w - 1, 0, w, h, dark);
}

// Each tick of a hovered button's timer: once the pointer is outside the
// current pointer window (its edges count as outside) and nothing holds
// it, the window stops being current and its object hears that the pointer
// left. No WM_MOUSEMOVE needs to reach the button for this.
void HoverTick(pw::HWND, pw::UINT, pw::UINT_PTR, pw::DWORD) {
  ToolkitState& s = tk_State();
  pw::HWND current = s.current_window;
  if (current == nullptr) return;
  pw::POINT p{0, 0};
  pw::GetCursorPos(&p);
  pw::RECT r;
  pw::GetWindowRect(current, &r);
  // r.right is one past the last pixel, hence the extra 1. For a window spanning 100 to 127, x
  // counts as inside from 101 to 125.
  bool outside = p.x <= r.left || p.x >= r.right - 1 || p.y <= r.top || p.y >= r.bottom - 1;
  ToolkitWindow* object = ToolkitWindow::FromWindow(current);
  if (!outside || (object != nullptr && object->IsHeld())) return;
  // Cleared before PointerLeave runs, so that a DrawFace from here on no longer finds this window
  // current and does not put the raised border back.
  s.current_window = nullptr;
  if (object != nullptr) object->PointerLeave();
}

}  // namespace

// The button owns its bitmap. The timer has to go too, since it is tied to the window and would
// otherwise go on calling HoverTick.
ToolbarButton::~ToolbarButton() {
  if (hover_timer != 0 && window_ != nullptr) pw::KillTimer(window_, hover_timer);
  if (bitmap != nullptr) pw::DeleteObject(bitmap);
}

// Setting a timer again with the same window and identifier replaces the running one, so repeated
// entries do not pile up timers.
void ToolbarButton::PointerEnter() {
  ShowHover();
  if (window_ != nullptr) hover_timer = pw::SetTimer(window_, kHoverTimer, 200, HoverTick);
}

void ToolbarButton::PointerLeave() {
  if (hover_timer != 0) {
    if (window_ != nullptr) pw::KillTimer(window_, hover_timer);
    hover_timer = 0;
  }
  HideHover();
}

// The guards free both contexts on return, so the raw copies in the fields are cleared again at
// the end. DrawFace is skipped unless both contexts and the mask exist. The mask may be deleted
// here because DrawFace's own selection of it has ended by then; a bitmap still selected into a
// context cannot be deleted.
void ToolbarButton::Draw(pw::HDC dc, unsigned state) {
  pw::MemoryDC colour(dc), mono(dc);
  colour_dc = colour;
  mono_dc = mono;
  mask = pw::CreateBitmap(bitmap_width > 0 ? bitmap_width : 1, bitmap_height > 0 ? bitmap_height : 1, 1, 1, nullptr);
  if (colour_dc != nullptr) pw::SetMapMode(colour_dc, pw::GetMapMode(dc));
  if (mono_dc != nullptr) pw::SetMapMode(mono_dc, pw::GetMapMode(dc));
  if (colour_dc != nullptr && mono_dc != nullptr && mask != nullptr) DrawFace(dc, state);
  if (mask != nullptr) pw::DeleteObject(mask);
  colour_dc = mono_dc = nullptr;
  mask = nullptr;
}

// Draws straight onto the window, without waiting for a WM_DRAWITEM. The 3 added to each side
// matches the window size that tk_CreateBitmapButton asks for, so the lines fall on the window's
// outermost pixels.
void BitmapButton::ShowHover() {
  if (!tk_ApplicationActive() || window_ == nullptr) return;
  pw::WindowDC dc(window_);
  DrawBorder(dc, bitmap_width + 3, bitmap_height + 3, Border::kRaised);
}

void BitmapButton::HideHover() {
  if (!tk_ApplicationActive() || window_ == nullptr) return;
  pw::WindowDC dc(window_);
  DrawBorder(dc, bitmap_width + 3, bitmap_height + 3, Border::kErased);
}

void BitmapButton::DrawFace(pw::HDC dc, unsigned state) {
  int w = bitmap_width, h = bitmap_height;
  // The face is laid first: a pressed image moves, and what it covered a
  // moment ago must not stay behind.
  Fill(dc, 0, 0, w + 3, h + 3, kButtonFace);
  if (bitmap == nullptr) return;
  bool selected = (state & pw::ODS_SELECTED) != 0;
  // With a 24 pixel image the window is 27 wide and the border takes columns 0 and 26. The normal
  // image covers 1 to 24; the pressed one starts at 2 and loses a pixel, so it still ends at 24.
  // The disabled highlight, one further right, ends at 25 and also stays clear of the border.
  int at = selected ? 2 : 1;
  int dw = selected ? w - 1 : w, dh = selected ? h - 1 : h;
  pw::Selection image(colour_dc, bitmap);
  if (state & pw::ODS_DISABLED) {
    // The mask: 1 where the image is face-grey or white, 0 elsewhere.
    pw::Selection mask_selection(mono_dc, mask);
    pw::PatBlt(mono_dc, 0, 0, w, h, pw::WHITENESS);
    // Copying from a colour to a monochrome context turns pixels of the source's background colour
    // into 1 and the others into 0. The first copy therefore marks the face-grey pixels, and the
    // second, with SRCPAINT, adds the white ones to them.
    pw::COLORREF old_back = pw::SetBkColor(colour_dc, kButtonFace);
    pw::BitBlt(mono_dc, 0, 0, w, h, colour_dc, 0, 0, pw::SRCCOPY);
    pw::SetBkColor(colour_dc, kButtonHighlight);
    pw::BitBlt(mono_dc, 0, 0, w, h, colour_dc, 0, 0, pw::SRCPAINT);
    pw::SetBkColor(colour_dc, old_back);
    // The mask's bits reach the target as black and white: the highlight
    // one pixel right and down, then the shadow over it, embossed.
    pw::COLORREF old_text = pw::SetTextColor(dc, 0x000000);
    pw::COLORREF old_target_back = pw::SetBkColor(dc, 0xFFFFFF);
    pw::HBRUSH highlight = pw::CreateSolidBrush(kButtonHighlight);
    pw::HBRUSH shadow = pw::CreateSolidBrush(kButtonShadow);
    {
      // The inner scope ends the brush selection before the brushes are deleted, as an object
      // still selected into a context must not be deleted.
      pw::Selection brush(dc, highlight);
      pw::BitBlt(dc, at + 1, at + 1, dw, dh, mono_dc, 0, 0, kPaintWhereMaskIsZero);
      brush.Change(shadow);
      pw::BitBlt(dc, at, at, dw, dh, mono_dc, 0, 0, kPaintWhereMaskIsZero);
    }
    pw::DeleteObject(highlight);
    pw::DeleteObject(shadow);
    pw::SetTextColor(dc, old_text);
    pw::SetBkColor(dc, old_target_back);
  } else {
    pw::BitBlt(dc, at, at, dw, dh, colour_dc, 0, 0, pw::SRCCOPY);
    // The face fill above wiped any border, so a hovered button gets it back here. A disabled
    // button does not reach this line and is drawn without one.
    if (window_ != nullptr && tk_State().current_window == window_)
      DrawBorder(dc, w + 3, h + 3, selected ? Border::kSunken : Border::kRaised);
  }
}

PanelWindow* tk_CreateToolbar(FrameWindow* frame) {
  if (frame == nullptr || frame->window() == nullptr) return nullptr;
  pw::RECT client{0, 0, 0, 0};
  pw::GetClientRect(frame->window(), &client);
  pw::HWND h = pw::CreateWindowExW(0, u"ToolbarClass", u"", pw::WS_CHILD | pw::WS_VISIBLE, 0, 0, client.right + 1,
                                   kToolbarHeight, frame->window(), nullptr, tk_State().instance, nullptr);
  if (h == nullptr) return nullptr;
  pw::SetPropW(h, u"Owner", frame->window());
  pw::SetPropW(h, u"FramePanel", reinterpret_cast<pw::HANDLE>(std::intptr_t{1}));
  auto* toolbar = new PanelWindow(h, nullptr, 0, 1);
  // The panel procedure is installed only once the PanelWindow exists; messages sent during
  // creation go to the class's own procedure.
  pw::SetWindowLongPtrW(h, pw::GWLP_WNDPROC, reinterpret_cast<pw::LONG_PTR>(tk_PanelProc));
  // The frame takes ownership, and a toolbar it held before is destroyed by this reset. The layout
  // pass that follows makes room for the new one.
  frame->toolbar.reset(toolbar);
  tk_RelayoutOwner(toolbar);
  return toolbar;
}

// The frame is laid out again after either change, because its panes sit below the toolbar and
// must move when it appears or goes.
void tk_ShowToolbar(PanelWindow* toolbar, int flag) {
  if (toolbar == nullptr) return;
  toolbar->Show(flag);
  tk_RelayoutOwner(toolbar);
}

// A bitmap resource of that name wins; the host's image services are asked only when there is
// none. The layout is asked for a place before the window is made, because Place fills in x and y.
// Services that supplied the image are handed to the button and live as long as it does.
BitmapButton* tk_CreateBitmapButton(ToolkitWindow* container, std::string_view image_name, int, int, int identifier,
                                    EventReceiver* receiver) {
  if (container == nullptr || container->window() == nullptr || container->Layout() == nullptr) return nullptr;
  std::unique_ptr<HostServices> image_object;
  std::span<const std::uint8_t> dib = tk_FindBitmapResource(image_name);
  if (dib.empty()) dib = tk_LoadHostImage(image_name, image_object, 1);
  int w = 0, h = 0;
  if (dib.empty() || !tk_DibSize(dib, w, h)) return nullptr;
  int x = -1, y = -1;
  if (container->Layout()->Place(x, y, w + 3, h + 3) != 0) return nullptr;
  pw::HWND window = pw::CreateWindowExW(0, u"button", u"", pw::WS_CHILD | pw::WS_VISIBLE | pw::BS_OWNERDRAW, x, y,
                                        w + 3, h + 3, container->window(),
                                        reinterpret_cast<pw::HMENU>(static_cast<std::intptr_t>(identifier)),
                                        tk_State().instance, nullptr);
  if (window == nullptr) return nullptr;
  auto* button = new BitmapButton(window, receiver, container);
  button->SetIdentifier(identifier);
  button->bitmap_width = w;
  button->bitmap_height = h;
  // When no bitmap can be made the button is still returned, and DrawFace then paints just the
  // bare face.
  button->bitmap = tk_BitmapFromDib(dib);
  button->image_object = std::move(image_object);
  if (button->bitmap == nullptr) return button;
  tk_Subclass(button, tk_ControlKeyProc);
  return button;
}

// Works for whatever control sent the message: an object that is no bitmap button yields null and
// the answer 0. Otherwise Draw prepares the contexts and calls the button's own DrawFace.
int tk_DrawBitmapButton(const pw::DRAWITEMSTRUCT& item) {
  ToolkitWindow* object = ToolkitWindow::FromWindow(item.hwndItem);
  auto* button = object != nullptr ? dynamic_cast<ToolbarButton*>(object->AsBitmapButton()) : nullptr;
  if (button == nullptr) return 0;
  button->Draw(item.hDC, item.itemState);
  return 1;
}
