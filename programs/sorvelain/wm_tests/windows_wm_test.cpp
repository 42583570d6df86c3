// The client's three windows under a window manager, as a person meets
// them with the shipped start script: the product, version and log windows
// all show at the start, none covering another; a window closed comes back
// from the View menu; a window left maximised comes back maximised, and a
// restore takes it to the place it had before; a maximised product window in
// front lies above the others; a menu clicked is gone from the screen while
// its command waits for a program.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "programs/sorvelain/tests/client_fixture.h"

namespace clienttest {
namespace {

constexpr const char* kVersionTitle = "^Kivrasto - Versions$";
constexpr const char* kLogTitle = "^Kivrasto - Log$";

class WindowsTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    fs::create_directories(root_ + "/svx");
    fs::copy_file(std::string(KV_SOURCE_DIR) + "/svx/sorvelain.svx", root_ + "/svx/sorvelain.svx",
                  fs::copy_options::overwrite_existing);
    for (const char* icon : {"ConfORVA", "ConfVersIcon", "ConfLogIcon"})
      fs::copy_file(std::string(KV_SOURCE_DIR) + "/binder/" + icon + ".ico", root_ + "/binder/" + icon + ".ico",
                    fs::copy_options::overwrite_existing);
  }

  static std::string Property(const std::string& wid, const char* name) {
    std::string printed;
    RunTool({"xprop", "-id", wid, name}, &printed);
    return printed;
  }

  // The visible window of that title, waiting up to 20 s for it; "" when
  // none shows.
  std::string VisibleWindow(const char* title) {
    for (int i = 0; i < 200; ++i) {
      std::string printed;
      if (RunTool({"xdotool", "search", "--onlyvisible", "--name", title}, &printed) == 0 && !printed.empty())
        return printed.substr(0, printed.find('\n'));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
  }

  // Waits up to 10 s for the window to be hidden.
  bool Hidden(const char* title) {
    for (int i = 0; i < 100; ++i) {
      std::string printed;
      RunTool({"xdotool", "search", "--onlyvisible", "--name", title}, &printed);
      if (printed.empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The window with its manager's frame, as the person sees it on the
  // screen.
  bool OuterBox(const std::string& wid, Box* out) {
    Box inner, sides;
    if (!XWindowBox(wid, &inner) || !FrameSides(wid, &sides)) return false;
    *out = Box{inner.left - sides.left, inner.top - sides.top, inner.right + sides.right, inner.bottom + sides.bottom};
    return true;
  }

  // The bottom rows of a window's inside, where its footer stands, as the
  // screen shows them now.
  bool FooterBand(const std::string& wid, std::vector<std::uint32_t>* pixels) {
    Box inner;
    if (!XWindowBox(wid, &inner)) return false;
    const std::string file = root_ + "/band.png";
    pw::Surface screen;
    if (RunTool({PW_GRAB, file}) != 0 || !ReadPng(file, &screen)) return false;
    pixels->clear();
    for (int y = inner.bottom - 16; y < inner.bottom; ++y)
      for (int x = inner.left; x < inner.right; ++x) pixels->push_back(screen.At(x, y));
    return true;
  }

  void Menu(const std::string& window, const std::string& menu, const std::string& entry) {
    ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", window}), 0);
    ASSERT_EQ(RunTool({"xdotool", "key", "alt+" + menu}), 0);
    ASSERT_EQ(RunTool({"xdotool", "key", entry}), 0);
  }

  // Asks the manager to maximise the window or to restore it (EWMH
  // _NET_WM_STATE), as its title bar's button does.
  static bool AskMaximised(const std::string& wid, bool on) {
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = std::stoul(wid);
    e.xclient.message_type = XInternAtom(dpy, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = on ? 1 : 0;
    e.xclient.data.l[1] = static_cast<long>(XInternAtom(dpy, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    e.xclient.data.l[2] = static_cast<long>(XInternAtom(dpy, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    e.xclient.data.l[3] = 2;  // a pager's or a person's request
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
    XCloseDisplay(dpy);
    return true;
  }

  static bool Maximised(const std::string& wid) {
    std::string printed;
    RunTool({"xprop", "-id", wid, "_NET_WM_STATE"}, &printed);
    return printed.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
           printed.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
  }

  // Waits up to 10 s until the window's outer box is that one.
  bool BoxBecomes(const std::string& wid, const Box& wanted, Box* seen) {
    for (int i = 0; i < 100; ++i) {
      if (OuterBox(wid, seen) && seen->left == wanted.left && seen->top == wanted.top &&
          seen->right == wanted.right && seen->bottom == wanted.bottom)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  bool WaitMaximised(const std::string& wid, bool on) {
    for (int i = 0; i < 100; ++i) {
      if (Maximised(wid) == on) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The shipped script started, its three windows shown and framed.
  void StartThree(std::string* product, std::string* version, std::string* log) {
    StartPlain({});
    *product = WaitForWindow(kShippedTitle);
    ASSERT_NE(*product, "") << Err();
    *version = VisibleWindow(kVersionTitle);
    *log = VisibleWindow(kLogTitle);
    ASSERT_NE(*version, "") << Err();
    ASSERT_NE(*log, "") << Err();
    // The manager frames and places them a moment after they map.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }

  void CloseAndWait(const std::string& product) {
    ASSERT_EQ(RunTool({PW_XCLOSE, product}), 0);
    EXPECT_EQ(WaitForExit(), 0) << Err();
  }
};

bool Overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST_F(WindowsTest, ThreeWindowsShowApartAndAClosedOneComesBackFromTheViewMenu) {
  StartPlain({});
  const std::string product = WaitForWindow(kShippedTitle);
  ASSERT_NE(product, "") << Err();
  const std::string version = VisibleWindow(kVersionTitle);
  const std::string log = VisibleWindow(kLogTitle);
  ASSERT_NE(version, "") << "the version window shows at the start\n" << Err();
  ASSERT_NE(log, "") << "the log window shows at the start\n" << Err();
  // The manager frames and places them a moment after they map.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  KeepScreen("three-windows.png");
  std::vector<std::pair<std::string, Box>> boxes;
  for (const auto& [name, wid] : {std::pair{"product", product}, std::pair{"version", version},
                                  std::pair{"log", log}}) {
    Box box;
    ASSERT_TRUE(OuterBox(wid, &box)) << name;
    EXPECT_GE(box.left, 0) << name << " " << box;
    EXPECT_GE(box.top, 0) << name << " " << box;
    EXPECT_LE(box.right, 1024) << name << " " << box;
    EXPECT_LE(box.bottom, 768) << name << " " << box;
    for (const auto& [other, other_box] : boxes)
      EXPECT_FALSE(Overlap(box, other_box)) << name << " " << box << " covers " << other << " " << other_box;
    boxes.emplace_back(name, box);
  }

  // What a desktop reads of each window: the program, its process, the
  // picture of the shipped icon.
  for (const std::string& wid : {product, version, log}) {
    EXPECT_NE(Property(wid, "WM_CLASS").find("\"sorvelain\", \"Sorvelain\""), std::string::npos)
        << Property(wid, "WM_CLASS");
    EXPECT_NE(Property(wid, "_NET_WM_PID").find("= " + std::to_string(pid_)), std::string::npos)
        << Property(wid, "_NET_WM_PID");
    EXPECT_NE(Property(wid, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_NORMAL"), std::string::npos);
    EXPECT_NE(Property(wid, "_NET_WM_ICON").find("Icon (32 x 32)"), std::string::npos)
        << Property(wid, "_NET_WM_ICON").substr(0, 200);
    // Iconic, each is labelled: by an icon name of its own, else by its
    // title (no icon name at all); never by an empty one.
    for (const char* name : {"WM_ICON_NAME", "_NET_WM_ICON_NAME"}) {
      const std::string icon_name = Property(wid, name);
      EXPECT_TRUE(icon_name.find("not found") != std::string::npos || icon_name.find("= \"Kivrasto - ") != std::string::npos)
          << icon_name;
    }
  }

  // Closed by the manager's button, each one hides; the View menu of the
  // product window brings it back.
  // The version window comes back laid out as it was: its footer at the
  // bottom of its inside, not a frame's height above it.
  std::vector<std::uint32_t> footer_before, footer_after;
  ASSERT_TRUE(FooterBand(version, &footer_before));
  for (const auto& [title, wid, key] : {std::tuple{kVersionTitle, version, "v"}, std::tuple{kLogTitle, log, "l"}}) {
    ASSERT_EQ(RunTool({PW_XCLOSE, wid}), 0);
    ASSERT_TRUE(Hidden(title)) << title << " stays shown after its close\n" << Err();
    EXPECT_NE(VisibleWindow(kShippedTitle), "") << "the client goes on";
    Menu(product, "v", key);
    EXPECT_NE(VisibleWindow(title), "") << title << " does not come back from View\n" << Err();
  }
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(FooterBand(version, &footer_after));
    if (footer_after == footer_before) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  KeepScreen("versions-again.png");
  EXPECT_TRUE(footer_after == footer_before) << "the version window's footer moved; see programs/x11-snapshots/versions-again.png";
  CloseAndWait(product);
  EXPECT_EQ(boxes_, 0) << Err();
}

TEST_F(WindowsTest, AProductWindowClosedMaximisedComesBackMaximisedAndRestoresToItsPlace) {
  StartPlain({});
  std::string product = WaitForWindow(kShippedTitle);
  ASSERT_NE(product, "") << Err();
  ASSERT_NE(VisibleWindow(kLogTitle), "") << Err();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Box normal;
  ASSERT_TRUE(OuterBox(product, &normal));
  ASSERT_TRUE(AskMaximised(product, true));
  ASSERT_TRUE(WaitMaximised(product, true)) << "the manager did not maximise the window";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  CloseAndWait(product);
  const std::string saved = ReadFile(root_ + "/home/kivrasto.cfg");
  EXPECT_NE(saved.find("sorvelain.productwindow.maximized: 1\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("sorvelain.productwindow.w: " + std::to_string(normal.right - normal.left) + "\r\n"),
            std::string::npos)
      << "the normal width, not the screen's\n" << saved;

  StartPlain({});
  product = WaitForWindow(kShippedTitle);
  ASSERT_NE(product, "") << Err();
  EXPECT_TRUE(WaitMaximised(product, true)) << "the window comes back maximised";
  Box now;
  ASSERT_TRUE(OuterBox(product, &now));
  EXPECT_GT(now.right - now.left, 900) << now;
  ASSERT_TRUE(AskMaximised(product, false));
  ASSERT_TRUE(WaitMaximised(product, false));
  EXPECT_TRUE(BoxBecomes(product, normal, &now)) << "restored to " << now << ", saved " << normal;
  CloseAndWait(product);
  EXPECT_EQ(ReadFile(root_ + "/home/kivrasto.cfg").find("sorvelain.productwindow.maximized: 1"), std::string::npos)
      << "restored, it is saved as it is now";
}

// The version and log windows are windows of their own to the manager, not
// transients of the product window kept above it: the product window
// maximised and brought to the front lies on top, its frame buttons free.
TEST_F(WindowsTest, AMaximisedProductWindowInFrontLiesAboveTheToolWindows) {
  std::string product, version, log;
  ASSERT_NO_FATAL_FAILURE(StartThree(&product, &version, &log));
  for (const std::string& wid : {version, log})
    EXPECT_NE(Property(wid, "WM_TRANSIENT_FOR").find("not found"), std::string::npos) << Property(wid, "WM_TRANSIENT_FOR");
  ASSERT_TRUE(AskMaximised(product, true));
  ASSERT_TRUE(WaitMaximised(product, true)) << "the manager did not maximise the window";
  ASSERT_EQ(RunTool({"xdotool", "windowactivate", "--sync", product}), 0);
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%lx", std::stoul(product));
  std::string stacking;
  for (int i = 0; i < 50; ++i) {
    RunTool({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}, &stacking);
    while (!stacking.empty() && (stacking.back() == '\n' || stacking.back() == ' ')) stacking.pop_back();
    if (stacking.size() >= std::strlen(hex) && stacking.compare(stacking.size() - std::strlen(hex), std::string::npos, hex) == 0)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  KeepScreen("maximised-in-front.png");
  EXPECT_EQ(stacking.substr(stacking.size() >= std::strlen(hex) ? stacking.size() - std::strlen(hex) : 0), hex)
      << "the product window is not on top: " << stacking;
  CloseAndWait(product);
}

// Whether the window manager stacks the window on top of the client's and
// makes it the active one, and the server shows it, as it says (5 s at
// most); what it says otherwise.
::testing::AssertionResult InFrontAndActive(const std::string& wid) {
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%lx", std::stoul(wid));
  std::string stacking, active, mapped;
  for (int i = 0; i < 50; ++i) {
    RunTool({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}, &stacking);
    RunTool({"xprop", "-root", "_NET_ACTIVE_WINDOW"}, &active);
    RunTool({"xwininfo", "-id", wid}, &mapped);
    while (!stacking.empty() && (stacking.back() == '\n' || stacking.back() == ' ')) stacking.pop_back();
    const bool on_top = stacking.size() >= std::strlen(hex) &&
                        stacking.compare(stacking.size() - std::strlen(hex), std::string::npos, hex) == 0;
    const bool is_active = active.find(std::string("# ") + hex + "\n") != std::string::npos ||
                           active.find(std::string("# ") + hex + ",") != std::string::npos;
    const bool viewable = mapped.find("Map State: IsViewable") != std::string::npos;
    if (on_top && is_active && viewable) return ::testing::AssertionSuccess();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return ::testing::AssertionFailure() << hex << " is not in front, active and shown: stacking " << stacking << "; "
                                       << active << mapped.substr(mapped.find("Map State"), 30);
}

// View > Versions and View > Log bring their window forward: lying behind the
// maximised product window, or minimised, it comes on top with the focus.
TEST_F(WindowsTest, ViewBringsItsWindowToTheFrontFromBehindAMaximisedWindowOrMinimised) {
  std::string product, version, log;
  ASSERT_NO_FATAL_FAILURE(StartThree(&product, &version, &log));
  ASSERT_TRUE(AskMaximised(product, true));
  ASSERT_TRUE(WaitMaximised(product, true)) << "the manager did not maximise the window";
  for (const auto& [wid, key] : {std::pair{log, "l"}, std::pair{version, "v"}}) {
    ASSERT_EQ(RunTool({"xdotool", "windowactivate", "--sync", product}), 0);
    ASSERT_TRUE(InFrontAndActive(product));
    Menu(product, "v", key);
    EXPECT_TRUE(InFrontAndActive(wid)) << "View > " << key << " from behind the maximised window";
  }
  ASSERT_EQ(RunTool({"xdotool", "windowminimize", "--sync", log}), 0);
  ASSERT_EQ(RunTool({"xdotool", "windowactivate", "--sync", product}), 0);
  ASSERT_TRUE(InFrontAndActive(product));
  Menu(product, "v", "l");
  EXPECT_TRUE(InFrontAndActive(log)) << "View > Log of the minimised log window";
  KeepScreen("view-brings-log.png");
  CloseAndWait(product);
}

TEST_F(WindowsTest, TheFootersGripSizesTheWindowThroughTheManager) {
  StartPlain({});
  const std::string product = WaitForWindow(kShippedTitle);
  ASSERT_NE(product, "") << Err();
  ASSERT_NE(VisibleWindow(kLogTitle), "") << Err();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Box before, inner;
  ASSERT_TRUE(OuterBox(product, &before));
  ASSERT_TRUE(XWindowBox(product, &inner));
  // The grip is the footer's bottom-right corner, inside the window.
  const int x = inner.right - 4, y = inner.bottom - 4;
  ASSERT_EQ(RunTool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)}), 0);
  ASSERT_EQ(RunTool({"xdotool", "mousedown", "1"}), 0);
  for (int step = 1; step <= 5; ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(x + 20 * step), std::to_string(y + 10 * step)}), 0);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(RunTool({"xdotool", "mouseup", "1"}), 0);
  Box after = before;
  for (int i = 0; i < 50 && after.right - after.left == before.right - before.left; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(OuterBox(product, &after));
  }
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_NEAR(after.right - before.right, 100, 8) << before << " -> " << after;
  EXPECT_NEAR(after.bottom - before.bottom, 50, 8) << before << " -> " << after;
  CloseAndWait(product);
}

TEST_F(WindowsTest, AMessageBoxIsADialogOfTheClientsWindow) {
  Start("class ProductView\n{\n  void Say() { OKNotice(\"Something to know.\"); }\n}\n"
        "void StartUp()\n{\n  ProductView.Say();\n}\n");
  const std::string box = VisibleWindow("^Orva - Information$");
  ASSERT_NE(box, "") << Err();
  EXPECT_NE(Property(box, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos)
      << Property(box, "_NET_WM_WINDOW_TYPE");
  EXPECT_NE(Property(box, "WM_TRANSIENT_FOR").find("window id"), std::string::npos)
      << "the box belongs to a window of the client: " << Property(box, "WM_TRANSIENT_FOR");
  // Shown, the box has the keys: no click first.
  std::string focus;
  for (int i = 0; i < 100; ++i) {
    focus.clear();
    RunTool({"xdotool", "getwindowfocus"}, &focus);
    if (focus.substr(0, focus.find('\n')) == box) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(focus.substr(0, focus.find('\n')), box) << "the box did not get the focus";
  ASSERT_EQ(RunTool({"xdotool", "key", "Return"}), 0);
  const std::string product = WaitForWindow(kProductTitle);
  ASSERT_NE(product, "") << Err();
  ASSERT_TRUE(Hidden("^Orva - Information$"));
  CloseAndWait(product);
}

// A menu command clicked that waits for a program (System): the menu it came from
// is gone from the screen while the program runs, the window under it
// drawn again, though the client reads nothing meanwhile.
TEST_F(WindowsTest, AMenuIsGoneFromTheScreenWhileItsCommandWaitsForAProgram) {
  Start(R"(
class ProductView
{
  void OnWait() { StdOut("waiting"); System("sleep 12"); StdOut("done"); }
  void Build()
  {
    Menu("&File", NULL);
    Button("&File/&Wait", "", OnWait);
  }
}
void StartUpInterface()
{
  ProductView.Build();
}
)");
  const std::string window = WaitForWindow(kProductTitle);
  ASSERT_NE(window, "") << Err();
  const fs::path keep = fs::path(KV_BINARY_DIR) / "programs" / "x11-snapshots";
  fs::create_directories(keep);
  auto grab = [&](const std::string& name) {
    pw::Surface screen;
    EXPECT_EQ(RunTool({PW_GRAB, (keep / name).string()}), 0);
    EXPECT_TRUE(ReadPng((keep / name).string(), &screen));
    return screen;
  };
  auto same = [](const pw::Surface& a, const pw::Surface& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
  };
  ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", window}), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const pw::Surface before = grab("system-before.png");
  ASSERT_EQ(RunTool({"xdotool", "mousemove", "--window", window, "12", "8", "click", "1"}), 0);
  bool opened = false;
  for (int i = 0; i < 25 && !opened; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    opened = !same(grab("system-menu.png"), before);
  }
  ASSERT_TRUE(opened) << "the File menu did not show";
  ASSERT_EQ(RunTool({"xdotool", "mousemove", "--window", window, "20", "30", "click", "1"}), 0);
  std::size_t taken = 0;
  ASSERT_TRUE(x11test::WaitForLine(root_ + "/out.txt", &taken, "waiting", nullptr)) << Err();
  // Well within the program's 12 s: the screen is as before the menu.
  bool settled = false;
  for (int i = 0; i < 20 && !settled; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    settled = same(grab("system-waiting.png"), before);
  }
  EXPECT_TRUE(settled) << "the menu stays on the screen while System waits; see programs/x11-snapshots/system-waiting.png";
  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(), 0) << Err();
  pid_ = 0;
}

}  // namespace
}  // namespace clienttest
