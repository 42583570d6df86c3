// Drawing on canvases: rectangle modes, line styles, closed polygons, XOR,
// each canvas's context applied again when drawing moves between them, and
// scrolling.
#include "toolkit/startup/tests/canvas_fixture.h"
#include "platform/core/gdi.h"
#include "platform/core/paint.h"
#include "toolkit/frames/tk_graphics.h"

namespace {

using tktest::CanvasTest;

// Draws on two canvases and reads the pixels back to see what each call covered. Colours are given
// to the toolkit as small numbers but come back from the canvas as RGB values, so the constants
// are of two kinds. Writing and reading both go through tk_BeginDrawing, which makes the canvas
// current with its own pen, mode and clip. Tests clear a canvas between two drawings, because the
// area covered is found as whatever is not white.
constexpr pw::COLORREF kWhite = 0xFFFFFF;
// Numbers of toolkit colours: 7 is read back as RGB(255, 0, 0), and 1 is pure blue.
constexpr int kBlack = 0, kBlue = 1, kRed = 7;

class DrawingTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    canvas = tk_CreateCanvas(frame, 0, 0, 100);
    other = tk_CreateCanvas(frame, 0, 1, 100);
    Clear(canvas);
    Clear(other);
  }
  // Paints 200 by 90 pixels white, which takes in the points that the tests below read.
  void Clear(CanvasView* c) {
    pw::HDC dc = tk_BeginDrawing(c);
    pw::RECT all{0, 0, 200, 90};
    pw::FillRect(dc, &all, pw::GetStockBrush(pw::WHITE_BRUSH));
  }
  // The mask keeps the 24 colour bits, so the result can be compared with kWhite and RGB values.
  pw::COLORREF Pixel(CanvasView* c, int x, int y) { return pw::GetPixel(tk_BeginDrawing(c), x, y) & 0xFFFFFF; }
  // The square of pixels that are not white.
  pw::RECT Covered(CanvasView* c) {
    // Starts inside out, so the first coloured pixel sets all four edges. A white canvas returns
    // it unchanged, and a right edge of -1 therefore means nothing was drawn. The edges found are
    // inclusive, and only the first 60 by 60 pixels are searched.
    pw::RECT r{1000, 1000, -1, -1};
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x)
        if (Pixel(c, x, y) != kWhite) {
          r.left = std::min<int>(r.left, x);
          r.top = std::min<int>(r.top, y);
          r.right = std::max<int>(r.right, x);
          r.bottom = std::max<int>(r.bottom, y);
        }
    return r;
  }
  CanvasView* canvas = nullptr;
  CanvasView* other = nullptr;
};

TEST_F(DrawingTest, BothRectangleModesCoverElevenByEleven) {
  tk_SetFillColor(canvas, kBlack);
  // Both corners belong to the rectangle: 10 to 20 is eleven pixels each way.
  tk_DrawRectangle(canvas, 10, 10, 20, 20, 1);
  pw::RECT outline = Covered(canvas);
  EXPECT_EQ(outline.left, 10);
  EXPECT_EQ(outline.top, 10);
  EXPECT_EQ(outline.right, 20);
  EXPECT_EQ(outline.bottom, 20);
  EXPECT_EQ(Pixel(canvas, 15, 15), kWhite) << "mode 1 draws the outline only";
  Clear(canvas);
  tk_DrawRectangle(canvas, 10, 10, 20, 20, 2);
  pw::RECT filled = Covered(canvas);
  EXPECT_EQ(filled.left, 10);
  EXPECT_EQ(filled.top, 10);
  EXPECT_EQ(filled.right, 20);
  EXPECT_EQ(filled.bottom, 20);
  EXPECT_NE(Pixel(canvas, 15, 15), kWhite);
  Clear(canvas);
  tk_DrawRectangle(canvas, 10, 10, 20, 20, 3);
  EXPECT_EQ(Covered(canvas).right, -1) << "other modes draw nothing";
}

TEST_F(DrawingTest, LineStylesWithAnyOtherValueSolid) {
  const std::pair<int, int> cases[] = {{1, pw::PS_SOLID}, {2, pw::PS_DASH}, {3, pw::PS_DOT}, {7, pw::PS_SOLID}};
  for (auto [style, pen] : cases) {
    tk_SetLineStyle(canvas, style);
    EXPECT_EQ(canvas->context()->pen_style, pen) << style;
  }
  Clear(canvas);
  tk_DrawLine(canvas, 0, 5, 30, 5);
  // Both ends of the line are included, and a dash or dot pattern would leave white gaps among
  // these 31 pixels.
  for (int x = 0; x <= 30; ++x) ASSERT_NE(Pixel(canvas, x, 5), kWhite) << "style 7 draws solid, at " << x;
}

TEST_F(DrawingTest, AThreePointPolygonInMode1IsClosed) {
  // The points go into a buffer that belongs to no canvas; the draw call then takes the first 3 of
  // them.
  tk_SetPolygonPoint(0, 10, 10);
  tk_SetPolygonPoint(1, 40, 10);
  tk_SetPolygonPoint(2, 10, 40);
  tk_DrawPolygon(canvas, 3, 1);
  EXPECT_NE(Pixel(canvas, 10, 25), kWhite) << "the closing side from the last point back to the first";
  // This point lies inside the triangle, as 15 + 15 is less than the 50 of its slanted side, so
  // mode 1 leaves the inside unfilled.
  EXPECT_EQ(Pixel(canvas, 15, 15), kWhite);
  Clear(canvas);
  tk_DrawPolygon(canvas, 257, 1);
  EXPECT_EQ(Covered(canvas).right, -1) << "more points than the buffer holds draw nothing";
}

TEST_F(DrawingTest, XorTwiceRestores) {
  tk_SetPenColor(canvas, kRed);
  tk_DrawLine(canvas, 0, 20, 50, 20);
  tk_SetPenColor(canvas, kBlue);
  tk_SetDrawMode(canvas, TK_MODE_XOR);
  tk_DrawLine(canvas, 25, 0, 25, 50);
  // At the crossing, red XOR blue gives RGB(255, 0, 255). The second pass takes the blue out again
  // and red is back.
  EXPECT_NE(Pixel(canvas, 25, 20), pw::RGB(255, 0, 0));
  tk_DrawLine(canvas, 25, 0, 25, 50);
  EXPECT_EQ(Pixel(canvas, 25, 20), pw::RGB(255, 0, 0));
  EXPECT_EQ(Pixel(canvas, 25, 10), kWhite);
}

TEST_F(DrawingTest, DrawingAlternatelyReappliesEachContext) {
  tk_SetPenColor(canvas, kRed);
  tk_SetPenColor(other, kBlue);
  tk_SetDrawMode(other, TK_MODE_XOR);
  // Switching canvas at each call would show a setting leaking across: the points would turn blue
  // or be XORed, or the lines would come out red.
  for (int i = 0; i < 3; ++i) {
    tk_DrawPoint(canvas, 5 + i, 5);
    tk_DrawLine(other, 5 + i, 0, 5 + i, 10);
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Pixel(canvas, 5 + i, 5), pw::RGB(255, 0, 0));
    EXPECT_EQ(Pixel(other, 5 + i, 5), pw::RGB(255, 255, 0)) << "blue XOR white";
  }
  EXPECT_EQ(pw::GetROP2(tk_BeginDrawing(canvas)), pw::R2_COPYPEN);
  EXPECT_EQ(pw::GetROP2(tk_BeginDrawing(other)), pw::R2_XORPEN);
}

// A scroll moves the whole rectangle it is given: the clip that the last
// drawing left on the canvas (the strip a view painted after its previous
// scroll) neither limits the move nor is lost by it.
TEST_F(DrawingTest, AScrollMovesTheWholeAreaWhateverClipTheLastDrawingLeft) {
  tk_SetPenColor(canvas, kRed);
  tk_DrawPoint(canvas, 60, 30);
  tk_DrawPoint(canvas, 170, 30);
  tk_SetClipRect(canvas, 150, 0, 199, 89);
  // Moves the content 10 to the left: the points at 60 and 170 go to 50 and 160. Only the second
  // of them lies within the clip, which runs from 150 to 199.
  tk_ScrollArea(canvas, 0, 0, 200, 90, -10, 0);
  // The clip holds again after the scroll.
  tk_DrawPoint(canvas, 100, 30);
  tk_DrawPoint(canvas, 180, 30);
  // Read without a clip: reading keeps to it as drawing does.
  tk_SetClipRect(canvas, 0, 0, -1, -1);
  EXPECT_EQ(Pixel(canvas, 50, 30), pw::RGB(255, 0, 0)) << "outside the clip, moved";
  EXPECT_EQ(Pixel(canvas, 60, 30), kWhite) << "outside the clip, moved away";
  EXPECT_EQ(Pixel(canvas, 160, 30), pw::RGB(255, 0, 0)) << "inside the clip, moved";
  EXPECT_EQ(Pixel(canvas, 170, 30), kWhite);
  EXPECT_EQ(Pixel(canvas, 100, 30), kWhite) << "drawn outside the clip after the scroll";
  EXPECT_EQ(Pixel(canvas, 180, 30), pw::RGB(255, 0, 0));
}

}  // namespace
