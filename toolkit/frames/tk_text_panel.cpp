/*
 * Keeps the log's lines as boxes in document coordinates and paints the part that the view shows.
 * New text and scroll events end in one drawing routine, which takes a view rectangle into the
 * document through the transform and draws the lines that touch it, so the transform has to change
 * before the painting. A resize is only noted when it arrives; layout, anchoring and repaint wait
 * for the next expose event.
 */
#include "toolkit/frames/tk_text_panel.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "base/names/line_format.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/windows/tk_fonts.h"
#include "toolkit/frames/tk_graphics.h"
#include "toolkit/windows/tk_palette.h"

namespace {

constexpr int kBackgroundColour = kTkWhite;

// Rounds halves away from zero, 2.5 to 3 and -2.5 to -3, where a plain cast would cut towards
// zero.
int Nearest(float v) { return static_cast<int>(v >= 0 ? v + 0.5f : v - 0.5f); }

std::u16string Widen(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  // Through unsigned char, so that a byte such as 0xE9 becomes U+00E9 and is not sign-extended to
  // 0xFFE9.
  for (char c : text) out.push_back(static_cast<unsigned char>(c));
  return out;
}

}  // namespace

void ViewTransform::Map(int x, int y, int& out_x, int& out_y) const {
  out_x = Nearest(x * a + y * c + tx);
  out_y = Nearest(x * b + y * d + ty);
}

// The inverse of Map; the determinant must not be 0. For a translation alone it is 1, and with ty
// = 272 the document y 384 comes out at view y 112.
void ViewTransform::Unmap(int x, int y, int& out_x, int& out_y) const {
  float det = a * d - c * b;
  out_x = Nearest(((ty * c - tx * d) + (-c * y + x * d)) / det);
  out_y = Nearest((-(ty * a) - tx * b + (-b * x + y * a)) / det);
}

void ViewTransform::Translate(int dx, int dy) {
  // Rounded before it is added, so that the offset stays in whole pixels.
  tx += static_cast<float>(Nearest(dx * a));
  ty += static_cast<float>(Nearest(dy * d));
}

TextPanel::TextPanel() = default;

TextPanel::~TextPanel() {
  if (attached_) Detach();
}

int TextPanel::Attach(ToolkitWindow* window, CanvasView* canvas, int line_limit) {
  window_ = window;
  canvas_ = canvas;
  line_limit_ = std::max(1, line_limit);
  font_ = tk_CreateStockFont(0);
  tk_GetFontMetrics(font_.get(), char_width_, line_height_, baseline_, fourth_metric_);
  tk_SetFont(canvas_, font_.get());
  tk_CreateHScrollBar(canvas_, nullptr);
  tk_CreateVScrollBar(canvas_, nullptr);
  tk_ShowScrollBar(canvas_, 0, 1);
  tk_ShowScrollBar(canvas_, 1, 1);
  lines_.clear();
  widest_line_ = total_height_ = line_count_ = 0;
  transform_.Identity();
  ReadViewSize();
  // The panel joins the chain of a program that is already set, and becomes the program when there
  // is none.
  if (ToolkitProgram* program = tk_GetProgram()) tk_ChainProgram(this, program);
  else tk_SetProgram(this);
  attached_ = true;
  return 0;
}

int TextPanel::Detach() {
  Clear();
  tk_UnchainProgram(this);
  if (canvas_ != nullptr) {
    // The canvas was given a plain pointer to the font, so it must let go of it before font_ is
    // reset.
    tk_SetFont(canvas_, nullptr);
    tk_ShowScrollBar(canvas_, 0, 0);
    tk_ShowScrollBar(canvas_, 1, 0);
    canvas_->hscroll.reset();
    canvas_->vscroll.reset();
  }
  font_.reset();
  attached_ = false;
  return 0;
}

void TextPanel::ReadViewSize() {
  view_width_ = tk_GetViewWidth(canvas_);
  view_height_ = tk_GetViewHeight(canvas_);
}

void TextPanel::Place(TextLine& line, int y) {
  // Corners are inclusive: 10 characters of 8 by 16 at y 32 give the box 0, 32, 79, 47. An empty
  // text gives a right edge of -1.
  int width = static_cast<int>(line.length) * char_width_;
  line.box = Rect{0, y, width - 1, y + line_height_ - 1};
  widest_line_ = std::max(widest_line_, width);
  total_height_ += line_height_;
}

void TextPanel::LayoutAll() {
  ++layout_count_;
  widest_line_ = total_height_ = 0;
  // Place adds each line to total_height_, which is therefore the top of the next one.
  for (TextLine& line : lines_) Place(line, total_height_);
}

Rect TextPanel::ToView(const Rect& box) const {
  Rect out;
  transform_.Unmap(box.left, box.top, out.left, out.top);
  transform_.Unmap(box.right, box.bottom, out.right, out.bottom);
  return out;
}

void TextPanel::LogMess(std::string_view text) {
  TextLine line;
  lfmt_TabsToBlanks(line.text, text, SIZE_MAX);
  line.length = static_cast<unsigned>(line.text.size());
  line.baseline = baseline_;
  bool first = lines_.empty();
  int y = first ? 0 : lines_.back().box.bottom + 1;
  lines_.push_back(std::move(line));
  TextLine& added = lines_.back();
  if (first) LayoutAll();
  else Place(added, y);
  Rect view = ToView(added.box);
  if (view.bottom + 2 * line_height_ > view_height_) {
    bool overlaps = view.top < view_height_ && view.bottom >= 0;
    if (overlaps) {
      ScrollBy(0, 1);
      // The scroll changed the transform. In that example ScrollBy painted the rows 144 to 159,
      // but the new line now stands at 112 to 127 and needs its own painting.
      view = ToView(added.box);
      DrawViewRect(view.left, view.top, view.right - view.left + 1, view.bottom - view.top + 1);
    } else {
      // The new line lies wholly outside the view, so the view jumps to the end of the text.
      Anchor(true);
      RepaintAll();
    }
  } else {
    DrawViewRect(view.left, view.top, view.right - view.left + 1, view.bottom - view.top + 1);
  }
  UpdateScrollBars();
  ++line_count_;
  Trim();
  tk_FlushDrawing();
}

void TextPanel::Clear() {
  lines_.clear();
  widest_line_ = total_height_ = line_count_ = 0;
  transform_.Identity();
}

void TextPanel::Refresh() {
  LayoutAll();
  Anchor(false);
  UpdateScrollBars();
  RepaintAll();
}

void TextPanel::ScrollBy(int columns, int rows) {
  int dx = columns * char_width_, dy = rows * line_height_;
  transform_.Translate(dx, dy);
  if (std::abs(dx) > view_width_ || std::abs(dy) > view_height_) {
    RepaintAll();
    return;
  }
  // The picture moves against the scroll: a dy of 16 shifts it up by 16 and leaves the lowest 16
  // rows to be painted through the new transform.
  tk_ScrollArea(canvas_, 0, 0, view_width_, view_height_, -dx, -dy);
  if (dx > 0) DrawViewRect(view_width_ - dx, 0, dx, view_height_);
  if (dx < 0) DrawViewRect(0, 0, -dx, view_height_);
  if (dy > 0) DrawViewRect(0, view_height_ - dy, view_width_, dy);
  if (dy < 0) DrawViewRect(0, 0, view_width_, -dy);
}

void TextPanel::DrawViewRect(int x, int y, int width, int height) {
  if (canvas_ == nullptr) return;
  // A size of 0 stands for the whole view, as RepaintAll asks for it; an empty line has width 0
  // and takes this way too.
  if (width == 0 || height == 0) {
    x = y = 0;
    width = view_width_;
    height = view_height_;
  }
  tk_SetClipRect(canvas_, x, y, x + width - 1, y + height - 1);
  tk_SetFillColor(canvas_, kBackgroundColour);
  tk_DrawRectangle(canvas_, x, y, x + width - 1, y + height - 1, 2);
  tk_SetPenColor(canvas_, kTkBlack);
  Rect area;
  transform_.Map(x, y, area.left, area.top);
  transform_.Map(x + width - 1, y + height - 1, area.right, area.bottom);
  for (const TextLine& line : lines_) {
    if (line.box.top > area.bottom) break;  // lines go down the document in order
    Rect common;
    rect_Intersect(line.box, area, common);
    if (rect_IsEmpty(common)) continue;
    // The line is drawn from its start, and the clip rectangle cuts it to the part asked for.
    Rect view = ToView(line.box);
    tk_DrawText(canvas_, view.left, view.top + line.baseline - 1, Widen(line.text));
  }
  tk_SetClipRect(canvas_, 0, 0, -1, -1);
}

void TextPanel::Anchor(bool at_last_line) {
  int x = 0, y = 0;
  transform_.Map(0, 0, x, y);
  if (at_last_line) {
    x = 0;
    // Leaves the two free lines that LogMess expects: 2 * 16 - 160 + 400 = 272 puts the last
    // line's end, 399, at view row 127.
    y = 2 * line_height_ - view_height_ + total_height_;
  }
  transform_.Identity();
  int cw = std::max(1, char_width_), lh = std::max(1, line_height_);
  // Snaps down to whole cells, 282 to 272 for lines of 16, and a text shorter than the view, which
  // gives a negative y, starts at 0.
  transform_.Translate(std::max(0, (x / cw) * cw), std::max(0, (y / lh) * lh));
}

void TextPanel::UpdateScrollBars() {
  if (canvas_ == nullptr || char_width_ <= 0 || line_height_ <= 0) return;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  transform_.Map(0, 0, x0, y0);
  transform_.Map(view_width_ - 1, view_height_ - 1, x1, y1);
  int h_total = std::max({x1, view_width_, widest_line_ + char_width_}) / char_width_;
  tk_SetScrollRange(canvas_->hscroll.get(), h_total, view_width_ / char_width_);
  tk_SetScrollPosition(canvas_->hscroll.get(), std::max(0, x0 / char_width_));
  // Counted in lines: a text of 400 in a view of 160 that starts at 272 has y1 = 431, which gives
  // a range of 26, a page of 10 and a position of 17.
  int v_total = std::max({y1, view_height_, total_height_ + line_height_}) / line_height_;
  tk_SetScrollRange(canvas_->vscroll.get(), v_total, view_height_ / line_height_);
  tk_SetScrollPosition(canvas_->vscroll.get(), std::max(0, y0 / line_height_));
}

void TextPanel::Trim() {
  int excess = line_count_ - line_limit_;
  int batch = line_limit_ / 10;
  // A limit of 1000 gives a batch of 100: the count reaches 1101, falls to 1001, and the full
  // layout comes once in 100 lines. A limit below 10 gives a batch of 0 and no trimming.
  if (batch < 1 || excess <= batch) return;
  for (int i = 0; i < batch && !lines_.empty(); ++i) lines_.pop_front();
  line_count_ -= batch;
  LayoutAll();
  Anchor(true);
  UpdateScrollBars();
  RepaintAll();
}

int TextPanel::HandleEvent(const ToolkitEvent& event) {
  // Handled before the target is looked at, so the view size is read again whichever window the
  // event names.
  if (event.kind == TK_LOOP_START) {
    ReadViewSize();
    resize_pending_ = 0;
  }
  if (event.target != canvas_) {
    // Events of other windows go on along the chain.
    return next() != nullptr ? next()->HandleEvent(event) : 0;
  }
  switch (event.kind) {
    case TK_RESIZE:
      view_width_ = event.x;
      view_height_ = event.y;
      resize_pending_ = 1;
      break;
    case TK_EXPOSE:
      if (resize_pending_) {
        Refresh();
        resize_pending_ = 0;
      } else {
        RepaintAll();
      }
      break;
    case TK_VSCROLL:
    case TK_HSCROLL:
      ScrollBy(event.x, event.y);
      break;
    default:
      break;
  }
  tk_FlushDrawing();
  return 0;
}
