// The compiled-in resources: menus and the accelerator table.
#include "platform/controls/resources.h"

#include "platform/core/tests/platform_fixture.h"

namespace pw::testing {
namespace {

using ResourcesTest = PlatformTest;

TEST_F(ResourcesTest, MenusAndAcceleratorsByNumber) {
  auto main = FindMenuResource(1);
  // ASSERT rather than EXPECT: a wrong size ends the test here, before the items are indexed.
  ASSERT_EQ(main.size(), 2u);
  EXPECT_EQ(std::u16string(main[0].text), u"&File");
  EXPECT_EQ(main[1].id, 2);
  auto window = FindMenuResource(3);
  ASSERT_EQ(window.size(), 4u);
  EXPECT_EQ(std::u16string(window[1].text), u"&Cascade\tShift+F5");
  EXPECT_TRUE(window[3].flags & MF_END);
  EXPECT_TRUE(FindMenuResource(2).empty());
  EXPECT_EQ(LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(2)), nullptr);
  EXPECT_EQ(LoadCursorW(nullptr, u"splitter"), nullptr) << "no cursor files are delivered";

  HACCEL table = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(1));
  ASSERT_NE(table, nullptr);
  HWND h = Top(0, 0, 100, 100);
  SetFocus(h);
  Log().clear();
  input::KeyDown(VK_SHIFT);
  input::Key(VK_F1 + 3);
  input::Key(VK_F1 + 4);
  input::KeyUp(VK_SHIFT);
  input::Key(VK_F1 + 4);  // without Shift: no command
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    // A translated key has already reached the window as WM_COMMAND, so it must not be dispatched
    // as well.
    if (!TranslateAcceleratorW(h, table, &m)) DispatchMessageW(&m);
  }
  std::vector<WPARAM> commands;
  for (const Seen& s : Of(WM_COMMAND, h)) commands.push_back(s.w);
  // In key order: Shift+F4 gives command 5, Shift+F5 gives command 4. The high word 1 marks a
  // command that came from an accelerator; a third entry would mean that plain F5 had matched too.
  EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(5, 1), MAKEWPARAM(4, 1)}));
}

}  // namespace
}  // namespace pw::testing
