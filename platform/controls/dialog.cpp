// Dialogs: building them from templates, the default dialog procedure,
// the dialog keyboard and the modal loop.
#include "platform/controls/dialog.h"

#include <algorithm>
#include <string>

#include "platform/core/dc_guards.h"
#include "platform/controls/control_base.h"
#include "platform/core/input.h"
#include "platform/controls/menu_data.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"

namespace pw {

using namespace detail;

namespace {

// Turns a template into a window of the dialog class with child controls, and keeps per-dialog
// data in a DialogState. Messages reach DefDlgProcW, which offers them to the caller's procedure
// first and then applies the defaults. A modal dialog runs its own message loop: IsDialogMessageW
// turns Tab, arrows, Enter, Esc and mnemonics into focus changes and commands, and EndDialog sets
// the flag that stops the loop. The loop's function, not EndDialog, then destroys the window.
// Handlers can destroy the dialog at many points, so the code tests IsWindow after calls that run
// them.
constexpr char16_t kDialogClass[] = u"#32770";

// Data behind one dialog. The font belongs to it and is deleted on WM_NCDESTROY; baseX and baseY
// are the pixel sizes behind dialog units; lastFocus is the control that gets the focus back when
// the dialog is activated again.
struct DialogState {
  DLGPROC proc = nullptr;
  HFONT font = nullptr;
  int baseX = 6;
  int baseY = 13;
  bool ended = false;
  LONG_PTR result = 0;
  WORD defId = IDOK;
  HWND lastFocus = nullptr;
};

// Checks the class before fetching the state, so that another window's data is never read as a
// DialogState. Callers hold a shared pointer, which keeps the state usable even if the window goes
// away meanwhile.
std::shared_ptr<DialogState> StateOf(HWND dialog) {
  Window* w = Find(dialog);
  if (w == nullptr || w->cls == nullptr || !SameNameNoCase(w->cls->name, kDialogClass)) return nullptr;
  return ControlState<DialogState>(dialog);
}

// Measures the average letter width over 52 letters, rounded. For a total width of 300, 300 / 26
// is 11, plus 1 is 12, halved is 6. The height comes straight from the font's metrics.
POINT BaseUnitsOf(HFONT font) {
  MemoryDC dc(nullptr);
  Selection selected(dc, font);
  static constexpr char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE s{};
  GetTextExtentPoint32W(dc, kLetters, 52, &s);
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  return POINT{(s.cx / 26 + 1) / 2, tm.tmHeight};
}

// A missing procedure answers FALSE, which means "not handled". This covers messages sent while
// the window is being created, because the procedure is stored only after CreateWindowExW returns.
LONG_PTR CallDialogProc(HWND dialog, UINT msg, WPARAM w, LPARAM l) {
  auto st = StateOf(dialog);
  if (!st || st->proc == nullptr) return FALSE;
  return st->proc(dialog, msg, w, l);
}

LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefDlgProcW(hwnd, msg, w, l); }

bool IsTabStop(HWND h) {
  LONG style = GetWindowLongW(h, GWL_STYLE);
  return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The dialog's controls in the order they were made (the tab order).
std::vector<HWND> Controls(HWND dialog) {
  Window* w = Find(dialog);
  return w != nullptr ? w->children : std::vector<HWND>{};
}

// The child of the dialog that holds h (h itself for a direct child).
HWND DirectChild(HWND dialog, HWND h) {
  while (h != nullptr && GetParent(h) != dialog) h = GetParent(h);
  return h;
}

// Moves the focus as the dialog keyboard does: a control that reports DLGC_HASSETSEL gets its
// whole text selected (0 to -1) first, so typing replaces it. The control is remembered in
// lastFocus for later activation.
void FocusControl(HWND dialog, HWND control) {
  if (control == nullptr) return;
  if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(control, 0x00B1 /*EM_SETSEL*/, 0, -1);
  SetFocus(control);
  if (auto st = StateOf(dialog)) st->lastFocus = control;
}

// Returns the focused control if it is a push button, so Enter presses that one in preference to
// the dialog's default id.
HWND DefaultButton(HWND focus) {
  if (focus != nullptr && (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
    return focus;
  return nullptr;
}

// A letter typed in a dialog: the button whose "&" mark it is is pressed;
// a static's mark moves the focus to the control after it (its label's
// field). False when no control has that mark.
bool PressMnemonic(HWND dialog, char16_t c) {
  // Folds ASCII capitals to small letters, so Alt+Shift+S finds the same mark as Alt+S; 'S' (83)
  // becomes 115. Other characters are compared as they are.
  c = c < 0x80 ? static_cast<char16_t>(c >= u'A' && c <= u'Z' ? c + 32 : c) : c;
  // Controls returns a copy of the child list, so a handler that adds or destroys controls doesn't
  // upset this loop.
  for (HWND h : Controls(dialog)) {
    if (!IsWindowVisible(h) || !IsWindowEnabled(h)) continue;
    int length = GetWindowTextLengthW(h);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    // Cut to the length actually copied, which drops the terminator.
    text.resize(static_cast<size_t>(GetWindowTextW(h, text.data(), length + 1)));
    if (Mnemonic(text) != c) continue;
    LRESULT code = SendMessageW(h, WM_GETDLGCODE, 0, 0);
    if (code & DLGC_STATIC) {
      // The search continues in creation order from the static, so a label must be made just
      // before its field.
      FocusControl(dialog, GetNextDlgTabItem(dialog, h, FALSE));
    } else if (code & DLGC_BUTTON) {
      // Check boxes and radio buttons take the focus before the click; push buttons are clicked
      // without moving it.
      if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) FocusControl(dialog, h);
      // The focus change runs handlers that may have destroyed the button.
      if (IsWindow(h)) SendMessageW(h, BM_CLICK, 0, 0);
    } else {
      continue;
    }
    return true;
  }
  return false;
}

void RegisterDialogClass() {
  WNDCLASSEXW wc;
  wc.lpfnWndProc = DialogWindowProc;
  wc.lpszClassName = kDialogClass;
  wc.style = CS_GLOBALCLASS;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW));
  RegisterClassExW(&wc);
}

}  // namespace

namespace detail {
// Turns points into pixels: 8 points at 96 dots per inch is 8 * 96 / 72, rounded to 11. The minus
// sign asks for that character height rather than a cell height. The caller owns the font and must
// delete it.
HFONT TemplateFont(const DialogTemplate& t) {
  int height = -MulDiv(t.pointSize, GetDeviceCaps(MemoryDC(nullptr), LOGPIXELSY), 72);
  return CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, t.fontFace);
}

// Probes for the class first, so repeated calls register it a single time as long as it stays
// registered.
void RegisterDialogClassOnce() {
  WNDCLASSEXW probe;
  if (!GetClassInfoExW(nullptr, kDialogClass, &probe)) RegisterDialogClass();
}
}  // namespace detail

// Packs the width into the low word and the height into the high word, using a font made just for
// the measurement.
LONG DialogBaseUnits(const DialogTemplate& t) {
  HFONT font = TemplateFont(t);
  POINT base = BaseUnitsOf(font);
  DeleteObject(font);
  return static_cast<LONG>(MAKELPARAM(base.x, base.y));
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height. With a base of 6 by 13, x = 50 becomes 75 and y = 14 becomes 23 (22.75 rounded).
BOOL MapDialogRect(HWND dialog, RECT* rect) {
  auto st = StateOf(dialog);
  if (!st || rect == nullptr) return FALSE;
  rect->left = MulDiv(rect->left, st->baseX, 4);
  rect->right = MulDiv(rect->right, st->baseX, 4);
  rect->top = MulDiv(rect->top, st->baseY, 8);
  rect->bottom = MulDiv(rect->bottom, st->baseY, 8);
  return TRUE;
}

// Creates the window hidden, then the controls, then sends WM_INITDIALOG, and shows the dialog
// last if the template asks for it. Returns null if a handler destroys the dialog on the way.
HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* t, HWND owner, DLGPROC proc, LPARAM init) {
  if (t == nullptr) return nullptr;
  RegisterDialogClassOnce();
  HFONT font = TemplateFont(*t);
  POINT base = BaseUnitsOf(font);
  RECT client{0, 0, MulDiv(t->cx, base.x, 4), MulDiv(t->cy, base.y, 8)};
  DWORD style = t->style & ~WS_VISIBLE;
  DWORD exStyle = t->exStyle | ((t->style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
  // The template gives the size of the client area, so the rectangle is enlarged by the frame
  // before the window is made.
  AdjustWindowRectEx(&client, style, FALSE, exStyle);
  int x = MulDiv(t->x, base.x, 4);
  int y = MulDiv(t->y, base.y, 8);
  int width = client.right - client.left;
  int height = client.bottom - client.top;
  if (t->style & DS_CENTER) {
    SIZE screen = GetBackend().ScreenSize();
    x = (screen.cx - width) / 2;
    y = (screen.cy - height) / 2;
  } else if (owner != nullptr && !(style & WS_CHILD)) {
    // The template position counts from the owner's client corner, whereas a top-level window
    // needs screen coordinates. A WS_CHILD dialog skips this, as its position is already relative
    // to its parent.
    POINT o{0, 0};
    ClientToScreen(owner, &o);
    x += o.x;
    y += o.y;
  }
  HWND dialog = CreateWindowExW(exStyle, kDialogClass, t->title, style, x, y, width, height, owner, nullptr, instance,
                                nullptr);
  if (dialog == nullptr) {
    // No window has taken over the font yet, so it must be freed here; once stored in the state,
    // WM_NCDESTROY frees it.
    DeleteObject(font);
    return nullptr;
  }
  auto st = ControlState<DialogState>(dialog);
  st->proc = proc;
  st->font = font;
  st->baseX = base.x;
  st->baseY = base.y;
  // Template order becomes child order, which Tab, the arrow groups and the labels' mnemonics all
  // follow.
  for (const DialogItemTemplate& item : t->items) {
    HWND c = CreateWindowExW(item.exStyle, item.className, item.text, item.style | WS_CHILD | WS_VISIBLE,
                             MulDiv(item.x, base.x, 4), MulDiv(item.y, base.y, 8), MulDiv(item.cx, base.x, 4),
                             MulDiv(item.cy, base.y, 8), dialog,
                             reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(item.id)), instance, nullptr);
    if (!IsWindow(dialog)) return nullptr;
    if (c != nullptr) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The low style bits mean different things per class: the value 1 is BS_DEFPUSHBUTTON on a
    // button but SS_CENTER on a static, so the class name must match too. With several default
    // buttons the last one counts.
    if (c != nullptr && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && SameNameNoCase(item.className, u"button"))
      st->defId = item.id;
  }
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  // A non-zero answer asks for the default focus; zero means the procedure has set it itself. The
  // first tab stop is looked up again because the handler may have disabled or hidden controls.
  if (CallDialogProc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), init) && IsWindow(dialog)) {
    FocusControl(dialog, GetNextDlgTabItem(dialog, nullptr, FALSE));
  }
  if (!IsWindow(dialog)) return nullptr;
  if (t->style & WS_VISIBLE) ShowWindow(dialog, SW_SHOW);
  return dialog;
}

LONG_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* t, HWND owner, DLGPROC proc, LPARAM init) {
  DialogTemplate shown = t != nullptr ? *t : DialogTemplate{};
  // Kept hidden during creation, so that a dialog ended within WM_INITDIALOG never appears and the
  // owner is disabled before the dialog shows.
  shown.style &= ~WS_VISIBLE;
  HWND dialog = CreateDialogIndirectParamW(instance, &shown, owner, proc, init);
  if (dialog == nullptr) return -1;
  // Holding the state here keeps the result readable after the window is destroyed.
  auto st = StateOf(dialog);
  // Remembered so that an owner that was already disabled, perhaps by another dialog, is not
  // enabled at the end.
  bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner);
  if (!st->ended) {
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    ShowWindow(dialog, SW_SHOW);
    HWND focus = st->lastFocus != nullptr ? st->lastFocus : GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (focus != nullptr && IsWindow(focus)) SetFocus(focus);
  }
  while (IsWindow(dialog) && !st->ended) {
    MSG m;
    // Waits for input just when the queue is empty; a failed wait ends the dialog with -1.
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (WaitForInput(kForever) == WaitResult::kFailed) {
        st->result = -1;
        break;
      }
      continue;
    }
    if (m.message == WM_QUIT) {
      // Posts the quit message again so that the loop outside this one sees it too.
      PostQuitMessage(static_cast<int>(m.wParam));
      st->result = -1;
      break;
    }
    if (!IsDialogMessageW(dialog, &m)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  LONG_PTR result = st->result;
  // The owner is enabled before the dialog is destroyed, because a disabled window could not take
  // over the activation.
  if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  if (owner != nullptr && IsWindow(owner)) SetActiveWindow(owner);
  return result;
}

// Records the result and hides the window, which stays alive so that the running handler can
// finish. DialogBoxIndirectParamW destroys it after its loop; a modeless dialog must be destroyed
// by its owner.
BOOL EndDialog(HWND dialog, LONG_PTR result) {
  auto st = StateOf(dialog);
  if (!st) return FALSE;
  st->ended = true;
  st->result = result;
  ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

// Walks the children in a circle from the given control. Null or an unknown control starts at the
// first child, or at the last when going back. Without any tab stop it returns the direct child it
// started from.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> all = Controls(dialog);
  if (all.empty()) return nullptr;
  auto n = static_cast<int>(all.size());
  int at = -1;
  control = DirectChild(dialog, control);
  for (int i = 0; i < n; ++i)
    if (all[static_cast<size_t>(i)] == control) at = i;
  for (int step = 1; step <= n; ++step) {
    // The added n keeps the index from going negative: with 4 controls, going back from 0 gives -1
    // % 4 = -1, plus 4 is 3. The last step reaches the starting control itself.
    int i = at < 0 ? (previous ? n - step : step - 1) : ((at + (previous ? -step : step)) % n + n) % n;
    if (IsTabStop(all[static_cast<size_t>(i)])) return all[static_cast<size_t>(i)];
  }
  return control;
}

// Moves within the group, wrapping at its ends and passing hidden or disabled controls. If no
// other control qualifies, the same one comes back.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> all = Controls(dialog);
  control = DirectChild(dialog, control);
  auto it = std::find(all.begin(), all.end(), control);
  if (it == all.end()) return nullptr;
  // The group: from the nearest WS_GROUP at or before the control to the next one.
  size_t at = static_cast<size_t>(it - all.begin());
  size_t first = at;
  while (first > 0 && !(GetWindowLongW(all[first], GWL_STYLE) & WS_GROUP)) --first;
  size_t last = at + 1;
  while (last < all.size() && !(GetWindowLongW(all[last], GWL_STYLE) & WS_GROUP)) ++last;
  size_t size = last - first;
  for (size_t step = 1; step < size; ++step) {
    // With a group at indexes 1 to 3 and the control at 3, forward gives 1 + 3 % 3 = 1 and back
    // gives 1 + 4 % 3 = 2. Adding size keeps the unsigned subtraction from wrapping below zero.
    size_t i = first + (previous ? (at - first + size - step) % size : (at - first + step) % size);
    LONG style = GetWindowLongW(all[i], GWL_STYLE);
    if ((style & WS_VISIBLE) && !(style & WS_DISABLED)) return all[i];
  }
  return control;
}

// TRUE means the message is finished, including when it was simply dispatched here, so the caller
// must not dispatch it again. FALSE leaves a message for some other window to the caller.
BOOL IsDialogMessageW(HWND dialog, MSG* m) {
  if (m == nullptr || !IsWindow(dialog)) return FALSE;
  if (m->hwnd != dialog && !IsChild(dialog, m->hwnd)) return FALSE;
  if (m->message == WM_KEYDOWN) {
    // The control that has the key decides through its answer: a wanted key breaks out of the
    // switch and is dispatched normally.
    LRESULT code = SendMessageW(m->hwnd, WM_GETDLGCODE, m->wParam, reinterpret_cast<LPARAM>(m));
    if (!IsWindow(dialog)) return TRUE;
    bool wantsAll = (code & DLGC_WANTALLKEYS) != 0;
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (m->wParam) {
      case VK_TAB:
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
        FocusControl(dialog, GetNextDlgTabItem(dialog, m->hwnd, shift));
        return TRUE;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN: {
        if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) break;
        bool back = m->wParam == VK_LEFT || m->wParam == VK_UP;
        HWND next = GetNextDlgGroupItem(dialog, m->hwnd, back);
        if (next == nullptr) return TRUE;
        FocusControl(dialog, next);
        // Arriving by arrow key on a radio button also clicks it, so the choice follows the focus;
        // other controls just get the focus.
        if (IsWindow(next) && (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
          SendMessageW(next, BM_CLICK, 0, 0);
        return TRUE;
      }
      case VK_RETURN: {
        if (wantsAll) break;
        HWND button = DefaultButton(m->hwnd);
        WORD id = IDOK;
        if (button != nullptr) {
          id = static_cast<WORD>(GetDlgCtrlID(button));
        } else {
          LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
          // The high word marks the answer as valid; without it the id stays IDOK.
          if (HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID) id = LOWORD(static_cast<std::uintptr_t>(def));
        }
        HWND item = GetDlgItem(dialog, id);
        // A disabled default button swallows Enter without sending a command.
        if (item != nullptr && !IsWindowEnabled(item)) return TRUE;
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item));
        return TRUE;
      }
      case VK_ESCAPE: {
        if (wantsAll) break;
        HWND item = GetDlgItem(dialog, IDCANCEL);
        // Sent even if no control has the id IDCANCEL; lParam is then null.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(item));
        return TRUE;
      }
      default: break;
    }
  }
  if ((m->message == WM_CHAR || m->message == WM_SYSCHAR) && m->wParam > u' ') {
    // Alt+letter always looks for a mark; a plain letter only where the
    // focused control has no use for characters.
    bool wantsChars = m->message == WM_CHAR && (SendMessageW(m->hwnd, WM_GETDLGCODE, m->wParam,
                                                             reinterpret_cast<LPARAM>(m)) & DLGC_WANTCHARS);
    if (!IsWindow(dialog)) return TRUE;
    if (!wantsChars && PressMnemonic(dialog, static_cast<char16_t>(m->wParam))) return TRUE;
  }
  TranslateMessage(m);
  DispatchMessageW(m);
  return TRUE;
}

// Offers the message to the dialog procedure first and treats zero as "not handled". The state is
// fetched before that call, since the procedure may destroy the window.
LRESULT DefDlgProcW(HWND dialog, UINT msg, WPARAM w, LPARAM l) {
  auto st = StateOf(dialog);
  LONG_PTR handled = CallDialogProc(dialog, msg, w, l);
  if (!IsWindow(dialog)) return 0;
  switch (msg) {
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORDLG:
    case WM_INITDIALOG:
    case WM_COMPACTING:
    // For these messages the procedure's value is itself the answer, so zero is returned as it is
    // instead of leading to the defaults.
    case WM_QUERYNEWPALETTE: return handled;
    default: break;
  }
  if (handled) return handled;
  switch (msg) {
    case WM_CLOSE:
      // Closing acts like Cancel: the procedure gets the command and decides whether the dialog
      // ends. Nothing is destroyed here.
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      return 0;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(dialog, &r);
      FillRect(reinterpret_cast<HDC>(w), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case DM_GETDEFID: return st ? MAKELRESULT(st->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (st) st->defId = static_cast<WORD>(w);
      return TRUE;
    case WM_NEXTDLGCTL:
      // A non-zero l means w is the handle of the control to focus; otherwise w gives the
      // direction, non-zero going back.
      if (l) FocusControl(dialog, reinterpret_cast<HWND>(w));
      else FocusControl(dialog, GetNextDlgTabItem(dialog, GetFocus(), w != 0));
      return 0;
    case WM_SETFOCUS:
      // The dialog passes the focus on to the control that last had it. IsChild guards against a
      // control that has since been destroyed.
      if (st && st->lastFocus != nullptr && IsChild(dialog, st->lastFocus)) SetFocus(st->lastFocus);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(w) == WA_INACTIVE) {
        HWND f = GetFocus();
        // Saves the focused control on deactivation, so the activation branch below can restore
        // it.
        if (st && f != nullptr && IsChild(dialog, f)) st->lastFocus = f;
        return 0;
      }
      if (st && st->lastFocus != nullptr && IsChild(dialog, st->lastFocus)) {
        SetFocus(st->lastFocus);
        return 0;
      }
      return DefWindowProcW(dialog, msg, w, l);
    case WM_NCDESTROY:
      if (st && st->font != nullptr) {
        DeleteObject(st->font);
        st->font = nullptr;
      }
      return DefWindowProcW(dialog, msg, w, l);
    default: return DefWindowProcW(dialog, msg, w, l);
  }
}

// Returns 0 if the control doesn't exist, which looks the same as a control answering 0.
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM w, LPARAM l) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? SendMessageW(item, msg, w, l) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, const char16_t* text) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? SetWindowTextW(item, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, char16_t* buffer, int size) {
  HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) {
    // Leaves an empty string in the buffer, so the caller never reads stale text for a missing
    // control.
    if (buffer != nullptr && size > 0) buffer[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(item, buffer, size));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) return FALSE;
  SendMessageW(item, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

// Covers the ids from first to last inclusive; gaps are harmless because CheckDlgButton ignores a
// missing id. A check value outside the range clears the whole group.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  for (int id = first; id <= last; ++id) CheckDlgButton(dialog, id, id == check ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

}  // namespace pw
