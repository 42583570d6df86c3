// Window life: subclass chains, properties, destruction order and dead handles.
#include "platform/core/tests/platform_fixture.h"

namespace pw::testing {
namespace {

using WindowTest = PlatformTest;

// Names of the subclass procedures in the order they ran, noted for WM_USER + 1 alone so that
// other messages do not disturb the comparison.
std::vector<std::string> chain;
// What SetWindowLongPtrW returned when each subclass went in, which is the procedure that subclass
// must pass its messages on to.
WNDPROC firstSaved = nullptr;
WNDPROC secondSaved = nullptr;

LRESULT FirstSubclass(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_USER + 1) chain.push_back("first");
  return CallWindowProcW(firstSaved, hwnd, msg, w, l);
}

LRESULT SecondSubclass(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_USER + 1) chain.push_back("second");
  return CallWindowProcW(secondSaved, hwnd, msg, w, l);
}

// The second subclass is laid over the first, and the first over RecordingProc, so one sent
// message walks second, first, RecordingProc. The saved pointers prove the links, chain proves the
// order, and the log proves that the end was reached once.
TEST_F(WindowTest, SubclassedTwiceSeesNewestProcedureFirst) {
  HWND h = Top(10, 10, 200, 100);
  chain.clear();
  firstSaved = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FirstSubclass)));
  secondSaved = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SecondSubclass)));
  EXPECT_EQ(firstSaved, RecordingProc);
  EXPECT_EQ(secondSaved, FirstSubclass);
  Log().clear();
  SendMessageW(h, WM_USER + 1, 7, 9);
  EXPECT_EQ(chain, (std::vector<std::string>{"second", "first"}));
  ASSERT_EQ(Of(WM_USER + 1).size(), 1u) << "the class procedure got the message at the end of the chain";
  EXPECT_EQ(Of(WM_USER + 1)[0].w, 7u);
}

TEST_F(WindowTest, PropertyAndClassNamesIgnoreCase) {
  HWND h = Top(0, 0, 100, 100);
  // The values of these two integers do not matter; their addresses serve as distinct property
  // handles.
  int owner = 0;
  ASSERT_TRUE(SetPropW(h, u"Owner", &owner));
  EXPECT_EQ(GetPropW(h, u"owner"), &owner);
  EXPECT_EQ(GetPropA(h, "OWNER"), &owner);
  int other = 0;
  // Setting the name in another case must replace the value, not add an entry: the enumeration
  // then counts 1 and the removal hands back &other.
  SetPropW(h, u"owner", &other);
  int count = 0;
  EnumPropsW(h, [&](HWND, const char16_t*, HANDLE) {
    ++count;
    return TRUE;
  });
  EXPECT_EQ(count, 1) << "\"Owner\" and \"owner\" are one property";
  EXPECT_EQ(RemovePropW(h, u"OWNER"), &other);
  EXPECT_EQ(GetPropW(h, u"Owner"), nullptr);

  // SetUp registered this class as "rec", so the creation succeeds only if the lookup ignores
  // case.
  HWND viaOtherCase = CreateWindowExW(0, u"REC", u"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(viaOtherCase, nullptr);
  WNDCLASSEXW again;
  again.lpfnWndProc = RecordingProc;
  again.lpszClassName = u"Rec";
  EXPECT_EQ(RegisterClassExW(&again), 0) << "a class name taken in another case";
}

std::vector<std::pair<HWND, UINT>> destroyOrder;
// For each window the hook was called with, whether its property "P" could still be read at that
// moment.
std::vector<std::pair<HWND, bool>> hookSawProps;

LRESULT DestroyRecorder(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_DESTROY || msg == WM_NCDESTROY) destroyOrder.emplace_back(hwnd, msg);
  return DefWindowProcW(hwnd, msg, w, l);
}

// Builds parent, child and grandchild plus a popup owned by the parent, then destroys the parent
// alone. The procedure records the order of the messages, and the hook records whether properties
// were still there when it ran.
TEST_F(WindowTest, DestroyingParentReachesChildrenAndOwnedFirstAndUnbindsBeforePropertiesGo) {
  RegisterProc(u"dr", DestroyRecorder);
  destroyOrder.clear();
  hookSawProps.clear();
  HWND parent = Top(0, 0, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE, u"dr");
  HWND child = Child(parent, 10, 10, 50, 50, 1, WS_CHILD | WS_VISIBLE, u"dr");
  HWND grandchild = Child(child, 5, 5, 20, 20, 2, WS_CHILD | WS_VISIBLE, u"dr");
  HWND owned = CreateWindowExW(0, u"dr", u"owned", WS_POPUP | WS_VISIBLE, 50, 50, 80, 80, parent, nullptr, nullptr,
                               nullptr);
  // Each window stores its own handle, so the hook can tell that it reads the right window's
  // property and not just some value.
  for (HWND h : {parent, child, grandchild, owned}) SetPropW(h, u"P", h);
  SetPropertyRemovalHook([](HWND h) { hookSawProps.emplace_back(h, GetPropW(h, u"P") == h); });
  // Focus sits on the deepest window, so the check at the end shows that destroying an ancestor
  // clears it too.
  SetFocus(grandchild);

  ASSERT_TRUE(DestroyWindow(parent));
  // The owned popup goes first, then the tree from the leaf upwards. Each window gets WM_DESTROY
  // and WM_NCDESTROY back to back before the next one starts.
  std::vector<std::pair<HWND, UINT>> expected = {
      {owned, WM_DESTROY},      {owned, WM_NCDESTROY},  {grandchild, WM_DESTROY}, {grandchild, WM_NCDESTROY},
      {child, WM_DESTROY},      {child, WM_NCDESTROY},  {parent, WM_DESTROY},     {parent, WM_NCDESTROY},
  };
  EXPECT_EQ(destroyOrder, expected);
  ASSERT_EQ(hookSawProps.size(), 4u);
  for (auto& [h, sawProp] : hookSawProps) EXPECT_TRUE(sawProp) << "the unbind hook ran after the properties went";
  for (HWND h : {parent, child, grandchild, owned}) {
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(GetPropW(h, u"P"), nullptr);
  }
  EXPECT_EQ(GetFocus(), nullptr);
  // Taken off again so that windows destroyed later do not add to hookSawProps.
  SetPropertyRemovalHook(nullptr);
}

// Becomes 1 when a call on the dead handle answered 0, and 2 when it answered anything else. Each
// WM_USER + 2 that gets through adds one, so a value that stays 1 proves both points.
int afterSelfDestroy = 0;
LRESULT SelfDestroying(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_USER) {
    // The window dies while SendMessageW is still inside this procedure; the 5 returned below must
    // reach the sender all the same.
    DestroyWindow(hwnd);
    afterSelfDestroy = DefWindowProcW(hwnd, WM_GETTEXTLENGTH, 0, 0) == 0 ? 1 : 2;
    return 5;
  }
  if (msg == WM_USER + 2) ++afterSelfDestroy;
  return DefWindowProcW(hwnd, msg, w, l);
}

TEST_F(WindowTest, WindowDestroyedInsideItsOwnMessageEndsItSafely) {
  RegisterProc(u"selfdestroy", SelfDestroying);
  HWND h = CreateWindowExW(0, u"selfdestroy", u"t", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                           nullptr, nullptr);
  // Queued while the window lives, so that Pump later meets a message whose window is gone.
  ASSERT_TRUE(PostMessageW(h, WM_USER + 2, 0, 0));
  afterSelfDestroy = 0;
  EXPECT_EQ(SendMessageW(h, WM_USER, 0, 0), 5);
  EXPECT_EQ(afterSelfDestroy, 1) << "calls on the dead handle answer nothing";
  EXPECT_FALSE(IsWindow(h));
  Pump();
  EXPECT_EQ(afterSelfDestroy, 1) << "the message posted before it died did not reach it";
  EXPECT_EQ(SendMessageW(h, WM_USER + 2, 0, 0), 0);
  EXPECT_FALSE(PostMessageW(h, WM_USER + 2, 0, 0));
  EXPECT_FALSE(SetWindowTextW(h, u"x"));
  EXPECT_FALSE(ShowWindow(h, SW_SHOW));
  RECT r;
  EXPECT_FALSE(GetWindowRect(h, &r));
  // A new window in a reused slot is not reached through the old handle.
  for (int i = 0; i < 100; ++i) DestroyWindow(Top(0, 0, 10, 10, WS_POPUP));
  HWND fresh = Top(0, 0, 10, 10, WS_POPUP);
  EXPECT_NE(fresh, h);
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, CreationMessagesAndRefusal) {
  HWND h = Top(20, 30, 200, 100);
  std::vector<UINT> firsts;
  for (const Seen& s : Log()) {
    // SetUp emptied the log, so it holds everything since the creation. Only these five kinds are
    // compared; others may come between them without failing the test.
    if (s.hwnd == h && (s.msg == WM_GETMINMAXINFO || s.msg == WM_NCCREATE || s.msg == WM_CREATE || s.msg == WM_SIZE ||
                        s.msg == WM_MOVE))
      firsts.push_back(s.msg);
  }
  std::vector<UINT> expected = {WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE};
  EXPECT_EQ(firsts, expected);
  EXPECT_EQ(CreateWindowExW(0, u"no such class", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(Child(reinterpret_cast<HWND>(std::intptr_t{0x1234}), 0, 0, 1, 1), nullptr) << "a child of no window";
}

LRESULT RefuseCreate(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  // Answering WM_CREATE with -1 makes CreateWindowExW give up the window and return null.
  if (msg == WM_CREATE) return -1;
  return DefWindowProcW(hwnd, msg, w, l);
}

TEST_F(WindowTest, CreateAnsweredMinusOneGivesNoWindow) {
  RegisterProc(u"refuse", RefuseCreate);
  EXPECT_EQ(Plain(u"refuse"), nullptr);
  // A class can be unregistered only when no window uses it, which makes this a probe for a
  // half-made window left behind.
  EXPECT_TRUE(UnregisterClassW(u"refuse", nullptr)) << "no window of the class is left";
  Top(0, 0, 10, 10);
  EXPECT_FALSE(UnregisterClassW(u"rec", nullptr)) << "a window of the class still lives";
}

TEST_F(WindowTest, NarrowTextReadsLatin1WithEuroAndWritesQuestionMarks) {
  HWND h = Top(0, 0, 100, 100);
  // Byte 0x80 is the euro sign in code page 1252, while 0xe5 has the same number in Unicode. The
  // space after \x80 also ends the escape, which would otherwise take in the digit 5.
  ASSERT_TRUE(SetWindowTextA(h, "Pris \x80 5 \xe5"));
  char16_t wide[32];
  GetWindowTextW(h, wide, 32);
  EXPECT_EQ(std::u16string(wide), u"Pris \u20ac 5 \u00e5");
  SetWindowTextW(h, u"\u20ac \u0416 \u00e9");
  char narrow[32];
  // The euro goes back to 0x80 and U+00E9 to 0xe9, but the Cyrillic letter has no byte and becomes
  // a question mark: five characters with the two spaces.
  EXPECT_EQ(GetWindowTextA(h, narrow, 32), 5);
  EXPECT_EQ(std::string(narrow), "\x80 ? \xe9");
  EXPECT_EQ(GetWindowTextLengthW(h), 5);
  char cut[3];
  // Three bytes hold two characters and the closing zero, and the zero is not counted in the
  // result.
  EXPECT_EQ(GetWindowTextA(h, cut, 3), 2);
  EXPECT_EQ(std::string(cut), "\x80 ");
}

TEST_F(WindowTest, WindowLongsAndRelations) {
  RegisterProc(u"extra", RecordingProc, 16);
  HWND top = Top(0, 0, 300, 300);
  HWND a = Child(top, 0, 0, 10, 10, 11, WS_CHILD | WS_VISIBLE, u"extra");
  HWND b = Child(top, 0, 0, 10, 10, 12);
  // The return value is the previous content, so 0 also shows that extra bytes start out cleared.
  EXPECT_EQ(SetWindowLongPtrW(a, 8, 0x1234567), 0);
  EXPECT_EQ(GetWindowLongPtrW(a, 8), 0x1234567);
  // The class has 16 extra bytes. An eight-byte value at offset 8 fills bytes 8 to 15, but one at
  // offset 12 would need bytes up to 19, so the read answers 0.
  EXPECT_EQ(GetWindowLongPtrW(a, 12), 0) << "beyond the extra bytes";
  EXPECT_EQ(GetDlgCtrlID(b), 12);
  EXPECT_EQ(GetDlgItem(top, 11), a);
  EXPECT_EQ(GetParent(a), top);
  EXPECT_EQ(GetWindow(top, GW_CHILD), b) << "the newest child is on top";
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
  EXPECT_TRUE(IsChild(top, a));
  // The owner passed in is the child window a; the checks below expect it to be replaced by top.
  HWND owned = CreateWindowExW(0, u"rec", u"o", WS_POPUP, 0, 0, 5, 5, a, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), top) << "a top-level window is owned by the parent's top-level window";
  EXPECT_EQ(GetWindowLongPtrW(owned, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(top));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(a, GWL_STYLE)) & WS_CHILD, WS_CHILD);
}

}  // namespace
}  // namespace pw::testing
