// Drawing into memory bitmaps and window surfaces: the pixel rules of
// shapes and lines, raster operations, blits, clipping, scrolling and text
// with the fixed test font.
#include <cstdlib>
#include <string>

#include "platform/core/gdi.h"
#include "platform/core/gdi_objects.h"
#include "platform/core/paint.h"
#include "platform/core/tests/platform_fixture.h"

namespace pw::testing {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A memory context over a bitmap, white or as asked.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  // The bitmap the context came with; it is put back before the canvas deletes its own.
  HGDIOBJ old = nullptr;
  Canvas(int w, int h, bool mono = false) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(w, h, 1, mono ? 1 : 32, nullptr);
    old = SelectObject(dc, bitmap);
    RECT all{0, 0, w, h};
    // A bitmap created without bits has no defined contents, and Runs takes white as untouched, so
    // the canvas is painted first.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas() {
    // A bitmap still selected into a context cannot be deleted, so the old one goes back in before
    // DeleteObject, and the context goes last.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // A pixel outside the clip reads as CLR_INVALID, which is not white and would count as drawn.
  // Tests that set a clip therefore lift it before they use Row or Column.
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  // Columns (or rows) of one row (column) that are not white, as text:
  // "10..20" or "10..12,15".
  std::string Row(int y, int from, int to) const { return Runs(from, to, [&](int x) { return At(x, y); }); }
  std::string Column(int x, int from, int to) const { return Runs(from, to, [&](int y) { return At(x, y); }); }

  template <class F>
  static std::string Runs(int from, int to, F at) {
    std::string out;
    int start = -1;
    // Goes one step past the end so that a run reaching the last pixel is closed too; that extra
    // step counts as white and reads no pixel.
    for (int i = from; i <= to + 1; ++i) {
      bool on = i <= to && at(i) != kWhite;
      if (on && start < 0) start = i;
      if (!on && start >= 0) {
        if (!out.empty()) out += ",";
        out += std::to_string(start);
        // The run ended at i - 1. With pixels 10, 11, 12 and 15 set, the first run closes at i =
        // 13 as "10..12", the second at i = 16 as just "15".
        if (i - 1 > start) out += ".." + std::to_string(i - 1);
        start = -1;
      }
    }
    return out;
  }
};

using DrawTest = FixedFontTest;

TEST_F(DrawTest, RectangleCoversItsCornersExclusiveOfRightAndBottom) {
  Canvas c(40, 40);
  HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(c.dc, red);
  ASSERT_TRUE(Rectangle(c.dc, 10, 10, 21, 21));
  EXPECT_EQ(c.Row(10, 0, 39), "10..20") << "the top outline";
  EXPECT_EQ(c.Column(10, 0, 39), "10..20") << "the left outline";
  EXPECT_EQ(c.At(10, 15), kBlack);
  EXPECT_EQ(c.At(20, 20), kBlack);
  EXPECT_EQ(c.At(11, 11), kRed) << "inside is the brush";
  EXPECT_EQ(c.At(19, 19), kRed);

  // Without a pen the figure is one pixel smaller right and below.
  Canvas d(40, 40);
  // With no outline the box 10 to 22 fills 10 to 20, the same pixels that 10 to 21 covers with a
  // pen.
  SelectObject(d.dc, GetStockObject(NULL_PEN));
  SelectObject(d.dc, red);
  Rectangle(d.dc, 10, 10, 22, 22);
  EXPECT_EQ(d.Row(15, 0, 39), "10..20");
  EXPECT_EQ(d.Column(15, 0, 39), "10..20");
  // A hollow brush leaves the inside alone.
  Canvas e(40, 40);
  SelectObject(e.dc, GetStockObject(HOLLOW_BRUSH));
  Rectangle(e.dc, 10, 10, 21, 21);
  EXPECT_EQ(e.Row(15, 0, 39), "10,20");
  // The brush is still selected in both contexts, and the canvases live until the end of the test,
  // so it has to be replaced in each before it can be deleted.
  SelectObject(d.dc, GetStockObject(WHITE_BRUSH));
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(DeleteObject(red));
}

// A program that makes a pen, a brush and a region for every item it draws
// and deletes them again keeps a table of the few it holds at once: the
// handles of deleted objects come back, and a handle deleted twice is
// refused the second time.
TEST_F(DrawTest, DeletedObjectsGiveTheirSlotsToTheNextOnes) {
  HPEN firstPen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HBRUSH firstBrush = CreateSolidBrush(RGB(4, 5, 6));
  HRGN firstRegion = CreateRectRgn(0, 0, 5, 5);
  ASSERT_TRUE(DeleteObject(firstPen));
  ASSERT_TRUE(DeleteObject(firstBrush));
  ASSERT_TRUE(DeleteObject(firstRegion));
  EXPECT_FALSE(DeleteObject(firstBrush));
  EXPECT_FALSE(DeleteObject(firstPen));
  // A slot lost per round would show at once as an unknown handle; the many rounds show that the
  // table does not grow over time either.
  for (int i = 0; i < 100000; ++i) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(i & 0xFF, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, i & 0xFF, 0));
    // The width runs from 1 to 50, so the region is not empty in any round.
    HRGN region = CreateRectRgn(0, 0, i % 50 + 1, 5);
    // Pens and regions share one table: the two slots go round between them.
    const auto first = [&](HGDIOBJ object) { return object == firstPen || object == firstRegion; };
    ASSERT_TRUE(first(pen));
    ASSERT_TRUE(first(region));
    ASSERT_NE(static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(region));
    // Neither pens nor regions take the brush's slot, so the very same handle has to come back.
    ASSERT_EQ(brush, firstBrush);
    COLORREF colour = 0;
    // The handle is the old one, so the colour is what proves that the slot holds the new brush
    // and not what was left in it.
    ASSERT_TRUE(BrushColor(brush, &colour));
    ASSERT_EQ(colour, RGB(0, i & 0xFF, 0));
    ASSERT_TRUE(DeleteObject(pen));
    ASSERT_TRUE(DeleteObject(brush));
    ASSERT_TRUE(DeleteObject(region));
  }
}

// The end point is left out whichever way the line runs: from 2 to 9 covers 2..8, from 9 to 2
// covers 3..9. Lines drawn one after the other thus share no pixel at their joints.
TEST_F(DrawTest, LinesLeaveOutTheirLastPixel) {
  struct Case {
    const char* name;
    POINT from, to;
    int row;  // the row or column checked
    bool column;
    const char* covered;
  };
  const Case cases[] = {
      {"right", {2, 5}, {9, 5}, 5, false, "2..8"},
      {"left", {9, 5}, {2, 5}, 5, false, "3..9"},
      {"down", {4, 1}, {4, 7}, 4, true, "1..6"},
      {"one pixel long", {6, 6}, {7, 6}, 6, false, "6"},
      {"no length draws nothing", {6, 6}, {6, 6}, 6, false, ""},
  };
  for (const Case& k : cases) {
    Canvas c(12, 12);
    MoveToEx(c.dc, k.from.x, k.from.y, nullptr);
    LineTo(c.dc, k.to.x, k.to.y);
    EXPECT_EQ(k.column ? c.Column(k.row, 0, 11) : c.Row(k.row, 0, 11), k.covered) << k.name;
    POINT at;
    GetCurrentPositionEx(c.dc, &at);
    // The position moves to the end point although that pixel was not drawn, so the next LineTo
    // starts with it.
    EXPECT_EQ(at.x, k.to.x) << k.name;
  }
  Canvas d(12, 12);
  MoveToEx(d.dc, 0, 0, nullptr);
  LineTo(d.dc, 4, 4);
  EXPECT_EQ(d.At(3, 3), kBlack) << "the diagonal";
  EXPECT_EQ(d.At(4, 4), kWhite) << "its end";
}

// Lines are cut to the clip before they are walked; what shows must be the
// pixels of the whole walk that fall inside, dashes counted from the line's
// start. The reference here walks every step the plain way.
TEST_F(DrawTest, ClippedLinesShowThePixelsOfTheWholeWalk) {
  // Bresenham's walk with one error term for both axes; dy is kept negative. From 0,0 to 4,2 it
  // starts with dx 4, dy -2, err 2 and marks 0,0, 1,1, 2,1 and 3,2, then stops at the end without
  // marking it. The clip must lie inside width and height, since it is the sole guard for the
  // index into the string.
  auto walk = [](POINT a, POINT b, int style, int width, int height, const RECT& clip) {
    std::string out(static_cast<size_t>(width * height), '.');
    int x = a.x;
    int y = a.y;
    int dx = std::abs(b.x - a.x);
    int dy = -std::abs(b.y - a.y);
    int sx = a.x < b.x ? 1 : -1;
    int sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    for (int step = 0; x != b.x || y != b.y; ++step) {
      // The step counts pixels outside the clip as well, so the dash pattern does not shift when
      // the start of the line is cut away.
      bool on = style == PS_DASH ? step % 24 < 18 : true;
      if (on && x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) out[y * width + x] = '#';
      int e2 = 2 * err;
      // How ties fall decides which pixel a sloping line takes. Changing >= or <= here would make
      // the reference differ from the drawn line by single pixels.
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
    return out;
  };
  constexpr int kWidth = 40;
  constexpr int kHeight = 30;
  // The whole bitmap, a box inside it, a single column at x 12 and a single row at y 9; the last
  // two catch cuts that are off by one.
  const RECT clips[] = {{0, 0, kWidth, kHeight}, {7, 5, 29, 21}, {12, 0, 13, kHeight}, {0, 9, kWidth, 10}};
  // A fixed seed repeats the same lines, so a failure can be run again.
  std::srand(7);
  int checked = 0;
  for (const RECT& clip : clips) {
    for (int style : {PS_SOLID, PS_DASH}) {
      for (int i = 0; i < 150; ++i) {
        // Ends well outside the bitmap as often as inside it; a third of
        // the lines level and a third upright, which are drawn as runs.
        POINT a{std::rand() % 160 - 60, std::rand() % 120 - 45};
        // x runs from -60 to 99 against a width of 40, y from -45 to 74 against a height of 30.
        POINT b{std::rand() % 160 - 60, std::rand() % 120 - 45};
        if (i % 3 == 1) b.y = a.y;
        if (i % 3 == 2) b.x = a.x;
        Canvas c(kWidth, kHeight);
        IntersectClipRect(c.dc, clip.left, clip.top, clip.right, clip.bottom);
        HPEN pen = CreatePen(style, 1, kBlack);
        HGDIOBJ old = SelectObject(c.dc, pen);
        // Leaves the gaps between dashes as they are instead of filling them with the background
        // colour.
        SetBkMode(c.dc, TRANSPARENT);
        MoveToEx(c.dc, a.x, a.y, nullptr);
        LineTo(c.dc, b.x, b.y);
        SelectObject(c.dc, old);
        DeleteObject(pen);
        // The clip has to go before the pixels are read, or everything outside it would look
        // drawn.
        SelectClipRgn(c.dc, nullptr);
        std::string shown(static_cast<size_t>(kWidth * kHeight), '.');
        for (int y = 0; y < kHeight; ++y)
          for (int x = 0; x < kWidth; ++x)
            if (c.At(x, y) != kWhite) shown[y * kWidth + x] = '#';
        ASSERT_EQ(shown, walk(a, b, style, kWidth, kHeight, clip))
            << "from " << a.x << "," << a.y << " to " << b.x << "," << b.y << " clip " << clip.left << ","
            << clip.top << "," << clip.right << "," << clip.bottom << " style " << style;
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, 4 * 2 * 150);
  // A line billions of pixels long costs what shows of it.
  Canvas c(kWidth, kHeight);
  // The two ends are 4000000000 apart, more than a 32-bit int holds, so the drawing code needs
  // wider arithmetic for the distance. The step-by-step reference is of no use here, and the
  // expected runs are written out.
  MoveToEx(c.dc, -2000000000, 3, nullptr);
  LineTo(c.dc, 2000000000, 3);
  MoveToEx(c.dc, 5, -2000000000, nullptr);
  LineTo(c.dc, 5, 2000000000);
  EXPECT_EQ(c.Row(3, 0, kWidth - 1), "0..39");
  EXPECT_EQ(c.Column(5, 0, kHeight - 1), "0..29");
  Canvas d(kWidth, kHeight);
  MoveToEx(d.dc, -2000000000, -2000000000, nullptr);
  LineTo(d.dc, 2000000000, 2000000000);
  // Both distances are equal, so x and y advance together and row 7 is met at column 7.
  EXPECT_EQ(d.Row(7, 0, kWidth - 1), "7") << "the diagonal from corner to corner";
  EXPECT_EQ(d.Row(29, 0, kWidth - 1), "29");
}

TEST_F(DrawTest, NotTwiceRestoresAndDashesAlternate) {
  Canvas c(30, 10);
  HBRUSH blue = CreateSolidBrush(kBlue);
  RECT left{0, 0, 15, 10};
  FillRect(c.dc, &left, blue);
  HPEN wide = CreatePen(PS_SOLID, 4, kRed);
  HGDIOBJ oldPen = SelectObject(c.dc, wide);
  // R2_NOT inverts what is there and ignores the pen's colour, which is why red shows up nowhere
  // below.
  EXPECT_EQ(SetROP2(c.dc, R2_NOT), R2_COPYPEN);
  MoveToEx(c.dc, 2, 5, nullptr);
  LineTo(c.dc, 28, 5);
  // Blue 0,0,255 turns into 255,255,0. The wide line must touch each pixel once, since a second
  // inversion would bring the blue back.
  EXPECT_EQ(c.At(5, 4), RGB(255, 255, 0)) << "blue inverted";
  EXPECT_EQ(c.At(20, 4), kBlack) << "white inverted";
  EXPECT_EQ(c.At(20, 1), kWhite) << "a 4-wide line covers rows 3..6";
  MoveToEx(c.dc, 2, 5, nullptr);
  LineTo(c.dc, 28, 5);
  EXPECT_EQ(c.At(5, 4), kBlue);
  EXPECT_EQ(c.At(20, 4), kWhite);
  // A thin upright line inverts each of its pixels once.
  HPEN thin = CreatePen(PS_SOLID, 1, kRed);
  SelectObject(c.dc, thin);
  MoveToEx(c.dc, 10, 0, nullptr);
  LineTo(c.dc, 10, 9);
  EXPECT_EQ(c.At(10, 4), RGB(255, 255, 0)) << "blue inverted";
  EXPECT_EQ(c.At(10, 9), kBlue) << "the last pixel is left out";
  MoveToEx(c.dc, 10, 0, nullptr);
  LineTo(c.dc, 10, 9);
  EXPECT_EQ(c.At(10, 4), kBlue);
  SetROP2(c.dc, R2_COPYPEN);
  HPEN dash = CreatePen(PS_DASH, 1, kBlack);
  SelectObject(c.dc, dash);
  SetBkMode(c.dc, TRANSPARENT);
  MoveToEx(c.dc, 0, 9, nullptr);
  LineTo(c.dc, 30, 9);
  // Columns 0 to 14 of this row were blue already and count as drawn anyway; the pattern shows in
  // the gap from 18 to 23 and the restart at 24.
  EXPECT_EQ(c.Row(9, 0, 29), "0..17,24..29") << "18 on, 6 off";
  // Frees the last of the pens for deletion. The wide and thin ones were replaced earlier, and the
  // blue brush was passed to FillRect without being selected.
  SelectObject(c.dc, oldPen);
  EXPECT_TRUE(DeleteObject(blue));
  EXPECT_TRUE(DeleteObject(wide));
  EXPECT_TRUE(DeleteObject(dash));
  EXPECT_TRUE(DeleteObject(thin));
}

TEST_F(DrawTest, EveryTernaryCodeIsItsOwnTruthTable) {
  for (int code = 0; code < 256; ++code) {
    // Bit i of 0xF0, 0xCC and 0xAA is the pattern, source and destination value of table row i, so
    // combining them spells out the code itself. Source AND destination, for example, gives 0xCC &
    // 0xAA = 0x88, the code of SRCAND.
    ASSERT_EQ(detail::ApplyRop3(static_cast<std::uint8_t>(code), 0xF0, 0xCC, 0xAA) & 0xFF, static_cast<std::uint32_t>(code))
        << "code " << code;
  }
  for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode) {
    // The same with two inputs and four rows; modes count from 1, hence the minus one. R2_COPYPEN
    // is 13 and gives 12, or 0xC, the pen unchanged.
    ASSERT_EQ(detail::ApplyRop2(mode, 0xC, 0xA) & 0xF, static_cast<std::uint32_t>(mode - 1)) << "mode " << mode;
  }
  // 0xB8074A is "pattern where the source is 0, else destination".
  std::srand(7);
  for (int i = 0; i < 100; ++i) {
    std::uint32_t p = static_cast<std::uint32_t>(std::rand()) & 0xFFFFFF;
    std::uint32_t s = static_cast<std::uint32_t>(std::rand()) & 0xFFFFFF;
    std::uint32_t d = static_cast<std::uint32_t>(std::rand()) & 0xFFFFFF;
    // Where s is 0 the two p cancel out and leave p, where s is 1 what remains is d. That sets
    // table rows 3, 4, 5 and 7, which is 0xB8.
    ASSERT_EQ(detail::ApplyRop3(0xB8, p, s, d), ((d ^ p) & s) ^ p);
  }
}

TEST_F(DrawTest, BitBltMatchesTruthTablesOverSourceDestinationAndPattern) {
  // Four columns hold the (source, destination) pairs 00, 01, 10, 11;
  // row 0 blits with a black pattern, row 1 with a white one.
  const DWORD rops[] = {SRCCOPY, SRCAND, SRCPAINT, NOTSRCCOPY, 0x00990066, 0x00B8074A};
  for (DWORD rop : rops) {
    Canvas src(4, 1);
    Canvas dst(4, 2);
    for (int col = 0; col < 4; ++col) {
      // Bit 1 of the column is the source and bit 0 the destination, so column 2 is white over
      // black.
      SetPixel(src.dc, col, 0, (col & 2) ? kWhite : kBlack);
      for (int row = 0; row < 2; ++row) SetPixel(dst.dc, col, row, (col & 1) ? kWhite : kBlack);
    }
    for (int row = 0; row < 2; ++row) {
      HBRUSH pattern = CreateSolidBrush(row ? kWhite : kBlack);
      HGDIOBJ old = SelectObject(dst.dc, pattern);
      ASSERT_TRUE(BitBlt(dst.dc, 0, row, 4, 1, src.dc, 0, 0, rop));
      SelectObject(dst.dc, old);
      DeleteObject(pattern);
    }
    // The table sits in bits 16 to 23 of the operation: SRCCOPY is 0x00CC0020 and gives 0xCC.
    std::uint8_t index = static_cast<std::uint8_t>(rop >> 16);
    for (int row = 0; row < 2; ++row) {
      for (int col = 0; col < 4; ++col) {
        // Pattern, source and destination form the row of the table. Row 1 and column 2 give 4 + 2
        // + 0 = 6, and bit 6 of 0xCC is 1, so the copy is white there.
        int bit = (row << 2) | ((col >> 1) << 1) | (col & 1);
        COLORREF want = ((index >> bit) & 1) ? kWhite : kBlack;
        EXPECT_EQ(dst.At(col, row), want) << "rop " << std::hex << rop << std::dec << " pattern " << row << " source "
                                          << (col >> 1) << " destination " << (col & 1);
      }
    }
  }
}

TEST_F(DrawTest, MonochromeBlitsGoThroughTextAndBackgroundColours) {
  // 1010 1100: one row of a monochrome bitmap, 1 bits white.
  const unsigned char bits[2] = {0xAC, 0x00};
  // Rows of a bitmap passed to CreateBitmap are padded to 16 bits, hence two bytes for eight
  // pixels. The highest bit is the leftmost pixel.
  HBITMAP mono = CreateBitmap(8, 1, 1, 1, bits);
  HDC monoDc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(monoDc, mono);
  Canvas c(8, 1);
  SetTextColor(c.dc, kRed);
  SetBkColor(c.dc, kBlue);
  BitBlt(c.dc, 0, 0, 8, 1, monoDc, 0, 0, SRCCOPY);
  // A 1 bit takes the background colour and a 0 bit the text colour, both from the destination
  // context.
  const COLORREF want[8] = {kBlue, kRed, kBlue, kRed, kBlue, kBlue, kRed, kRed};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(c.At(x, 0), want[x]) << "pixel " << x;

  // Back to monochrome: the source's background colour becomes 1 (white).
  Canvas back(8, 1, true);
  // Now c is the source, so its background colour decides. With red chosen the red pixels become
  // 1, which is the reverse of the bits the test began with.
  SetBkColor(c.dc, kRed);
  BitBlt(back.dc, 0, 0, 8, 1, c.dc, 0, 0, SRCCOPY);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(back.At(x, 0), want[x] == kRed ? kWhite : kBlack) << "pixel " << x;
  BITMAP bm;
  ASSERT_EQ(GetObjectW(mono, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_FALSE(DeleteObject(mono)) << "a bitmap still selected is not freed";
  SelectObject(monoDc, old);
  EXPECT_TRUE(DeleteObject(mono));
  DeleteDC(monoDc);
}

TEST_F(DrawTest, StretchAndBlitsOutsideAreCut) {
  Canvas src(2, 2);
  SetPixel(src.dc, 0, 0, kRed);
  SetPixel(src.dc, 1, 1, kBlue);
  Canvas c(10, 10);
  // Each source pixel becomes a block of 2 by 2, so 1,1 reads source 0,0 and 3,3 reads source 1,1,
  // while 2,1 reads the white 1,0.
  StretchBlt(c.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(c.At(1, 1), kRed);
  EXPECT_EQ(c.At(3, 3), kBlue);
  EXPECT_EQ(c.At(2, 1), kWhite);
  // Partly outside the destination and reading outside the source: only
  // what lies inside both is written.
  EXPECT_TRUE(BitBlt(c.dc, 8, 8, 50, 50, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(c.At(8, 8), kRed);
  EXPECT_EQ(c.At(9, 9), kBlue);
  // Every destination pixel reads the source one further right and down. The blit ends at 0,0, and
  // the pixels before it lie off the bitmap, so a single pixel is written.
  EXPECT_TRUE(BitBlt(c.dc, -5, -5, 6, 6, src.dc, -4, -4, SRCCOPY));
  EXPECT_EQ(c.At(0, 0), kBlue) << "source 1,1 lands at 0,0";
  EXPECT_TRUE(PatBlt(c.dc, -100, -100, 1000, 1000, WHITENESS));
  EXPECT_EQ(c.At(9, 9), kWhite);
  EXPECT_FALSE(PatBlt(c.dc, 0, 0, 1, 1, SRCCOPY)) << "a pattern blit has no source";
}

TEST_F(DrawTest, PolygonsFillAlternately) {
  Canvas c(40, 40);
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
  // Two nested squares as one outline: the inner one is left empty.
  const POINT pts[] = {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}};
  // Row 15 crosses edges at 0, 10, 20 and 30, and every second span is filled. The link between
  // the squares is walked out and back, so its two crossings fall together and leave row 5 whole.
  Polygon(c.dc, pts, 10);
  EXPECT_EQ(c.Row(15, 0, 39), "0..9,20..29");
  EXPECT_EQ(c.Row(5, 0, 39), "0..29");
  // A closed triangle outline with a pen draws each corner once.
  Canvas d(20, 20);
  SelectObject(d.dc, GetStockObject(HOLLOW_BRUSH));
  // With xor a pixel drawn twice turns white again, so a corner shared by two sides would show up.
  // The hollow brush keeps the inside out of it.
  SetROP2(d.dc, R2_XORPEN);
  SelectObject(d.dc, GetStockObject(WHITE_PEN));
  const POINT tri[] = {{2, 2}, {12, 2}, {2, 12}};
  Polygon(d.dc, tri, 3);
  EXPECT_EQ(d.At(2, 2), kBlack) << "xor of white once";
  EXPECT_EQ(d.At(12, 2), kBlack);
  EXPECT_EQ(d.At(2, 12), kBlack);
}

TEST_F(DrawTest, EllipsesStayInTheirBox) {
  Canvas c(20, 20);
  HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(c.dc, red);
  // The box 2 to 13 leaves pixels 2 to 12, eleven in all, so the centre falls exactly on 7.
  Ellipse(c.dc, 2, 2, 13, 13);
  EXPECT_EQ(c.At(7, 7), kRed) << "the centre is the brush";
  EXPECT_EQ(c.At(2, 7), kBlack) << "the outline touches the box's left";
  EXPECT_EQ(c.At(12, 7), kBlack) << "and its right, inside";
  EXPECT_EQ(c.At(2, 2), kWhite) << "corners stay";
  EXPECT_EQ(c.Row(7, 0, 19), "2..12");
  EXPECT_EQ(c.Column(7, 0, 19), "2..12");
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

TEST_F(DrawTest, TextAndShapesOffTheSurfaceAreCut) {
  Canvas c(20, 20);
  SetBkMode(c.dc, OPAQUE);
  EXPECT_TRUE(TextOutA(c.dc, -3, -5, "xyz", 3));
  EXPECT_TRUE(TextOutA(c.dc, 15, 15, "xyz", 3));
  // The first advance is negative, so the second character starts at 5 - 40 = -35, off the left
  // edge.
  const int dx[2] = {-40, 90};
  RECT box{-50, -50, 100, 100};
  EXPECT_TRUE(ExtTextOutA(c.dc, 5, 5, ETO_OPAQUE | ETO_CLIPPED, &box, "ab", 2, dx));
  EXPECT_TRUE(Rectangle(c.dc, -100, -100, 300, 300));
  const POINT far[] = {{-1000, -1000}, {1000, 5}, {5, 1000}};
  EXPECT_TRUE(Polygon(c.dc, far, 3));
  MoveToEx(c.dc, -500, 10, nullptr);
  EXPECT_TRUE(LineTo(c.dc, 500, 10));
  RECT all{0, 0, 20, 20};
  RECT update;
  // The shift of 300 is far larger than the area of 20, so no pixel has a source inside it and the
  // copy has nothing to move.
  EXPECT_TRUE(ScrollDC(c.dc, 300, -300, &all, nullptr, nullptr, &update));
  EXPECT_EQ(update.right, 20) << "moved wholly out: everything is uncovered";
}

TEST_F(DrawTest, ClipRectanglesHold) {
  Canvas c(20, 20);
  // Each kind of drawing below is sent over the whole canvas while this clip is set; a single one
  // that ignored it would leave marks outside 5..9.
  EXPECT_EQ(IntersectClipRect(c.dc, 5, 5, 10, 10), SIMPLEREGION);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT all{0, 0, 20, 20};
  FillRect(c.dc, &all, red);
  SelectObject(c.dc, red);
  Rectangle(c.dc, 0, 0, 20, 20);
  MoveToEx(c.dc, 0, 7, nullptr);
  LineTo(c.dc, 20, 7);
  SetBkMode(c.dc, OPAQUE);
  TextOutA(c.dc, 0, 0, "xxxxx", 5);
  // Blackens all that the clip lets through, so the runs read below are solid whatever the earlier
  // calls left there.
  PatBlt(c.dc, 0, 0, 20, 20, BLACKNESS);
  RECT box;
  GetClipBox(c.dc, &box);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 10);
  SelectClipRgn(c.dc, nullptr);
  EXPECT_EQ(c.Row(7, 0, 19), "5..9");
  EXPECT_EQ(c.Column(2, 0, 19), "");
  EXPECT_EQ(c.Column(7, 0, 19), "5..9");
  HRGN whole = CreateRectRgn(0, 0, 20, 20);
  SelectClipRgn(c.dc, whole);
  // Taking away the full-width top half leaves one rectangle, 0,10 to 20,20, hence still a simple
  // region.
  EXPECT_EQ(ExcludeClipRect(c.dc, 0, 0, 20, 10), SIMPLEREGION);
  FillRect(c.dc, &all, red);
  SelectClipRgn(c.dc, nullptr);
  EXPECT_EQ(c.Column(0, 0, 19), "10..19");
  SelectClipRgn(c.dc, nullptr);
  GetClipBox(c.dc, &box);
  // With no clip the box is that of the bitmap itself.
  EXPECT_EQ(box.bottom, 20);
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
  DeleteObject(whole);
}

TEST_F(DrawTest, ExtTextOutOpaqueWithAdvancesFillsExactlyItsBox) {
  Canvas c(60, 30);
  SetTextColor(c.dc, kRed);
  SetBkColor(c.dc, kBlue);
  const int dx[3] = {10, 10, 10};
  RECT box{4, 3, 40, 20};
  // The count of 3 stops after the space, so the c in the string is not drawn.
  ASSERT_TRUE(ExtTextOutA(c.dc, 5, 4, ETO_OPAQUE, &box, "ab c", 3, dx));
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 60; ++x) {
      bool inside = x >= 4 && x < 40 && y >= 3 && y < 20;
      COLORREF p = c.At(x, y);
      if (!inside) {
        ASSERT_EQ(p, kWhite) << "outside the box at " << x << "," << y;
      } else {
        ASSERT_TRUE(p == kBlue || p == kRed) << "inside the box at " << x << "," << y;
      }
    }
  }
  // Glyphs are 5 wide and 13 high from the top; each advance is 10.
  EXPECT_EQ(c.Row(10, 0, 59), "4..39");
  Canvas d(60, 30);
  SetTextColor(d.dc, kRed);
  SetBkMode(d.dc, TRANSPARENT);
  ExtTextOutA(d.dc, 5, 4, 0, nullptr, "ab c", 3, dx);
  // The characters start at 5 and 15, one advance of 10 apart, and each covers five columns.
  EXPECT_EQ(d.Row(10, 0, 59), "5..9,15..19") << "the third character is a space";
  EXPECT_EQ(d.Column(5, 0, 29), "4..16");
  // Clipped: nothing beyond the rectangle.
  Canvas e(60, 30);
  RECT cut{0, 0, 8, 30};
  ExtTextOutA(e.dc, 5, 4, ETO_CLIPPED, &cut, "aaa", 3, nullptr);
  // The first character would cover 5..9 and is cut at 8; the next ones start beyond the
  // rectangle.
  EXPECT_EQ(e.Row(10, 0, 59), "5..7");
  SIZE size;
  GetTextExtentPoint32A(e.dc, "abcd", 4, &size);
  // Without given advances a character takes 6 columns, five for the glyph and one free: 4 * 6 =
  // 24.
  EXPECT_EQ(size.cx, 24);
  EXPECT_EQ(size.cy, 13);
  TEXTMETRICW tm;
  GetTextMetricsW(e.dc, &tm);
  EXPECT_EQ(tm.tmAscent, 10);
  EXPECT_EQ(tm.tmDescent, 3);
  // Base-line and right alignment.
  Canvas f(60, 30);
  SetTextAlign(f.dc, TA_BASELINE | TA_RIGHT);
  SetBkMode(f.dc, TRANSPARENT);
  TextOutA(f.dc, 30, 20, "a", 1);
  // The 6-wide cell ends at x 30, so it starts at 24 and the glyph covers 24..28. The base line at
  // 20 less the ascent of 10 puts the top at row 10, and 13 rows reach down to 22.
  EXPECT_EQ(f.Row(15, 0, 59), "24..28");
  EXPECT_EQ(f.Column(24, 0, 29), "10..22");
}

TEST_F(DrawTest, ScrollDcMovesPixelsAndNamesWhatIsUncovered) {
  Canvas c(10, 10);
  // The red value is the row number, so each pixel still tells where it came from after the
  // scroll.
  for (int y = 0; y < 10; ++y) SetPixel(c.dc, 3, y, RGB(y, 0, 0));
  RECT area{0, 0, 10, 10};
  RECT update;
  // Row y takes what was in row y + 2: row 7 gets the 9, and rows 8 and 9 have no source and come
  // back as the uncovered part.
  ASSERT_TRUE(ScrollDC(c.dc, 0, -2, &area, &area, nullptr, &update));
  EXPECT_EQ(c.At(3, 0), RGB(2, 0, 0));
  EXPECT_EQ(c.At(3, 7), RGB(9, 0, 0));
  EXPECT_EQ(update.top, 8);
  EXPECT_EQ(update.bottom, 10);
  EXPECT_EQ(update.left, 0);
  EXPECT_EQ(update.right, 10);
  ScrollDC(c.dc, 3, 0, &area, &area, nullptr, &update);
  EXPECT_EQ(c.At(6, 0), RGB(2, 0, 0));
  // Moving right by 3 uncovers columns 0 to 2, so the right edge, which is exclusive, is 3.
  EXPECT_EQ(update.right, 3);
}

TEST_F(DrawTest, WindowContextsKeepToTheWindowAndTheFrameContextDrawsOverChildren) {
  HWND top = Top(0, 0, 200, 150, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  HWND child = Child(top, 10, 10, 50, 50);
  UpdateWindow(top);
  HDC dc = GetDC(child);
  HBRUSH red = CreateSolidBrush(kRed);
  // In the child's own coordinates, and far larger than the child on every side, so that the
  // window's clip alone limits the fill.
  RECT big{-100, -100, 500, 500};
  FillRect(dc, &big, red);
  ReleaseDC(child, dc);
  HDC topDc = GetDC(top);
  EXPECT_EQ(GetPixel(topDc, 5, 5), kWhite) << "the child drew only over itself";
  // The child covers 10 to 59 in its parent, so 59,59 is its last pixel and lies outside the
  // parent's clip.
  EXPECT_EQ(GetPixel(topDc, 59, 59), CLR_INVALID) << "a clip-children parent does not see its child";
  ReleaseDC(top, topDc);
  HDC frame = GetWindowDC(top);
  SetROP2(frame, R2_NOT);
  MoveToEx(frame, 0, 30, nullptr);
  LineTo(frame, 200, 30);
  // The child's red 255,0,0 inverted is 0,255,255; any other colour would mean that the line
  // passed under the child.
  EXPECT_EQ(GetPixel(frame, 30, 30), RGB(0, 255, 255)) << "the window context draws over its child";
  ReleaseDC(top, frame);
  EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 96);
  // Points to pixels at 96 per inch, rounded to the nearest: 8 points are 10.67 and become 11, 10
  // points are 13.33 and become 13.
  EXPECT_EQ(MulDiv(8, 96, 72), 11);
  EXPECT_EQ(-MulDiv(10, 96, 72), -13);
  DeleteObject(red);
}

}  // namespace
}  // namespace pw::testing
