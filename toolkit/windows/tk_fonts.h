// The toolkit's font records, the toolkit font and text measuring.
//
// A ToolkitFont owns its font handle. In fixed-advance mode (flags bit 1)
// a bold or italic font keeps the measures of its plain cell so that
// columns of mixed styles line up.
#pragma once

#include <memory>
#include <string_view>

#include "platform/core/gdi.h"
#include "platform/base/pw_types.h"

class ToolkitView;

struct ToolkitFont {
  ToolkitFont() = default;
  ~ToolkitFont();
  ToolkitFont(const ToolkitFont&) = delete;
  ToolkitFont& operator=(const ToolkitFont&) = delete;

  pw::HFONT font = nullptr;
  int fixed_advance = 0;
  int baseline = 0;          // ascent + external leading - 1
  int descent_plus_one = 0;  // descent + 1
  pw::TEXTMETRICW metrics;
  int fixed_mode = 0;
  bool owns_font = true;  // the stock font is not deleted
};

// The character-set codes of tk_CreateFont; any other code is ANSI.
enum : int {
  TK_CHARSET_ANSI = 0,  // symbol for the face "Symbol"
  TK_CHARSET_GREEK = 6,
  TK_CHARSET_RUSSIAN = 9,
  TK_CHARSET_SYMBOL = 15,
};

// Character sets by TK_CHARSET_ code. Flags bit 2: points are taken as
// printer's points through the device's millimetres; bit 1: fixed advance.
std::unique_ptr<ToolkitFont> tk_CreateFont(ToolkitView* view, std::string_view face, int points, int italic,
                                           int bold, int flags, int charset_code);
std::unique_ptr<ToolkitFont> tk_CreateStockFont(int mode);
int tk_DeleteFont(std::unique_ptr<ToolkitFont> font);
// The height asked of a font of so many points on a device context.
int tk_FontHeight(pw::HDC dc, int points, int flags);

void tk_GetTextExtent(const ToolkitFont* font, std::string_view text, int& width, int& height);
void tk_GetFontMetrics(const ToolkitFont* font, int& average_width, int& line_height, int& baseline,
                       int& descent_plus_one);
void tk_GetDisplayMetrics(int& vertical_pixels, int& vertical_mm, int& horizontal_pixels, int& horizontal_mm);

// The toolkit font: "MS Sans Serif" 8 points on the main frame's device
// context, made with the main frame and set on every view; its three
// measures. Null and zeros before it is made.
void tk_CreateToolkitFont(pw::HWND frame);
pw::HFONT tk_ToolkitFont();
int tk_ToolkitCharWidth();
int tk_ToolkitLineHeight();
int tk_ToolkitCharHeight();
