// The FreeType provider: font files found through fontconfig, glyphs
// rendered as the face's own table of sizes asks (grid-fitted black and
// white where it says so, else grey-level antialiasing) and kept per face.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GASP_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "platform/base/font_provider.h"

namespace pw {

namespace {

constexpr const char* kSans = "DejaVu Sans";
constexpr const char* kMono = "DejaVu Sans Mono";
constexpr const char* kLiberation = "Liberation Sans";
// An empty or zero height asks for the toolkit's own size: 8 points at
// 96 pixels per inch.
constexpr int kDefaultHeight = -11;

bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string FamilyFor(const FontRequest& r) {
  if (r.systemFixed) return kMono;
  if (SameNoCase(r.face, "MS Sans Serif") || SameNoCase(r.face, "Arial")) return kLiberation;
  return kSans;
}

struct Match {
  std::string file;
  int index = 0;
};

// Asks fontconfig for the family; the answer counts only when it is that
// family (fontconfig always answers something).
// fontconfig's configuration, loaded once and given back at exit.
struct FontconfigHolder {
  bool ready = FcInit() != 0;
  ~FontconfigHolder() {
    if (ready) FcFini();
  }
};

std::optional<Match> FindFile(const std::string& family, int weight, bool italic) {
  static FontconfigHolder fontconfig;
  if (!fontconfig.ready) return std::nullopt;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* found = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (found == nullptr) return std::nullopt;
  std::optional<Match> out;
  FcChar8* file = nullptr;
  FcChar8* fam = nullptr;
  int index = 0;
  if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch &&
      FcPatternGetString(found, FC_FAMILY, 0, &fam) == FcResultMatch &&
      SameNoCase(reinterpret_cast<const char*>(fam), family)) {
    FcPatternGetInteger(found, FC_INDEX, 0, &index);
    out = Match{reinterpret_cast<const char*>(file), index};
  }
  FcPatternDestroy(found);
  return out;
}

std::optional<Match> Resolve(const FontRequest& r) {
  std::string family = FamilyFor(r);
  auto m = FindFile(family, r.weight, r.italic);
  if (!m && family != kSans) m = FindFile(kSans, r.weight, r.italic);
  return m;
}

struct LibraryHolder {
  FT_Library lib = nullptr;
  LibraryHolder() {
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
  }
  ~LibraryHolder() {
    if (lib != nullptr) FT_Done_FreeType(lib);
  }
};

// Faces keep the library alive: the provider holding them may be
// destroyed after any other static at exit.
std::shared_ptr<LibraryHolder> Library() {
  static auto holder = std::make_shared<LibraryHolder>();
  return holder;
}

int Round26(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }

class FreeTypeFace final : public FontFace {
 public:
  FreeTypeFace(std::shared_ptr<LibraryHolder> lib, FT_Face face, const FontRequest& r)
      : lib_(std::move(lib)), face_(face) {
    wantBold_ = r.weight >= 600 && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    wantItalic_ = r.italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    double units = face->units_per_EM;
    double up = os2 != nullptr && os2->usWinAscent != 0 ? os2->usWinAscent : face->ascender;
    double down = os2 != nullptr && os2->usWinDescent != 0 ? os2->usWinDescent : -face->descender;
    int height = r.height == 0 ? kDefaultHeight : r.height;
    // A positive height is the whole cell; a negative one the character
    // (em) height, the cell then being taller by the internal leading.
    double ppem = height < 0 ? -height : height * units / (up + down);
    int pixels = std::max(1, static_cast<int>(std::lround(ppem)));
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels));
    double scale = pixels / units;
    if (height > 0) {
      // The cell is exactly what was asked, shared in the face's proportion.
      metrics_.ascent = static_cast<int>(std::lround(height * up / (up + down)));
      metrics_.descent = height - metrics_.ascent;
    } else {
      metrics_.ascent = static_cast<int>(std::ceil(up * scale - 0.01));
      metrics_.descent = static_cast<int>(std::ceil(down * scale - 0.01));
    }
    metrics_.internalLeading = std::max(0, metrics_.ascent + metrics_.descent - pixels);
    metrics_.fixedPitch = FT_IS_FIXED_WIDTH(face) != 0;
    metrics_.maxWidth = static_cast<int>(std::lround(face->max_advance_width * scale));
    if (os2 != nullptr && os2->xAvgCharWidth > 0) {
      metrics_.averageWidth = static_cast<int>(std::lround(os2->xAvgCharWidth * scale));
    } else {
      metrics_.averageWidth = GlyphOf('x').advance;
    }
    if (wantBold_) {
      metrics_.averageWidth += 1;
      metrics_.maxWidth += 1;
    }
    if (wantItalic_) {
      // A slanted upright face: x' = x + 0.2 y.
      FT_Matrix shear{0x10000, 0x3333, 0, 0x10000};
      FT_Set_Transform(face_, &shear, nullptr);
    }
    name_ = face->family_name != nullptr ? face->family_name : "";
    // The face says per size whether grey levels help: at small sizes a
    // hinted face is meant to be drawn black and white on the pixel grid,
    // where grey smoothing blurs one-pixel stems (i, l) into grey blocks.
    const FT_Int gasp = FT_Get_Gasp(face_, static_cast<FT_UInt>(pixels));
    mono_ = gasp != FT_GASP_NO_TABLE && (gasp & FT_GASP_DO_GRAY) == 0 && (gasp & FT_GASP_DO_GRIDFIT) != 0;
  }
  ~FreeTypeFace() override { FT_Done_Face(face_); }
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;

  const FontMetrics& Metrics() const override { return metrics_; }
  std::string FaceName() const override { return name_; }

  const Glyph& GlyphOf(char32_t c) override {
    if (c < latin_.size()) {
      auto& slot = latin_[c];
      if (!slot) slot = Render(c);
      return *slot;
    }
    auto it = others_.find(c);
    if (it == others_.end()) it = others_.emplace(c, Render(c)).first;
    return it->second;
  }

 private:
  Glyph Render(char32_t c) {
    Glyph g;
    const FT_Int32 target = mono_ ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
    if (FT_Load_Char(face_, c, FT_LOAD_DEFAULT | target) != 0) return g;
    FT_GlyphSlot slot = face_->glyph;
    if (wantBold_) FT_GlyphSlot_Embolden(slot);
    if (FT_Render_Glyph(slot, mono_ ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return g;
    g.advance = Round26(slot->advance.x);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(slot->bitmap.width);
    g.height = static_cast<int>(slot->bitmap.rows);
    g.coverage.resize(static_cast<size_t>(g.width) * g.height);
    for (int y = 0; y < g.height; ++y) {
      const unsigned char* row = slot->bitmap.buffer + static_cast<std::ptrdiff_t>(y) * slot->bitmap.pitch;
      for (int x = 0; x < g.width; ++x) {
        // A black-and-white bitmap holds eight pixels a byte, the first in
        // the high bit.
        const bool bits = slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
        const unsigned char value = bits ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255 : row[x];
        g.coverage[static_cast<size_t>(y) * g.width + x] = value;
      }
    }
    return g;
  }

  std::shared_ptr<LibraryHolder> lib_;
  FT_Face face_;
  bool wantBold_ = false;
  bool wantItalic_ = false;
  bool mono_ = false;
  FontMetrics metrics_;
  std::string name_;
  std::array<std::optional<Glyph>, 256> latin_;
  std::unordered_map<char32_t, Glyph> others_;
};

class FreeTypeProvider final : public FontProvider {
 public:
  std::shared_ptr<FontFace> Open(const FontRequest& request) override {
    auto m = Resolve(request);
    std::shared_ptr<LibraryHolder> lib = Library();
    if (!m || lib->lib == nullptr) return Fallback();
    auto key = std::make_tuple(m->file, m->index, request.height, request.weight >= 600, request.italic);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(lib->lib, m->file.c_str(), m->index, &face) != 0) return Fallback();
    auto made = std::make_shared<FreeTypeFace>(lib, face, request);
    faces_.emplace(key, made);
    return made;
  }

 private:
  std::shared_ptr<FontFace> Fallback() {
    if (!fixed_) fixed_ = MakeFixedFontProvider();
    return fixed_->Open(FontRequest{});
  }

  std::map<std::tuple<std::string, int, int, bool, bool>, std::shared_ptr<FontFace>> faces_;
  std::unique_ptr<FontProvider> fixed_;
};

}  // namespace

std::unique_ptr<FontProvider> MakeFreeTypeFontProvider() { return std::make_unique<FreeTypeProvider>(); }

std::string FontFileFor(const FontRequest& request) {
  auto m = Resolve(request);
  return m ? m->file : std::string();
}

}  // namespace pw
