// Text drawing speed: 100,000 runs of 20 characters in 8-point Liberation
// Sans, with pw into a memory bitmap and with Xft into a pixmap on the X
// server (synchronised at the end, so the server's work counts).
#include <benchmark/benchmark.h>

#include "platform/core/gdi.h"
#include "platform/core/headless.h"
#include "platform/core/paint.h"

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

namespace {

// Draws the same 20-character label 100,000 times a round through two text systems, so that their
// rates can be compared. Each benchmark prepares its surface and font before the timed loop, which
// holds only the drawing and one closing step that makes the work count. Items are runs of text,
// not characters.
constexpr int kRuns = 100000;
constexpr char16_t kText[] = u"Product window label";
// Has to match both copies of the label. Xft counts bytes where this counts characters, which
// agree because the text is plain ASCII.
constexpr int kLength = 20;

void PwText(benchmark::State& state) {
  pw::UseHeadless();
  pw::HDC dc = pw::CreateCompatibleDC(nullptr);
  pw::HBITMAP bitmap = pw::CreateBitmap(200, 20, 1, 32, nullptr);
  pw::SelectObject(dc, bitmap);
  // Eight points at 96 dots per inch are 10.67 pixels, rounded to 11, the same size that XftText
  // asks for.
  pw::HFONT font = pw::CreateFontW(-11, 0, 0, 0, pw::FW_NORMAL, 0, 0, 0, pw::ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
  pw::SelectObject(dc, font);
  pw::SetBkMode(dc, pw::TRANSPARENT);
  for (auto _ : state) {
    for (int i = 0; i < kRuns; ++i) pw::TextOutW(dc, 2, 2, kText, kLength);
    benchmark::DoNotOptimize(pw::GetPixel(dc, 5, 5));
  }
  state.SetItemsProcessed(state.iterations() * kRuns);
}
BENCHMARK(PwText)->Unit(benchmark::kMillisecond);

void XftText(benchmark::State& state) {
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    state.SkipWithError("no X display: run under scripts/with-xvfb");
    // After SkipWithError this loop runs no rounds, and the return keeps the null display from
    // being used below.
    for (auto _ : state) {
    }
    return;
  }
  int screen = DefaultScreen(dpy);
  Pixmap pixmap = XCreatePixmap(dpy, RootWindow(dpy, screen), 200, 20, static_cast<unsigned>(DefaultDepth(dpy, screen)));
  XftDraw* draw = XftDrawCreate(dpy, pixmap, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen));
  XftFont* font = XftFontOpen(dpy, screen, XFT_FAMILY, XftTypeString, "Liberation Sans", XFT_PIXEL_SIZE, XftTypeDouble,
                              11.0, nullptr);
  XftColor black;
  XRenderColor rc{0, 0, 0, 0xFFFF};
  XftColorAllocValue(dpy, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen), &rc, &black);
  const FcChar8* text = reinterpret_cast<const FcChar8*>("Product window label");
  for (auto _ : state) {
    // Xft takes y as the baseline, so 12 leaves room for the letters above it within the 20-pixel
    // height.
    for (int i = 0; i < kRuns; ++i) XftDrawStringUtf8(draw, &black, font, 2, 12, text, kLength);
    XSync(dpy, False);
  }
  state.SetItemsProcessed(state.iterations() * kRuns);
  // Everything made on the connection is released before the display is closed, since each of
  // these calls still needs it.
  XftColorFree(dpy, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen), &black);
  XftFontClose(dpy, font);
  XftDrawDestroy(draw);
  XFreePixmap(dpy, pixmap);
  XCloseDisplay(dpy);
}
BENCHMARK(XftText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
