// "edit": single-line (scrolling sideways with ES_AUTOHSCROLL, password
// bullets) and multi-line (Return makes a line break) text fields, read-
// only or not, with a caret, a selection and the usual editing keys.
//
// Lines of a multi-line field are kept as "\r\n"-separated text, as the
// callers read it back. The caret is drawn as a one-pixel bar while the
// field has the focus; it does not blink, so pictures of a field are the
// same every time.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/control_base.h"
#include "platform/core/dc_guards.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"

namespace pw::detail {

namespace {

// Keeps the text, caret and scroll position of each "edit" window and turns window messages into
// changes of them. EditProc looks the state up for every message; navigation goes through
// MoveCaret and edits through ReplaceSelection, and both invalidate the window so that Paint
// redraws it from the state. Line breaks are not stored: SplitLines finds them again from the text
// whenever they are needed, and Layout measures with the field's font. Caret and anchor are
// indexes into the text, and equal values mean no selection. Calls that can run other windows'
// handlers are followed by a fresh state lookup where the state is still needed.
struct EditState {
  std::u16string text;
  size_t caret = 0;
  size_t anchor = 0;  // the other end of the selection
  size_t limit = 0;   // 0: none
  // Zero draws the text itself; any other value draws bullets, whatever the character is.
  char16_t password = 0;
  // Pixels hidden at the left, shared by all lines.
  int scrollX = 0;
  // Index of the line drawn at the top; ScrollToCaret moves it only in a multi-line field.
  int firstLine = 0;
  bool focused = false;
  // Set from button press until release or loss of capture; only then do mouse moves extend the
  // selection.
  bool selecting = false;
};

// Read from the window each time, so a change by EM_SETREADONLY counts from the next message on.
DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
bool Multi(HWND hwnd) { return (StyleOf(hwnd) & ES_MULTILINE) != 0; }

struct Line {
  size_t start;
  size_t end;  // before the line break
};

// Line ends exclude the break: "ab\r\nc" gives {0,2} and {4,5}. The loop runs one step past the
// last character to close the final line, so even empty text yields one line and callers may index
// the result without checking.
std::vector<Line> SplitLines(const std::u16string& text) {
  std::vector<Line> lines;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == u'\n') {
      // The i > start test keeps the look back for '\r' inside the current line, and inside the
      // text when i is 0.
      size_t end = (i > start && text[i - 1] == u'\r') ? i - 1 : i;
      lines.push_back(Line{start, end});
      start = i + 1;
    }
  }
  return lines;
}

size_t LineOf(const std::vector<Line>& lines, size_t index) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (index <= lines[i].end || i + 1 == lines.size()) return i;
    if (index < lines[i + 1].start) return i;
  }
  return 0;
}

// Measures and draws with the field's font selected into dc.
class Layout {
 public:
  // Only references are kept, so dc, with the font already selected, and st must outlive the
  // layout.
  Layout(HWND hwnd, HDC dc, const EditState& st) : dc_(dc), st_(st) {
    (void)hwnd;
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    lineHeight_ = tm.tmHeight;
    bullet_ = std::max<int>(tm.tmAveCharWidth, 4);
  }
  int LineHeight() const { return lineHeight_; }
  int BulletWidth() const { return bullet_; }
  // Pixels from the line's start to the character at index.
  int X(const Line& line, size_t index) const {
    // An index beyond the line's end measures the whole line. It must not lie before line.start,
    // as the unsigned subtraction would wrap.
    size_t n = std::min(index, line.end) - line.start;
    if (st_.password != 0) return static_cast<int>(n) * bullet_;
    SIZE s{};
    // The prefix is measured as one string, so a position includes whatever spacing the font
    // applies between characters.
    if (n > 0) GetTextExtentPoint32W(dc_, st_.text.c_str() + line.start, static_cast<int>(n), &s);
    return s.cx;
  }
  // The character boundary nearest to x on the line.
  size_t Hit(const Line& line, int x) const {
    size_t best = line.start;
    int bestDistance = std::abs(x);
    for (size_t i = line.start + 1; i <= line.end; ++i) {
      int d = std::abs(X(line, i) - x);
      // Strictly smaller, so a tie keeps the earlier boundary. With bullets 6 pixels wide, x = 8
      // picks the boundary at 6, and so does x = 9, halfway between 6 and 12.
      if (d < bestDistance) {
        best = i;
        bestDistance = d;
      }
    }
    return best;
  }

 private:
  HDC dc_;
  const EditState& st_;
  int lineHeight_ = 13;
  int bullet_ = 6;
};

constexpr int kMargin = 2;

// Keeps the caret in view by moving scrollX and firstLine.
void ScrollToCaret(HWND hwnd, EditState& st) {
  WindowDC dc(hwnd);
  Selection font(dc, ControlFont(hwnd));
  Layout layout(hwnd, dc, st);
  RECT r;
  GetClientRect(hwnd, &r);
  int width = r.right - 2 * kMargin;
  auto lines = SplitLines(st.text);
  size_t li = LineOf(lines, st.caret);
  int x = layout.X(lines[li], st.caret);
  // The last pixel is kept for the caret bar, and up to 24 pixels more are scrolled so that typing
  // does not scroll at every character. With width 90 and scrollX 0, a caret at 100 gives scrollX
  // 35 and is drawn 65 pixels in.
  if (x - st.scrollX > width - 1) st.scrollX = x - width + 1 + std::min(width / 3, 24);
  // Moving left leaves the same kind of lead, but never scrolls before the line's start.
  if (x < st.scrollX) st.scrollX = std::max(0, x - std::min(width / 3, 24));
  if (Multi(hwnd)) {
    int visible = std::max(1, r.bottom / std::max(1, layout.LineHeight()));
    if (static_cast<int>(li) < st.firstLine) st.firstLine = static_cast<int>(li);
    if (static_cast<int>(li) >= st.firstLine + visible) st.firstLine = static_cast<int>(li) - visible + 1;
  }
}

// Whether text would still fit the field without sideways scrolling.
bool FitsWithoutScrolling(HWND hwnd, const EditState& st, const std::u16string& text) {
  WindowDC dc(hwnd);
  Selection font(dc, ControlFont(hwnd));
  // Layout reads the text through its state, so a copy holding the proposed text is measured and
  // the field stays untouched.
  EditState probe = st;
  probe.text = text;
  Layout layout(hwnd, dc, probe);
  RECT r;
  GetClientRect(hwnd, &r);
  bool fits = true;
  for (const Line& line : SplitLines(text)) fits = fits && layout.X(line, line.end) <= r.right - 2 * kMargin;
  return fits;
}

size_t SelStart(const EditState& st) { return std::min(st.caret, st.anchor); }
size_t SelEnd(const EditState& st) { return std::max(st.caret, st.anchor); }

// Replaces the selection; one EN_CHANGE when the text changed. byUser:
// typed, so a full field or one without room refuses instead of cutting.
void ReplaceSelection(HWND hwnd, std::u16string insert, bool byUser) {
  auto st = ControlState<EditState>(hwnd);
  if (!st) return;
  if (!Multi(hwnd)) {
    // A single-line field takes only what comes before the first line break.
    size_t cut = insert.find_first_of(u"\r\n");
    if (cut != std::u16string::npos) insert.resize(cut);
  }
  size_t from = SelStart(*st);
  size_t to = SelEnd(*st);
  if (st->limit != 0) {
    // The selected text is about to go, so it does not count: limit 10 with 9 characters, 2 of
    // them selected, leaves room for 3. Text already over the limit leaves none.
    size_t kept = st->text.size() - (to - from);
    size_t room = st->limit > kept ? st->limit - kept : 0;
    if (insert.size() > room) {
      insert.resize(room);
      if (!Notify(hwnd, EN_MAXTEXT)) return;
      st = ControlState<EditState>(hwnd);
      if (!st) return;
      // With a selection the call goes on even if nothing can be inserted, since the selected text
      // still has to be removed.
      if (insert.empty() && from == to) return;
    }
  }
  std::u16string changed = st->text;
  changed.replace(from, to - from, insert);
  if (byUser && !(StyleOf(hwnd) & ES_AUTOHSCROLL) && !Multi(hwnd) && !FitsWithoutScrolling(hwnd, *st, changed))
    return;
  // Typing "a" over a selected "a" only collapses the selection behind it, without EN_CHANGE.
  if (changed == st->text) {
    st->caret = st->anchor = from + insert.size();
    InvalidateRect(hwnd, nullptr, TRUE);
    return;
  }
  st->text = std::move(changed);
  st->caret = st->anchor = from + insert.size();
  ScrollToCaret(hwnd, *st);
  InvalidateRect(hwnd, nullptr, TRUE);
  // Sent last, so a parent reading the field in its handler finds text, caret and scrolling
  // already in step.
  Notify(hwnd, EN_CHANGE);
}

// With extend the anchor stays and the selection spans from it to the new caret; without it the
// selection collapses. Targets past the end are cut to the text size.
void MoveCaret(HWND hwnd, EditState& st, size_t to, bool extend) {
  st.caret = std::min(to, st.text.size());
  if (!extend) st.anchor = st.caret;
  ScrollToCaret(hwnd, st);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// The caret index under a client point.
size_t IndexAt(HWND hwnd, const EditState& st, POINT p) {
  WindowDC dc(hwnd);
  Selection font(dc, ControlFont(hwnd));
  Layout layout(hwnd, dc, st);
  auto lines = SplitLines(st.text);
  int li = Multi(hwnd) ? st.firstLine + (p.y - kMargin) / std::max(1, layout.LineHeight()) : 0;
  li = std::clamp(li, 0, static_cast<int>(lines.size()) - 1);
  return layout.Hit(lines[static_cast<size_t>(li)], p.x - kMargin + st.scrollX);
}

// Aims at the caret's current pixel position on the target line. That position is not remembered
// between moves, so passing a short line pulls the caret in for the following ones too.
void VerticalMove(HWND hwnd, EditState& st, int delta, bool extend) {
  // Declared outside the block so that the window DC is released before MoveCaret takes its own
  // for scrolling.
  size_t to = 0;
  {
    WindowDC dc(hwnd);
    Selection font(dc, ControlFont(hwnd));
    Layout layout(hwnd, dc, st);
    auto lines = SplitLines(st.text);
    size_t li = LineOf(lines, st.caret);
    int x = layout.X(lines[li], st.caret);
    int target = std::clamp(static_cast<int>(li) + delta, 0, static_cast<int>(lines.size()) - 1);
    to = layout.Hit(lines[static_cast<size_t>(target)], x);
  }
  MoveCaret(hwnd, st, to, extend);
}

void Paint(HWND hwnd, EditState& st) {
  PaintScope dc(hwnd);
  bool readOnly = (StyleOf(hwnd) & ES_READONLY) != 0;
  Selection font(dc, ControlFont(hwnd));
  HBRUSH back = ControlBrush(hwnd, dc, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                             readOnly ? COLOR_BTNFACE : COLOR_WINDOW);
  // Getting the brush can run the parent's colour handler, so the state is looked up again before
  // going on.
  auto keep = ControlState<EditState>(hwnd);
  if (!keep) return;
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, back);
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  // Read after the parent's choice and the grey of a disabled field are in place; selected
  // characters change the DC's colour later, so the normal one is kept here.
  COLORREF textColor = GetTextColor(dc);
  Layout layout(hwnd, dc, st);
  auto lines = SplitLines(st.text);
  size_t selFrom = SelStart(st);
  size_t selTo = SelEnd(st);
  RECT room{kMargin, 0, r.right - kMargin, r.bottom};
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  int h = layout.LineHeight();
  int top = Multi(hwnd) ? kMargin : std::max(0, (r.bottom - h) / 2);
  for (size_t li = static_cast<size_t>(st.firstLine); li < lines.size(); ++li) {
    int y = top + static_cast<int>(li - static_cast<size_t>(st.firstLine)) * h;
    if (y >= r.bottom) break;
    const Line& line = lines[li];
    int x0 = kMargin - st.scrollX;
    // Cutting the selection to the line makes a equal b where it does not reach: for line {4,5}
    // and selection 0 to 3 both are 4, and no highlight is drawn.
    size_t a = std::clamp(selFrom, line.start, line.end);
    size_t b = std::clamp(selTo, line.start, line.end);
    if (st.focused && a < b) {
      RECT sel{x0 + layout.X(line, a), y, x0 + layout.X(line, b), y + h};
      IntersectRect(&sel, &sel, &room);
      FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    // Characters are drawn one by one at the positions Layout gives, so they line up with the
    // highlight and the caret and can change colour within a line.
    for (size_t i = line.start; i < line.end; ++i) {
      bool selected = st.focused && i >= selFrom && i < selTo;
      COLORREF color = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor;
      int x = x0 + layout.X(line, i);
      if (x > room.right) break;
      if (st.password != 0) {
        // A round bullet per character, the same on every font.
        int d = std::min(layout.BulletWidth() - 1, h / 2);
        int cx = x + (layout.BulletWidth() - d) / 2;
        int cy = y + (h - d) / 2;
        HBRUSH brush = CreateSolidBrush(color);
        HPEN pen = CreatePen(PS_SOLID, 1, color);
        {
          Selection brush_selection(dc, brush);
          Selection pen_selection(dc, pen);
          Ellipse(dc, cx, cy, cx + d, cy + d);
        }
        // Deleted only after the block has put the old pen and brush back, because GDI objects
        // must not be deleted while selected into a DC.
        DeleteObject(pen);
        DeleteBrush(brush);
      } else {
        SetTextColor(dc, color);
        ExtTextOutW(dc, x, y, ETO_CLIPPED, &room, st.text.c_str() + i, 1, nullptr);
      }
    }
    if (st.focused && st.caret >= line.start && st.caret <= line.end && LineOf(lines, st.caret) == li) {
      RECT caret{x0 + layout.X(line, st.caret), y, x0 + layout.X(line, st.caret) + 1, y + h};
      if (caret.left < kMargin) OffsetRect(&caret, kMargin - caret.left, 0);
      HBRUSH brush = CreateSolidBrush(textColor);
      FillRect(dc, &caret, brush);
      DeleteBrush(brush);
    }
  }
}

// Only blanks and line breaks separate words, so punctuation is selected along with its word.
bool IsWordChar(char16_t c) { return c != u' ' && c != u'\t' && c != u'\r' && c != u'\n'; }

}  // namespace

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto st = ControlState<EditState>(hwnd);
  if (!st) return 0;
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  switch (msg) {
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (cs != nullptr && cs->lpszName != nullptr) st->text = cs->lpszName;
      if (cs != nullptr && (cs->style & ES_PASSWORD) && !(cs->style & ES_MULTILINE)) st->password = u'*';
      return 0;
    }
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // Makes the dialog leave Return and Tab to a multi-line field instead of using them for the
      // default button and the tab order.
      if (Multi(hwnd)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    // Claims the background as erased, since Paint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd, *st); return 0;
    case WM_SETFONT:
      SetControlFont(hwnd, reinterpret_cast<HFONT>(wParam));
      if (LOWORD(static_cast<std::uintptr_t>(lParam))) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(ControlFont(hwnd));
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      std::u16string value = text != nullptr ? text : u"";
      if (st->limit != 0 && value.size() > st->limit) value.resize(st->limit);
      st->text = value;
      st->caret = st->anchor = 0;
      st->scrollX = 0;
      st->firstLine = 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, EN_CHANGE);
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char16_t*>(lParam);
      if (buffer == nullptr || wParam == 0) return 0;
      // One place is reserved for the terminator: a buffer of 5 receives at most 4 characters. The
      // test for zero above keeps the subtraction from wrapping.
      size_t n = std::min(st->text.size(), static_cast<size_t>(wParam) - 1);
      std::copy_n(st->text.data(), n, buffer);
      buffer[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(st->text.size());
    case WM_SETFOCUS:
      st->focused = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      st->focused = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      // SetFocus sends messages whose handlers may destroy the window, so the state is fetched
      // anew.
      st = ControlState<EditState>(hwnd);
      if (!st) return 0;
      size_t at = IndexAt(hwnd, *st, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      MoveCaret(hwnd, *st, at, shift);
      st->selecting = true;
      // Capture keeps mouse moves and the release coming here when the pointer leaves the field.
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (st->selecting) {
        size_t at = IndexAt(hwnd, *st, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (at != st->caret) MoveCaret(hwnd, *st, at, true);
      }
      return 0;
    case WM_LBUTTONUP:
      if (st->selecting) {
        st->selecting = false;
        ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED: st->selecting = false; return 0;
    case WM_LBUTTONDBLCLK: {
      size_t at = IndexAt(hwnd, *st, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      // Both ends grow from the hit until a blank: in "one two" a hit at 5 selects 4 to 7.
      size_t from = at;
      size_t to = at;
      while (from > 0 && IsWordChar(st->text[from - 1])) --from;
      while (to < st->text.size() && IsWordChar(st->text[to])) ++to;
      st->anchor = from;
      MoveCaret(hwnd, *st, to, true);
      return 0;
    }
    case WM_KEYDOWN: {
      auto lines = SplitLines(st->text);
      const Line& line = lines[LineOf(lines, st->caret)];
      switch (wParam) {
        case VK_LEFT:
          // Without Shift, an arrow on a selection collapses it to that side instead of moving one
          // character.
          if (!shift && st->caret != st->anchor) MoveCaret(hwnd, *st, SelStart(*st), false);
          else if (st->caret > 0) {
            size_t to = st->caret - 1;
            // A "\r\n" pair is crossed in one step: in "a\r\nb" Left from 3 goes to 1, and Right
            // from 1 to 3.
            if (to > 0 && st->text[to] == u'\n' && st->text[to - 1] == u'\r') --to;
            MoveCaret(hwnd, *st, to, shift);
          }
          return 0;
        case VK_RIGHT:
          if (!shift && st->caret != st->anchor) MoveCaret(hwnd, *st, SelEnd(*st), false);
          else if (st->caret < st->text.size()) {
            size_t to = st->caret + 1;
            if (st->text[st->caret] == u'\r' && to < st->text.size() && st->text[to] == u'\n') ++to;
            MoveCaret(hwnd, *st, to, shift);
          }
          return 0;
        case VK_HOME: MoveCaret(hwnd, *st, control ? 0 : line.start, shift); return 0;
        case VK_END: MoveCaret(hwnd, *st, control ? st->text.size() : line.end, shift); return 0;
        case VK_UP:
          if (Multi(hwnd)) VerticalMove(hwnd, *st, -1, shift);
          return 0;
        case VK_DOWN:
          if (Multi(hwnd)) VerticalMove(hwnd, *st, 1, shift);
          return 0;
        case VK_DELETE:
          if (StyleOf(hwnd) & ES_READONLY) return 0;
          if (st->caret == st->anchor) {
            if (st->caret >= st->text.size()) return 0;
            size_t to = st->caret + 1;
            if (st->text[st->caret] == u'\r' && to < st->text.size() && st->text[to] == u'\n') ++to;
            // With nothing selected, the next character or whole line break becomes the selection,
            // so ReplaceSelection handles both cases. Backspace does the same to the left.
            st->anchor = to;
          }
          ReplaceSelection(hwnd, u"", true);
          return 0;
        default: return 0;
      }
    }
    case WM_CHAR: {
      auto c = static_cast<char16_t>(wParam);
      // Handled before the read-only test, so a read-only field can still be selected as a whole.
      if (c == 1) {  // Ctrl+A
        st->anchor = 0;
        MoveCaret(hwnd, *st, st->text.size(), true);
        return 0;
      }
      if (StyleOf(hwnd) & ES_READONLY) return 0;
      if (c == u'\b') {
        if (st->caret == st->anchor) {
          if (st->caret == 0) return 0;
          size_t from = st->caret - 1;
          if (from > 0 && st->text[from] == u'\n' && st->text[from - 1] == u'\r') --from;
          st->anchor = from;
        }
        ReplaceSelection(hwnd, u"", true);
        return 0;
      }
      if (c == u'\r') {
        if (Multi(hwnd)) ReplaceSelection(hwnd, u"\r\n", true);
        return 0;
      }
      // Drops the other control characters, such as those of Ctrl+letter keys, so they never enter
      // the text.
      if (c < 0x20 && c != u'\t') return 0;
      if (c == u'\t' && !Multi(hwnd)) return 0;
      ReplaceSelection(hwnd, std::u16string(1, c), true);
      return 0;
    }
    case EM_GETSEL: {
      auto from = static_cast<DWORD>(SelStart(*st));
      auto to = static_cast<DWORD>(SelEnd(*st));
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = from;
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = to;
      // The packed answer has 16 bits for each end and stops at 65535; the optional pointers above
      // receive the full values.
      return MAKELRESULT(static_cast<int>(std::min<DWORD>(from, 0xFFFF)), static_cast<int>(std::min<DWORD>(to, 0xFFFF)));
    }
    case EM_SETSEL: {
      // Narrowed to int first, so that a -1 passed as an unsigned WPARAM is seen as negative.
      auto from = static_cast<LONG_PTR>(static_cast<int>(wParam));
      auto to = static_cast<LONG_PTR>(static_cast<int>(lParam));
      auto size = static_cast<LONG_PTR>(st->text.size());
      // A negative start drops the selection and leaves the caret where it is.
      if (from < 0) {
        st->anchor = st->caret;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
      }
      // A negative end means the end of the text, so 0 and -1 select everything.
      if (to < 0 || to > size) to = size;
      st->anchor = static_cast<size_t>(std::min(from, size));
      MoveCaret(hwnd, *st, static_cast<size_t>(to), true);
      return 0;
    }
    case EM_REPLACESEL: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      // Not counted as typed, so the check for fitting without scrolling is skipped; the limit
      // still cuts the text.
      ReplaceSelection(hwnd, text != nullptr ? text : u"", false);
      return 0;
    }
    // Zero lifts the limit. Text already longer stays as it is; only later changes are held to the
    // new value.
    case EM_LIMITTEXT: st->limit = static_cast<size_t>(wParam); return 0;
    case EM_GETLIMITTEXT: return st->limit == 0 ? 0x7FFFFFFE : static_cast<LRESULT>(st->limit);
    case EM_SETPASSWORDCHAR:
      st->password = static_cast<char16_t>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case EM_SETREADONLY: {
      DWORD style = StyleOf(hwnd);
      style = wParam ? (style | ES_READONLY) : (style & ~ES_READONLY);
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_GETLINECOUNT: return static_cast<LRESULT>(SplitLines(st->text).size());
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace pw::detail
