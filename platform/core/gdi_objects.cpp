// The object table, stock objects, SelectObject and DeleteObject, memory
// contexts and the state a context keeps.
#include "platform/core/gdi_objects.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <utility>

#include "platform/core/paint.h"
#include "platform/core/state.h"

namespace pw {

using namespace detail;

namespace {

// Handle values start here, so null and small integers cast to a handle fall below the range and
// are told apart from table entries.
constexpr std::uintptr_t kObjectBase = 0x1000000;

std::uintptr_t Raw(HGDIOBJ h) { return reinterpret_cast<std::uintptr_t>(h); }

// Turns a handle of any kind into its table entry, or null when the value is out of range or the
// entry is deleted. The pointer leads into a vector: an AddObject that grows the table moves the
// entries, so don't hold the pointer across one.
GdiObject* AnyObject(HGDIOBJ h) {
  std::uintptr_t v = Raw(h);
  GdiTable& t = Gdi();
  // The lower bound is tested first because the subtraction is unsigned: a handle below the base
  // would wrap to a huge index.
  if (v < kObjectBase || v - kObjectBase >= t.objects.size()) return nullptr;
  GdiObject& o = t.objects[v - kObjectBase];
  return o.deleted ? nullptr : &o;
}

// Brushes live outside this table, so they are recognised by asking the brush code. NULL_BRUSH is
// compared by handle as a case of its own, next to the brushes BrushColor accepts.
bool IsBrush(HGDIOBJ h) {
  COLORREF c;
  return Raw(h) == Raw(GetStockBrush(NULL_BRUSH)) || BrushColor(static_cast<HBRUSH>(h), &c);
}

// Builds a stock object the first time GetStockObject is asked for it. The stock flag set here is
// what later makes DeleteObject leave it alone; a number with no case gets null and adds nothing
// to the table.
HGDIOBJ MakeStock(int which) {
  GdiObject o;
  o.stock = true;
  switch (which) {
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN:
      o.kind = ObjectKind::kPen;
      o.pen.lopnStyle = which == NULL_PEN ? PS_NULL : PS_SOLID;
      o.pen.lopnWidth.x = 1;
      o.pen.lopnColor = which == WHITE_PEN ? RGB(255, 255, 255) : RGB(0, 0, 0);
      break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT: {
      o.kind = ObjectKind::kFont;
      o.systemFixed = which == OEM_FIXED_FONT || which == ANSI_FIXED_FONT || which == SYSTEM_FIXED_FONT;
      // As in any LOGFONT, a positive height is that of the whole cell and a negative one that of
      // the characters alone: 16 is a cell height, -11 a character height.
      o.logFont.lfHeight = o.systemFixed ? 16 : -11;
      const char16_t* name = o.systemFixed ? u"Fixedsys" : u"MS Sans Serif";
      std::copy_n(name, std::char_traits<char16_t>::length(name), o.logFont.lfFaceName);
      break;
    }
    case DEFAULT_PALETTE: o.kind = ObjectKind::kPalette; break;
    default: return nullptr;
  }
  return AddObject(std::move(o));
}

// The 1 x 1 monochrome bitmap a new memory context holds.
HBITMAP StockBitmap() {
  GdiTable& t = Gdi();
  // The table starts with 18 stock slots, 0 to 17. The bitmap takes a nineteenth, index 18, which
  // GetStockObject refuses, so callers can't reach it by number.
  if (t.stock.size() < 19) t.stock.resize(19, nullptr);
  if (t.stock[18] == nullptr) {
    GdiObject o;
    o.kind = ObjectKind::kBitmap;
    o.stock = true;
    o.mono = true;
    o.bits.Resize(1, 1, 0);
    t.stock[18] = AddObject(std::move(o));
  }
  return static_cast<HBITMAP>(t.stock[18]);
}

// Looks through every open context for the handle. Brushes are not compared, since DeleteObject
// checks those itself, and neither are regions, which a context takes by value into its clip.
bool SelectedAnywhere(HGDIOBJ h) {
  for (auto& d : St().dcs) {
    if (d->pen == h || d->font == h || d->bitmap == h || d->palette == h) return true;
  }
  return false;
}

DeviceContext* Dc(HDC dc) { return FindDc(dc, nullptr); }

// What the context's clip is, named as a region kind.
int ClipKind(const DeviceContext& d) {
  if (d.clip.Empty()) return NULLREGION;
  return d.clip.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Moves a logical rectangle to surface coordinates. With the origin at (10, 20), the rectangle 0,
// 0, 5, 5 becomes 10, 20, 15, 25. GetClipBox applies the opposite shift.
RECT ToSurface(const DeviceContext& d, int left, int top, int right, int bottom) {
  RECT r{left, top, right, bottom};
  OffsetRect(&r, d.origin.x, d.origin.y);
  return r;
}

}  // namespace

namespace detail {

GdiTable& Gdi() {
  State& s = St();
  // The table is made on first use, so it needs no set-up call and starts afresh with each new
  // State.
  if (!s.gdi) s.gdi = std::make_unique<GdiTable>();
  return *s.gdi;
}

// Checks the kind as well as the handle, so a pen passed where a font is expected gives null and
// not a misread entry.
GdiObject* FindObject(HGDIOBJ handle, ObjectKind kind) {
  GdiObject* o = AnyObject(handle);
  return o != nullptr && o->kind == kind ? o : nullptr;
}

// The surface returned lies inside the table entry, so it is good only until the bitmap is deleted
// or AddObject grows the table. On failure mono is left untouched; callers set it to false
// beforehand.
Surface* BitmapSurface(HBITMAP bitmap, bool* mono) {
  GdiObject* o = FindObject(bitmap, ObjectKind::kBitmap);
  if (o == nullptr) return nullptr;
  if (mono != nullptr) *mono = o->mono;
  return &o->bits;
}

HGDIOBJ AddObject(GdiObject object) {
  GdiTable& t = Gdi();
  // Freed slots are reused last in, first out. The whole entry is overwritten, which also clears
  // the deleted flag DeleteObject left there.
  if (!t.free.empty()) {
    const std::size_t slot = t.free.back();
    t.free.pop_back();
    t.objects[slot] = std::move(object);
    return reinterpret_cast<HGDIOBJ>(kObjectBase + slot);
  }
  t.objects.push_back(std::move(object));
  return reinterpret_cast<HGDIOBJ>(kObjectBase + t.objects.size() - 1);
}

FontFace& FaceOf(DeviceContext& dc) {
  GdiObject* f = FindObject(dc.font, ObjectKind::kFont);
  // A context whose font handle no longer resolves falls back to the system font. That lookup
  // finds an entry because stock objects are never marked deleted.
  if (f == nullptr) f = FindObject(GetStockObject(SYSTEM_FONT), ObjectKind::kFont);
  // The face is opened at the first use of the font and kept in the font object, so every context
  // that selects the same font shares it and later calls skip the provider.
  if (!f->face) {
    FontRequest r;
    r.face = ToUtf8(f->logFont.lfFaceName);
    r.height = f->logFont.lfHeight;
    r.weight = f->logFont.lfWeight;
    r.italic = f->logFont.lfItalic != 0;
    r.systemFixed = f->systemFixed;
    f->face = GetFontProvider().Open(r);
  }
  return *f->face;
}

// Gives a new context its default objects. The memory flag must be set before the call, since it
// decides whether the context also gets a bitmap and a clip of its own.
void InitDrawingState(DeviceContext& dc) {
  dc.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  dc.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  dc.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  dc.palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  if (dc.memory) {
    dc.bitmap = StockBitmap();
    // The visible area matches the 1 x 1 bitmap, so drawing before a real bitmap is selected can
    // touch one pixel at most.
    dc.visible = Region(RECT{0, 0, 1, 1});
    dc.clip = dc.visible;
  }
}

// Takes the clip as it stands now: a later change to the context's clip does not reach a painter
// already made. Since each part is cut to the surface here, the drawing methods can index pixels
// without further bounds checks.
Painter::Painter(DeviceContext& dc, Surface& surface, bool mono) : dc_(dc), surface_(surface), mono_(mono) {
  RECT bounds{0, 0, surface.width, surface.height};
  for (const RECT& r : dc.clip.Rects()) {
    RECT part;
    if (IntersectRect(&part, &r, &bounds)) clip_.push_back(part);
  }
  // UnionRect ignores an empty rectangle, so the first part replaces the initial empty bounds and
  // does not stretch them to the corner at 0, 0.
  for (const RECT& part : clip_) UnionRect(&bounds_, &bounds_, &part);
}

// Callers pass pens through here first, because the drawing methods write the value they are given
// and would otherwise put colours on a monochrome surface.
std::uint32_t Painter::Ink(COLORREF c) const {
  std::uint32_t p = ToPixel(c);
  return mono_ ? ToMono(p) : p;
}

// Keeps one bounding rectangle and not a list: two dots in opposite corners mark everything
// between them as dirty.
void Painter::Touch(const RECT& r) { UnionRect(&dc_.dirty, &dc_.dirty, &r); }

// Draws x0 up to but not including x1 on row y, once for each clip rectangle it crosses. Modes
// that read the destination, such as XOR, rely on those rectangles not overlapping, or a pixel
// would be combined twice.
void Painter::Span(int y, int x0, int x1, std::uint32_t pen, int rop2) {
  for (const RECT& c : clip_) {
    if (y < c.top || y >= c.bottom) continue;
    int a = std::max(x0, static_cast<int>(c.left));
    int b = std::min(x1, static_cast<int>(c.right));
    if (a >= b) continue;
    std::uint32_t* row = &At(0, y);
    // A plain copy needs no look at the destination, so it goes to the bulk fill; the other modes
    // must combine pixel by pixel.
    if (rop2 == R2_COPYPEN) {
      FillPixels(row + a, b - a, pen);
    } else {
      for (int x = a; x < b; ++x) row[x] = ApplyRop2(rop2, pen, row[x]);
    }
    Touch(RECT{a, y, b, y + 1});
  }
}

void Painter::Dot(int x, int y, std::uint32_t pen, int rop2) { Span(y, x, x + 1, pen, rop2); }

void Painter::Box(const RECT& r, std::uint32_t pen, int rop2) {
  for (const RECT& c : clip_) {
    const int left = std::max(static_cast<int>(r.left), static_cast<int>(c.left));
    const int right = std::min(static_cast<int>(r.right), static_cast<int>(c.right));
    const int top = std::max(static_cast<int>(r.top), static_cast<int>(c.top));
    const int bottom = std::min(static_cast<int>(r.bottom), static_cast<int>(c.bottom));
    if (left >= right || top >= bottom) continue;
    for (int y = top; y < bottom; ++y) {
      std::uint32_t* row = &At(0, y);
      if (rop2 == R2_COPYPEN) {
        FillPixels(row + left, right - left, pen);
      } else {
        for (int x = left; x < right; ++x) row[x] = ApplyRop2(rop2, pen, row[x]);
      }
    }
    // Marked once per clip rectangle, after its rows are done, which is cheaper than a Touch for
    // each row as Span would make.
    Touch(RECT{left, top, right, bottom});
  }
}

void Painter::Column(int x, int y0, int y1, std::uint32_t pen, int rop2) {
  for (const RECT& c : clip_) {
    if (x < c.left || x >= c.right) continue;
    const int a = std::max(y0, static_cast<int>(c.top));
    const int b = std::min(y1, static_cast<int>(c.bottom));
    if (a >= b) continue;
    // Pixels of a column lie a full row apart in memory, so FillPixels can't be used even for a
    // copy.
    for (int y = a; y < b; ++y) {
      std::uint32_t& pixel = At(x, y);
      pixel = rop2 == R2_COPYPEN ? pen : ApplyRop2(rop2, pen, pixel);
    }
    Touch(RECT{x, a, x + 1, b});
  }
}

bool Painter::Visible(int x, int y) const {
  for (const RECT& c : clip_) {
    if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) return true;
  }
  return false;
}

// A pixel is as wide as the C library's wide character, whose fill is
// written with vector stores; a plain loop over 32-bit words is not
// vectorised at this build's optimisation level, and views fill most of
// the window on every paint.
static_assert(sizeof(wchar_t) == sizeof(std::uint32_t), "a pixel fills as a wide character");
void FillPixels(std::uint32_t* first, int count, std::uint32_t pixel) {
  // A negative count would turn into an enormous size_t in the cast below, so it has to be stopped
  // here.
  if (count <= 0) return;
  std::wmemset(reinterpret_cast<wchar_t*>(first), static_cast<wchar_t>(pixel), static_cast<std::size_t>(count));
}

std::uint32_t ApplyRop2(int mode, std::uint32_t pen, std::uint32_t dst) {
  // Mode - 1 is the truth table: bit (pen << 1 | destination).
  unsigned table = static_cast<unsigned>(mode - 1) & 0xF;
  // R2_XORPEN is 7, giving table 6: bits 1 and 2 are set, so the result is (~pen & dst) | (pen &
  // ~dst), an exclusive or. R2_COPYPEN is 13, giving 12: bits 2 and 3, which together yield the
  // pen.
  std::uint32_t out = 0;
  if (table & 1) out |= ~pen & ~dst;
  if (table & 2) out |= ~pen & dst;
  if (table & 4) out |= pen & ~dst;
  if (table & 8) out |= pen & dst;
  // The complements above set the unused top byte; masking keeps pixels in the 0x00RRGGBB form
  // that the rest of the code compares and stores.
  return out & 0xFFFFFF;
}

std::uint32_t ApplyRop3(std::uint8_t index, std::uint32_t pat, std::uint32_t src, std::uint32_t dst) {
  // These four results are constants or plain copies, so they skip the loop. The loop would give
  // the same answer for pixels with a clear top byte.
  switch (index) {
    case 0xCC: return src;
    case 0xF0: return pat;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    default: break;
  }
  std::uint32_t out = 0;
  // Each set bit of the index adds one combination, numbered pattern * 4 + source * 2 +
  // destination. For 0x5A, bits 1, 3, 4 and 6 are set: source appears both ways in each pair and
  // drops out, leaving pattern XOR destination.
  for (int bit = 0; bit < 8; ++bit) {
    if (!(index & (1u << bit))) continue;
    std::uint32_t p = (bit & 4) ? pat : ~pat;
    std::uint32_t s = (bit & 2) ? src : ~src;
    std::uint32_t d = (bit & 1) ? dst : ~dst;
    out |= p & s & d;
  }
  return out & 0xFFFFFF;
}

// Entry point for drawing: finds the context and its surface and builds a painter for them. The
// painter holds references to both, so use the Target briefly and don't keep it while contexts or
// bitmaps are created or deleted.
Target OpenTarget(HDC dc) {
  Target t;
  Surface* surface = nullptr;
  DeviceContext* d = FindDc(dc, &surface);
  if (d == nullptr) return t;
  bool mono = false;
  // Only a memory context can have a monochrome surface; for others the flag stays false.
  if (d->memory) BitmapSurface(d->bitmap, &mono);
  t.dc = d;
  t.paint.emplace(*d, *surface, mono);
  return t;
}

}  // namespace detail

HGDIOBJ GetStockObject(int which) {
  // Brushes are handed over before this table is touched, because their stock handles belong to
  // the brush code.
  if (which >= WHITE_BRUSH && which <= NULL_BRUSH) return GetStockBrush(which);
  GdiTable& t = Gdi();
  if (which < 0 || which >= 18) return nullptr;
  // Made on demand and then remembered, so repeated calls return the same handle and handles can
  // be compared directly.
  if (t.stock[static_cast<size_t>(which)] == nullptr) t.stock[static_cast<size_t>(which)] = MakeStock(which);
  return t.stock[static_cast<size_t>(which)];
}

HPEN CreatePen(int style, int width, COLORREF color) {
  GdiObject o;
  o.kind = ObjectKind::kPen;
  // A style other than dash, dot or null becomes solid, so the drawing code meets just four
  // styles.
  o.pen.lopnStyle = static_cast<UINT>(style == PS_DASH || style == PS_DOT || style == PS_NULL ? style : PS_SOLID);
  // Width 0, which asks for the thinnest line, is stored as 1, as is a negative width.
  o.pen.lopnWidth.x = std::max(1, width);
  // Styled lines are one pixel wide whatever the width asked.
  if (style == PS_DASH || style == PS_DOT) o.pen.lopnWidth.x = 1;
  o.pen.lopnColor = color & 0x00FFFFFF;
  return static_cast<HPEN>(AddObject(std::move(o)));
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (font == nullptr) return nullptr;
  GdiObject o;
  o.kind = ObjectKind::kFont;
  o.logFont = *font;
  // The caller's face name may fill all 32 characters; forcing the last to zero keeps ToUtf8 in
  // FaceOf from reading past the array.
  o.logFont.lfFaceName[31] = 0;
  return static_cast<HFONT>(AddObject(std::move(o)));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char16_t* face) {
  LOGFONTW lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight == 0 ? FW_NORMAL : weight;
  lf.lfItalic = static_cast<BYTE>(italic != 0);
  lf.lfUnderline = static_cast<BYTE>(underline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face != nullptr) {
    // Longer names are cut to 31 characters, leaving the last element for the terminator that
    // CreateFontIndirectW writes.
    size_t n = std::min<size_t>(std::char_traits<char16_t>::length(face), 31);
    std::copy_n(face, n, lf.lfFaceName);
  }
  return CreateFontIndirectW(&lf);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  UINT depth = planes * bitsPerPixel;
  // Only 1 and 32 bits per pixel are accepted. The area is multiplied as long long because two
  // large ints would overflow, and is capped at 1 << 26 pixels: 8192 x 8192 is just allowed.
  if (width <= 0 || height <= 0 || (depth != 1 && depth != 32) || static_cast<long long>(width) * height > (1 << 26)) {
    return nullptr;
  }
  GdiObject o;
  o.kind = ObjectKind::kBitmap;
  o.mono = depth == 1;
  o.bits.Resize(width, height, 0);
  if (bits != nullptr) {
    const auto* bytes = static_cast<const std::uint8_t*>(bits);
    if (o.mono) {
      // Monochrome rows are padded to 16 bits: a width of 10 takes 2 bytes a row, a width of 17
      // takes 4.
      size_t stride = static_cast<size_t>((width + 15) / 16) * 2;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          // The leftmost pixel is the highest bit of its byte. Pixel x = 10 is in byte 1, shifted
          // right by 5.
          bool on = (bytes[y * stride + static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1;
          o.bits.pixels[static_cast<size_t>(y) * width + x] = on ? 0xFFFFFFu : 0u;
        }
      }
    } else {
      // Rows of 32-bit pixels have no padding, so the caller's buffer must hold width * height * 4
      // bytes. The loop after the copy clears the top byte, which may carry alpha.
      std::memcpy(o.bits.pixels.data(), bytes, o.bits.pixels.size() * sizeof(std::uint32_t));
      for (auto& p : o.bits.pixels) p &= 0xFFFFFF;
    }
  }
  return static_cast<HBITMAP>(AddObject(std::move(o)));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  DeviceContext* d = Dc(dc);
  bool mono = false;
  // The depth follows the bitmap now selected. A fresh memory context holds the 1 x 1 monochrome
  // one, so asking with it gives a monochrome bitmap; a null or dead context gives 32 bits.
  if (d != nullptr && d->memory) BitmapSurface(d->bitmap, &mono);
  return CreateBitmap(width, height, 1, mono ? 1 : 32, nullptr);
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (palette == nullptr) return nullptr;
  GdiObject o;
  o.kind = ObjectKind::kPalette;
  // The entries passed in are not kept: the object is just a handle that SelectPalette can accept
  // and return.
  return static_cast<HPALETTE>(AddObject(std::move(o)));
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  GdiObject o;
  o.kind = ObjectKind::kRegion;
  // Corners may come in any order: 30, 5, 10, 20 is stored as left 10, top 5, right 30, bottom 20.
  o.region = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  return static_cast<HRGN>(AddObject(std::move(o)));
}

// Puts an object in the slot for its kind and returns the one it replaces, which callers select
// again before deleting their own. Null means nothing was changed.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DeviceContext* d = Dc(dc);
  if (d == nullptr || object == nullptr) return nullptr;
  // Must come before the table lookup, because brush handles are not entries of this table.
  if (IsBrush(object)) {
    HGDIOBJ old = d->brush;
    d->brush = static_cast<HBRUSH>(object);
    return old;
  }
  GdiObject* o = AnyObject(object);
  if (o == nullptr) return nullptr;
  HGDIOBJ old = nullptr;
  switch (o->kind) {
    case ObjectKind::kPen:
      old = d->pen;
      d->pen = static_cast<HPEN>(object);
      break;
    case ObjectKind::kFont:
      old = d->font;
      d->font = static_cast<HFONT>(object);
      break;
    case ObjectKind::kBitmap: {
      // Only a memory context takes a bitmap, and a bitmap is in one
      // context at a time.
      if (!d->memory || (object != d->bitmap && !o->stock && SelectedAnywhere(object))) return nullptr;
      old = d->bitmap;
      d->bitmap = static_cast<HBITMAP>(object);
      // The drawable area takes the size of the new bitmap, and any clip set for the previous one
      // is dropped. Clip calls therefore belong after the bitmap is selected.
      d->visible = Region(RECT{0, 0, o->bits.width, o->bits.height});
      d->clip = d->visible;
      break;
    }
    case ObjectKind::kRegion: SelectClipRgn(dc, static_cast<HRGN>(object)); return reinterpret_cast<HGDIOBJ>(SIMPLEREGION);
    case ObjectKind::kPalette: return nullptr;
  }
  return old;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  DeviceContext* d = Dc(dc);
  if (d == nullptr) return nullptr;
  switch (type) {
    case OBJ_PEN: return d->pen;
    case OBJ_BRUSH: return d->brush;
    case OBJ_FONT: return d->font;
    case OBJ_BITMAP: return d->bitmap;
    default: return nullptr;
  }
}

BOOL DeleteObject(HGDIOBJ object) {
  if (object == nullptr) return FALSE;
  if (IsBrush(object)) {
    // A brush still selected in some context is refused, so no context is left drawing with a
    // freed one.
    for (auto& d : St().dcs) {
      if (d->brush == object) return FALSE;
    }
    // Stock and system-colour brushes are never freed and say so.
    COLORREF c;
    bool ownBrush = DeleteBrush(static_cast<HBRUSH>(object)) != 0;
    return ownBrush || BrushColor(static_cast<HBRUSH>(object), &c) || object == GetStockBrush(NULL_BRUSH) ? TRUE : FALSE;
  }
  GdiObject* o = AnyObject(object);
  if (o == nullptr) return FALSE;
  // Reports success without freeing anything, so programs may delete stock objects and the shared
  // handles stay valid.
  if (o->stock) return TRUE;
  if (SelectedAnywhere(object)) return FALSE;
  // The entry stays in the vector so that other handles keep their index. Its pixels and its hold
  // on the font face are released at once, as the slot may wait long for reuse.
  o->deleted = true;
  o->bits = Surface();
  o->face.reset();
  Gdi().free.push_back(Raw(object) - kObjectBase);
  return TRUE;
}

int GetObjectW(HGDIOBJ object, int size, void* out) {
  GdiObject* o = AnyObject(object);
  if (o == nullptr) return 0;
  // Shared size rule: a null buffer asks for the size needed, a buffer too small gets 0 and is
  // left untouched, and a larger one is filled with just the structure.
  auto give = [&](const auto& value) {
    int need = static_cast<int>(sizeof(value));
    if (out == nullptr) return need;
    if (size < need) return 0;
    std::memcpy(out, &value, sizeof(value));
    return need;
  };
  switch (o->kind) {
    case ObjectKind::kPen: return give(o->pen);
    case ObjectKind::kFont: return give(o->logFont);
    case ObjectKind::kBitmap: {
      BITMAP bm;
      bm.bmWidth = o->bits.width;
      bm.bmHeight = o->bits.height;
      bm.bmBitsPixel = static_cast<WORD>(o->mono ? 1 : 32);
      // Uses the same row padding as CreateBitmap: 10 pixels wide is 2 bytes a row in monochrome
      // and 40 in colour.
      bm.bmWidthBytes = o->mono ? ((o->bits.width + 15) / 16) * 2 : o->bits.width * 4;
      return give(bm);
    }
    default: return 0;
  }
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  DeviceContext* d = Dc(dc);
  if (d == nullptr || FindObject(palette, ObjectKind::kPalette) == nullptr) return nullptr;
  HPALETTE old = d->palette;
  d->palette = palette;
  return old;
}

// Realizing changes no palette entries, hence 0 for a live context. The all-ones value is the
// error return.
UINT RealizePalette(HDC dc) { return Dc(dc) != nullptr ? 0 : static_cast<UINT>(-1); }

HDC CreateCompatibleDC(HDC) {
  auto dc = std::make_unique<DeviceContext>();
  // Set before InitDrawingState, which otherwise would give the context no bitmap and no clip.
  dc->memory = true;
  InitDrawingState(*dc);
  return AddDc(std::move(dc));
}

BOOL DeleteDC(HDC dc) {
  State& s = St();
  auto it = std::find_if(s.dcs.begin(), s.dcs.end(), [&](const auto& d) { return d->handle == dc; });
  if (it == s.dcs.end()) return FALSE;
  // A context that is not a memory one is released through CloseDc, which owns that path.
  if (!(*it)->memory) {
    CloseDc(dc);
    return TRUE;
  }
  // Read out before the erase, which destroys the context. The bitmap is deleted only afterwards,
  // because DeleteObject refuses one that a context in the list still has selected.
  HBITMAP page = (*it)->pageBitmap;
  s.dcs.erase(it);
  if (page != nullptr) DeleteObject(page);
  return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
  SIZE screen = St().backend->ScreenSize();
  int dpi = St().backend->Dpi();
  DeviceContext* d = Dc(dc);
  // A context with a page resolution answers as a printer, with the page's size and dpi; any
  // other, even a null or dead one, gets the screen's values.
  bool page = d != nullptr && d->pageDpi > 0;
  if (page) {
    screen = d->pageSize;
    dpi = d->pageDpi;
  }
  switch (index) {
    case TECHNOLOGY: return page ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZRES: return screen.cx;
    case VERTRES: return screen.cy;
    // Pixels to millimetres at 25.4 to the inch, scaled by ten to stay in integers: 1920 pixels at
    // 96 dpi is 1920 * 254 / 960 = 508.
    case HORZSIZE: return MulDiv(screen.cx, 254, dpi * 10);
    case VERTSIZE: return MulDiv(screen.cy, 254, dpi * 10);
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case SIZEPALETTE: return 0;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT;
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    default: return 0;
  }
}

// MM_TEXT is the one mode supported, so it is also the previous mode that a successful call
// returns. Other modes get 0, the failure value.
int SetMapMode(HDC dc, int mode) { return Dc(dc) != nullptr && mode == MM_TEXT ? MM_TEXT : 0; }
int GetMapMode(HDC dc) { return Dc(dc) != nullptr ? MM_TEXT : 0; }

// A context's drawing attribute: `failed` for a dead context.
template <class T>
T SetField(HDC dc, T DeviceContext::*field, T value, T failed) {
  // Stores the new value and returns the old one in a single step, so callers can save an
  // attribute and put it back later.
  DeviceContext* d = Dc(dc);
  return d != nullptr ? std::exchange(d->*field, value) : failed;
}
template <class T>
T GetField(HDC dc, T DeviceContext::*field, T failed) {
  DeviceContext* d = Dc(dc);
  return d != nullptr ? d->*field : failed;
}

int SetROP2(HDC dc, int mode) {
  // Keeping the mode within R2_BLACK to R2_WHITE, 1 to 16, means mode - 1 in ApplyRop2 is a whole
  // four-bit table, 0 to 15.
  return mode < R2_BLACK || mode > R2_WHITE ? 0 : SetField(dc, &DeviceContext::rop2, mode, 0);
}
int GetROP2(HDC dc) { return GetField(dc, &DeviceContext::rop2, 0); }
int SetBkMode(HDC dc, int mode) {
  return mode != OPAQUE && mode != TRANSPARENT ? 0 : SetField(dc, &DeviceContext::bkMode, mode, 0);
}
int GetBkMode(HDC dc) { return GetField(dc, &DeviceContext::bkMode, 0); }
COLORREF SetBkColor(HDC dc, COLORREF color) {
  // The top byte is cleared, so a stored colour can never equal CLR_INVALID and a caller can tell
  // failure from a previous colour.
  return SetField(dc, &DeviceContext::bkColor, color & 0x00FFFFFF, CLR_INVALID);
}
COLORREF GetBkColor(HDC dc) { return GetField(dc, &DeviceContext::bkColor, CLR_INVALID); }
COLORREF SetTextColor(HDC dc, COLORREF color) {
  return SetField(dc, &DeviceContext::textColor, color & 0x00FFFFFF, CLR_INVALID);
}
COLORREF GetTextColor(HDC dc) { return GetField(dc, &DeviceContext::textColor, CLR_INVALID); }
UINT SetTextAlign(HDC dc, UINT align) {
  return SetField(dc, &DeviceContext::textAlign, align, static_cast<UINT>(-1));
}
UINT GetTextAlign(HDC dc) { return GetField(dc, &DeviceContext::textAlign, static_cast<UINT>(-1)); }

BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
  DeviceContext* d = Dc(dc);
  if (d == nullptr) return FALSE;
  // The old position is copied out before it is overwritten; a null pointer means the caller
  // doesn't want it.
  if (old != nullptr) *old = d->position;
  d->position = POINT{x, y};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, POINT* out) {
  DeviceContext* d = Dc(dc);
  if (d == nullptr || out == nullptr) return FALSE;
  *out = d->position;
  return TRUE;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  DeviceContext* d = Dc(dc);
  if (d == nullptr) return ERROR;
  // Coordinates are logical and shifted to the surface first. The clip can only shrink here;
  // SelectClipRgn is the way to widen it again.
  d->clip.Intersect(ToSurface(*d, left, top, right, bottom));
  d->userClip = true;
  return ClipKind(*d);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  DeviceContext* d = Dc(dc);
  if (d == nullptr) return ERROR;
  // Cutting a hole in the middle of a rectangle leaves several pieces, so the result may become
  // COMPLEXREGION.
  d->clip.Subtract(ToSurface(*d, left, top, right, bottom));
  d->userClip = true;
  return ClipKind(*d);
}

int SelectClipRgn(HDC dc, HRGN region) {
  DeviceContext* d = Dc(dc);
  if (d == nullptr) return ERROR;
  // Starts again from the visible area, so a new region replaces the previous clip and doesn't
  // narrow it further. A null region stops here, which removes the program's clip.
  d->clip = d->visible;
  d->userClip = region != nullptr;
  if (region != nullptr) {
    GdiObject* o = FindObject(region, ObjectKind::kRegion);
    if (o == nullptr) return ERROR;
    // The rectangle is copied into the clip, so the region may be changed or deleted afterwards
    // without affecting the context.
    d->clip.Intersect(ToSurface(*d, o->region.left, o->region.top, o->region.right, o->region.bottom));
  }
  return ClipKind(*d);
}

int GetClipBox(HDC dc, RECT* out) {
  DeviceContext* d = Dc(dc);
  if (d == nullptr || out == nullptr) return ERROR;
  *out = d->clip.Bounds();
  // Shifts back to logical coordinates, undoing ToSurface. An empty box is left as it is.
  if (!IsRectEmpty(out)) OffsetRect(out, -d->origin.x, -d->origin.y);
  return ClipKind(*d);
}

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  // The product of two ints always fits in 64 bits, so no precision is lost before the division.
  long long product = static_cast<long long>(number) * numerator;
  bool negative = (product < 0) != (denominator < 0);
  long long a = product < 0 ? -product : product;
  long long b = denominator < 0 ? -static_cast<long long>(denominator) : denominator;
  // Works on magnitudes and restores the sign at the end: -7 * 1 / 2 gives (7 + 1) / 2 = 4,
  // returned as -4, where plain integer division would give -3.
  long long q = (a + b / 2) / b;  // halves round away from zero
  return static_cast<int>(negative ? -q : q);
}

}  // namespace pw
