// Fonts behind one provider. A font request (face name, height, weight,
// italic) opens a face; a face answers its metrics and, per character, an
// 8-bit coverage mask placed against the pen position on the base line.
//
// Two providers exist: the fixed test font, whose metrics never change
// (every glyph advances 6 pixels; the cell is 13 high, ascent 10, descent
// 3; a visible character is a solid block 5 wide over the whole cell, a
// space or control character is blank), and the FreeType provider, which
// finds font files through fontconfig: "MS Sans Serif" and "Arial" open
// Liberation Sans, the system fixed font opens DejaVu Sans Mono, any other
// face DejaVu Sans. A face that cannot be opened falls back to DejaVu Sans
// and then to the fixed test font, so text always draws.
//
// The provider is process-wide and outlives backends: SetFontProvider
// swaps it (tests choose the fixed font for exact pixel tables); faces
// opened from the previous one stay valid as long as a font holds them.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace pw {

struct Glyph {
  int left = 0;     // from the pen position to the mask's first column
  int top = 0;      // from the base line up to the mask's first row
  int width = 0;
  int height = 0;
  int advance = 0;  // pixels to the next pen position
  std::vector<std::uint8_t> coverage;  // width x height, 0 (none) .. 255 (full)
};

struct FontMetrics {
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
  int externalLeading = 0;
  int averageWidth = 0;
  int maxWidth = 0;
  bool fixedPitch = false;
};

struct FontRequest {
  std::string face;   // UTF-8; empty for the default face
  int height = 0;     // as LOGFONT gives it: negative = character height, positive = cell height
  int weight = 400;
  bool italic = false;
  bool systemFixed = false;  // the system fixed font, whatever the face says
};

class FontFace {
 public:
  virtual ~FontFace() = default;
  virtual const FontMetrics& Metrics() const = 0;
  // The glyph of a character; the reference stays valid as long as the face.
  virtual const Glyph& GlyphOf(char32_t c) = 0;
  virtual std::string FaceName() const = 0;

  // The glyph's advance. Those of the first 256 characters are kept in a
  // table of their own: measuring a name (views measure every name they
  // hold) then costs a load a character.
  int AdvanceOf(char32_t c) {
    if (c >= advances_.size()) return GlyphOf(c).advance;
    int& advance = advances_[c];
    if (advance == kUnknown) advance = GlyphOf(c).advance;
    return advance;
  }

 private:
  static constexpr int kUnknown = std::numeric_limits<int>::min();
  static constexpr std::array<int, 256> Unknown() {
    std::array<int, 256> all{};
    all.fill(kUnknown);
    return all;
  }
  std::array<int, 256> advances_ = Unknown();
};

class FontProvider {
 public:
  virtual ~FontProvider() = default;
  // Never null: a provider that cannot open the face falls back.
  virtual std::shared_ptr<FontFace> Open(const FontRequest& request) = 0;
};

std::unique_ptr<FontProvider> MakeFixedFontProvider();
std::unique_ptr<FontProvider> MakeFreeTypeFontProvider();

// The process-wide provider (FreeType until told otherwise).
FontProvider& GetFontProvider();
void SetFontProvider(std::unique_ptr<FontProvider> provider);

// Which font file a face name resolves to (the FreeType provider's
// mapping), for tests and tools; empty when fontconfig finds none.
std::string FontFileFor(const FontRequest& request);

}  // namespace pw
