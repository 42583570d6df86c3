// Text: runs of glyphs from the context's font placed by the text
// alignment, the opaque box and clip rectangle of ExtTextOut, explicit
// advances, and the measures text layout reads.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/gdi_objects.h"
#include "platform/core/state.h"

namespace pw {

using namespace detail;

namespace {

// A laid-out string: glyphs[i] and advances[i] belong to the same character, and width is the sum
// of the advances, not the extent of the ink. The glyphs are borrowed from the font face, so they
// must stay in place until the run is drawn.
struct Run {
  std::vector<const Glyph*> glyphs;
  std::vector<int> advances;
  int width = 0;
};

// Takes one glyph for each UTF-16 unit, so a surrogate pair gives two. When dx is given it
// replaces the font's advances and must hold an entry for each unit of text.
Run Layout(FontFace& face, std::u16string_view text, const int* dx) {
  Run run;
  run.glyphs.reserve(text.size());
  run.advances.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph& g = face.GlyphOf(text[i]);
    int advance = dx != nullptr ? dx[i] : g.advance;
    run.glyphs.push_back(&g);
    run.advances.push_back(advance);
    run.width += advance;
  }
  return run;
}

void FillRectInk(Painter& p, RECT r, std::uint32_t ink, const RECT* limit) {
  if (limit != nullptr && !IntersectRect(&r, &r, limit)) return;
  // Only the rows are cut to the surface here; the left and right ends go to Span as they are.
  for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, p.surface().height); ++y) {
    p.Span(y, r.left, r.right, ink, R2_COPYPEN);
  }
}

// A glyph's coverage blended in the text colour, cut to the clip, the
// surface and `limit` when there is one.
void DrawGlyph(Painter& p, const Glyph& g, int penX, int baseline, std::uint32_t ink, const RECT* limit) {
  if (g.width == 0 || g.height == 0) return;
  // The glyph's top counts upwards from the baseline: with baseline 20, top 9 and height 12 the
  // box covers rows 11 up to, but not including, 23.
  RECT box{penX + g.left, baseline - g.top, penX + g.left + g.width, baseline - g.top + g.height};
  if (limit != nullptr && !IntersectRect(&box, &box, limit)) return;
  // Each clip rectangle draws its own part of the glyph. A pixel lying in two of them would be
  // blended twice, so this relies on the rectangles not overlapping.
  for (const RECT& c : p.Clip()) {
    RECT part;
    if (!IntersectRect(&part, &box, &c)) continue;
    int gx0 = penX + g.left;
    int gy0 = baseline - g.top;
    std::uint32_t inkRb = ink & 0xFF00FF;
    std::uint32_t inkG = ink & 0x00FF00;
    for (int y = part.top; y < part.bottom; ++y) {
      // Coverage is one byte per pixel in rows of g.width without padding. In a glyph 8 wide, a
      // part that starts 2 rows down and 3 columns in begins at byte 19.
      const std::uint8_t* cov = &g.coverage[static_cast<size_t>(y - gy0) * g.width + (part.left - gx0)];
      std::uint32_t* row = &p.At(part.left, y);
      int n = part.right - part.left;
      for (int i = 0; i < n; ++i) {
        std::uint32_t a = cov[i];
        if (a == 0) continue;
        // A one-bit surface has no shades, so coverage from 128 up sets the pixel and anything
        // less leaves it alone.
        if (p.mono()) {
          if (a >= 128) row[i] = ink;
          continue;
        }
        if (a == 255) {
          row[i] = ink;
          continue;
        }
        // Red and blue blend in one word, green in another: coverage
        // 0..255 taken as 0..256 so that full coverage is the ink exactly.
        a += a >> 7;
        std::uint32_t d = row[i];
        // The two colours are 16 bits apart and a product is at most 255 * 256, so blue cannot
        // spill into red; the mask then drops the fractions. Coverage 128 becomes 129, and ink 255
        // over 0 gives 255 * 129 >> 8 = 128.
        std::uint32_t rb = ((inkRb * a + (d & 0xFF00FF) * (256 - a)) >> 8) & 0xFF00FF;
        std::uint32_t gr = ((inkG * a + (d & 0x00FF00) * (256 - a)) >> 8) & 0x00FF00;
        row[i] = rb | gr;
      }
    }
    p.Touch(part);
  }
}

// The copy supplies the closing zero that the counted input may lack. Since a C string is passed
// on, the text ends at the first zero byte within count.
std::u16string FromBytes(const char* text, UINT count) { return Widen(std::string(text, count).c_str()); }

}  // namespace

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const char16_t* text, UINT count,
                 const int* dx) {
  Target t = OpenTarget(dc);
  // Null text is accepted with a count of 0, which lets a caller fill just the opaque box.
  if (!t || (text == nullptr && count > 0)) return FALSE;
  DeviceContext& d = *t.dc;
  Painter& p = *t.paint;
  FontFace& face = FaceOf(d);
  const FontMetrics& m = face.Metrics();
  Run run = Layout(face, std::u16string_view(text != nullptr ? text : u"", count), dx);

  // In this mode the caller's x and y are ignored and the text starts from the context's current
  // position.
  if (d.textAlign & TA_UPDATECP) {
    x = d.position.x;
    y = d.position.y;
  }
  int start = x;
  // TA_CENTER contains the bit of TA_RIGHT, so the field is masked out and compared whole; testing
  // the single bit would take centred text for right-aligned.
  UINT horizontal = d.textAlign & TA_CENTER;
  if (horizontal == TA_RIGHT) start = x - run.width;
  if (horizontal == TA_CENTER) start = x - run.width / 2;
  int baseline = y + m.ascent;
  // TA_BASELINE contains the bit of TA_BOTTOM, so it has to be tested first and in full. With
  // neither set, y is the top of the line and the baseline lies one ascent below.
  if ((d.textAlign & TA_BASELINE) == TA_BASELINE) {
    baseline = y;
  } else if (d.textAlign & TA_BOTTOM) {
    baseline = y - m.descent;
  }
  // The position moves before the origin is added, so it stays in the caller's coordinates.
  // Centred text leaves it where it was.
  if (d.textAlign & TA_UPDATECP) {
    if (horizontal == TA_LEFT) d.position.x = x + run.width;
    if (horizontal == TA_RIGHT) d.position.x = x - run.width;
  }
  start += d.origin.x;
  baseline += d.origin.y;

  RECT box{};
  // A rectangle with neither flag has no effect.
  bool haveBox = rect != nullptr && (options & (ETO_OPAQUE | ETO_CLIPPED));
  if (haveBox) {
    box = *rect;
    OffsetRect(&box, d.origin.x, d.origin.y);
  }
  const RECT* limit = haveBox && (options & ETO_CLIPPED) ? &box : nullptr;
  std::uint32_t back = p.Ink(d.bkColor);
  if (haveBox && (options & ETO_OPAQUE)) FillRectInk(p, box, back, nullptr);
  // An opaque box takes the place of the text's own background. Without it, opaque mode fills the
  // line from ascent to descent over the width of the run, cut to the box when clipping is asked
  // for.
  if (d.bkMode == OPAQUE && !(haveBox && (options & ETO_OPAQUE))) {
    FillRectInk(p, RECT{start, baseline - m.ascent, start + run.width, baseline + m.descent}, back, limit);
  }
  std::uint32_t ink = p.Ink(d.textColor);
  int pen = start;
  for (size_t i = 0; i < run.glyphs.size(); ++i) {
    // Drawn after all the background is down, because ink may reach past its own advance and a
    // later fill would cut it off.
    DrawGlyph(p, *run.glyphs[i], pen, baseline, ink, limit);
    pen += run.advances[i];
  }
  return TRUE;
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count, const int* dx) {
  if (text == nullptr && count > 0) return FALSE;
  std::u16string wide = text != nullptr ? FromBytes(text, count) : std::u16string();
  return ExtTextOutW(dc, x, y, options, rect, wide.c_str(), static_cast<UINT>(wide.size()), dx);
}

BOOL TextOutW(HDC dc, int x, int y, const char16_t* text, int count) {
  // A negative count is refused before the cast, which would turn -1 into a length of over four
  // billion.
  return count >= 0 && ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL TextOutA(HDC dc, int x, int y, const char* text, int count) {
  return count >= 0 && ExtTextOutA(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* out) {
  DeviceContext* d = FindDc(dc, nullptr);
  if (d == nullptr || out == nullptr || count < 0 || (text == nullptr && count > 0)) return FALSE;
  FontFace& face = FaceOf(*d);
  // The advances summed as ExtTextOutW places them, without keeping the
  // run: views measure every name they show.
  int width = 0;
  for (int i = 0; i < count; ++i) width += face.AdvanceOf(text[i]);
  out->cx = width;
  // The height comes from the font alone, so an empty string measures 0 wide but a full line high.
  out->cy = face.Metrics().ascent + face.Metrics().descent;
  return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* out) {
  if (count < 0 || (text == nullptr && count > 0)) return FALSE;
  std::u16string wide = text != nullptr ? FromBytes(text, static_cast<UINT>(count)) : std::u16string();
  return GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), out);
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* out) {
  DeviceContext* d = FindDc(dc, nullptr);
  if (d == nullptr || out == nullptr) return FALSE;
  FontFace& face = FaceOf(*d);
  const FontMetrics& m = face.Metrics();
  GdiObject* f = FindObject(d->font, ObjectKind::kFont);
  *out = TEXTMETRICW{};
  out->tmHeight = m.ascent + m.descent;
  out->tmAscent = m.ascent;
  out->tmDescent = m.descent;
  out->tmInternalLeading = m.internalLeading;
  out->tmExternalLeading = m.externalLeading;
  out->tmAveCharWidth = m.averageWidth;
  out->tmMaxCharWidth = m.maxWidth;
  // Weight, italic and character set come from the font object selected in the context, not from
  // the face; the defaults stand in when there is none.
  out->tmWeight = f != nullptr ? f->logFont.lfWeight : FW_NORMAL;
  out->tmItalic = f != nullptr ? f->logFont.lfItalic : 0;
  out->tmCharSet = f != nullptr ? f->logFont.lfCharSet : ANSI_CHARSET;
  // The pitch bit is set for variable-pitch fonts: its name has always
  // said the opposite.
  out->tmPitchAndFamily = static_cast<BYTE>((m.fixedPitch ? FF_MODERN : (FF_SWISS | TMPF_FIXED_PITCH)) | 0x04);
  return TRUE;
}

int GetTextFaceW(HDC dc, int count, char16_t* out) {
  DeviceContext* d = FindDc(dc, nullptr);
  if (d == nullptr) return 0;
  std::string name = FaceOf(*d).FaceName();
  std::u16string wide(name.begin(), name.end());
  // Without a buffer the answer counts the closing zero, with one it does not: for a five-letter
  // name a null buffer gives 6, while a buffer of 4 receives three letters and gives 3.
  if (out == nullptr) return static_cast<int>(wide.size()) + 1;
  if (count <= 0) return 0;
  size_t n = std::min(wide.size(), static_cast<size_t>(count - 1));
  std::copy_n(wide.begin(), n, out);
  out[n] = 0;
  return static_cast<int>(n);
}

}  // namespace pw
