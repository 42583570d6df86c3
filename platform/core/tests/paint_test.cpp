// Geometry of the non-client model, painting and snapshots.
#include <png.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "platform/core/gdi.h"
#include "platform/core/tests/platform_fixture.h"

namespace pw::testing {
namespace {

using PaintTest = PlatformTest;

// One window style and the client area it must leave. Only the right and bottom of client are
// compared, since a client rectangle starts at 0, 0.
struct FrameCase {
  const char* name;
  DWORD style;
  DWORD exStyle;
  bool menu;
  RECT client;  // for a 400 x 300 window
};

TEST_F(PaintTest, NonClientModel) {
  // The first case leaves 400 - 2 x 4 = 392 by 300 - 2 x 4 - 18 = 274, and a menu bar takes 19
  // more: 255. With border and scroll bars it is 400 - 2 - 16 = 382 by 300 - 2 - 16 = 282. The two
  // edges of the last case add up to 3 a side, the same as a dialog frame.
  const FrameCase cases[] = {
      {"overlapped window: sizing frame 4, caption 18", WS_OVERLAPPEDWINDOW, 0, false, {0, 0, 392, 274}},
      {"with a menu bar of 19", WS_OVERLAPPEDWINDOW, 0, true, {0, 0, 392, 255}},
      {"caption without sizing frame: dialog frame 3", WS_POPUP | WS_CAPTION, 0, false, {0, 0, 394, 276}},
      {"modal dialog frame", WS_POPUP, WS_EX_DLGMODALFRAME, false, {0, 0, 394, 294}},
      {"border 1 and scroll bars 16", WS_POPUP | WS_BORDER | WS_VSCROLL | WS_HSCROLL, 0, false, {0, 0, 382, 282}},
      {"client edge 2, static edge 1", WS_POPUP, WS_EX_CLIENTEDGE | WS_EX_STATICEDGE, false, {0, 0, 394, 294}},
  };
  for (const FrameCase& c : cases) {
    HWND h = CreateWindowExW(c.exStyle, u"rec", u"", c.style, 0, 0, 400, 300, nullptr,
                             c.menu ? reinterpret_cast<HMENU>(std::intptr_t{77}) : nullptr, nullptr, nullptr);
    RECT r;
    GetClientRect(h, &r);
    EXPECT_EQ(r.right, c.client.right) << c.name;
    EXPECT_EQ(r.bottom, c.client.bottom) << c.name;
    RECT back{0, 0, r.right, r.bottom};
    // The way back must give the outer size again. Scroll bars count here too: 382 + 2 + 16 = 400.
    AdjustWindowRectEx(&back, c.style, c.menu, c.exStyle);
    EXPECT_EQ(back.right - back.left, 400) << c.name;
    EXPECT_EQ(back.bottom - back.top, 300) << c.name;
    DestroyWindow(h);
  }
}

TEST_F(PaintTest, ShowMoveSizeAndMaximise) {
  HWND h = Top(10, 20, 300, 200, WS_OVERLAPPEDWINDOW);
  EXPECT_FALSE(IsWindowVisible(h));
  Log().clear();
  // ShowWindow answers whether the window was visible before the call, so false is the right
  // result for a window shown for the first time.
  EXPECT_FALSE(ShowWindow(h, SW_SHOWMAXIMIZED));
  EXPECT_TRUE(IsZoomed(h));
  auto sizes = Of(WM_SIZE, h);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].w, SIZE_MAXIMIZED);
  // A client width of 1024 means a window 1032 wide, with 4 pixels of frame beyond each side of
  // the screen.
  EXPECT_EQ(GET_X_LPARAM(sizes[0].l), 1024) << "the frame lies just off the 1024-pixel screen";
  EXPECT_FALSE(Of(WM_GETMINMAXINFO, h).empty());
  EXPECT_EQ(Of(WM_SHOWWINDOW, h).size(), 1u);
  ShowWindow(h, SW_RESTORE);
  RECT r;
  // Maximising must not lose the normal place: restored, the window runs from 10 to 10 + 300 = 310
  // again.
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right, 310);
  ShowWindow(h, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(h));
  EXPECT_EQ(Of(WM_SIZE, h).back().w, SIZE_MINIMIZED);
  Log().clear();
  ShowWindow(h, SW_RESTORE);
  MoveWindow(h, -40, 5, 250, 150, TRUE);
  auto moves = Of(WM_MOVE, h);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(GET_X_LPARAM(moves.back().l), -36) << "the client area's position: 4 right of the window";
  // 250 wide less 4 pixels of frame on either side is 242.
  EXPECT_EQ(GET_X_LPARAM(Of(WM_SIZE, h).back().l), 242);
}

int paints = 0;
// Handles WM_PAINT without BeginPaint, so its update region is never cleared. A loop that kept
// offering WM_PAINT while the region is not empty would never finish its Pump.
LRESULT LazyPainter(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_PAINT) {
    ++paints;
    return 0;  // never validates
  }
  return DefWindowProcW(hwnd, msg, w, l);
}

TEST_F(PaintTest, UpdateRectanglesEraseAndPaintOnce) {
  HWND h = Top(0, 0, 200, 200, WS_POPUP | WS_VISIBLE);
  HWND child = Child(h, 50, 50, 40, 40);
  Pump();
  Log().clear();
  // The part reaches 10 pixels into the child, which starts at 50, so painting it touches both
  // windows.
  RECT part{10, 10, 60, 60};
  InvalidateRect(h, &part, TRUE);
  RECT got;
  // FALSE asks for the rectangle without erasing; an erase at this point would add a message to
  // the order checked below.
  EXPECT_TRUE(GetUpdateRect(h, &got, FALSE));
  EXPECT_EQ(got.right, 60);
  Pump();
  std::vector<std::pair<HWND, UINT>> order;
  for (const Seen& s : Log()) {
    if (s.msg == WM_PAINT || s.msg == WM_ERASEBKGND) order.emplace_back(s.hwnd, s.msg);
  }
  // Erasing happens while WM_PAINT is being handled, so the log shows each window's erase after
  // its paint.
  std::vector<std::pair<HWND, UINT>> expected = {
      {h, WM_PAINT}, {h, WM_ERASEBKGND}, {child, WM_PAINT}, {child, WM_ERASEBKGND}};
  EXPECT_EQ(order, expected) << "the parent paints over the child, so the child paints again after it";
  EXPECT_FALSE(GetUpdateRect(h, &got, FALSE));

  RegisterProc(u"lazy", LazyPainter);
  HWND lazy = CreateWindowExW(0, u"lazy", u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  paints = 0;
  Pump();
  EXPECT_EQ(paints, 1) << "a window that does not validate is not painted for ever";
  (void)lazy;
}

TEST_F(PaintTest, DrawingGoesOutOncePerRound) {
  RegisterRecording(u"yellow", 0, CreateSolidBrush(RGB(255, 255, 0)));
  RegisterRecording(u"teal", 0, CreateSolidBrush(RGB(0, 128, 128)));
  HWND h = Top(0, 0, 200, 200, WS_POPUP | WS_VISIBLE, u"yellow");
  HWND child = Child(h, 50, 50, 40, 40, 1, WS_CHILD | WS_VISIBLE, u"teal");
  // The round ends where a loop waits: here for a message a step posts.
  auto endRound = [&] {
    // Pump empties the queue but does not wait, so it cannot end a round by itself. With the queue
    // empty, GetMessage has to wait for the step, and that wait sends the collected drawing out.
    Pump();
    headless_->QueueStep(0, [h] { PostMessageW(h, WM_NULL, 0, 0); });
    MSG m;
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_NULL));
  };
  endRound();
  auto since = [&](size_t from) {
    const std::vector<RECT>& all = headless_->Presented();
    std::vector<std::array<LONG, 4>> out;
    // The rectangles are copied into arrays because RECT has no comparison operator, which
    // EXPECT_EQ needs.
    for (size_t i = from; i < all.size(); ++i) out.push_back({all[i].left, all[i].top, all[i].right, all[i].bottom});
    return out;
  };
  using Rects = std::vector<std::array<LONG, 4>>;
  HBRUSH brush = CreateSolidBrush(RGB(200, 0, 0));
  auto fill = [&](HWND w, RECT r) {
    HDC dc = GetDC(w);
    FillRect(dc, &r, brush);
    ReleaseDC(w, dc);
  };
  // Drawing calls one after another, each with a context of its own: over
  // the same place, over a place meeting it (the child's, at 50,50) and
  // over a place apart.
  size_t start = headless_->Presented().size();
  for (int i = 0; i < 4; ++i) fill(h, RECT{10, 10, 60, 60});
  // The child sits at 50, 50, so this fills 50 to 70 in the parent's terms. It overlaps the square
  // from 10 to 60, and the two go out joined as 10 to 70, while the one at 150 stays separate.
  fill(child, RECT{0, 0, 20, 20});
  fill(h, RECT{150, 150, 160, 160});
  Pump();
  EXPECT_EQ(since(start), Rects{}) << "nothing goes out while the round goes on";
  endRound();
  EXPECT_EQ(since(start), (Rects{{10, 10, 70, 70}, {150, 150, 160, 160}}))
      << "each changed place goes out once, a place apart on its own";

  // A parent painting over its child and the child painting again: once.
  start = headless_->Presented().size();
  RECT part{10, 10, 60, 60};
  // The child repaints only where the part meets it, 50 to 60, which lies inside the parent's
  // rectangle, so nothing is added to it.
  InvalidateRect(h, &part, TRUE);
  endRound();
  EXPECT_EQ(since(start), (Rects{{10, 10, 60, 60}}));

  // Drawing that goes on without a break (or a loop that never waits)
  // still shows as it goes.
  start = headless_->Presented().size();
  fill(h, RECT{0, 0, 5, 5});
  // No loop waits between these two fills. Once 100 ms of virtual time have passed, drawing no
  // longer stays held back for the end of the round.
  headless_->GetVirtualClock().Advance(100);
  fill(h, RECT{0, 0, 5, 5});
  EXPECT_EQ(since(start), (Rects{{0, 0, 5, 5}}));

  // UpdateWindow shows what it painted at once.
  start = headless_->Presented().size();
  InvalidateRect(h, &part, TRUE);
  UpdateWindow(h);
  EXPECT_EQ(since(start), (Rects{{10, 10, 60, 60}}));

  // Shapes and level or upright lines go out where they drew, each drawn
  // with a context of its own.
  auto line = [&](POINT a, POINT b) {
    HDC dc = GetDC(h);
    // Each context is a fresh one with its own current position, so the start has to be set every
    // time.
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
    ReleaseDC(h, dc);
  };
  start = headless_->Presented().size();
  HDC dc = GetDC(h);
  Rectangle(dc, 20, 20, 40, 40);
  ReleaseDC(h, dc);
  line({100, 10}, {100, 30});
  line({110, 150}, {130, 150});
  endRound();
  // LineTo leaves out its end point and the pen is one pixel wide. The upright line from 100, 10
  // to 100, 30 therefore covers 100 to 101 by 10 to 30, and the level one 110 to 130 by 150 to
  // 151.
  EXPECT_EQ(since(start), (Rects{{20, 20, 40, 40}, {100, 10, 101, 30}, {110, 150, 130, 151}}));
  DeleteBrush(brush);
}

// Coordinates count from the window's outer corner, frame included, because the context is that of
// the whole window and not of its client area.
COLORREF At(HWND top, int x, int y) {
  HDC dc = GetWindowDC(top);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(top, dc);
  return c;
}

// Reads a picture into one number per pixel, row after row from the top. It expects three bytes of
// colour per pixel and no alpha. A file that cannot be opened gives an empty result and leaves w
// and h as they were.
std::vector<std::uint32_t> ReadPng(const std::string& path, int* w, int* h) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return {};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_read_info(png, info);
  *w = static_cast<int>(png_get_image_width(png, info));
  *h = static_cast<int>(png_get_image_height(png, info));
  std::vector<png_byte> row(png_get_rowbytes(png, info));
  std::vector<std::uint32_t> out;
  for (int y = 0; y < *h; ++y) {
    png_read_row(png, row.data(), nullptr);
    // Red goes into the high byte, so values read as 0xRRGGBB. COLORREF has red in the low byte,
    // so numbers from here must not be compared with RGB() values.
    for (int x = 0; x < *w; ++x) out.push_back((row[x * 3] << 16) | (row[x * 3 + 1] << 8) | row[x * 3 + 2]);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return out;
}

TEST_F(PaintTest, SnapshotOfTwoOverlappingWindows) {
  RegisterRecording(u"yellow", 0, CreateSolidBrush(RGB(255, 255, 0)));
  RegisterRecording(u"teal", 0, CreateSolidBrush(RGB(0, 128, 128)));
  RegisterRecording(u"red", 0, CreateSolidBrush(RGB(255, 0, 0)));
  RegisterRecording(u"white", 0, GetStockBrush(WHITE_BRUSH));
  HWND back = Top(40, 30, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE, u"yellow");
  HWND front = Top(200, 150, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE, u"white");
  // Two overlapping children in the back window: the newer one on top.
  HWND lower = Child(back, 10, 10, 120, 80, 1, WS_CHILD | WS_VISIBLE | WS_BORDER, u"teal");
  HWND upper = Child(back, 60, 50, 120, 80, 2, WS_CHILD | WS_VISIBLE | WS_BORDER, u"red");
  Pump();
  EXPECT_EQ(GetActiveWindow(), front);

  std::string dir = ::testing::TempDir();
  std::string screen = dir + "/two-windows.png";
  ASSERT_EQ(Snapshot(nullptr, screen), 0);
  int w = 0;
  int h = 0;
  auto px = ReadPng(screen, &w, &h);
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 768);
  // w is captured by reference. The lambda fits the screen picture only until w is overwritten by
  // the size of the next file, so all its checks must come before that.
  auto screenAt = [&](int x, int y) { return px[static_cast<size_t>(y) * w + x]; };
  EXPECT_EQ(screenAt(5, 5), 0x008080u) << "the desktop";
  EXPECT_EQ(screenAt(100, 200), 0xFFFF00u) << "the back window's client area";
  EXPECT_EQ(screenAt(250, 200), 0xFFFFFFu) << "the front window covers the overlap";
  EXPECT_EQ(screenAt(250, 160), 0x000080u) << "the active caption";
  EXPECT_EQ(screenAt(100, 38), 0x808080u) << "the inactive caption";
  EXPECT_EQ(screenAt(40, 30), 0x000000u) << "the frame's outer line";
  // Children: client of back at 44, 52; lower at 54..174 x 62..142, upper at 104..224 x 102..182.
  EXPECT_EQ(screenAt(60, 70), 0x008080u) << "the lower child";
  EXPECT_EQ(screenAt(150, 120), 0xFF0000u) << "the upper child over the lower one";
  EXPECT_EQ(screenAt(104, 120), 0x000000u) << "the upper child's border";

  std::string one = dir + "/back-window.png";
  ASSERT_EQ(Snapshot(back, one), 0);
  auto bpx = ReadPng(one, &w, &h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 200);
  // 250, 170 in the window is 290, 200 on the screen, where the front window covers it. The
  // snapshot still shows yellow, so it is made from the window's own picture and not from the
  // screen.
  EXPECT_EQ(bpx[static_cast<size_t>(170) * w + 250], 0xFFFF00u) << "a window's own snapshot shows it whole";
  // The same spot as 150, 120 on the screen, less the window's corner at 40, 30.
  EXPECT_EQ(At(back, 110, 90), RGB(255, 0, 0));
  std::error_code ec;
  // The error code keeps a failed copy from throwing; the copy is an extra and no check depends on
  // it.
  std::filesystem::copy_file(screen, std::string(KV_BINARY_DIR) + "/platform/two-windows.png",
                             std::filesystem::copy_options::overwrite_existing, ec);
  EXPECT_EQ(Snapshot(lower, dir + "/lower.png"), 0);
  // A handle that is no window and a path that cannot be written both give -1, not a crash or an
  // empty success.
  EXPECT_EQ(Snapshot(reinterpret_cast<HWND>(std::intptr_t{99}), dir + "/none.png"), -1);
  EXPECT_EQ(Snapshot(back, "/no/such/dir/x.png"), -1);
  (void)upper;
}

TEST_F(PaintTest, ClipChildrenKeepsTheParentOffItsChildren) {
  RegisterRecording(u"white", 0, GetStockBrush(WHITE_BRUSH));
  HWND top = Top(0, 0, 200, 200, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, u"white");
  HWND child = Child(top, 20, 20, 50, 50, 1, WS_CHILD | WS_VISIBLE, u"white");
  Pump();
  HDC dc = GetDC(top);
  RECT all{0, 0, 200, 200};
  // The rectangle covers the child's 20 to 70 as well. WS_CLIPCHILDREN on the parent cuts that
  // square out of the drawing, so 10, 10 turns black and 30, 30 stays white.
  FillRect(dc, &all, GetStockBrush(BLACK_BRUSH));
  ReleaseDC(top, dc);
  EXPECT_EQ(At(top, 10, 10), RGB(0, 0, 0));
  EXPECT_EQ(At(top, 30, 30), RGB(255, 255, 255)) << "the child was not drawn over";
  DestroyWindow(child);
  Pump();
  EXPECT_EQ(At(top, 30, 30), RGB(255, 255, 255)) << "where the child was is erased again";
}

// A child that painted before its parent (its own UpdateWindow) paints
// again after the parent's background went over it: its border stays.
TEST_F(PaintTest, AChildPaintedBeforeItsParentPaintsAgainAfterIt) {
  RegisterRecording(u"white", 0, GetStockBrush(WHITE_BRUSH));
  HWND top = Top(0, 0, 300, 200, WS_POPUP | WS_VISIBLE, u"white");
  HWND child = Child(top, 20, 20, 100, 80, 1, WS_CHILD | WS_VISIBLE | WS_BORDER, u"white");
  Pump();
  // Both windows are white, so the black border is the only visible trace of the child. 20, 50 is
  // in its leftmost column.
  ASSERT_EQ(At(top, 20, 50), RGB(0, 0, 0)) << "the child's border";
  InvalidateRect(top, nullptr, TRUE);
  // Forces the order in question: the child is clean again before the parent has painted. The
  // parent does not clip its children, so its erase in the Pump below wipes the border unless the
  // child is marked for painting once more.
  UpdateWindow(child);
  Pump();
  EXPECT_EQ(At(top, 20, 50), RGB(0, 0, 0)) << "the parent's background went over the child's border";
}

// A context the program keeps (a canvas draws through one for its whole
// life) draws where its window is now: after a move, and inside the scroll
// bars the window got since, never over them.
TEST_F(PaintTest, AKeptContextFollowsItsWindow) {
  RegisterRecording(u"white", 0, GetStockBrush(WHITE_BRUSH));
  HWND top = Top(0, 0, 300, 200, WS_POPUP | WS_VISIBLE, u"white");
  HWND child = Child(top, 10, 10, 100, 80, 1, WS_CHILD | WS_VISIBLE, u"white");
  Pump();
  // Taken before the style, the frame and the position change, so a context that remembered its
  // first origin or clipping would draw in the wrong place.
  HDC kept = GetDC(child);
  SetWindowLongW(child, GWL_STYLE, static_cast<LONG>(GetWindowLongW(child, GWL_STYLE) | WS_VSCROLL | WS_HSCROLL));
  // A new style bit alone does not change the client area; SWP_FRAMECHANGED has it worked out
  // again, and only then do the bars take their space.
  SetWindowPos(child, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  MoveWindow(child, 150, 50, 100, 80, TRUE);
  Pump();
  // This is the client size from before the bars. With 16 pixels for each bar only 84 x 64 remain,
  // so the fill would run over both bars if it were not clipped.
  RECT all{0, 0, 100, 80};
  FillRect(kept, &all, GetStockBrush(BLACK_BRUSH));
  ReleaseDC(child, kept);
  EXPECT_EQ(At(top, 12, 12), RGB(255, 255, 255)) << "nothing drawn where the window was";
  EXPECT_EQ(At(top, 152, 52), RGB(0, 0, 0)) << "drawn where the window is";
  RECT client;
  GetClientRect(child, &client);
  // Makes sure the bars really took space; without them the two checks that follow would be
  // looking at plain client area.
  ASSERT_LT(client.right, 100);
  ASSERT_LT(client.bottom, 80);
  // Column 99 is the child's last, inside the vertical bar; row 79 in the next check is its
  // lowest, inside the horizontal one.
  EXPECT_NE(At(top, 150 + 99, 50 + 10), RGB(0, 0, 0)) << "the vertical bar was not drawn over";
  EXPECT_NE(At(top, 150 + 10, 50 + 79), RGB(0, 0, 0)) << "the horizontal bar was not drawn over";
}

}  // namespace
}  // namespace pw::testing
