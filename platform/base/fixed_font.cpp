// The fixed test font: metrics that never change, so pixel tests can say
// exactly where text lands.
#include <memory>

#include "platform/base/font_provider.h"

namespace pw {

namespace {

constexpr int kAdvance = 6;
constexpr int kAscent = 10;
constexpr int kDescent = 3;
constexpr int kInk = 5;

class FixedFace final : public FontFace {
 public:
  // One blank and one solid glyph are built here and shared by the whole character range, so the
  // references GlyphOf returns live as long as the face.
  FixedFace() {
    metrics_.ascent = kAscent;
    metrics_.descent = kDescent;
    metrics_.averageWidth = kAdvance;
    metrics_.maxWidth = kAdvance;
    metrics_.fixedPitch = true;
    blank_.advance = kAdvance;
    solid_.advance = kAdvance;
    solid_.top = kAscent;
    // Five inked columns in an advance of six leave a one-pixel gap: with pens at 0 and 6 the ink
    // covers columns 0-4 and 6-10.
    solid_.width = kInk;
    solid_.height = kAscent + kDescent;
    solid_.coverage.assign(static_cast<size_t>(kInk) * (kAscent + kDescent), 255);
  }
  const FontMetrics& Metrics() const override { return metrics_; }
  const Glyph& GlyphOf(char32_t c) override { return c <= 0x20 || c == 0x7F ? blank_ : solid_; }
  std::string FaceName() const override { return "Fixed"; }

 private:
  FontMetrics metrics_;
  Glyph blank_;
  Glyph solid_;
};

class FixedProvider final : public FontProvider {
 public:
  std::shared_ptr<FontFace> Open(const FontRequest&) override { return face_; }

 private:
  std::shared_ptr<FontFace> face_ = std::make_shared<FixedFace>();
};

// The function-local static is built on first use, so the slot exists even when another static's
// constructor asks for it.
std::unique_ptr<FontProvider>& Current() {
  static std::unique_ptr<FontProvider> provider;
  return provider;
}

}  // namespace

std::unique_ptr<FontProvider> MakeFixedFontProvider() { return std::make_unique<FixedProvider>(); }

// The returned reference ends when SetFontProvider replaces the provider, so fetch it anew rather
// than keeping it.
FontProvider& GetFontProvider() {
  auto& p = Current();
  if (!p) p = MakeFreeTypeFontProvider();
  return *p;
}

// Passing null clears the slot, and the next GetFontProvider then builds a FreeType provider.
void SetFontProvider(std::unique_ptr<FontProvider> provider) { Current() = std::move(provider); }

}  // namespace pw
