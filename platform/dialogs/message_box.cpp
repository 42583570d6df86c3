// Message boxes: headless, a question to the installed answers; on a
// backend a person sees, a modal dialog with the text, an icon and the
// buttons the type asks for.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/answers.h"
#include "platform/core/dc_guards.h"
#include "platform/controls/control_base.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "platform/dialogs/box_record.h"

namespace pw {

using namespace detail;

namespace {

struct ButtonSet {
  int ids[3];
  int count;
};

// The buttons of each MB_ type, left to right.
ButtonSet ButtonsOf(UINT type) {
  // Indexed by the MB_ type value itself, so the rows must stay in the order of the constants,
  // from MB_OK (0) to MB_RETRYCANCEL (5). A higher value falls back to MB_OK's row.
  static constexpr ButtonSet kSets[] = {
      {{IDOK}, 1},                         // MB_OK
      {{IDOK, IDCANCEL}, 2},               // MB_OKCANCEL
      {{IDABORT, IDRETRY, IDIGNORE}, 3},   // MB_ABORTRETRYIGNORE
      {{IDYES, IDNO, IDCANCEL}, 3},        // MB_YESNOCANCEL
      {{IDYES, IDNO}, 2},                  // MB_YESNO
      {{IDRETRY, IDCANCEL}, 2},            // MB_RETRYCANCEL
  };
  UINT buttons = type & MB_TYPEMASK;
  return kSets[buttons > MB_RETRYCANCEL ? MB_OK : buttons];
}

// The default button: MB_DEFBUTTON* counts from the left; past the last
// button it is the first.
int DefaultAnswer(UINT type) {
  ButtonSet set = ButtonsOf(type);
  // MB_DEFBUTTON2 is 0x100, which shifts to 1, the second button. On MB_YESNO, MB_DEFBUTTON3 gives
  // 2, which is not below the count of 2, and so the answer is Yes.
  int which = static_cast<int>((type & MB_DEFMASK) >> 8);
  return set.ids[which < set.count ? which : 0];
}

const char16_t* ButtonText(int id) {
  switch (id) {
    case IDOK: return u"OK";
    case IDCANCEL: return u"Cancel";
    case IDABORT: return u"&Abort";
    case IDRETRY: return u"&Retry";
    case IDIGNORE: return u"&Ignore";
    case IDYES: return u"&Yes";
    case IDNO: return u"&No";
    default: return u"";
  }
}

// Esc and the close box answer Cancel where the box has it, OK on a box
// with OK alone, and nothing otherwise (a person must choose).
int CancelAnswer(UINT type) {
  ButtonSet set = ButtonsOf(type);
  for (int i = 0; i < set.count; ++i)
    if (set.ids[i] == IDCANCEL) return IDCANCEL;
  // 0 is no button's id, so BoxProc does not find it in the set and keeps the box open.
  return set.count == 1 ? IDOK : 0;
}

constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kMaxTextWidth = 440;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 8;

// The text in lines that fit kMaxTextWidth: at its line ends, then between
// words (a word longer than a line is cut where it no longer fits).
std::vector<std::u16string> WrapLines(HDC dc, const std::u16string& text) {
  auto width = [dc](const std::u16string& s) {
    SIZE e{};
    GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &e);
    return static_cast<int>(e.cx);
  };
  std::vector<std::u16string> lines;
  size_t start = 0;
  // The "<=" lets an empty text give one empty line, and a text that ends in a line break an empty
  // last line.
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    std::u16string para = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    if (!para.empty() && para.back() == u'\r') para.pop_back();
    std::u16string line;
    size_t i = 0;
    while (i < para.size()) {
      size_t wordEnd = para.find(u' ', i);
      if (wordEnd == std::u16string::npos) wordEnd = para.size();
      std::u16string word = para.substr(i, wordEnd - i);
      std::u16string tried = line.empty() ? word : line + u" " + word;
      if (width(tried) <= kMaxTextWidth) {
        line = std::move(tried);
      } else if (!line.empty()) {
        // `i` stays put, so the word is measured again on an empty line, where it either fits or
        // is cut.
        lines.push_back(std::move(line));
        line.clear();
        continue;  // the word starts the next line
      } else {
        // At least one character is taken even when it alone is too wide; otherwise `i` would not
        // move and the loop would not end. The rest of the word is then treated as a new word.
        size_t fit = 1;
        while (fit < word.size() && width(word.substr(0, fit + 1)) <= kMaxTextWidth) ++fit;
        lines.push_back(word.substr(0, fit));
        i += fit;
        continue;
      }
      i = wordEnd + 1;
    }
    lines.push_back(std::move(line));
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  return lines;
}

struct BoxInfo {
  UINT type = 0;
};

void PaintIcon(HWND dialog, UINT type) {
  // Opened for a box without an icon too, because BoxProc reports WM_PAINT as handled either way.
  PaintScope dc(dialog);
  UINT icon = type & 0xF0;
  COLORREF fill = icon == MB_ICONHAND ? RGB(200, 30, 30) : icon == MB_ICONEXCLAMATION ? RGB(230, 180, 0) : RGB(30, 80, 200);
  const char16_t* mark = icon == MB_ICONHAND ? u"x" : icon == MB_ICONEXCLAMATION ? u"!" : icon == MB_ICONQUESTION ? u"?" : u"i";
  if (icon != 0) {
    HBRUSH brush = CreateSolidBrush(fill);
    {
      // These selections end with the block, before DeleteObject: a brush must not be deleted
      // while a context still has it selected.
      Selection brush_selection(dc, brush);
      Selection no_pen(dc, GetStockObject(NULL_PEN));
      Ellipse(dc, kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize);
    }
    DeleteObject(brush);
    Selection font(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    SIZE e{};
    GetTextExtentPoint32W(dc, mark, 1, &e);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    // Centred in the circle: a mark 8 pixels wide starts at 12 + (32 - 8) / 2 = 24.
    ExtTextOutW(dc, kMargin + (kIconSize - e.cx) / 2, kMargin + (kIconSize - e.cy) / 2, 0, nullptr, mark, 1, nullptr);
  }
}

LONG_PTR BoxProc(HWND dialog, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_INITDIALOG: {
      UINT type = static_cast<UINT>(l);
      // Stored plus one, since type 0 (MB_OK without an icon) would be a null handle, the same as
      // no property at all; the readers below subtract it again.
      SetPropW(dialog, u"pw.boxtype", reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(type) + 1));
      HWND def = GetDlgItem(dialog, DefaultAnswer(type));
      // The focus is set here, and FALSE below tells the dialog manager not to choose it.
      SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(def), TRUE);
      if (type & MB_SETFOREGROUND) SetForegroundWindow(dialog);
      RecordShownBox(dialog, type);
      return FALSE;
    }
    case WM_PAINT: {
      auto type = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(GetPropW(dialog, u"pw.boxtype")) - 1);
      PaintIcon(dialog, type);
      return TRUE;
    }
    case WM_COMMAND: {
      auto type = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(GetPropW(dialog, u"pw.boxtype")) - 1);
      int id = LOWORD(w);
      // Esc and the close box arrive as IDCANCEL, as a real Cancel button does. It becomes IDOK on
      // a box with OK alone and 0 on MB_YESNO, which the test below refuses.
      if (id == IDCANCEL) id = CancelAnswer(type);
      ButtonSet set = ButtonsOf(type);
      if (std::find(set.ids, set.ids + set.count, id) != set.ids + set.count) EndDialog(dialog, id);
      return TRUE;
    }
    case WM_NCDESTROY: RemovePropW(dialog, u"pw.boxtype"); return FALSE;
    default: return FALSE;
  }
}

// Builds the box's template in dialog units from its laid-out pixels.
int ShowBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  t.title = caption.c_str();
  LONG units = DialogBaseUnits(t);
  int baseX = LOWORD(static_cast<std::uintptr_t>(units));
  int baseY = HIWORD(static_cast<std::uintptr_t>(units));
  // Rounded up, so that an item is not a fraction narrower than its measured text: 75 pixels at a
  // base width of 7 give (300 + 6) / 7 = 43 units, where rounding down would give 42.
  auto duX = [baseX](int px) { return static_cast<short>((px * 4 + baseX - 1) / baseX); };
  auto duY = [baseY](int px) { return static_cast<short>((px * 8 + baseY - 1) / baseY); };

  HFONT font = TemplateFont(t);
  std::vector<std::u16string> lines;
  TEXTMETRICW tm;
  int textWidth = 0;
  {
    // The lines are wrapped and measured in the font of the dialog's template, so that the widths
    // suit what the box draws. The block lets go of the font before it is deleted.
    MemoryDC dc(nullptr);
    Selection selected(dc, font);
    lines = WrapLines(dc, text);
    GetTextMetricsW(dc, &tm);
    for (const std::u16string& line : lines) {
      SIZE e{};
      GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &e);
      textWidth = std::max(textWidth, static_cast<int>(e.cx));
    }
  }
  DeleteObject(font);

  bool icon = (type & 0xF0) != 0;
  int textLeft = kMargin + (icon ? kIconSize + kMargin : 0);
  int lineHeight = static_cast<int>(tm.tmHeight);
  int textHeight = lineHeight * static_cast<int>(lines.size());
  // Text shorter than the icon is centred on it: one line of 16 pixels starts at 12 + (32 - 16) /
  // 2 = 20.
  int textTop = kMargin + (icon && textHeight < kIconSize ? (kIconSize - textHeight) / 2 : 0);
  ButtonSet set = ButtonsOf(type);
  int rowWidth = set.count * kButtonWidth + (set.count - 1) * kButtonGap;
  // Three buttons take 3 * 75 + 2 * 8 = 241 pixels, so such a box is at least 241 + 24 = 265 wide.
  int width = std::max({textLeft + textWidth + kMargin, rowWidth + 2 * kMargin, 160});
  int buttonsTop = std::max(textTop + textHeight, icon ? kMargin + kIconSize : 0) + kMargin;
  int height = buttonsTop + kButtonHeight + kMargin;

  // One static item per wrapped line, which RecordShownBox later reads back by position. The top
  // is worked out in pixels for each line and then converted, so rounding does not add up down the
  // text.
  for (size_t i = 0; i < lines.size(); ++i) {
    DialogItemTemplate item;
    item.style = SS_LEFT | SS_NOPREFIX;  // the text as given
    item.x = duX(textLeft);
    item.y = duY(textTop + lineHeight * static_cast<int>(i));
    item.cx = duX(width - textLeft - kMargin);
    item.cy = duY(lineHeight);
    item.id = static_cast<WORD>(0xFFFF);
    item.text = lines[i].c_str();
    t.items.push_back(item);
  }
  int defaultId = DefaultAnswer(type);
  int x = (width - rowWidth) / 2;
  for (int i = 0; i < set.count; ++i) {
    DialogItemTemplate item;
    item.className = u"button";
    // The first button opens a group, so the arrow keys stay among the buttons.
    item.style = WS_TABSTOP | (set.ids[i] == defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | (i == 0 ? WS_GROUP : 0);
    item.x = duX(x + i * (kButtonWidth + kButtonGap));
    item.y = duY(buttonsTop);
    item.cx = duX(kButtonWidth);
    item.cy = duY(kButtonHeight);
    item.id = static_cast<WORD>(set.ids[i]);
    item.text = ButtonText(set.ids[i]);
    t.items.push_back(item);
  }
  t.cx = duX(width);
  t.cy = duY(height);
  HWND top = owner != nullptr ? GetAncestor(owner, GA_ROOT) : nullptr;
  // Task-modal without an owner: every window of the program waits for
  // the box; exactly those it disabled are enabled again.
  std::vector<HWND> disabled;
  if (top == nullptr && (type & MB_TASKMODAL)) {
    // Collected first and disabled afterwards, so that window code run by EnableWindow cannot
    // change topLevels during the walk.
    for (HWND h : St().topLevels) {
      if (IsWindowVisible(h) && IsWindowEnabled(h)) disabled.push_back(h);
    }
    for (HWND h : disabled) EnableWindow(h, FALSE);
  }
  LONG_PTR answer = DialogBoxIndirectParamW(nullptr, &t, top, BoxProc, static_cast<LPARAM>(type));
  // A window may have been destroyed while the box was up.
  for (HWND h : disabled)
    if (IsWindow(h)) EnableWindow(h, TRUE);
  // A box that could not be shown or was taken down answers its default,
  // as a box nobody answers does headless.
  return answer > 0 ? static_cast<int>(answer) : defaultId;
}

}  // namespace

int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type) {
  std::u16string shownText = text != nullptr ? text : u"";
  std::u16string title = caption != nullptr ? caption : u"Error";
  if (BoxesShowAsWindows()) return ShowBox(owner, shownText, title, type);
  Question q;
  q.kind = AnswerKind::kMessageBox;
  q.title = std::move(title);
  q.text = std::move(shownText);
  q.defaultCode = DefaultAnswer(type);
  return Ask(q).code;
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  std::u16string t = Widen(text);
  std::u16string c = Widen(caption);
  // A null caption stays null, so that MessageBoxW puts in "Error"; an empty one stays empty.
  return MessageBoxW(owner, t.c_str(), caption != nullptr ? c.c_str() : nullptr, type);
}

}  // namespace pw
