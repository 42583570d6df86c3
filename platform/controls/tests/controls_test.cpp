// Standard controls: the notifications their parents rely on, in order
// and in number, owner drawing through the parent, and how they look.
#include <filesystem>
#include <string>

#include "platform/controls/controls.h"
#include "platform/core/gdi.h"
#include "platform/controls/scrollbar.h"
#include "platform/core/tests/platform_fixture.h"

namespace pw::testing {
namespace {

// Checks the edit, list box, button and combo box from their parent's side: which notifications
// arrive, in what order and how often, and which pixels end up on the screen. ParentProc writes
// each WM_COMMAND, measure and draw request into events as text, and the tests count or compare
// these entries. They clear events after setting up, so that creation and focus changes do not
// count. ControlsTest supplies the parent window and a helper for creating children, and ComboTest
// builds on it with helpers for the drop-down list.
std::vector<std::string> events;  // what the parent heard, as "code:id" or "measure"/"draw:row:action"

LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    // The high word is the notification code and the low word the control id.
    case WM_COMMAND: events.push_back(std::to_string(HIWORD(w)) + ":" + std::to_string(LOWORD(w))); return 0;
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      // All row arithmetic in the owner-drawn list test rests on this height of 20.
      mi->itemHeight = 20;
      events.push_back("measure");
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      // A full redraw of row 0 in its plain state reads "draw:0:1:0": row, action, state. The row
      // is cast to int so that an item id of -1 prints as such.
      events.push_back("draw:" + std::to_string(static_cast<int>(di->itemID)) + ":" + std::to_string(di->itemAction) +
                       ":" + std::to_string(di->itemState));
      FillRect(di->hDC, &di->rcItem, GetSysColorBrush((di->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      return TRUE;
    }
    default: return DefWindowProcW(hwnd, msg, w, l);
  }
}

class ControlsTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    RegisterProc(u"parent", ParentProc);
    // Borderless and at 0,0, so a child's position in the parent is also its screen position;
    // tests click at fixed points because of this.
    parent_ = CreateWindowExW(0, u"parent", u"panel", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
    // Comes after the window is created, so nothing heard during creation reaches a test.
    events.clear();
  }
  HWND Control(const char16_t* cls, DWORD style, int id, int x, int y, int w, int h, const char16_t* text = u"") {
    // The id travels in the menu argument, widened to pointer size before the cast.
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                           reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
  }
  // Compares whole entries, so "1:7" does not also count "11:7".
  int Count(const std::string& what) const { return static_cast<int>(std::count(events.begin(), events.end(), what)); }
  HWND parent_ = nullptr;
};

// The entry for a text change in the edit with id 7, the id used by the tests that count it.
const std::string kChange = std::to_string(EN_CHANGE) + ":7";

TEST_F(ControlsTest, EditGivesOneChangePerCharacterAndPerProgramChange) {
  HWND edit = Control(u"EDIT", ES_AUTOHSCROLL, 7, 10, 10, 120, 20);
  SetFocus(edit);
  events.clear();
  // Without Shift the letter keys type lower case, hence "abc" below.
  for (int vk : {'A', 'B', 'C'}) input::Key(vk);
  Pump();
  EXPECT_EQ(Count(kChange), 3);
  char16_t buffer[16];
  GetWindowTextW(edit, buffer, 16);
  EXPECT_EQ(std::u16string(buffer), u"abc");

  events.clear();
  // Selects the "b" between positions 1 and 2. Replacing it with three letters still counts as one
  // change.
  SendMessageW(edit, EM_SETSEL, 1, 2);
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"XYZ"));
  EXPECT_EQ(Count(kChange), 1);
  GetWindowTextW(edit, buffer, 16);
  EXPECT_EQ(std::u16string(buffer), u"aXYZc");
  SetWindowTextW(edit, u"other");
  // The count runs on from the replacement above: one for that and one for SetWindowTextW.
  EXPECT_EQ(Count(kChange), 2) << "a program's text change tells the parent once";

  // Editing keys: Home, Shift+End selects, Delete removes the selection.
  events.clear();
  input::Key(VK_HOME, true);
  input::Key(VK_RIGHT, true);
  // Shift is held for End alone. Starting behind the "o" of "other", it selects "ther".
  input::KeyDown(VK_SHIFT);
  input::Key(VK_END, true);
  input::KeyUp(VK_SHIFT);
  input::Key(VK_DELETE, true);
  input::Key(VK_BACK);
  Pump();
  EXPECT_EQ(GetWindowTextLengthW(edit), 0);
  // Delete removes "ther" and Backspace the remaining "o": two changes and an empty field. Moving
  // and selecting report none.
  EXPECT_EQ(Count(kChange), 2);
}

TEST_F(ControlsTest, EditLimitZeroMeansNoneAndAFullFieldRefusesTyping) {
  HWND edit = Control(u"edit", ES_AUTOHSCROLL, 7, 10, 10, 120, 20);
  SetFocus(edit);
  SendMessageW(edit, EM_LIMITTEXT, 2, 0);
  events.clear();
  for (int vk : {'A', 'B', 'C'}) input::Key(vk);
  Pump();
  EXPECT_EQ(GetWindowTextLengthW(edit), 2);
  EXPECT_EQ(Count(kChange), 2);
  // The third letter finds the field full at two characters; it is dropped and reported as
  // EN_MAXTEXT, with no EN_CHANGE.
  EXPECT_EQ(Count(std::to_string(EN_MAXTEXT) + ":7"), 1);
  SendMessageW(edit, EM_LIMITTEXT, 0, 0);
  std::u16string longText(500, u'x');
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(longText.c_str()));
  // The two typed letters plus 500 inserted ones.
  EXPECT_EQ(GetWindowTextLengthW(edit), 502) << "a limit of 0 is no limit, and the field scrolls sideways";
}

TEST_F(ControlsTest, MultiLineEditTakesReturnAndReadOnlyTakesNothing) {
  HWND edit = Control(u"edit", ES_MULTILINE | ES_WANTRETURN, 7, 10, 10, 120, 60);
  SetFocus(edit);
  // The result is a set of bits, so just the wanted one is tested.
  EXPECT_TRUE(SendMessageW(edit, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);
  input::Key('A');
  input::Key(VK_RETURN);
  input::Key('B');
  Pump();
  char16_t buffer[16];
  GetWindowTextW(edit, buffer, 16);
  // Return is stored as the pair \r\n, which makes the text four characters long on two lines.
  EXPECT_EQ(std::u16string(buffer), u"a\r\nb");
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 2);
  SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
  events.clear();
  input::Key('C');
  input::Key(VK_BACK);
  Pump();
  EXPECT_EQ(GetWindowTextLengthW(edit), 4);
  // Read-only has to silence the notifications as well as keep the text at four characters.
  EXPECT_TRUE(events.empty());
}

TEST_F(ControlsTest, PasswordFieldShowsBulletsNotTheText) {
  std::filesystem::path dir = std::filesystem::path(KV_BINARY_DIR) / "platform" / "snapshots";
  std::filesystem::create_directories(dir);
  // Both fields have the same text and size, so a difference in their pixels comes from the
  // password style.
  HWND plain = Control(u"edit", ES_AUTOHSCROLL, 1, 10, 10, 120, 20, u"secret");
  HWND secret = Control(u"edit", ES_AUTOHSCROLL | ES_PASSWORD, 2, 10, 40, 120, 20, u"secret");
  // Has the fields painted before the snapshot and the pixel counts read them.
  UpdateWindow(parent_);
  EXPECT_EQ(Snapshot(parent_, (dir / "edit-password.png").string()), 0);
  // Count the text-coloured pixels of each field's text cell.
  auto inked = [&](HWND field) {
    HDC dc = GetDC(field);
    int n = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 120; ++x) n += GetPixel(dc, x, y) == GetSysColor(COLOR_WINDOWTEXT) ? 1 : 0;
    ReleaseDC(field, dc);
    return n;
  };
  int text = inked(plain);
  int bullets = inked(secret);
  // "secret" has six characters; more than 24 inked pixels means over four per bullet on average.
  EXPECT_GT(bullets, 6 * 4) << "six bullets drawn";
  // Equal counts would suggest that the password field had drawn the letters themselves.
  EXPECT_NE(bullets, text);
  char16_t buffer[16];
  GetWindowTextW(secret, buffer, 16);
  EXPECT_EQ(std::u16string(buffer), u"secret") << "the program still reads what was typed";
}

TEST_F(ControlsTest, OwnerDrawnListMeasuresThenDrawsThroughTheParent) {
  HWND list = Control(u"ListBox", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL, 9, 10,
                      10, 100, 104);
  for (const char16_t* s : {u"one", u"two", u"three"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  ASSERT_FALSE(events.empty());
  // The parent must be asked for the row height before any row is drawn, so this has to be the
  // first entry.
  EXPECT_EQ(events.front(), "measure");
  EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 20);
  char16_t buffer[16];
  SendMessageW(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(buffer));
  EXPECT_EQ(std::u16string(buffer), u"three") << "owner-drawn rows keep their strings";
  events.clear();
  UpdateWindow(list);
  // UpdateWindow paints at once, without Pump. Each of the three rows is drawn exactly once, in
  // order, unselected and without focus.
  EXPECT_EQ(events, (std::vector<std::string>{"draw:0:1:0", "draw:1:1:0", "draw:2:1:0"}));

  // A double click on the second row: the selection moves, then the double click.
  RECT wr;
  GetWindowRect(list, &wr);
  events.clear();
  // With rows 20 high, 30 pixels down is the middle of the second row, index 1. Two clicks at the
  // same point make the double click.
  input::Click(input::kLeft, wr.left + 20, wr.top + 30);
  input::Click(input::kLeft, wr.left + 20, wr.top + 30);
  Pump();
  std::vector<std::string> commands;
  // A command entry has one colon, so the first and the last are the same; a draw entry has three
  // and is passed over.
  for (const std::string& e : events)
    if (e.find(':') == e.rfind(':')) commands.push_back(e);
  EXPECT_EQ(commands, (std::vector<std::string>{std::to_string(LBN_SETFOCUS) + ":9", std::to_string(LBN_SELCHANGE) + ":9",
                                                std::to_string(LBN_DBLCLK) + ":9"}));
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
  // The newly selected row is redrawn once for the selection, already with the focus; the second
  // click must not draw it that way again.
  EXPECT_EQ(Count("draw:1:" + std::to_string(ODA_SELECT) + ":" + std::to_string(ODS_SELECTED | ODS_FOCUS)), 1);

  // No bars while everything fits; a wide extent brings the horizontal one.
  EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL);
  EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
  SendMessageW(list, LB_SETHORIZONTALEXTENT, 400, 0);
  EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL);
  RECT client;
  GetClientRect(list, &client);
  // The horizontal bar takes 16 pixels, which leaves 88 for the rows.
  EXPECT_EQ(client.bottom, 104 - 16);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(list, SB_HORZ, &si);
  // The range counts from 0 and includes its end, so an extent of 400 ends at 399. The page is the
  // visible width of 100.
  EXPECT_EQ(si.nMax, 399);
  EXPECT_EQ(si.nPage, 100u);
  // Six rows need 120 pixels and 88 are left, so the vertical bar has to come back.
  for (const char16_t* s : {u"4", u"5", u"6"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) << "six rows of 20 do not fit";
}

TEST_F(ControlsTest, ButtonsClickByMouseAndSpaceAndCheckBoxesFlip) {
  HWND push = Control(u"button", BS_DEFPUSHBUTTON, 1, 10, 10, 80, 24, u"&OK");
  HWND check = Control(u"button", BS_AUTOCHECKBOX, 2, 10, 40, 120, 20, u"Check");
  HWND radio = Control(u"button", BS_RADIOBUTTON, 3, 10, 70, 120, 20, u"Radio");
  const std::string clicked = std::to_string(BN_CLICKED);
  // Inside the push button, which covers 10 to 90 across and 10 to 34 down.
  input::Click(input::kLeft, 30, 20);
  Pump();
  EXPECT_EQ(Count(clicked + ":1"), 1);
  // Space goes to the control with the focus, so the check box needs it first.
  SetFocus(check);
  input::Key(VK_SPACE);
  Pump();
  EXPECT_EQ(Count(clicked + ":2"), 1);
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
  input::Click(input::kLeft, 20, 80);
  Pump();
  EXPECT_EQ(Count(clicked + ":3"), 1);
  // BS_RADIOBUTTON reports the click but leaves the mark to the program, unlike the
  // BS_AUTOCHECKBOX above.
  EXPECT_EQ(SendMessageW(radio, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED)) << "radio buttons are not automatic";
  // Pressing, then leaving the button before the release, is no click.
  events.clear();
  // Pressed inside the button and released over the bare panel.
  input::Press(input::kLeft, 30, 20);
  input::MoveMouse(200, 150);
  input::Release(input::kLeft, 200, 150);
  Pump();
  EXPECT_EQ(Count(clicked + ":1"), 0);
  (void)push;
}

// A parent that destroys the list while it hears the selection change.
LRESULT DestroyingParent(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_COMMAND && HIWORD(w) == LBN_SELCHANGE) {
    events.push_back("destroyed");
    // For a control's notification l holds its window handle, so this destroys the list while its
    // own call is still running.
    DestroyWindow(reinterpret_cast<HWND>(l));
    return 0;
  }
  // Stores the code alone, without the id that ParentProc adds, and the test below counts it in
  // that form.
  if (msg == WM_COMMAND) events.push_back(std::to_string(HIWORD(w)));
  return DefWindowProcW(hwnd, msg, w, l);
}

TEST_F(ControlsTest, RadioButtonsAreRoundWithADotAndCheckBoxesSquare) {
  HWND radio = Control(u"button", BS_RADIOBUTTON, 1, 10, 10, 80, 21, u"radio");
  HWND check = Control(u"button", BS_AUTOCHECKBOX, 2, 10, 40, 80, 21, u"check");
  UpdateWindow(parent_);
  // The 13-pixel mark sits on the left, centred in the height.
  const int top = (21 - 13) / 2;
  auto at = [](HWND h, int x, int y) {
    // Takes client coordinates of the control itself, so the same numbers serve both buttons.
    HDC dc = GetDC(h);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
  };
  const COLORREF face = GetSysColor(COLOR_BTNFACE), ink = GetSysColor(COLOR_WINDOWTEXT);
  const COLORREF paper = GetSysColor(COLOR_WINDOW), edge = GetSysColor(COLOR_BTNSHADOW);
  // Outline and corners must look the same in both states; only the centre of the radio button
  // changes.
  for (BOOL checked : {FALSE, TRUE}) {
    SendMessageW(radio, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageW(check, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    UpdateWindow(parent_);
    SCOPED_TRACE(checked ? "checked" : "unchecked");
    // The four corner pixels of the 13-pixel square: outside a circle, but part of a box.
    for (auto [x, y] : {std::pair{0, top}, std::pair{12, top}, std::pair{0, top + 12}, std::pair{12, top + 12}}) {
      EXPECT_EQ(at(radio, x, y), face) << "a round button leaves the corners " << x << "," << y;
      EXPECT_NE(at(check, x, y), face) << "a box has corners " << x << "," << y;
    }
    // The middles of the four sides, where a circle that fills the square touches it.
    for (auto [x, y] : {std::pair{0, top + 6}, std::pair{6, top}, std::pair{12, top + 6}, std::pair{6, top + 12}})
      EXPECT_EQ(at(radio, x, y), edge) << "the ring touches the box's sides at " << x << "," << y;
    EXPECT_EQ(at(radio, 6, top + 6), checked ? ink : paper);
    // Two pixels in from the left edge lies between ring and dot, so it keeps the window colour
    // even when checked.
    EXPECT_EQ(at(radio, 2, top + 6), paper) << "the dot stays inside the ring";
  }
}

TEST_F(ControlsTest, ListDestroyedByItsOwnNotificationHearsNothingMore) {
  RegisterProc(u"destroyer", DestroyingParent);
  HWND panel = CreateWindowExW(0, u"destroyer", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr,
                               nullptr);
  // LBS_NOTIFY is needed here; without it the list would not report the selection change that
  // triggers the destruction.
  HWND list = CreateWindowExW(0, u"listbox", u"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 0, 0, 100, 100, panel,
                              reinterpret_cast<HMENU>(std::intptr_t{4}), nullptr, nullptr);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"a"));
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"b"));
  events.clear();
  // The first click selects a row and so destroys the list. The second lands on the same spot,
  // where the list no longer is, and must produce no double click.
  input::Click(input::kLeft, 5, 5);
  input::Click(input::kLeft, 5, 5);
  Pump();
  EXPECT_FALSE(IsWindow(list));
  EXPECT_EQ(std::count(events.begin(), events.end(), "destroyed"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), std::to_string(LBN_DBLCLK)), 0);
  // A list destroyed in the middle of a click must not leave the mouse captured.
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
}  // namespace pw::testing

namespace pw::testing {
namespace {

class ComboTest : public ControlsTest {
 protected:
  static HWND FindTopList() {
    // The dropped list is a top-level window, not a child of the combo, so it is searched for from
    // the top of the window order. Visibility is not checked, so callers open the list first.
    // Returns null when none is found.
    for (HWND h = GetTopWindow(nullptr); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
      char16_t cls[32];
      GetClassNameW(h, cls, 32);
      if (std::u16string(cls) == u"ComboLBox") return h;
    }
    return nullptr;
  }
  HWND MakeCombo(DWORD kind) {
    // The id 5 is what Heard looks for. Its entries come from ParentProc, so both must keep the
    // "code:id" form.
    HWND combo = Control(u"ComboBox", kind | WS_VSCROLL, 5, 10, 10, 120, 21);
    for (const char16_t* s : {u"alpha", u"beta", u"gamma"})
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // Starts at "alpha", so the key test can count its steps from a known row.
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    return combo;
  }
  // The combo's notifications by name, in order.
  std::vector<std::string> Heard() const {
    // Indexed by the CBN_ code, so the order is fixed: 1 is the selection change, 7 the opening,
    // 10 the cancel.
    static const char* kNames[] = {"",        "selchange", "dblclk",  "setfocus", "killfocus", "editchange",
                                   "",        "dropdown",  "closeup", "selendok", "selendcancel"};
    std::vector<std::string> out;
    for (const std::string& e : events) {
      // Keeps entries of control 5. The shortest possible one, "1:5", has three characters.
      if (e.size() < 3 || e.substr(e.size() - 2) != ":5") continue;
      // Reads the number up to the colon: "7:5" gives 7, which is "dropdown".
      int code = std::stoi(e);
      // Codes 3 and 4, focus gained and lost, are left out so that the tests need not account for
      // focus changes.
      if (code > 0 && code <= 10 && code != 3 && code != 4) out.push_back(kNames[code]);
    }
    return out;
  }
};

TEST_F(ComboTest, MouseChoiceAndClickOutside) {
  HWND combo = MakeCombo(CBS_DROPDOWNLIST);
  RECT wr;
  GetWindowRect(combo, &wr);
  input::Click(input::kLeft, wr.left + 20, wr.top + 10);
  Pump();
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  // The third row of the list below the box.
  RECT lr;
  HWND list = FindTopList();
  ASSERT_NE(list, nullptr);
  GetWindowRect(list, &lr);
  // Takes off the list's border of one pixel above and below, then divides by its three rows.
  int rowHeight = (lr.bottom - lr.top - 2) / 3;
  // Past the border and two whole rows, then half a row more. With rows of 16 that is 41 pixels
  // down, the middle of the third.
  input::Click(input::kLeft, lr.left + 10, lr.top + 1 + rowHeight * 2 + rowHeight / 2);
  Pump();
  EXPECT_EQ(Heard(), (std::vector<std::string>{"dropdown", "selchange", "selendok", "closeup"}));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));

  events.clear();
  input::Click(input::kLeft, wr.left + 20, wr.top + 10);
  // A point on the panel to the right of the 120-pixel box. The click closes the list as a cancel,
  // so no "selchange" may appear.
  input::Click(input::kLeft, 250, 180);
  Pump();
  EXPECT_EQ(Heard(), (std::vector<std::string>{"dropdown", "selendcancel", "closeup"}));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
}

TEST_F(ComboTest, TheClosedBoxIsItsFieldAndTheHeightGivenBoundsTheList) {
  // Made as field plus list, with the list's scroll bar, as callers do.
  HWND combo = Control(u"ComboBox", CBS_DROPDOWN | WS_VSCROLL, 5, 10, 10, 120, 160);
  // Twenty rows, "rowa" to "rowt", more than the given height has room for, so the list has to be
  // cut.
  for (int i = 0; i < 20; ++i) {
    std::u16string row = u"row" + std::u16string(1, static_cast<char16_t>(u'a' + i));
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
  auto height = [&] {
    RECT r;
    GetWindowRect(combo, &r);
    return static_cast<int>(r.bottom - r.top);
  };
  // The index -1 asks for the height of the field; 0 further down asks for a row of the list.
  int field = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  ASSERT_GT(field, 0);
  EXPECT_EQ(height(), field + 4) << "the field's text room and its edge";
  EXPECT_EQ(GetWindowLongW(combo, GWL_STYLE) & WS_VSCROLL, 0) << "the scroll bar belongs to the list";
  RECT client;
  GetClientRect(combo, &client);
  EXPECT_EQ(client.right, 120);
  RECT edit;
  GetWindowRect(GetDlgItem(combo, kComboEditId), &edit);
  EXPECT_EQ(edit.bottom - edit.top, field) << "the edit fills the field";
  // The point is 10 below the field's height, past the 4 pixels of edge, so the parent itself has
  // to be found there although 160 was asked for.
  EXPECT_EQ(ChildWindowFromPoint(parent_, POINT{50, 10 + field + 10}), parent_) << "nothing of it below the field";

  // Dropped, the list lies below and shows what the given height has room for.
  int row = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(row, 0);
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  HWND list = FindTopList();
  ASSERT_NE(list, nullptr);
  RECT wr, lr;
  GetWindowRect(combo, &wr);
  GetWindowRect(list, &lr);
  EXPECT_EQ(lr.top, wr.bottom);
  // What the closed box leaves of 160, less 2 for the border, cut to whole rows. With a field of
  // 17 and rows of 16: 160 - 21 - 2 = 137, which holds 8 rows, so the list is 128 + 2 = 130 high.
  EXPECT_EQ(lr.bottom - lr.top, (160 - height() - 2) / row * row + 2);
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);

  // Sizing it again keeps the field; a chosen field height sizes the box.
  MoveWindow(combo, 10, 10, 150, 60, TRUE);
  // The 60 passed to MoveWindow limits the list again; the closed box keeps its height and just
  // the width follows.
  EXPECT_EQ(height(), field + 4);
  GetClientRect(combo, &client);
  EXPECT_EQ(client.right, 150);
  SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 30);
  // The chosen 30 plus the same 4 pixels of edge.
  EXPECT_EQ(height(), 34);
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  list = FindTopList();
  ASSERT_NE(list, nullptr);
  GetWindowRect(list, &lr);
  // The new limit of 60 counts and the taller box is taken off it: 24 pixels remain, one row of
  // 16, which makes 18 with the border.
  EXPECT_EQ(lr.bottom - lr.top, (60 - 34 - 2) / row * row + 2);
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(ComboTest, KeysWithTheExtendedUi) {
  HWND combo = MakeCombo(CBS_DROPDOWN);
  // In the extended interface Down opens a closed list instead of moving the selection.
  SendMessageW(combo, CB_SETEXTENDEDUI, TRUE, 0);
  SetFocus(combo);
  EXPECT_EQ(GetFocus(), GetDlgItem(combo, kComboEditId)) << "the drop-down's edit field takes the focus";
  events.clear();
  input::Key(VK_DOWN, true);  // opens, does not move
  // With the list open, Down moves from "alpha" to "beta", the single "selchange" expected below.
  input::Key(VK_DOWN, true);
  // Return accepts: "selendok" comes before "closeup", and the text becomes the chosen row.
  input::Key(VK_RETURN);
  Pump();
  EXPECT_EQ(Heard(), (std::vector<std::string>{"dropdown", "selchange", "selendok", "closeup"}));
  char16_t text[16];
  GetWindowTextW(combo, text, 16);
  EXPECT_EQ(std::u16string(text), u"beta");

  events.clear();
  // F4 opens the list in this mode as well, and Up then moves back towards "alpha".
  input::Key(VK_F4);
  input::Key(VK_UP, true);
  input::Key(VK_ESCAPE);
  Pump();
  // The move inside the list is reported although Escape then cancels; the cancel still comes
  // before the closing.
  EXPECT_EQ(Heard(), (std::vector<std::string>{"dropdown", "selchange", "selendcancel", "closeup"}));
  // With the list closed, typing goes to the edit field, and the combo passes its change on to the
  // parent under its own id.
  input::Key('X');
  Pump();
  EXPECT_EQ(Heard().back(), "editchange");
}

}  // namespace
}  // namespace pw::testing
