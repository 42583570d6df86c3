// The view wrappers: null objects, texts, placing by kind with alignment,
// and the forwarders to a panel's opener button.
#include <memory>

#include "toolkit/startup/tests/panel_fixture.h"
#include "toolkit/controls/tk_buttons.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/windows/tk_fonts.h"
#include "toolkit/controls/tk_wrappers.h"

namespace {

class WrapperTest : public tktest::PanelFixture {
 protected:
  // The fixture's list owns the button; the pointer returned is for the test's use.
  PushButton* Button(const char* label) {
    PushButton* b = tk_CreatePushButton(panel.get(), WString(label), 5, nullptr);
    views.emplace_back(b);
    return b;
  }
};

TEST_F(WrapperTest, NullObjectsAreLeftAlone) {
  // Recognisable values, so that a getter writing to its output for a null object would show.
  Rect r{1, 2, 3, 4};
  WString text("kept");
  tk_SetDisabled(nullptr, 1);
  tk_EnableView(nullptr, 1);
  tk_ResizeView(nullptr, 10, 10);
  tk_SetViewWidth(nullptr, 10);
  tk_MoveView(nullptr, 1, 1);
  tk_GetViewRect(nullptr, r);
  tk_GetViewBaseRect(nullptr, r);
  tk_SetViewText(nullptr, text);
  tk_GetViewText(nullptr, text);
  tk_SetTextAutoSize(nullptr, text);
  tk_AlignLabel(nullptr, 10, 1);
  tk_PlaceByKind(nullptr, 6, 1, 1, 9);
  tk_OpenerMoveTo(nullptr, 1, 1);
  tk_GetOpenerRect(nullptr, r);
  // Checked before tk_GetRectByKind, which, unlike the getters above, does write the rectangle for
  // a null object: it makes it empty.
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(text.View(), u"kept");
  EXPECT_EQ(tk_IsViewEnabled(nullptr), 0);
  EXPECT_EQ(tk_DeleteObject(nullptr), 0);
  EXPECT_EQ(tk_GetRectByKind(nullptr, 6, r), 0) << "the empty rectangle's width";
  EXPECT_TRUE(rect_IsEmpty(r));
  // A panel is no view: the view wrappers pass it by.
  tk_SetDisabled(panel.get(), 1);
  EXPECT_TRUE(pw::IsWindowEnabled(panel->window()));
}

TEST_F(WrapperTest, TextsGoToTheWindowAndAutoSizingFollowsTheText) {
  PushButton* b = Button("OK");
  tk_SetViewText(b, WString("Apply"));
  WString got;
  tk_GetViewText(b, got);
  EXPECT_EQ(got.View(), u"Apply");
  EXPECT_TRUE(b->text().View().empty()) << "only the window text changes";
  // Unlike tk_SetViewText, this also changes the text held by the object, and it fits the window's
  // width to the label.
  tk_SetTextAutoSize(b, WString("A much longer caption"));
  EXPECT_EQ(b->text().View(), u"A much longer caption");
  pw::RECT r;
  pw::GetWindowRect(b->window(), &r);
  EXPECT_EQ(r.right - r.left, tk_LabelWidth(WString("A much longer caption")));
  tk_SetViewWidth(b, 90);
  pw::GetWindowRect(b->window(), &r);
  EXPECT_EQ(r.right - r.left, 90);
}

// Where a 40 x 20 view lands for a point and an alignment (layout
// coordinates; the view starts at 50, 50).
TEST_F(WrapperTest, PlacingByKindAlignsTheViewOnThePoint) {
  struct Case {
    int x, y, alignment;
    int left, top;
  };
  // Edges are inclusive, so a view 40 wide with its right edge on 100 starts at 100 - 40 + 1 = 61,
  // and one 20 high with its bottom on 80 at 80 - 20 + 1 = 61. Centred, it starts half its size
  // before the point: 100 - 20 = 80 and 80 - 10 = 70.
  const Case cases[] = {
      {100, 80, TK_ALIGN_LEFT | TK_ALIGN_TOP, 100, 80},
      {100, 80, TK_ALIGN_HCENTRE | TK_ALIGN_VCENTRE, 80, 70},
      {100, 80, TK_ALIGN_RIGHT | TK_ALIGN_BOTTOM, 61, 61},    // right and bottom edges on the point
      {100, 80, TK_ALIGN_LEFT, 100, 50},                      // no bit for y: kept
      {-1, 80, TK_ALIGN_LEFT | TK_ALIGN_TOP, 50, 80},         // a negative x: kept
      {100, 80, 0, 50, 50},
  };
  // Kind 6 is tried with a push button and kind 7 with a group; both must land alike.
  for (int kind : {6, 7}) {
    ToolkitView* view = nullptr;
    if (kind == 6) {
      view = Button("B");
    } else {
      GroupPanel* g = tk_CreateGroup(panel.get(), WString(""));
      views.emplace_back(g);
      view = g;
    }
    ASSERT_NE(view, nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " at " << c.x << "," << c.y << " by " << c.alignment);
      // Put back before each case, since the one before may have moved the view and a coordinate
      // that is kept must read 50.
      view->Resize(40, 20);
      view->MoveTo(50, 50);
      tk_PlaceByKind(view, kind, c.x, c.y, c.alignment);
      Rect r;
      EXPECT_EQ(tk_GetRectByKind(view, kind, r), 40);
      EXPECT_EQ(r.left, c.left);
      EXPECT_EQ(r.top, c.top);
      EXPECT_EQ(r.bottom - r.top + 1, 20);
    }
    Rect r;
    EXPECT_EQ(tk_GetRectByKind(view, 18, r), 0) << "kind 18 has no rectangle";
    // The last case left the view at 50, 50, so a left edge of 50 shows that this call did
    // nothing.
    tk_PlaceByKind(view, 18, 100, 100, TK_ALIGN_LEFT | TK_ALIGN_TOP);
    view->GetLayoutRect(r);
    EXPECT_EQ(r.left, 50) << "other kinds move nothing";
  }
}

TEST_F(WrapperTest, ACanvasAndAWindowByKind) {
  CanvasView* c = tk_CreateCanvas(frame, 0, 0, 100);
  ASSERT_NE(c, nullptr);
  Rect r;
  int w = tk_GetRectByKind(c, TK_KIND_CANVAS, r);
  pw::RECT window;
  pw::GetWindowRect(c->window(), &window);
  EXPECT_EQ(w, window.right - window.left);
  // Right-aligned at 10, the canvas would start left of the frame: at 0.
  tk_PlaceByKind(c, TK_KIND_CANVAS, 10, 30, TK_ALIGN_RIGHT | TK_ALIGN_TOP);
  // The move must keep the width: the right edge gives way when the left one is held at 0.
  tk_GetRectByKind(c, TK_KIND_CANVAS, r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 30);
  EXPECT_EQ(r.right - r.left + 1, w);
  // Kind 1 is the window rectangle on the screen, for any window, with
  // inclusive corners: the answer is the window's width.
  w = tk_GetRectByKind(frame, TK_KIND_WINDOW, r);
  // The window's own rectangle has an exclusive right edge, hence the 1 taken off for the
  // inclusive corner.
  pw::GetWindowRect(frame->window(), &window);
  EXPECT_EQ(r.left, window.left);
  EXPECT_EQ(r.right, window.right - 1);
  EXPECT_EQ(w, window.right - window.left);
}

TEST_F(WrapperTest, APanelsOpenerButtonIsReachedThroughThePanel) {
  PanelWindow* opened = tk_CreatePanelButton(panel.get(), WString("More..."), WString("More"), 9, nullptr);
  ASSERT_NE(opened, nullptr);
  // Deletes the opened panel at the end of the test, before the fixture's TearDown. The opener
  // button belongs to that panel as its companion, so the button pointer is good no longer than
  // this.
  std::unique_ptr<PanelWindow> keep(opened);
  auto* button = dynamic_cast<ToolkitView*>(opened->companion.get());
  ASSERT_NE(button, nullptr);
  // Size and place go to the opener button, not to the opened panel's window: 70 wide from 20 on,
  // it covers 20 to 89.
  tk_ResizeOpener(opened, 70, 30);
  tk_OpenerMoveTo(opened, 20, 40);
  Rect r;
  tk_GetOpenerRect(opened, r);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right - r.left + 1, 70);
  EXPECT_EQ(tk_GetRectByKind(opened, TK_KIND_PANEL, r), 70);
  // The inclusive right and bottom edges land on the point, so the button starts at 200 - 70 + 1 =
  // 131 and 100 - 30 + 1 = 71.
  tk_PlaceByKind(opened, TK_KIND_PANEL, 200, 100, TK_ALIGN_RIGHT | TK_ALIGN_BOTTOM);
  tk_GetOpenerRect(opened, r);
  EXPECT_EQ(r.right, 200);
  EXPECT_EQ(r.bottom, 100);
  tk_SetOpenerDisabled(opened, 1);
  EXPECT_FALSE(pw::IsWindowEnabled(button->window()));
  EXPECT_EQ(tk_IsViewEnabled(button), 0);
}

TEST_F(WrapperTest, DeletingAnObjectDestroysItsWindow) {
  // Not put in the fixture's list, because tk_DeleteObject deletes the object and the list would
  // delete it again. The window handle is copied first, as b may not be used afterwards.
  PushButton* b = tk_CreatePushButton(panel.get(), WString("Gone"), 5, nullptr);
  pw::HWND h = b->window();
  EXPECT_EQ(tk_DeleteObject(b), 0);
  EXPECT_FALSE(pw::IsWindow(h));
}

}  // namespace
