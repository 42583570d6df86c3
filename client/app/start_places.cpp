// Where the client's windows go at the start when the layout file leaves
// them unplaced: apart from each other, so that every one shows whole.
#include <algorithm>

#include "base/text/rect.h"
#include "client/app/window_layout.h"

namespace {

int Width(const Rect& r) { return r.right - r.left + 1; }
int Height(const Rect& r) { return r.bottom - r.top + 1; }

// The window at x, y keeps its size up to what the screen leaves from
// there, and never becomes smaller than the least size; a place so far
// right or down that not even that is left moves back onto the screen.
void MoveWithin(Rect& r, int x, int y, int screen_width, int screen_height) {
  const int least_width = kLayoutLeastWidth;
  const int least_height = kLayoutLeastHeight;
  x = std::clamp(x, 0, std::max(0, screen_width - least_width));
  y = std::clamp(y, 0, std::max(0, screen_height - least_height));
  const int w = std::max(least_width, std::min(Width(r), screen_width - x));
  const int h = std::max(least_height, std::min(Height(r), screen_height - y));
  rect_FromSize(r, x, y, w, h);
}

}  // namespace

void layout_PlaceApart(Rect& product, Rect* version, Rect& log, const bool placed[3], int screen_width,
                       int screen_height) {
  if (!placed[0]) rect_FromSize(product, 0, 0, Width(product), Height(product));
  const int left = std::max(0, product.left);
  int below = product.bottom + 1;
  if (version != nullptr && !placed[1]) {
    const int beside = product.right + 1;
    // Beside the product window while at least a usable strip is left
    // there; narrower than that, a window would show nothing of its view.
    const int least_beside = std::min(Width(*version), 2 * static_cast<int>(kLayoutLeastWidth));
    if (screen_width - beside >= least_beside) {
      MoveWithin(*version, beside, std::max(0, product.top), screen_width, screen_height);
    } else {
      MoveWithin(*version, left, below, screen_width, screen_height);
      below = version->bottom + 1;
    }
  }
  if (!placed[2]) {
    // A screen too low for it below the others keeps the log whole at the
    // bottom of the screen: covering a little is better than a window cut
    // off by the screen's edge.
    const int top = std::min(below, std::max(0, screen_height - static_cast<int>(kLayoutLeastHeight)));
    MoveWithin(log, left, top, screen_width, screen_height);
  }
}
