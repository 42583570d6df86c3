// Dialogs: templates in dialog units, WM_INITDIALOG, the dialog keyboard
// and the modal loop with its end.
#include "platform/controls/controls.h"
#include "platform/controls/dialog.h"
#include "platform/core/gdi.h"
#include "platform/core/tests/platform_fixture.h"

namespace pw::testing {
namespace {

// Builds a dialog from one three-item template and checks it modeless, then modal with scripted
// keys, then modal with no input to come. Proc turns WM_INITDIALOG and WM_COMMAND into short
// strings in this list, and the tests read back what the dialog was told from there. SetUp empties
// the list, so entries do not carry over from one test to the next. A modal call returns only when
// its loop ends, so the keys that end it have to be queued beforehand.
std::vector<std::string> heard;

LONG_PTR Proc(HWND dialog, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_INITDIALOG:
      // The creation parameter arrives in l, so a dialog made with 42 records "init:42".
      heard.push_back("init:" + std::to_string(l));
      return TRUE;
    case WM_COMMAND:
      heard.push_back("command:" + std::to_string(LOWORD(w)) + ":" + std::to_string(HIWORD(w)));
      // The results 100 and 200 differ from the button ids 1 and 2, so a caller can tell that the
      // value came through EndDialog.
      if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) EndDialog(dialog, LOWORD(w) == IDOK ? 100 : 200);
      return TRUE;
    default: return FALSE;
  }
}

DialogTemplate ThreeItems() {
  DialogTemplate t;
  t.x = 10;
  t.y = 20;
  t.cx = 134;
  t.cy = 82;
  t.title = u"Name";
  // The order of the items is also the Tab order: edit, OK, Cancel.
  t.items = {
      {ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 0, 7, 7, 120, 14, 10, u"edit", u""},
      {BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 17, 61, 50, 14, IDOK, u"button", u"OK"},
      {BS_PUSHBUTTON | WS_TABSTOP, 0, 77, 61, 50, 14, IDCANCEL, u"button", u"Cancel"},
  };
  return t;
}

class DialogTest : public FixedFontTest {
 protected:
  void SetUp() override {
    FixedFontTest::SetUp();
    heard.clear();
  }
};

TEST_F(DialogTest, TemplatePlacesItemsByTheBaseUnitsAndTabWalksTheStops) {
  DialogTemplate t = ThreeItems();
  LONG units = DialogBaseUnits(t);
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(units)), 6);
  EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(units)), 13);
  HWND dialog = CreateDialogIndirectParamW(nullptr, &t, nullptr, Proc, 42);
  ASSERT_NE(dialog, nullptr);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), "init:42");
  RECT client;
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, 201);   // 134 * 6 / 4
  EXPECT_EQ(client.bottom, 133);  // 82 * 13 / 8
  struct Expect {
    int id;
    RECT r;  // in the dialog's client area
  };
  // Positions and sizes are scaled by 6/4 across and 13/8 down, and halves round up. The edit's
  // left is 7 * 6 / 4 = 10.5, so 11; its width is 180, so its right is 191.
  for (const Expect& e : {Expect{10, {11, 11, 191, 34}}, Expect{IDOK, {26, 99, 101, 122}},
                          Expect{IDCANCEL, {116, 99, 191, 122}}}) {
    HWND item = GetDlgItem(dialog, e.id);
    ASSERT_NE(item, nullptr);
    RECT r;
    GetWindowRect(item, &r);
    // A null source means screen coordinates; the count of 2 maps the rectangle as two points, its
    // top left and bottom right.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, e.r.left) << e.id;
    EXPECT_EQ(r.top, e.r.top) << e.id;
    EXPECT_EQ(r.right, e.r.right) << e.id;
    EXPECT_EQ(r.bottom, e.r.bottom) << e.id;
  }
  RECT units8{4, 8, 8, 16};
  MapDialogRect(dialog, &units8);
  EXPECT_EQ(units8.left, 6);
  EXPECT_EQ(units8.top, 13);

  ShowWindow(dialog, SW_SHOW);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 10)) << "WM_INITDIALOG answered TRUE: the first tab stop";
  std::vector<int> walk;
  // Tab starts at the edit, so the third press wraps round to it and the fourth reaches OK again.
  for (int i = 0; i < 4; ++i) {
    MSG m;
    m.hwnd = GetFocus();
    m.message = WM_KEYDOWN;
    m.wParam = VK_TAB;
    EXPECT_TRUE(IsDialogMessageW(dialog, &m));
    walk.push_back(GetDlgCtrlID(GetFocus()));
  }
  EXPECT_EQ(walk, (std::vector<int>{IDOK, IDCANCEL, 10, IDOK}));
  DestroyWindow(dialog);
}

TEST_F(DialogTest, ModalDialogTypedIntoThenEnterEndsWithItsResult) {
  HWND owner = Top(0, 0, 400, 300);
  DialogTemplate t = ThreeItems();
  headless_->QueueStep(10, [] {
    for (int vk : {'H', 'I'}) input::Key(vk);
    input::Key(VK_RETURN);
  });
  heard.clear();
  LONG_PTR r = DialogBoxIndirectParamW(nullptr, &t, owner, Proc, 7);
  EXPECT_EQ(r, 100);
  EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner is enabled again";
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "command:1:0"), 1) << "Enter is the default button's command";
  // One change notice per letter: the keys reached the edit without a click, through the initial
  // focus.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "command:10:" + std::to_string(EN_CHANGE)), 2);

  headless_->QueueStep(10, [] { input::Key(VK_ESCAPE); });
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, owner, Proc, 7), 200);
}

TEST_F(DialogTest, ModalDialogWithNothingToWaitForEndsAtOnce) {
  DialogTemplate t = ThreeItems();
  std::vector<std::string> reported;
  headless_->SetFailureReport([&](const std::string& text) { reported.push_back(text); });
  // With no step queued the modal loop could never end; it reports the dialog by its title once
  // and answers -1.
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, nullptr, Proc, 0), -1);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find("Name"), std::string::npos) << reported[0];
}

}  // namespace
}  // namespace pw::testing
