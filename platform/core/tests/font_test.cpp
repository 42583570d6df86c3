// FreeType fonts: which files faces resolve to, the height rule, weights,
// text black and white or antialiased as the face asks, and the fallback
// when a face is missing. Writes the snapshots a person looks at into the
// build tree.
#include <filesystem>
#include <set>
#include <string>

#include "platform/base/font_provider.h"
#include "platform/core/gdi.h"
#include "platform/core/tests/platform_fixture.h"

namespace pw::testing {
namespace {

using FontTest = PlatformTest;

std::string FileOf(const char* face, bool fixed = false, int weight = FW_NORMAL, bool italic = false) {
  FontRequest r;
  r.face = face;
  r.systemFixed = fixed;
  r.weight = weight;
  r.italic = italic;
  return std::filesystem::path(FontFileFor(r)).filename().string();
}

TEST_F(FontTest, FacesResolveToTheirFiles) {
  EXPECT_EQ(FileOf("MS Sans Serif"), "LiberationSans-Regular.ttf");
  EXPECT_EQ(FileOf("Arial"), "LiberationSans-Regular.ttf");
  EXPECT_EQ(FileOf("Arial", false, FW_BOLD), "LiberationSans-Bold.ttf");
  EXPECT_EQ(FileOf("Arial", false, FW_NORMAL, true), "LiberationSans-Italic.ttf");
  EXPECT_EQ(FileOf("Courier New"), "DejaVuSans.ttf") << "other faces are DejaVu Sans";
  EXPECT_EQ(FileOf("", true), "DejaVuSansMono.ttf") << "the system fixed font";
}

// Draws `text` in `font` on a white memory bitmap and answers the
// distinct pixel values it holds.
std::set<COLORREF> Draw(HFONT font, const char* text, const std::string& png, SIZE* extent, TEXTMETRICW* tm) {
  HWND top = CreateWindowExW(0, u"rec", u"", WS_POPUP | WS_VISIBLE, 0, 0, 220, 40, nullptr, nullptr, nullptr, nullptr);
  UpdateWindow(top);
  HDC dc = GetDC(top);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  int n = static_cast<int>(std::char_traits<char>::length(text));
  TextOutA(dc, 4, 4, text, n);
  GetTextExtentPoint32A(dc, text, n, extent);
  GetTextMetricsW(dc, tm);
  std::set<COLORREF> seen;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 220; ++x) seen.insert(GetPixel(dc, x, y));
  }
  SelectObject(dc, old);
  ReleaseDC(top, dc);
  EXPECT_EQ(Snapshot(top, png), 0);
  DestroyWindow(top);
  return seen;
}

TEST_F(FontTest, ProductWindowLabelInEightPointArialAndTheFixedFont) {
  std::filesystem::path dir = std::filesystem::path(KV_BINARY_DIR) / "platform" / "snapshots";
  std::filesystem::create_directories(dir);
  int height = -MulDiv(8, GetDeviceCaps(nullptr, LOGPIXELSY), 72);
  HFONT arial = CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
  SIZE size;
  TEXTMETRICW tm;
  auto seen = Draw(arial, "Product window label", (dir / "label-arial-8.png").string(), &size, &tm);
  // The face's table of sizes asks for black and white on the pixel grid
  // at this size, so that one-pixel stems stay sharp.
  EXPECT_EQ(seen, (std::set<COLORREF>{RGB(0, 0, 0), RGB(255, 255, 255)})) << "black and white at 8 points";
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11) << "a negative height is the character height";
  EXPECT_GT(size.cx, 80);
  EXPECT_LT(size.cx, 140);
  HFONT fixed = static_cast<HFONT>(GetStockObject(SYSTEM_FIXED_FONT));
  Draw(fixed, "Product window label", (dir / "label-fixed.png").string(), &size, &tm);
  EXPECT_EQ(size.cx, 20 * tm.tmAveCharWidth) << "every character of the fixed font advances alike";
  EXPECT_EQ(tm.tmHeight, 16) << "a positive height is the cell";
  // Bold is wider than regular.
  SIZE bold;
  HFONT heavy = CreateFontW(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
  Draw(heavy, "Product window label", (dir / "label-arial-8-bold.png").string(), &bold, &tm);
  Draw(arial, "Product window label", (dir / "label-arial-8.png").string(), &size, &tm);
  EXPECT_GT(bold.cx, size.cx);
  // From 18 pixels on the same face asks for grey levels as well.
  HFONT large = CreateFontW(-MulDiv(14, GetDeviceCaps(nullptr, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                            ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
  seen = Draw(large, "Product", (dir / "label-arial-14.png").string(), &size, &tm);
  EXPECT_GT(seen.size(), 4u) << "antialiased at 14 points: grey levels between black and white";
  DeleteObject(large);
  DeleteObject(arial);
  DeleteObject(heavy);
}

TEST_F(FontTest, AMissingFaceStillDrawsText) {
  HFONT none = CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"No Such Face");
  SIZE size;
  TEXTMETRICW tm;
  auto seen = Draw(none, "text", (std::filesystem::temp_directory_path() / "pw-missing-face.png").string(), &size, &tm);
  EXPECT_GT(seen.size(), 2u);
  EXPECT_GT(size.cx, 0);
  DeleteObject(none);
}

}  // namespace
}  // namespace pw::testing
