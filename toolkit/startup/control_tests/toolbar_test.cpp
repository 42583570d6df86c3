// Toolbars and bitmap buttons: the toolbar above the panes, images from
// the program's resources and none from the default image services, the
// faces drawn pressed, disabled and hovered read back as pixels, and the
// hover border ending on the timer when the pointer leaves unseen.
#include <cstdint>
#include <vector>

#include "base/doc/host_services.h"
#include "toolkit/startup/tests/canvas_fixture.h"
#include "platform/core/dc_guards.h"
#include "platform/controls/controls.h"
#include "platform/core/gdi.h"
#include "platform/core/paint.h"
#include "toolkit/windows/tk_images.h"
#include "toolkit/controls/tk_panel.h"
#include "toolkit/frames/tk_panes.h"
#include "toolkit/controls/tk_toolbar.h"

namespace {

using tktest::CanvasTest;
namespace in = pw::input;

// Pixels read back are compared with these. The greys, black and white have three equal bytes and
// read the same as RGB or COLORREF; red and blue do not.
constexpr pw::COLORREF kBlack = 0x000000, kWhite = 0xFFFFFF, kFace = 0xC0C0C0, kShadow = 0x808080;
constexpr pw::COLORREF kRed = 0x0000FF, kBlue = 0xFF0000;  // as COLORREF: 0x00BBGGRR

// A packed DIB: 40-byte header, a colour table of 2^bits RGB entries, rows
// of palette indexes (bottom-up unless top_down).
std::vector<std::uint8_t> Dib(int bits, const std::vector<std::uint32_t>& colours_rgb,
                              const std::vector<std::vector<int>>& rows, bool top_down = false) {
  // The width comes from the first row, so there must be one, and the other rows need at least as
  // many entries.
  int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
  // The header starts as zeros, so the fields not written below, among them compression and the
  // number of colours used, stay 0: uncompressed, with a full colour table.
  std::vector<std::uint8_t> d(40);
  auto put32 = [&d](size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<std::uint32_t>(w));
  // A negative height marks the rows as stored from the top down.
  put32(8, static_cast<std::uint32_t>(top_down ? -h : h));
  d[12] = 1;
  d[14] = static_cast<std::uint8_t>(bits);
  // The table has its full 2^bits entries whatever the caller gives; missing ones are black. An
  // entry is stored as blue, green, red, 0, so 0xFF0000 (red) becomes the bytes 00 00 FF 00.
  for (int i = 0; i < (1 << bits); ++i) {
    std::uint32_t c = i < static_cast<int>(colours_rgb.size()) ? colours_rgb[i] : 0;
    d.push_back(c & 0xFF);
    d.push_back((c >> 8) & 0xFF);
    d.push_back((c >> 16) & 0xFF);
    d.push_back(0);
  }
  // Rows are padded to whole groups of 4 bytes. Three pixels of 4 bits are 12 bits: (12 + 31) / 32
  // = 1 group, so 4 bytes.
  size_t stride = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
  for (int r = 0; r < h; ++r) {
    // Bottom-up, the first row stored is the last one given: with h = 2, r = 0 takes rows[1].
    const std::vector<int>& row = rows[static_cast<size_t>(top_down ? r : h - 1 - r)];
    std::vector<std::uint8_t> bytes(stride, 0);
    for (int x = 0; x < w; ++x) {
      size_t bit = static_cast<size_t>(x) * bits;
      // The leftmost pixel takes the highest bits of a byte. At 4 bits, x = 0 shifts by 4 and x =
      // 1 by 0; at 1 bit, x = 2 shifts by 5. An index must be below 2^bits, or it would spill into
      // its neighbour.
      bytes[bit / 8] |= static_cast<std::uint8_t>(row[static_cast<size_t>(x)] << (8 - bits - bit % 8));
    }
    d.insert(d.end(), bytes.begin(), bytes.end());
  }
  return d;
}

// The toolbar image: 16 x 16 face grey, a black square at 4..7, a white
// pixel at 10, 2, a red pixel at 12, 12 and a blue last column.
std::vector<std::uint8_t> ToolImage() {
  std::vector<std::vector<int>> rows(16, std::vector<int>(16, 0));
  for (int y = 4; y < 8; ++y)
    for (int x = 4; x < 8; ++x) rows[y][x] = 1;
  rows[2][10] = 2;
  rows[12][12] = 3;
  for (int y = 0; y < 16; ++y) rows[y][15] = 4;
  // The colours are given as 0xRRGGBB, so index 3 is red here and reads back from the screen as
  // kRed, 0x0000FF.
  return Dib(8, {0xC0C0C0, 0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF}, rows);
}

class ToolbarTest : public CanvasTest {
 protected:
  // The resource has to be registered before a test makes a button, which looks its image up by
  // this name.
  void SetUp() override {
    CanvasTest::SetUp();
    tk_AddBitmapResource("tool", ToolImage());
  }
  // The buttons are deleted before the base fixture takes down the frame, which holds the toolbar
  // they sit on.
  void TearDown() override {
    buttons.clear();
    CanvasTest::TearDown();
  }
  static pw::RECT Where(ToolkitWindow* w) {
    pw::RECT r;
    tk_GetRectInParent(w, r);
    return r;
  }
  // The fixture owns the button made; the pointer returned is good until TearDown. A null result
  // is not stored, so a test can check for it.
  BitmapButton* MakeButton(PanelWindow* toolbar) {
    BitmapButton* b = tk_CreateBitmapButton(toolbar, "tool", 500, 500, 61, nullptr);
    if (b != nullptr) buttons.emplace_back(b);
    return b;
  }
  // Paints the button now and reads one pixel of it.
  static pw::COLORREF Pixel(BitmapButton* b, int x, int y) {
    // Reads what already stands in the window, so a changed face must be painted first, by Repaint
    // or UpdateWindow. The mask keeps the three colour bytes.
    return pw::GetPixel(pw::WindowDC(b->window()), x, y) & 0xFFFFFF;
  }
  // UpdateWindow has the paint done at once, without waiting for the message loop.
  static void Repaint(BitmapButton* b) {
    pw::InvalidateRect(b->window(), nullptr, pw::TRUE);
    pw::UpdateWindow(b->window());
  }
  std::vector<std::unique_ptr<ToolkitWindow>> buttons;
};

TEST_F(ToolbarTest, TheToolbarSitsAboveThePanesWhileShown) {
  pw::RECT w, c;
  pw::GetWindowRect(frame->window(), &w);
  pw::GetClientRect(frame->window(), &c);
  // Gives the frame a client area of exactly 500 x 400 by adding the width of its borders and
  // caption to the outer size; the positions checked below depend on it.
  pw::MoveWindow(frame->window(), w.left, w.top, 500 + (w.right - w.left) - c.right,
                 400 + (w.bottom - w.top) - c.bottom, pw::TRUE);
  CanvasView* a = tk_CreateCanvas(frame, 0, 9, 100);
  CanvasView* b = tk_CreateCanvas(frame, 0, 9, 120);
  CanvasView* elastic = tk_CreateCanvas(frame, 0, 9, 50);
  elastic->elastic = 1;
  // The canvases exist already, so making the toolbar has to move them down. Below its 40 pixels
  // they start at 40, 40 + 100 = 140 and 140 + 120 = 260, and the elastic one takes the 90 left
  // over.
  PanelWindow* toolbar = tk_CreateToolbar(frame);
  ASSERT_NE(toolbar, nullptr);
  EXPECT_EQ(frame->toolbar.get(), toolbar);
  EXPECT_EQ(toolbar->embedded, 1);
  pw::HWND h = toolbar->window();
  char16_t cls[32] = {};
  pw::GetClassNameW(h, cls, 32);
  EXPECT_EQ(std::u16string(cls), u"ToolbarClass");
  EXPECT_NE(pw::GetPropW(h, u"FramePanel"), nullptr);
  EXPECT_EQ(pw::GetPropW(h, u"Owner"), frame->window());
  pw::RECT r = Where(toolbar);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 500);
  EXPECT_EQ(r.bottom, 40);
  EXPECT_EQ(tk_GetToolbarHeight(frame), 40);
  EXPECT_EQ(Where(a).top, 40);
  EXPECT_EQ(Where(b).top, 140);
  EXPECT_EQ(Where(elastic).top, 260);
  EXPECT_EQ(Where(elastic).bottom - Where(elastic).top, 140) << "50 + (400 - 40 - 270)";

  // A hidden toolbar counts as height 0, and hiding or showing it lays the panes out again without
  // a further call.
  tk_ShowToolbar(toolbar, 0);
  EXPECT_EQ(tk_GetToolbarHeight(frame), 0);
  EXPECT_EQ(Where(a).top, 0);
  tk_ShowToolbar(toolbar, 1);
  EXPECT_EQ(Where(a).top, 40);
}

TEST_F(ToolbarTest, ImagesComeFromTheResourcesAndTheDefaultImageServicesGiveNone) {
  PanelWindow* toolbar = tk_CreateToolbar(frame);
  EXPECT_EQ(tk_CreateBitmapButton(toolbar, "missing", 0, 0, 1, nullptr), nullptr);
  std::unique_ptr<HostServices> slot;
  // The last argument decides what becomes of the image services: with 1 they stay in the slot,
  // with 0 the slot is emptied, though the image is missing both times.
  EXPECT_TRUE(tk_LoadHostImage("missing", slot, 1).empty());
  EXPECT_NE(slot, nullptr);
  EXPECT_TRUE(tk_LoadHostImage("missing", slot, 0).empty());
  EXPECT_EQ(slot, nullptr);

  BitmapButton* b = MakeButton(toolbar);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b->AsBitmapButton(), nullptr);
  EXPECT_EQ(b->image_object, nullptr) << "a resource needs no image services";
  pw::RECT r = Where(b);
  // The 16 x 16 image gives a button 3 pixels larger each way.
  EXPECT_EQ(r.right - r.left, 19);
  EXPECT_EQ(r.bottom - r.top, 19);
  EXPECT_EQ(r.left, 10) << "placed by the toolbar's layout, not at the x given";
  BitmapButton* second = MakeButton(toolbar);
  ASSERT_NE(second, nullptr);
  // The first button's left edge, its width and a gap: 10 + 19 + 10 = 39.
  EXPECT_EQ(Where(second).left, 39);
}

TEST_F(ToolbarTest, PaletteImagesOfOneFourAndEightBitsBecomeBitmaps) {
  // Index 0 is blue and index 1 red, so the upper row reads blue, red, red and the lower red,
  // blue, blue. The top-down case must give the same picture from rows stored in the other order.
  std::vector<std::vector<int>> rows = {{0, 1, 1}, {1, 0, 0}};
  struct Case {
    int bits;
    bool top_down;
  } cases[] = {{1, false}, {4, false}, {8, false}, {4, true}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> dib = Dib(c.bits, {0x0000FF, 0xFF0000}, rows, c.top_down);
    pw::HBITMAP bitmap = tk_BitmapFromDib(dib);
    ASSERT_NE(bitmap, nullptr) << c.bits;
    std::vector<pw::COLORREF> got;
    {
      // The inner block ends the selection and the DC before DeleteObject, which fails on a bitmap
      // still selected.
      pw::MemoryDC dc(nullptr);
      pw::Selection selected(dc, bitmap);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) got.push_back(pw::GetPixel(dc, x, y) & 0xFFFFFF);
    }
    EXPECT_EQ(got, (std::vector<pw::COLORREF>{kBlue, kRed, kRed, kRed, kBlue, kBlue})) << c.bits << c.top_down;
    pw::DeleteObject(bitmap);
  }
  // Each bad image differs from this one in a single respect: 24 bits per pixel, a last row one
  // byte short, a compression other than 0, or an end inside the 40-byte header.
  std::vector<std::uint8_t> good = Dib(8, {0}, rows);
  std::vector<std::uint8_t> deep = good;
  deep[14] = 24;
  std::vector<std::uint8_t> short_rows(good.begin(), good.end() - 1);
  std::vector<std::uint8_t> packed = good;
  packed[16] = 1;
  for (const auto& bad : {deep, short_rows, packed, std::vector<std::uint8_t>(good.begin(), good.begin() + 30)})
    EXPECT_EQ(tk_BitmapFromDib(bad), nullptr);
}

TEST_F(ToolbarTest, PressedFacesMoveOnePixelAndDisabledFacesAreEmbossed) {
  PanelWindow* toolbar = tk_CreateToolbar(frame);
  BitmapButton* b = MakeButton(toolbar);
  ASSERT_NE(b, nullptr);
  Repaint(b);
  struct Probe {
    int x, y;
    pw::COLORREF want;
  };
  auto check = [&](const char* face, std::initializer_list<Probe> probes) {
    for (const Probe& p : probes)
      EXPECT_EQ(Pixel(b, p.x, p.y), p.want) << face << " at " << p.x << "," << p.y;
  };
  // Image pixel (x, y) lies at (x + 1, y + 1).
  check("plain", {{5, 5, kBlack}, {8, 8, kBlack}, {9, 9, kFace}, {11, 3, kWhite}, {13, 13, kRed}, {16, 5, kBlue},
                  {0, 0, kFace}, {18, 18, kFace}});

  // The black square, image pixels 4 to 7, covers 5 to 8 on the plain face and 6 to 9 on the
  // pressed one. At x = 16 the pressed face shows image column 14, which is grey.
  pw::SendMessageW(b->window(), pw::BM_SETSTATE, pw::TRUE, 0);
  pw::UpdateWindow(b->window());
  // One further right and down, one pixel narrower and shorter: the blue
  // last column is left out.
  check("pressed", {{5, 5, kFace}, {6, 6, kBlack}, {9, 9, kBlack}, {14, 14, kRed}, {17, 5, kFace}, {16, 5, kFace}});
  // Released again first, so that the disabled face is probed at the plain offset of one pixel.
  pw::SendMessageW(b->window(), pw::BM_SETSTATE, pw::FALSE, 0);

  // The square's shadow covers 5 to 8 and its highlight 6 to 9, so white is left at column 9 and
  // row 9 from 6 on, while (9, 5) and (5, 9) stay grey.
  pw::EnableWindow(b->window(), pw::FALSE);
  Repaint(b);
  // Only what is neither face grey nor white shows: in shadow, with the
  // highlight one pixel right and down where the shadow leaves it.
  check("disabled", {{5, 5, kShadow}, {8, 8, kShadow}, {9, 9, kWhite}, {9, 6, kWhite}, {6, 9, kWhite},
                     {9, 5, kFace}, {5, 9, kFace},
                     {13, 13, kShadow}, {14, 14, kWhite}, {11, 3, kFace}, {10, 10, kFace}, {16, 5, kShadow},
                     {17, 5, kWhite}});
}

TEST_F(ToolbarTest, TheHoverBorderStaysUnderAStillPointerAndEndsWithin200msOfLeaving) {
  PanelWindow* toolbar = tk_CreateToolbar(frame);
  BitmapButton* b = MakeButton(toolbar);
  ASSERT_NE(b, nullptr);
  Repaint(b);
  // Counts the pointer moves the button sees.
  static int moves;
  // Both variables are static because a lambda turned into a window procedure can capture nothing.
  static pw::WNDPROC inner;
  // Statics outlive the test body, so a repeated run needs the count set back.
  moves = 0;
  // The call returns the former procedure, to which the replacement passes each message on, so the
  // button behaves as before.
  inner = reinterpret_cast<pw::WNDPROC>(pw::SetWindowLongPtrW(
      b->window(), pw::GWLP_WNDPROC,
      reinterpret_cast<pw::LONG_PTR>(+[](pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l) -> pw::LRESULT {
        if (m == pw::WM_MOUSEMOVE) ++moves;
        return pw::CallWindowProcW(inner, h, m, w, l);
      })));
  pw::POINT centre{9, 9};
  pw::ClientToScreen(b->window(), &centre);
  std::vector<pw::COLORREF> corners;
  // Under the pointer the top left corner is white and the bottom right one in shadow; without the
  // border both are face grey.
  auto note = [&] {
    corners.push_back(Pixel(b, 0, 0));
    corners.push_back(Pixel(b, 18, 18));
  };
  int seen_moves = -1;
  // Four notes of two corners each give the eight colours expected below. The border still stands
  // 1 ms after the pointer has left and is gone after 199 ms more.
  Run({{10, [&] { in::MoveMouse(centre.x, centre.y); }},
       {10, note},
       {600, note},  // a still pointer: the timer has ticked, the border stays
       {0,
        [&] {
          seen_moves = moves;
          pw::SetCursorPos(900, 700);  // off the frame: no window sees the move
        }},
       {1, note},
       {199, note}});
  EXPECT_EQ(seen_moves, 1);
  // The count is the same as before the pointer left, so the border was ended by the timer and not
  // by a mouse message.
  EXPECT_EQ(moves, 1) << "no WM_MOUSEMOVE reached the button after the pointer left";
  EXPECT_EQ(corners, (std::vector<pw::COLORREF>{kWhite, kShadow, kWhite, kShadow, kWhite, kShadow, kFace, kFace}));
  EXPECT_EQ(tk_State().current_window, nullptr);
  // The timer stops with the border: no id is kept.
  EXPECT_EQ(b->hover_timer, 0u);
}

}  // namespace
