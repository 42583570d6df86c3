// Print set-up with the layer's one printer, its page contexts, and the
// movable memory its settings travel in.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/dialogs/common_dialogs.h"
#include "platform/controls/control_base.h"
#include "platform/core/dc.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"

namespace pw {

using namespace detail;

namespace {

// Runs the print set-up without a real printer: a page is a white 32-bit bitmap selected into a
// memory context, and the user's choice is its orientation. PrintDlgW is the entry point. It reads
// the caller's record, has AskOrientation put the question by dialog or scripted answer, then
// writes the choice back and builds a context if asked. CreatePrinterDc and ResetDCW both go
// through MakePage, so page size and resolution stay in step with the bitmap. Settings and names
// travel in movable global memory, which is locked only while it is read or written.
constexpr char16_t kPrinterName[] = u"default";
constexpr int kPageWidthTenthsMm = 2100;
constexpr int kPageHeightTenthsMm = 2970;

SIZE PagePixels(short orientation) {
  // At 150 dots per inch the width is 2100 * 1500 / 2540 = 1240 pixels and the height, rounded,
  // 1754; the extra 10 turns tenths of a millimetre into hundredths, to match 2540 per inch.
  int w = MulDiv(kPageWidthTenthsMm, kPrinterDpi * 10, 2540);
  int h = MulDiv(kPageHeightTenthsMm, kPrinterDpi * 10, 2540);
  return orientation == DMORIENT_LANDSCAPE ? SIZE{h, w} : SIZE{w, h};
}

// Gives a page context a fresh white page in the orientation.
void MakePage(DeviceContext& d, HDC dc, short orientation) {
  SIZE size = PagePixels(orientation);
  HBITMAP page = CreateBitmap(size.cx, size.cy, 1, 32, nullptr);
  // The new page is selected before the old one is deleted, because a bitmap cannot be deleted
  // properly while a context holds it. On the first call pageBitmap is null, so the bitmap the
  // context came with goes instead.
  HGDIOBJ old = SelectObject(dc, page);
  if (d.pageBitmap != nullptr) DeleteObject(d.pageBitmap);
  else if (old != nullptr) DeleteObject(old);
  d.pageBitmap = page;
  d.pageDpi = kPrinterDpi;
  d.pageSize = size;
  RECT all{0, 0, size.cx, size.cy};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &all, white);
  DeleteObject(white);
}

// A null record, or one whose dmFields lacks DM_ORIENTATION, counts as portrait whatever
// dmOrientation holds.
short OrientationOf(const DEVMODEW* mode) {
  return mode != nullptr && (mode->dmFields & DM_ORIENTATION) && mode->dmOrientation == DMORIENT_LANDSCAPE
             ? DMORIENT_LANDSCAPE
             : DMORIENT_PORTRAIT;
}

HGLOBAL NewDevMode(short orientation) {
  HGLOBAL h = GlobalAlloc(GHND, sizeof(DEVMODEW));
  auto* mode = static_cast<DEVMODEW*>(GlobalLock(h));
  *mode = DEVMODEW{};
  // std::size counts the terminator, so the name is copied complete with its closing zero.
  std::copy_n(kPrinterName, std::size(kPrinterName), mode->dmDeviceName);
  // dmPaperSize is announced here but not assigned, so its value comes from the DEVMODEW{}
  // initializer.
  mode->dmFields = DM_ORIENTATION | DM_PAPERSIZE;
  mode->dmOrientation = orientation;
  GlobalUnlock(h);
  return h;
}

// The driver, device and port names after the record: "pw", "default",
// "default".
HGLOBAL NewDevNames() {
  const std::u16string names[] = {u"pw", kPrinterName, kPrinterName};
  size_t chars = sizeof(DEVNAMES) / sizeof(char16_t);
  size_t total = chars;
  for (const auto& n : names) total += n.size() + 1;
  HGLOBAL h = GlobalAlloc(GHND, total * sizeof(char16_t));
  auto* base = static_cast<char16_t*>(GlobalLock(h));
  auto* dn = reinterpret_cast<DEVNAMES*>(base);
  // Offsets count characters from the start of the block, not bytes. With a four-character header
  // they come to 4, 7 and 15, and the block holds 23 characters.
  WORD* offsets[] = {&dn->wDriverOffset, &dn->wDeviceOffset, &dn->wOutputOffset};
  size_t at = chars;
  for (size_t i = 0; i < 3; ++i) {
    *offsets[i] = static_cast<WORD>(at);
    std::copy(names[i].begin(), names[i].end(), base + at);
    // The skipped character is the terminator, already zero because GHND clears the block.
    at += names[i].size() + 1;
  }
  dn->wDefault = 1;
  GlobalUnlock(h);
  return h;
}

// Ends the dialog with the chosen orientation, or 0 for cancel. The starting orientation arrives
// as the WM_INITDIALOG parameter.
LONG_PTR SetupProc(HWND dialog, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_INITDIALOG:
      CheckRadioButton(dialog, kPortraitButton, kLandscapeButton,
                       static_cast<short>(l) == DMORIENT_LANDSCAPE ? kLandscapeButton : kPortraitButton);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(w) == kPortraitButton || LOWORD(w) == kLandscapeButton) {
        // The buttons are plain BS_RADIOBUTTON, which do not check themselves, so the click has to
        // move the mark here.
        CheckRadioButton(dialog, kPortraitButton, kLandscapeButton, LOWORD(w));
      } else if (LOWORD(w) == IDOK) {
        EndDialog(dialog, IsDlgButtonChecked(dialog, kLandscapeButton) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
      } else if (LOWORD(w) == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      return TRUE;
    default: return FALSE;
  }
}

// The orientation chosen, or 0 when the set-up was cancelled.
short AskOrientation(PRINTDLGW* pd, short current) {
  const char16_t* title = (pd->Flags & PD_PRINTSETUP) ? u"Print Setup" : u"Print";
  if (!BoxesShowAsWindows()) {
    // Headless: code 1 accepts; the text may name the orientation.
    Question q;
    q.kind = AnswerKind::kPrint;
    q.title = title;
    q.text = std::u16string(u"printer ") + kPrinterName + u", A4, " +
             (current == DMORIENT_LANDSCAPE ? u"landscape" : u"portrait");
    // A question nobody answers takes this code, so it counts as a cancel.
    q.defaultCode = 0;
    Answer a = Ask(q);
    if (a.code == 0) return 0;
    if (a.text == u"landscape") return DMORIENT_LANDSCAPE;
    if (a.text == u"portrait") return DMORIENT_PORTRAIT;
    // Accepted with any other text, the orientation stays as it was.
    return current;
  }
  DialogTemplate t;
  t.style |= DS_CENTER;
  t.title = title;
  t.cx = 180;
  t.cy = 92;
  t.items = {
      {SS_LEFT, 0, 7, 8, 60, 8, 0xFFFF, u"static", u"Printer:"},
      {SS_LEFT, 0, 70, 8, 100, 8, 0xFFFF, u"static", kPrinterName},
      {SS_LEFT, 0, 7, 22, 60, 8, 0xFFFF, u"static", u"Paper:"},
      {SS_LEFT, 0, 70, 22, 100, 8, 0xFFFF, u"static", u"A4 (210 x 297 mm)"},
      {BS_GROUPBOX, 0, 7, 36, 166, 30, 0xFFFF, u"button", u"Orientation"},
      {BS_RADIOBUTTON | WS_TABSTOP | WS_GROUP, 0, 14, 48, 70, 12, kPortraitButton, u"button", u"P&ortrait"},
      {BS_RADIOBUTTON, 0, 90, 48, 70, 12, kLandscapeButton, u"button", u"&Landscape"},
      {BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, 66, 72, 50, 14, IDOK, u"button", u"OK"},
      {BS_PUSHBUTTON | WS_TABSTOP, 0, 123, 72, 50, 14, IDCANCEL, u"button", u"Cancel"},
  };
  // The caller may pass a child window; the dialog is owned by the top-level window above it.
  HWND owner = pd->hwndOwner != nullptr ? GetAncestor(pd->hwndOwner, GA_ROOT) : nullptr;
  LONG_PTR r = DialogBoxIndirectParamW(pd->hInstance, &t, owner, SetupProc, current);
  // Anything but the two orientations, such as a failure to create the dialog, is treated as a
  // cancel.
  return r == DMORIENT_PORTRAIT || r == DMORIENT_LANDSCAPE ? static_cast<short>(r) : 0;
}

}  // namespace

HDC CreatePrinterDc(const DEVMODEW* mode) {
  HDC dc = CreateCompatibleDC(nullptr);
  DeviceContext* d = FindDc(dc, nullptr);
  if (d == nullptr) return nullptr;
  MakePage(*d, dc, OrientationOf(mode));
  return dc;
}

HDC ResetDCW(HDC dc, const DEVMODEW* mode) {
  DeviceContext* d = FindDc(dc, nullptr);
  // A nonzero pageDpi is what marks a page context; MakePage sets it, and other contexts are
  // refused.
  if (d == nullptr || d->pageDpi == 0) return nullptr;
  // The handle stays the same but its page is replaced, so whatever was drawn on it is gone.
  MakePage(*d, dc, OrientationOf(mode));
  return dc;
}

BOOL PrintDlgW(PRINTDLGW* pd) {
  State& s = St();
  // Cleared first, so that FALSE with no error code tells the caller of a cancel.
  s.commDlgError = 0;
  if (pd == nullptr || pd->lStructSize != sizeof(PRINTDLGW)) {
    s.commDlgError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (pd->Flags & PD_RETURNDEFAULT) {
    // The defaults go into new handles only: a caller's handles would leak.
    if (pd->hDevMode != nullptr || pd->hDevNames != nullptr) {
      s.commDlgError = PDERR_RETDEFFAILURE;
      return FALSE;
    }
    pd->hDevMode = NewDevMode(DMORIENT_PORTRAIT);
    pd->hDevNames = NewDevNames();
    if (pd->Flags & PD_RETURNDC) pd->hDC = CreatePrinterDc(nullptr);
    return TRUE;
  }
  short current = DMORIENT_PORTRAIT;
  if (auto* mode = static_cast<DEVMODEW*>(GlobalLock(pd->hDevMode))) {
    current = OrientationOf(mode);
    GlobalUnlock(pd->hDevMode);
  }
  // Nothing in the caller's record has been changed yet, so a cancel can simply return.
  short chosen = AskOrientation(pd, current);
  if (chosen == 0) return FALSE;
  if (pd->hDevMode == nullptr || GlobalSize(pd->hDevMode) < sizeof(DEVMODEW)) {
    pd->hDevMode = NewDevMode(chosen);
  } else {
    auto* mode = static_cast<DEVMODEW*>(GlobalLock(pd->hDevMode));
    // Without this bit OrientationOf would ignore the new value and report portrait.
    mode->dmFields |= DM_ORIENTATION;
    mode->dmOrientation = chosen;
    GlobalUnlock(pd->hDevMode);
  }
  if (pd->hDevNames == nullptr) pd->hDevNames = NewDevNames();
  if (pd->Flags & PD_RETURNDC) {
    // Only the orientation matters to CreatePrinterDc, so a local record spares locking the
    // caller's block again.
    DEVMODEW mode;
    mode.dmFields = DM_ORIENTATION;
    mode.dmOrientation = chosen;
    pd->hDC = CreatePrinterDc(&mode);
  }
  return TRUE;
}

}  // namespace pw
