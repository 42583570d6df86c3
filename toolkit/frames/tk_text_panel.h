// The text output panel: the growing list of lines of the log window,
// drawn with the fixed-pitch font into a canvas, scrolled with its scroll
// bars, following the newest line while the view is at the end, and
// trimmed by a tenth of its line limit at a time.
//
// Life of a panel: constructed empty; Attach gives it its window and
// canvas, makes its font and scroll bars and links it into the toolkit's
// event chain; LogMess appends lines; Clear empties; Detach clears, frees
// the drawing resources and takes the panel out of the event chain, which
// the destructor does too, so that a panel that is gone gets no event.
//
// Drawing is incremental: a new line inside the view paints that line; a
// new line at the bottom scrolls by one line and paints the strip that
// comes free; only a line far below the view repaints everything.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "base/text/rect.h"
#include "toolkit/windows/tk_events.h"

class CanvasView;
struct ToolkitFont;
class ToolkitWindow;

// A 2 x 3 affine map from view to document coordinates; the panel uses
// the identity and translations.
struct ViewTransform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  void Identity() { *this = ViewTransform{}; }
  void Map(int x, int y, int& out_x, int& out_y) const;
  void Unmap(int x, int y, int& out_x, int& out_y) const;
  void Translate(int dx, int dy);
};

struct TextLine {
  std::string text;  // after TAB expansion
  Rect box;          // document coordinates, inclusive corners
  int baseline = 0;
  unsigned length = 0;
};

class TextPanel : public ToolkitProgram {
 public:
  TextPanel();
  ~TextPanel() override;
  int Attach(ToolkitWindow* window, CanvasView* canvas, int line_limit);
  int Detach();
  void LogMess(std::string_view text);
  void Clear();
  void Refresh();
  int HandleEvent(const ToolkitEvent& event) override;

  int line_count() const { return line_count_; }
  const std::list<TextLine>& lines() const { return lines_; }
  const ViewTransform& transform() const { return transform_; }
  int line_height() const { return line_height_; }
  // How many times every line was laid out again.
  int layout_count() const { return layout_count_; }

 private:
  void LayoutAll();
  void Place(TextLine& line, int y);
  // The box in view coordinates.
  Rect ToView(const Rect& box) const;
  void ScrollBy(int columns, int rows);
  void DrawViewRect(int x, int y, int width, int height);
  void RepaintAll() { DrawViewRect(0, 0, 0, 0); }
  void Anchor(bool at_last_line);
  void UpdateScrollBars();
  void Trim();
  void ReadViewSize();

  ToolkitWindow* window_ = nullptr;
  CanvasView* canvas_ = nullptr;
  std::unique_ptr<ToolkitFont> font_;
  int view_width_ = 0;
  int view_height_ = 0;
  int char_width_ = 0;
  int line_height_ = 0;
  int baseline_ = 0;
  int fourth_metric_ = 0;
  int widest_line_ = 0;
  int total_height_ = 0;
  int line_count_ = 0;
  int line_limit_ = 1000;
  int resize_pending_ = 0;
  bool attached_ = false;
  int layout_count_ = 0;
  std::list<TextLine> lines_;
  ViewTransform transform_;
};
