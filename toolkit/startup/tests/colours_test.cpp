// Named colours, the system colours taken at start-up, brushes and font
// heights.
#include "platform/core/dc_guards.h"
#include "platform/core/gdi.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "toolkit/startup/tests/tk_fixture.h"
#include "toolkit/startup/tk_startup.h"
#include "toolkit/windows/tk_colours.h"
#include "toolkit/windows/tk_fonts.h"
#include "toolkit/windows/tk_text.h"

namespace {

using tktest::ToolkitTest;
using ColoursTest = ToolkitTest;

// Checks the toolkit's colour table, its brushes and its fonts against the system's own answers.
// Names lead to indices and indices to colours or brushes; one test restarts the toolkit under a
// changed system scheme to see which colours it takes over. The font tests measure the same text
// through the toolkit and through a device context of their own, and use font handles after
// deletion to show that they were freed. This helper puts the three output values into one vector,
// so that a single comparison covers a colour.
std::vector<int> Rgb(int index) {
  int r, g, b;
  tk_GetColour(index, r, g, b);
  return {r, g, b};
}

TEST_F(ColoursTest, NamesMatchWithoutRegardToCase) {
  struct Case {
    const char* name;
    int found;
    int index;
  } cases[] = {{"TooltipYellow", 1, 156}, {"tooltipyellow", 1, 156}, {"BLACK", 1, 0},    {"yellowgreen", 1, 160},
               {"", 0, -7},               {"notacolour", 0, -7},     {"tooltipyello", 0, -7}};
  for (const Case& c : cases) {
    // -7 is no index of the table, so finding it again proves that a failed look-up wrote nothing.
    // "tooltipyello" checks that the start of a name is not enough.
    int index = -7;
    EXPECT_EQ(tk_ColourIndex(WString(c.name), index), c.found) << c.name;
    EXPECT_EQ(index, c.index) << c.name << ": an unknown name leaves the index as it was";
  }
  // With 161 entries the valid indices are 0 to 160; "yellowgreen" above is the last, and 161 is
  // the first one outside.
  EXPECT_EQ(tk_ColourCount(), 161);
  EXPECT_EQ(Rgb(156), (std::vector<int>{255, 255, 128}));
  EXPECT_EQ(Rgb(25), (std::vector<int>{127, 255, 212})) << "aqua keeps the table's own value";
  EXPECT_EQ(tk_ColourEntry(11)->opaque, 0) << "transparent";
  EXPECT_EQ(tk_ColourEntry(12)->opaque, 1);
}

TEST_F(ColoursTest, IndicesOutsideTheTableAreBlackWithoutABrush) {
  EXPECT_EQ(Rgb(161), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(Rgb(-1), (std::vector<int>{0, 0, 0}));
  // PALETTERGB sets a marker in the top byte, so this black is not the plain value 0 that RGB(0,
  // 0, 0) gives.
  EXPECT_EQ(tk_ColourValue(161), pw::PALETTERGB(0, 0, 0));
  EXPECT_EQ(tk_GetBrush(161), nullptr);
  EXPECT_EQ(tk_GetBrush(-5), nullptr);
  EXPECT_EQ(tk_ColourValue(7), pw::PALETTERGB(255, 0, 0));
  // This index lies outside the table's own colours and is answered with the system's current
  // value, without the palette marker.
  EXPECT_EQ(tk_ColourValue(kTkSystemWindowTextColour), pw::GetSysColor(pw::COLOR_WINDOWTEXT));
  pw::HBRUSH red = tk_GetBrush(7);
  ASSERT_NE(red, nullptr);
  // Callers share the handle, so one that deleted it would take the brush from the others.
  EXPECT_EQ(tk_GetBrush(7), red) << "brushes are made once and kept";
}

// A system whose button face is 212,208,200 and whose button shadow is
// black: the face is taken, the black one is not.
TEST_F(ColoursTest, StartUpTakesTheSystemColoursThatAreNotBlack) {
  int indices[] = {pw::COLOR_BTNFACE, pw::COLOR_BTNSHADOW};
  // System colours outlive the toolkit's reset, so the old pair is kept to be put back.
  pw::COLORREF saved[] = {pw::GetSysColor(pw::COLOR_BTNFACE), pw::GetSysColor(pw::COLOR_BTNSHADOW)};
  pw::COLORREF scheme[] = {pw::RGB(212, 208, 200), pw::RGB(0, 0, 0)};
  pw::SetSysColors(2, indices, scheme);
  // The scheme has to be set before the toolkit starts again, because the colours are taken during
  // tk_Initialize.
  tk_ResetForTests();
  tk_Initialize(nullptr, nullptr, "", 1, "KIVRASTO_TEST_ROOT");
  // Putting the old colours back before the checks also shows that the toolkit keeps its own copy:
  // index 16 still gives 212,208,200.
  pw::SetSysColors(2, indices, saved);
  EXPECT_EQ(Rgb(16), (std::vector<int>{212, 208, 200}));
  // Black was offered for the shadow and passed over, so the table's own grey stays.
  EXPECT_EQ(Rgb(15), (std::vector<int>{128, 128, 128}));
}

TEST_F(ColoursTest, FontHeightsFollowTheDevice) {
  {
    pw::WindowDC screen(nullptr);
    // The heights below hold at 96 dots per inch and no other resolution, hence the hard stop.
    ASSERT_EQ(pw::GetDeviceCaps(screen, pw::LOGPIXELSY), 96);
    // Points become pixels by 96/72, rounded to the nearest: 10 gives 13.33 and so 13, 8 gives
    // 10.67 and so 11. The minus sign asks for a character height rather than a cell height.
    EXPECT_EQ(tk_FontHeight(screen, 10, 0), -13);
    EXPECT_EQ(tk_FontHeight(screen, 8, 0), -11);
  }
  auto font = tk_CreateFont(nullptr, "MS Sans Serif", 10, 0, 1, 1, 0);
  ASSERT_NE(font->font, nullptr);
  pw::LOGFONTW lf;
  pw::GetObjectW(font->font, sizeof lf, &lf);
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(lf.lfWeight, pw::FW_BOLD);
  EXPECT_EQ(font->fixed_mode, 1);
  EXPECT_GT(font->fixed_advance, 0) << "a bold font in fixed-advance mode keeps its cell's measures";
  int average, line, baseline, descent;
  tk_GetFontMetrics(font.get(), average, line, baseline, descent);
  EXPECT_EQ(line, baseline + descent);
  EXPECT_EQ(baseline, font->metrics.tmAscent + font->metrics.tmExternalLeading - 1);
  int width = 0, height = 0;
  tk_GetTextExtent(font.get(), "", width, height);
  EXPECT_EQ(width, 0);
  tk_GetTextExtent(font.get(), "WWW", width, height);
  EXPECT_GT(width, 0);
  // Differs from the first font in the bold argument alone; the fixed-advance argument is still 1.
  auto plain = tk_CreateFont(nullptr, "MS Sans Serif", 10, 0, 0, 1, 0);
  EXPECT_EQ(plain->fixed_advance, 0) << "only bold or italic fonts take the fixed advance";
  // The record is moved in, so the caller has nothing left to free; 0 reports success.
  EXPECT_EQ(tk_DeleteFont(std::move(plain)), 0);
  auto symbol = tk_CreateFont(nullptr, "Symbol", 10, 0, 0, 0, 0);
  // No character set was passed: it follows from the face name.
  pw::GetObjectW(symbol->font, sizeof lf, &lf);
  EXPECT_EQ(lf.lfCharSet, pw::SYMBOL_CHARSET);
}

// The toolkit widens its 8-bit texts itself, into a buffer it keeps:
// the result must be what the text class reads from the same bytes.
TEST_F(ColoursTest, WideningReadsEscapedTextAsTheTextClassDoes) {
  // Texts with a zero byte are built with their length, since a bare literal would end at that
  // byte. Others end in the middle of an escape, where reading on would leave the text.
  const std::string cases[] = {
      "",
      "chapter12.txt",
      "caf\xE9 \xFF",
      std::string("cut\0after", 9),
      "\x1B\x62\x41 glyph escape",
      "\x1B\x73\x05 and \x1B\x78\x0A",
      "\x1B\x51\x51 unknown page",
      std::string("escaped nul \x1B\x00\x00 ends", 20),
      "cut escape at the end \x1B\x62",
      "\x1B",
  };
  // Being longer than any case, the old content would show as a tail if tk_WidenInto wrote the
  // characters without setting the length.
  std::u16string kept = u"something left from before, longer than any case";
  for (const std::string& text : cases) {
    WString expected;
    expected.AssignEscaped(text);
    EXPECT_EQ(tk_Widen(text), std::u16string(expected.View())) << text;
    tk_WidenInto(text, kept);
    EXPECT_EQ(kept, std::u16string(expected.View())) << text;
  }
  // Measuring an 8-bit text measures its wide form.
  auto font = tk_CreateFont(nullptr, "MS Sans Serif", 8, 0, 0, 0, 0);
  pw::HDC dc = pw::CreateCompatibleDC(nullptr);
  for (const std::string& text : cases) {
    std::u16string wide = tk_Widen(text);
    pw::SIZE size{};
    {
      // The inner block ends this selection before the toolkit measures with the same font.
      pw::Selection selected(dc, font->font);
      pw::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    }
    int width = -1, height = -1;
    tk_GetTextExtent(font.get(), text, width, height);
    EXPECT_EQ(width, size.cx) << text;
    EXPECT_EQ(height, size.cy) << text;
  }
  // The context goes before the font that was selected into it.
  pw::DeleteDC(dc);
  EXPECT_EQ(tk_DeleteFont(std::move(font)), 0);
}

// A font stays selected in the toolkit's measuring context between measures:
// measures in turn in several fonts (and in none) must each give what a
// context of their own gives, and a font last measured in must still be freed
// when its record goes, the toolkit font included.
TEST_F(ColoursTest, MeasuresInTurnInSeveralFontsAndFreesThem) {
  auto small = tk_CreateFont(nullptr, "MS Sans Serif", 8, 0, 0, 0, 0);
  auto large = tk_CreateFont(nullptr, "MS Sans Serif", 14, 0, 1, 0, 0);
  pw::HDC dc = pw::CreateCompatibleDC(nullptr);
  auto expected = [&](const ToolkitFont* font, const std::string& text) {
    std::u16string wide = tk_Widen(text);
    pw::SIZE size{};
    pw::Selection selected(dc, font != nullptr ? font->font : nullptr);
    pw::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    return size;
  };
  // The order covers a font measured twice running, a change of font, and the steps to no font and
  // back, where a stale selection would give the wrong size.
  const ToolkitFont* order[] = {small.get(), small.get(), large.get(), nullptr, large.get(), small.get(), nullptr};
  for (const ToolkitFont* font : order) {
    int width = -1, height = -1;
    tk_GetTextExtent(font, "chapter12.txt", width, height);
    pw::SIZE size = expected(font, "chapter12.txt");
    EXPECT_EQ(width, size.cx);
    EXPECT_EQ(height, size.cy);
  }
  pw::DeleteDC(dc);
  int width = 0, height = 0;
  // The loop ended with no font, so this measure makes the large one the last selected before it
  // is deleted.
  tk_GetTextExtent(large.get(), "W", width, height);
  // Copied first, because the record is gone after the move and the handle is needed to ask about
  // it.
  pw::HFONT handle = large->font;
  EXPECT_EQ(tk_DeleteFont(std::move(large)), 0);
  pw::LOGFONTW lf;
  // GetObjectW answers 0 for a handle that no longer names an object.
  EXPECT_EQ(pw::GetObjectW(handle, sizeof lf, &lf), 0) << "the font last measured in is freed with its record";
  // The toolkit font, measured through a record that does not own it.
  pw::HWND frame = pw::CreateWindowExW(0, u"Static", u"", pw::WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  tk_CreateToolkitFont(frame);
  pw::HFONT shared = tk_ToolkitFont();
  {
    ToolkitFont view_font;
    view_font.font = shared;
    // Without this the record would claim the toolkit's shared font as its own when the block
    // ends.
    view_font.owns_font = false;
    tk_GetTextExtent(&view_font, "W", width, height);
  }
  tk_ForgetToolkitFont();
  EXPECT_EQ(pw::GetObjectW(shared, sizeof lf, &lf), 0) << "the toolkit font is freed once forgotten";
  pw::DestroyWindow(frame);
  EXPECT_EQ(tk_DeleteFont(std::move(small)), 0);
}

}  // namespace
