/*
 * Creates fonts, keeps their metrics and measures text with them. tk_CreateFont and
 * tk_CreateStockFont return a ToolkitFont record that carries the metrics, so tk_GetFontMetrics
 * needs no device context. Text is measured in one shared memory context, and measuring_font in
 * the toolkit state tracks which font is selected there; a font that may have been measured has to
 * pass through ReleaseMeasuringFont before it is deleted. Apart from these records there is one
 * shared toolkit font: tk_CreateToolkitFont makes it, the tk_Toolkit getters read it, and they
 * answer null or zero until then and again after tk_ForgetToolkitFont.
 */
#include "toolkit/windows/tk_fonts.h"

#include "platform/core/dc_guards.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "toolkit/windows/tk_state.h"
#include "toolkit/windows/tk_text.h"
#include "toolkit/windows/tk_window.h"

namespace {

struct ToolkitFontState {
  pw::HFONT font = nullptr;
  int char_width = 0;
  int line_height = 0;
  int char_height = 0;
};

ToolkitFontState& Font() {
  static ToolkitFontState state;
  return state;
}

pw::BYTE CharsetOf(int code, std::string_view face) {
  switch (code) {
    // The Symbol face asked for with the ANSI character set could be replaced by another face in
    // font mapping, so it gets its own set. The comparison is case-sensitive.
    case TK_CHARSET_ANSI: return face == "Symbol" ? pw::SYMBOL_CHARSET : pw::ANSI_CHARSET;
    case TK_CHARSET_GREEK: return pw::GREEK_CHARSET;
    case TK_CHARSET_RUSSIAN: return pw::RUSSIAN_CHARSET;
    case TK_CHARSET_SYMBOL: return pw::SYMBOL_CHARSET;
    default: return pw::ANSI_CHARSET;
  }
}

// The metrics of a font as a memory context sees it.
pw::TEXTMETRICW MetricsOf(pw::HFONT font) {
  pw::TEXTMETRICW tm;
  pw::MemoryDC dc(nullptr);
  pw::Selection selected(dc, font);
  pw::GetTextMetricsW(dc, &tm);
  return tm;
}

pw::HDC MeasuringDc() {
  ToolkitState& s = tk_State();
  // The toolkit's one long-lived context: it lives as long as the toolkit's
  // state (tk_ResetForTests frees it), not a scope.
  if (s.measuring_dc == nullptr) s.measuring_dc = pw::CreateCompatibleDC(nullptr);
  return s.measuring_dc;
}

// Measuring thousands of names in one font would select it in and out each
// time: the font stays selected in the measuring context until another is
// measured or it is deleted. Null stands for the context's own font.
void SelectForMeasuring(pw::HDC dc, pw::HFONT font) {
  ToolkitState& s = tk_State();
  if (s.measuring_font == font) return;
  if (font != nullptr) {
    pw::Selection selected(dc, font);
    // A null previous object means the selection failed. The code then falls through to the system
    // font, and measuring_font stays null so that the next call with this font tries again.
    if (selected.previous() != nullptr) {
      selected.Keep();
      s.measuring_font = font;
      return;
    }
  }
  pw::Selection own(dc, pw::GetStockObject(pw::SYSTEM_FONT));
  own.Keep();
  s.measuring_font = nullptr;
}

// Gives the measuring context its own font back when it holds `font`, so
// that the font can be deleted.
void ReleaseMeasuringFont(pw::HFONT font) {
  ToolkitState& s = tk_State();
  if (font == nullptr || s.measuring_font != font) return;
  // GDI does not properly delete a font that is still selected into a context, so a stock font
  // takes its place first.
  pw::Selection own(s.measuring_dc, pw::GetStockObject(pw::SYSTEM_FONT));
  own.Keep();
  s.measuring_font = nullptr;
}

}  // namespace

ToolkitFont::~ToolkitFont() {
  // This has to come before DeleteObject, and it also clears the remembered handle, which a later
  // font could otherwise be given and be mistaken for already selected.
  ReleaseMeasuringFont(font);
  if (font != nullptr && owns_font) pw::DeleteObject(font);
}

// Answers a negative height, which GDI reads as character height without internal leading.
int tk_FontHeight(pw::HDC dc, int points, int flags) {
  if (flags & 2) {
    int pixels = pw::GetDeviceCaps(dc, pw::VERTRES);
    int mm = pw::GetDeviceCaps(dc, pw::VERTSIZE);
    if (mm <= 0) mm = 1;
    // The fraction is cut off, not rounded: 1080 pixels over 300 mm at 10 points is 12.7 and gives
    // -12.
    return -static_cast<int>(static_cast<double>(pixels) / mm * points * 0.35277777777777775);
  }
  // MulDiv rounds to nearest: 8 points at 96 dots per inch is 10.67 and gives -11.
  return -pw::MulDiv(points, pw::GetDeviceCaps(dc, pw::LOGPIXELSY), 72);
}

std::unique_ptr<ToolkitFont> tk_CreateFont(ToolkitView* view, std::string_view face, int points, int italic,
                                           int bold, int flags, int charset_code) {
  pw::HWND window = view != nullptr ? view->window() : nullptr;
  pw::LOGFONTW lf;
  if (window != nullptr) {
    pw::WindowDC dc(window);
    lf.lfHeight = tk_FontHeight(dc, points, flags);
  } else {
    lf.lfHeight = tk_FontHeight(MeasuringDc(), points, flags);
  }
  lf.lfCharSet = CharsetOf(charset_code, face);
  std::u16string wide_face = tk_Widen(face);
  // lfFaceName has room for 32 units including the terminator, so longer names are cut to 31.
  wide_face.resize(std::min<size_t>(wide_face.size(), 31));
  std::copy(wide_face.begin(), wide_face.end(), lf.lfFaceName);
  lf.lfWeight = bold ? pw::FW_BOLD : pw::FW_NORMAL;
  lf.lfItalic = italic ? 1 : 0;
  auto record = std::make_unique<ToolkitFont>();
  // Only a fixed-mode font that is bold or italic gets these three fields set here; other records
  // keep their defaults.
  if ((flags & 1) && (bold || italic)) {
    pw::HFONT probe = pw::CreateFontIndirectW(&lf);
    pw::TEXTMETRICW tm;
    {
      pw::HDC measure = MeasuringDc();
      pw::Selection selected(measure, probe);
      pw::GetTextMetricsW(measure, &tm);
    }
    // The inner block has ended, so the probe is no longer selected in the measuring context when
    // it is deleted.
    pw::DeleteObject(probe);
    record->fixed_advance = tm.tmAveCharWidth;
    record->baseline = tm.tmAscent + tm.tmExternalLeading - 1;
    record->descent_plus_one = tm.tmDescent + 1;
  }
  record->font = pw::CreateFontIndirectW(&lf);
  record->metrics = MetricsOf(record->font);
  record->fixed_mode = flags & 1;
  return record;
}

std::unique_ptr<ToolkitFont> tk_CreateStockFont(int mode) {
  auto record = std::make_unique<ToolkitFont>();
  record->font = static_cast<pw::HFONT>(pw::GetStockObject(pw::SYSTEM_FIXED_FONT));
  // Stock objects belong to the system; this keeps the destructor from deleting the font.
  record->owns_font = false;
  record->metrics = MetricsOf(record->font);
  record->fixed_mode = mode;
  return record;
}

// Takes ownership, so the record ends here; a null pointer is accepted.
int tk_DeleteFont(std::unique_ptr<ToolkitFont> font) {
  font.reset();
  return 0;
}

void tk_GetTextExtent(const ToolkitFont* font, std::string_view text, int& width, int& height) {
  width = height = 0;
  pw::HDC dc = MeasuringDc();
  // Measuring runs on the window thread only; the buffer outlives each
  // call so that a view measuring thousands of names allocates once.
  static std::u16string wide;
  tk_WidenInto(text, wide);
  pw::SIZE size{0, 0};
  // A null font measures in the system font.
  SelectForMeasuring(dc, font != nullptr ? font->font : nullptr);
  pw::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  width = size.cx;
  height = size.cy;
}

void tk_GetFontMetrics(const ToolkitFont* font, int& average_width, int& line_height, int& baseline,
                       int& descent_plus_one) {
  average_width = line_height = baseline = descent_plus_one = 0;
  if (font == nullptr) return;
  const pw::TEXTMETRICW& tm = font->metrics;
  average_width = tm.tmAveCharWidth;
  baseline = tm.tmAscent + tm.tmExternalLeading - 1;
  descent_plus_one = tm.tmDescent + 1;
  // The one taken from the baseline and the one added to the descent cancel out: ascent 11,
  // descent 3 and no leading give 10 + 4 = 14.
  line_height = baseline + descent_plus_one;
}

void tk_GetDisplayMetrics(int& vertical_pixels, int& vertical_mm, int& horizontal_pixels, int& horizontal_mm) {
  // A null window stands for the whole screen.
  pw::WindowDC dc(nullptr);
  vertical_pixels = pw::GetDeviceCaps(dc, pw::VERTRES);
  vertical_mm = pw::GetDeviceCaps(dc, pw::VERTSIZE);
  horizontal_pixels = pw::GetDeviceCaps(dc, pw::HORZRES);
  horizontal_mm = pw::GetDeviceCaps(dc, pw::HORZSIZE);
}

void tk_CreateToolkitFont(pw::HWND frame) {
  ToolkitFontState& f = Font();
  // Later calls keep the first font, even for another frame, until tk_ForgetToolkitFont runs.
  if (f.font != nullptr) return;
  pw::TEXTMETRICW tm;
  {
    pw::WindowDC dc(frame);
    f.font = pw::CreateFontW(tk_FontHeight(dc, 8, 0), 0, 0, 0, pw::FW_NORMAL, 0, 0, 0, pw::ANSI_CHARSET, 0, 0, 0, 0,
                             u"MS Sans Serif");
    pw::Selection selected(dc, f.font);
    pw::GetTextMetricsW(dc, &tm);
  }
  f.char_width = tm.tmAveCharWidth;
  // Line height includes external leading and char_height does not: a height of 13 with leading 3
  // gives 16 and 13.
  f.line_height = tm.tmHeight + tm.tmExternalLeading;
  f.char_height = tm.tmHeight;
}

pw::HFONT tk_ToolkitFont() { return Font().font; }
int tk_ToolkitCharWidth() { return Font().char_width; }
int tk_ToolkitLineHeight() { return Font().line_height; }
int tk_ToolkitCharHeight() { return Font().char_height; }

void tk_ForgetToolkitFont() {
  ToolkitFontState& f = Font();
  ReleaseMeasuringFont(f.font);
  if (f.font != nullptr) pw::DeleteObject(f.font);
  // Clearing the state lets tk_CreateToolkitFont build a new font; handles obtained earlier from
  // tk_ToolkitFont are no longer valid.
  f = ToolkitFontState{};
}
