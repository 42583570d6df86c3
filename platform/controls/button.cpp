// "button" (push, default push, check boxes, radio buttons, group boxes,
// owner-drawn) and "static" (text, left, centred or right).
#include <string>

#include "platform/controls/control_base.h"
#include "platform/core/dc_guards.h"
#include "platform/controls/glyphs.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"

namespace pw::detail {

void DrawLabel(HDC dc, const std::u16string& text, RECT room, bool centred) {
  DrawLabelAt(dc, text, room, centred ? SS_CENTER : SS_LEFT, true);
}

// Strips the prefix marks before measuring, so widths are those of the text as shown. "&&" becomes
// one ampersand, "&x" marks x for underlining, a later mark replaces an earlier one, and an
// ampersand at the very end is kept. "Save && E&xit" is shown as "Save & Exit" with underline at
// 8.
void DrawLabelAt(HDC dc, const std::u16string& text, RECT room, DWORD align, bool middle) {
  std::u16string shown;
  int underline = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&') underline = static_cast<int>(shown.size());
    }
    shown.push_back(text[i]);
  }
  SIZE extent;
  GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &extent);
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  // Text wider than the room gets a start left of it when centred or right-aligned; ETO_CLIPPED
  // then cuts the overhang. In a room from 0 to 100, text 40 wide is centred at 30.
  int x = align == SS_CENTER  ? room.left + (room.right - room.left - extent.cx) / 2
          : align == SS_RIGHT ? room.right - extent.cx
                              : room.left;
  int y = middle ? room.top + (room.bottom - room.top - tm.tmHeight) / 2 : room.top;
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  ExtTextOutW(dc, x, y, ETO_CLIPPED, &room, shown.c_str(), static_cast<UINT>(shown.size()), nullptr);
  if (underline >= 0) {
    SIZE before;
    SIZE one;
    GetTextExtentPoint32W(dc, shown.c_str(), underline, &before);
    GetTextExtentPoint32W(dc, shown.c_str() + underline, 1, &one);
    // The underline is a filled bar one pixel high, just below the baseline and as wide as the
    // marked character. It takes the DC's current text colour, so both passes of an engraved label
    // underline in their own colour.
    RECT line{x + before.cx, y + tm.tmAscent + 1, x + before.cx + one.cx, y + tm.tmAscent + 2};
    HBRUSH brush = CreateSolidBrush(GetTextColor(dc));
    FillRect(dc, &line, brush);
    DeleteBrush(brush);
  }
}

namespace {

// The two press flags are separate because the space bar and BM_SETSTATE set pushed without
// tracking, while a mouse press dragged off the button has tracking without pushed.
struct ButtonState {
  WPARAM check = BST_UNCHECKED;
  bool pushed = false;   // pressed and the pointer still over it
  bool tracking = false;  // the mouse button went down on it
  bool focused = false;
};

// Read from the window style at each use, because BM_SETSTYLE can change the kind during the
// button's life.
DWORD Kind(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & BS_TYPEMASK; }

std::u16string TextOf(HWND hwnd) {
  Window* w = Find(hwnd);
  return w != nullptr ? w->text : std::u16string();
}

// A disc filled with `fill`, outlined in `edge`, inside `r`.
void Disc(HDC dc, const RECT& r, int edge, int fill) {
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(edge));
  {
    // The inner block ends both selections before the pen is deleted, as a pen must not be deleted
    // while a DC has it selected. The system colour brush is shared and is not deleted.
    Selection pen_selection(dc, pen);
    Selection brush(dc, GetSysColorBrush(fill));
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
  }
  DeleteObject(pen);
}

void PaintRadioMark(HDC dc, const RECT& mark, bool pushed, bool checked, bool enabled) {
  Disc(dc, mark, COLOR_BTNSHADOW, pushed || !enabled ? COLOR_BTNFACE : COLOR_WINDOW);
  if (checked) DrawGlyph(dc, Glyph::kRadioDot, mark, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
}

// A disabled label is engraved: a light copy one pixel right and down
// under the grey text, as if cut into the face.
void DrawLabelAs(HDC dc, const std::u16string& text, RECT room, bool centred, bool enabled) {
  // The light copy has to go first so that the grey text covers it. An enabled label is drawn in
  // the text colour the DC already holds.
  if (!enabled) {
    RECT below = room;
    OffsetRect(&below, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawLabel(dc, text, below, centred);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  }
  DrawLabel(dc, text, room, centred);
}

void PaintButton(HWND hwnd, const ButtonState& st) {
  PaintScope dc(hwnd);
  RECT r;
  GetClientRect(hwnd, &r);
  DWORD kind = Kind(hwnd);
  // An owner-drawn button paints nothing of its own: the parent gets the state bits and the DC in
  // WM_DRAWITEM. The record lives on this stack, so its pointer is good only while that message is
  // handled.
  if (kind == BS_OWNERDRAW) {
    DRAWITEMSTRUCT di;
    di.CtlType = ODT_BUTTON;
    di.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = (st.pushed ? ODS_SELECTED : 0) | (st.focused ? ODS_FOCUS : 0) |
                   (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    di.hwndItem = hwnd;
    di.hDC = dc;
    di.rcItem = r;
    HWND parent = GetParent(hwnd);
    if (parent != nullptr) Send(parent, WM_DRAWITEM, static_cast<WPARAM>(di.CtlID), reinterpret_cast<LPARAM>(&di));
    return;
  }
  Selection font(dc, ControlFont(hwnd));
  HBRUSH back = ControlBrush(hwnd, dc, kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON ? WM_CTLCOLORBTN
                                                                                        : WM_CTLCOLORSTATIC,
                             COLOR_BTNFACE);
  // Asking for the brush can run the parent's code, which may destroy the button, so the window is
  // checked before going on.
  if (!IsWindow(hwnd)) return;
  FillRect(dc, &r, back);
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  std::u16string text = TextOf(hwnd);
  if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
    if (kind == BS_DEFPUSHBUTTON) FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    RECT inner = r;
    // The default button's outer pixel belongs to its frame, so the raised edge starts one pixel
    // further in.
    if (kind == BS_DEFPUSHBUTTON) InflateRect(&inner, -1, -1);
    DrawEdge3d(dc, inner, st.pushed);
    RECT room = inner;
    // Only the label moves when pressed; the focus frame below is built from inner and stays where
    // it is.
    if (st.pushed) OffsetRect(&room, 1, 1);
    DrawLabelAs(dc, text, room, true, enabled);
    if (st.focused) {
      RECT focus = inner;
      InflateRect(&focus, -3, -3);
      FrameRect(dc, &focus, GetSysColorBrush(COLOR_BTNSHADOW));
    }
  } else if (kind == BS_GROUPBOX) {
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    // The frame's top line runs through the middle of the caption, and the background is then
    // filled over it to open a gap. With text 40 wide the gap spans 6 to 50 and the caption starts
    // at 8, leaving two pixels on either side.
    RECT frame{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNSHADOW));
    SIZE extent;
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    RECT label{r.left + 6, r.top, r.left + 10 + extent.cx, r.top + tm.tmHeight};
    FillRect(dc, &label, back);
    label.left += 2;
    DrawLabelAs(dc, text, label, false, enabled);
  } else {
    // Check boxes and radio buttons: a 13-pixel mark on the left, a square
    // box for a check box, a round button with a dot for a radio button.
    int box = 13;
    // In a client area 20 high the mark runs from 3 to 16. The label starts four pixels after it,
    // at 17, and the focus frame surrounds the label's room without the mark.
    int top = r.top + (r.bottom - r.top - box) / 2;
    RECT mark{r.left, top, r.left + box, top + box};
    bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
    if (radio) {
      PaintRadioMark(dc, mark, st.pushed, st.check == BST_CHECKED, enabled);
    } else {
      // A box whole on any ground: a shadow line all round (a raised
      // light edge would vanish on a white list row), darker inside at the
      // top and left so that it still looks sunken.
      FillRect(dc, &mark, GetSysColorBrush(st.pushed || !enabled ? COLOR_BTNFACE : COLOR_WINDOW));
      FrameRect(dc, &mark, GetSysColorBrush(COLOR_BTNSHADOW));
      RECT innerTop{mark.left + 1, mark.top + 1, mark.right - 1, mark.top + 2};
      RECT innerLeft{mark.left + 1, mark.top + 1, mark.left + 2, mark.bottom - 1};
      FillRect(dc, &innerTop, GetSysColorBrush(COLOR_3DDKSHADOW));
      FillRect(dc, &innerLeft, GetSysColorBrush(COLOR_3DDKSHADOW));
      if (st.check == BST_CHECKED) {
        DrawGlyph(dc, Glyph::kCheck, mark, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
      }
    }
    RECT room{r.left + box + 4, r.top, r.right, r.bottom};
    DrawLabelAs(dc, text, room, false, enabled);
    if (st.focused) {
      RECT focus = room;
      FrameRect(dc, &focus, GetSysColorBrush(COLOR_BTNSHADOW));
    }
  }
}

// The font and text messages buttons and statics answer alike: both
// redraw with what they are given.
LRESULT FontAndText(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GETFONT) return reinterpret_cast<LRESULT>(ControlFont(hwnd));
  LRESULT r = 0;
  if (msg == WM_SETFONT) SetControlFont(hwnd, reinterpret_cast<HFONT>(wParam));
  else r = DefWindowProcW(hwnd, msg, wParam, lParam);
  // WM_SETTEXT is tested first because its lParam is a text pointer, not a redraw flag. WM_SETFONT
  // redraws only if the low word of lParam is not zero.
  if (msg == WM_SETTEXT || LOWORD(static_cast<std::uintptr_t>(lParam))) InvalidateRect(hwnd, nullptr, TRUE);
  return r;
}

// A click completed: auto check boxes flip, then BN_CLICKED.
void Clicked(HWND hwnd) {
  // The mouse, the space bar and BM_CLICK all end here. Only BS_AUTOCHECKBOX changes its own
  // check; for the other kinds, auto radio buttons included, it changes through BM_SETCHECK alone.
  auto st = ControlState<ButtonState>(hwnd);
  if (!st) return;
  if (Kind(hwnd) == BS_AUTOCHECKBOX) {
    st->check = st->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  // Sent last, so the parent already reads the new check, and nothing here touches the window
  // after a handler that may have destroyed it.
  Notify(hwnd, BN_CLICKED);
}

}  // namespace

// Runs a press as a small state machine: button down starts tracking and takes the capture, moves
// switch pushed on and off, and button up clicks only if pushed still holds. A window without
// state gets 0 for every message.
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto st = ControlState<ButtonState>(hwnd);
  if (!st) return 0;
  switch (msg) {
    case WM_GETDLGCODE: {
      DWORD kind = Kind(hwnd);
      if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (kind == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    }
    case WM_PAINT: PaintButton(hwnd, *st); return 0;
    // Painting fills the whole client area itself, so a separate erase would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
    case WM_GETFONT:
    case WM_SETTEXT: return FontAndText(hwnd, msg, wParam, lParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      st->focused = msg == WM_SETFOCUS;
      // Losing the focus cancels a press held by the space bar: the later key-up finds pushed
      // false and does not click.
      if (msg == WM_KILLFOCUS && st->pushed) st->pushed = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click; taking it as an ordinary press
    // lets each press give its own click.
    case WM_LBUTTONDBLCLK:
      if (Kind(hwnd) == BS_GROUPBOX) return 0;
      // The flags are set before SetCapture and SetFocus, since both can send messages that come
      // back into this procedure or destroy the window.
      st->tracking = true;
      st->pushed = true;
      SetCapture(hwnd);
      if (IsWindow(hwnd)) SetFocus(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_MOUSEMOVE:
      if (st->tracking) {
        RECT r;
        GetClientRect(hwnd, &r);
        // With the capture held, the pointer may be outside the button. The readers sign-extend,
        // so five pixels left of it arrives as 0xFFFB, reads as -5 and counts as outside.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        bool inside = PtInRect(&r, p) != FALSE;
        if (inside != st->pushed) {
          st->pushed = inside;
          InvalidateRect(hwnd, nullptr, TRUE);
        }
      }
      return 0;
    case WM_LBUTTONUP: {
      if (!st->tracking) return 0;
      // The outcome is saved and the flags cleared before ReleaseCapture, so that the
      // WM_CAPTURECHANGED it causes finds no press to cancel.
      bool click = st->pushed;
      st->tracking = false;
      st->pushed = false;
      ReleaseCapture();
      InvalidateRect(hwnd, nullptr, TRUE);
      if (click && IsWindow(hwnd)) Clicked(hwnd);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window took the capture in mid-press, so the button-up may never come here; the
      // press is dropped without a click.
      if (st->tracking && reinterpret_cast<HWND>(lParam) != hwnd) {
        st->tracking = false;
        st->pushed = false;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_KEYDOWN:
      // Key repeat sends further key-downs while the bar is held; testing pushed keeps them from
      // redrawing each time.
      if (wParam == VK_SPACE && !st->pushed) {
        st->pushed = true;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && st->pushed) {
        st->pushed = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        Clicked(hwnd);
      }
      return 0;
    case WM_CHAR: return 0;
    case BM_GETCHECK: return static_cast<LRESULT>(st->check);
    case BM_SETCHECK:
      // Sends no BN_CLICKED, so a parent can set checks from its own click handler without
      // starting another round.
      if (st->check != wParam) {
        st->check = wParam;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case BM_GETSTATE:
      return static_cast<LRESULT>(st->check) | (st->pushed ? BST_PUSHED : 0) | (st->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      st->pushed = wParam != 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case BM_SETSTYLE: {
      LONG style = GetWindowLongW(hwnd, GWL_STYLE);
      // Only the type bits are replaced; the other style bits, such as visibility, stay as they
      // were.
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((style & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK)));
      if (LOWORD(static_cast<std::uintptr_t>(lParam))) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK: Clicked(hwnd); return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_GETDLGCODE: return DLGC_STATIC;
    // Lets the mouse through to the window beneath, so a label takes no clicks.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
    case WM_GETFONT:
    case WM_SETTEXT: return FontAndText(hwnd, msg, wParam, lParam);
    case WM_PAINT: {
      PaintScope dc(hwnd);
      RECT r;
      GetClientRect(hwnd, &r);
      Selection font(dc, ControlFont(hwnd));
      HBRUSH back = ControlBrush(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
      if (!IsWindow(hwnd)) return 0;
      FillRect(dc, &r, back);
      std::u16string text = TextOf(hwnd);
      auto style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
      // Ampersands are plain text under this style, so the text is drawn directly and not through
      // DrawLabelAt, which would strip them.
      if (style & SS_NOPREFIX) {
        SIZE extent;
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        // The low two bits hold the alignment. In a client area 200 wide, text 50 wide starts at
        // 75 when centred and at 150 when right-aligned.
        DWORD align = style & 3;
        int x = align == SS_CENTER ? (r.right - extent.cx) / 2 : align == SS_RIGHT ? r.right - extent.cx : 0;
        SetBkMode(dc, TRANSPARENT);
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        ExtTextOutW(dc, x, 0, ETO_CLIPPED, &r, text.c_str(), static_cast<UINT>(text.size()), nullptr);
      } else if (!IsWindowEnabled(hwnd)) {
        // The same engraving as DrawLabelAs, done here because a static's text sits at the top and
        // may be right-aligned, which DrawLabel cannot do.
        RECT below = r;
        OffsetRect(&below, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawLabelAt(dc, text, below, style & 3, false);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawLabelAt(dc, text, r, style & 3, false);
      } else {
        DrawLabelAt(dc, text, r, style & 3, false);  // "&x": x underlined
      }
      return 0;
    }
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace pw::detail
