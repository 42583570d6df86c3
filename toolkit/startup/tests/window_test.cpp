// Toolkit windows: the binding through "P", detaching, the window layer's
// unbind hook, views' geometry in their container's layout, flow layout,
// and pointer tracking.
#include "platform/core/window.h"
#include "toolkit/startup/tests/tk_fixture.h"
#include "toolkit/windows/tk_window.h"

namespace {

using tktest::ToolkitTest;
using WindowTest = ToolkitTest;

// Both procedures do the same; they are two so that the tests can tell by address which one a
// window has.
pw::LRESULT Original(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l) { return pw::DefWindowProcW(h, m, w, l); }
pw::LRESULT Replacement(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l) { return pw::DefWindowProcW(h, m, w, l); }

// The callback returns TRUE to go on; FALSE would end the enumeration at the first property.
int PropertyCount(pw::HWND h) {
  int n = 0;
  pw::EnumPropsW(h, [&n](pw::HWND, const char16_t*, pw::HANDLE) {
    ++n;
    return pw::TRUE;
  });
  return n;
}

// A container whose children are placed in its flow layout.
class Container : public ToolkitWindow {
 public:
  explicit Container(pw::HWND w) : ToolkitWindow(w, nullptr) {}
  FlowLayout* Layout() override { return &layout; }
  FlowLayout layout;
};

// Writes to a log shared with other views, so that the order between them is visible. The log is
// held by reference and must outlive the view.
class Tracked : public ToolkitView {
 public:
  Tracked(pw::HWND w, std::vector<std::string>& log, std::string name)
      : ToolkitView(w, nullptr, nullptr), log_(log), name_(std::move(name)) {}
  void PointerEnter() override { log_.push_back("enter " + name_); }
  void PointerLeave() override { log_.push_back("leave " + name_); }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

class WindowFixture : public WindowTest {
 protected:
  // Each test starts on a fresh window layer, so the class has to be registered again before Top()
  // or Child() can create a window.
  void SetUp() override {
    WindowTest::SetUp();
    pw::WNDCLASSEXW wc;
    wc.lpfnWndProc = Original;
    wc.lpszClassName = u"tkplain";
    ASSERT_NE(pw::RegisterClassExW(&wc), 0);
  }
  pw::HWND Top() {
    return pw::CreateWindowExW(0, u"tkplain", u"", pw::WS_OVERLAPPEDWINDOW | pw::WS_VISIBLE, 0, 0, 400, 300, nullptr,
                               nullptr, nullptr, nullptr);
  }
  pw::HWND Child(pw::HWND parent, int x, int y, int w, int h, const char16_t* text = u"") {
    return pw::CreateWindowExW(0, u"tkplain", text, pw::WS_CHILD | pw::WS_VISIBLE, x, y, w, h, parent, nullptr,
                               nullptr, nullptr);
  }
};

TEST_F(WindowFixture, DetachRestoresTheProcedureAndLeavesNoProperty) {
  pw::HWND h = Top();
  auto object = std::make_unique<ToolkitWindow>(h, nullptr);
  EXPECT_EQ(ToolkitWindow::FromWindow(h), object.get());
  tk_Subclass(object.get(), Replacement);
  EXPECT_EQ(reinterpret_cast<pw::WNDPROC>(pw::GetWindowLongPtrW(h, pw::GWLP_WNDPROC)), Replacement);
  // Two properties beside the binding: Detach must remove these as well, so the count below is 0
  // and not 2.
  pw::SetPropW(h, u"Owner", h);
  pw::SetPropW(h, u"FP", reinterpret_cast<pw::HANDLE>(1));
  object->Detach();
  EXPECT_EQ(reinterpret_cast<pw::WNDPROC>(pw::GetWindowLongPtrW(h, pw::GWLP_WNDPROC)), Original);
  EXPECT_EQ(PropertyCount(h), 0);
  EXPECT_EQ(ToolkitWindow::FromWindow(h), nullptr);
  EXPECT_EQ(object->window(), nullptr);
  object.reset();
  EXPECT_TRUE(pw::IsWindow(h)) << "a detached object no longer owns its window";
}

TEST_F(WindowFixture, AWindowThatDiesDetachesItsObjectFirst) {
  pw::HWND h = Top();
  // Here the window dies before its object. The object must lose the handle, or its destructor
  // would go on to destroy a window that is already gone.
  ToolkitWindow object(h, nullptr);
  pw::DestroyWindow(h);
  EXPECT_EQ(object.window(), nullptr) << "the removal hook detached the object";
  ToolkitWindow* owner = new ToolkitWindow(Top(), nullptr);
  // Noted before the delete, since the object cannot be asked afterwards.
  pw::HWND w = owner->window();
  delete owner;
  EXPECT_FALSE(pw::IsWindow(w)) << "deleting the object destroys its window";
}

TEST_F(WindowFixture, FlowLayoutPlacesInRowsAndStacks) {
  struct Case {
    int mode;
    std::vector<std::pair<int, int>> expected;
  } cases[] = {{1, {{10, 10}, {70, 10}, {140, 10}}}, {0, {{10, 10}, {10, 35}, {10, 60}}}};
  for (const Case& c : cases) {
    FlowLayout layout;
    tk_SetFlowMode(&layout, c.mode);
    std::vector<std::pair<int, int>> placed;
    for (int width : {50, 60, 70}) {
      // -1 asks the layout to choose the place. In mode 1 each x is the last one plus its width
      // and a gap of 10: 10, 10 + 50 + 10 = 70, 70 + 60 + 10 = 140. The width needed is 140 + 70 +
      // 10 = 220. In mode 0 each y is 20 + 5 further down: 10, 35, 60.
      int x = -1, y = -1;
      layout.Place(x, y, width, 20);
      placed.emplace_back(x, y);
    }
    EXPECT_EQ(placed, c.expected) << "mode " << c.mode;
    if (c.mode == 1) {
      EXPECT_EQ(layout.needed_width, 220);
      EXPECT_EQ(layout.needed_height, 40);
      EXPECT_EQ(layout.dirty, 1);
    }
  }
  FlowLayout layout;
  int x = -1, y = -1;
  layout.Place(x, y, 50, 20);
  x = 200, y = 5;
  layout.Place(x, y, 30, 20);
  EXPECT_EQ(layout.current_y, 10) << "an explicitly placed child does not move the flow's row";
  x = y = -1;
  layout.Place(x, y, 40, 20);
  // The explicit child keeps the row's y but moves its x on: 200 + 30 + 10 = 240.
  EXPECT_EQ(x, 240);
  EXPECT_EQ(y, 10);
  EXPECT_EQ(tk_SetFlowMode(&layout, 0), 1);
  tk_SetFlowGap(&layout, 3);
  EXPECT_EQ(layout.horizontal_gap, 30);
}

TEST_F(WindowFixture, ViewsResizeAndMoveThroughTheirContainersLayout) {
  pw::HWND top = Top();
  Container container(top);
  ToolkitView view(Child(top, 20, 30, 80, 25), nullptr, &container);
  // A width of 0 keeps the old 80, so the right edge is 20 + 80 - 1 = 99. Only the height changes,
  // to 30, with the bottom at 59.
  view.Resize(0, 30);
  Rect r;
  view.GetRect(r);
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{20, 30, 99, 59}));
  // The view's window y of 30 is 20 in the layout, so the height needed is 20 + 30 and a margin of
  // 10.
  EXPECT_EQ(container.layout.needed_height, 10 + 20 + 30) << "the layout grew to the new size";
  view.MoveTo(100, 0);
  view.GetLayoutRect(r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 20) << "a coordinate below 1 keeps its value";
  EXPECT_EQ(view.AcceptsKey(9), 1);
  view.SetDisabled(1);
  EXPECT_EQ(view.AcceptsKey(9), 0);
  EXPECT_FALSE(pw::IsWindowEnabled(view.window()));
  ToolkitView empty(Child(top, 5, 5, 33, 44), nullptr, &container);
  // With no text there is nothing to measure, so the width of 33 must stay and not shrink to zero.
  empty.AutoSize();
  empty.GetRect(r);
  EXPECT_EQ(r.right - r.left + 1, 33) << "an empty text changes nothing";
}

TEST_F(WindowFixture, PointerTrackingTellsLeaveThenEnter) {
  pw::HWND top = Top();
  // Declared before the views, so it is destroyed after them.
  std::vector<std::string> log;
  Tracked a(Child(top, 0, 0, 10, 10), log, "a");
  Tracked b(Child(top, 20, 0, 10, 10), log, "b");
  tk_TrackPointer(&a);
  // Tracking the view the pointer is already in adds no line. Moving to another tells the old view
  // first, then the new one.
  tk_TrackPointer(&a);
  tk_TrackPointer(&b);
  EXPECT_EQ(log, (std::vector<std::string>{"enter a", "leave a", "enter b"}));
}

}  // namespace
