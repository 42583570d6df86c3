// The view wrappers, label alignment and placing by kind.
#include "toolkit/controls/tk_wrappers.h"

#include <algorithm>
#include <iterator>

#include "toolkit/frames/tk_canvas.h"
#include "toolkit/controls/tk_fields.h"
#include "toolkit/windows/tk_init.h"
#include "toolkit/controls/tk_panel.h"

namespace {

// Yields null for a null object as well as for one that is no view; the wrappers below rely on
// this for their single test.
ToolkitView* ViewOf(ToolkitWindow* object) { return dynamic_cast<ToolkitView*>(object); }

ToolkitView* OpenerOf(ToolkitWindow* object) {
  PanelWindow* panel = object != nullptr ? static_cast<PanelWindow*>(object->AsPanel()) : nullptr;
  return panel != nullptr ? ViewOf(panel->companion.get()) : nullptr;
}

bool IsViewKind(int kind) {
  return std::find(std::begin(kTkViewKinds), std::end(kTkViewKinds), kind) != std::end(kTkViewKinds);
}

// The view a kind code stands for: the object itself, its group, or the
// opener button of a panel.
ToolkitView* ViewByKind(ToolkitWindow* object, int kind) {
  if (object == nullptr) return nullptr;
  if (IsViewKind(kind)) return ViewOf(object);
  if (kind == TK_KIND_GROUP) return object->AsGroup() != nullptr ? ViewOf(object) : nullptr;
  if (kind == TK_KIND_PANEL) return OpenerOf(object);
  return nullptr;
}

// Both edges of a Rect belong to it, so 20 to 119 is 100 wide.
int Width(const Rect& r) { return r.right - r.left + 1; }

// Where an edge of the given size starts when the given coordinate is its
// start, centre or end; -1 keeps.
int Start(int given, int size, int alignment, int start_bit, int centre_bit, int end_bit) {
  // For a size of 40 and a given 100, the start is 100 for the start bit, 80 for the centre and 61
  // for the end, since 61 to 100 inclusive is 40 pixels. If several bits are set, the start bit
  // wins over the centre and the centre over the end.
  if (given < 0) return -1;
  int at;
  if (alignment & start_bit)
    at = given;
  else if (alignment & centre_bit)
    at = given - size / 2;
  else if (alignment & end_bit)
    at = given - size + 1;
  else
    return -1;
  return std::max(at, 0);
}

}  // namespace

int tk_DeleteObject(ToolkitWindow* object) {
  delete object;
  return 0;
}

void tk_SetDisabled(ToolkitWindow* view, int flag) {
  if (ToolkitView* v = ViewOf(view)) v->SetDisabled(flag);
}

void tk_EnableView(ToolkitWindow* view, int flag) { tk_SetDisabled(view, flag ? 0 : 1); }

int tk_IsViewEnabled(ToolkitWindow* view) {
  ToolkitView* v = ViewOf(view);
  return v != nullptr && v->disabled() == 0 ? 1 : 0;
}

void tk_ResizeView(ToolkitWindow* view, int width, int height) {
  if (ToolkitView* v = ViewOf(view)) v->Resize(width, height);
}

// The height of -1 is below 1, which Resize takes as keeping the current height.
void tk_SetViewWidth(ToolkitWindow* view, int width) { tk_ResizeView(view, width, -1); }

void tk_MoveView(ToolkitWindow* view, int x, int y) {
  if (ToolkitView* v = ViewOf(view)) v->MoveTo(x, y);
}

void tk_GetViewRect(ToolkitWindow* view, Rect& out) {
  if (ToolkitView* v = ViewOf(view)) v->GetLayoutRect(out);
}

void tk_GetControlRect(ToolkitWindow* view, Rect& out) { tk_GetViewRect(view, out); }

void tk_GetViewBaseRect(ToolkitWindow* view, Rect& out) {
  // The qualified call skips any override, so a labelled control answers with its own rectangle
  // and not that of the pair.
  if (ToolkitView* v = ViewOf(view)) v->ToolkitView::GetLayoutRect(out);
}

// Needs only a window, so it also serves toolkit objects that are no views.
void tk_SetViewText(ToolkitWindow* view, const WString& text) {
  if (view != nullptr && view->window() != nullptr) tk_SetWindowText(view->window(), text);
}

void tk_GetViewText(ToolkitWindow* view, WString& out) {
  if (view != nullptr && view->window() != nullptr) tk_GetWindowText(view->window(), out);
}

void tk_SetTextAutoSize(ToolkitWindow* view, const WString& text) {
  ToolkitView* v = ViewOf(view);
  if (v == nullptr) return;
  // The window text has to be set before AutoSize, which measures what the window holds and not
  // the mirror.
  if (v->window() != nullptr) tk_SetWindowText(v->window(), text);
  v->KeepText(text);
  v->AutoSize();
}

// label_shift holds how far the label was moved from the start of the pair, so a later call can
// find that start again. Take a label from 20 to 69 with no shift and a control from 80 to 179:
// the pair starts at 20 and is 160 wide.
void tk_AlignLabel(ToolkitWindow* view, int width, int mode) {
  ToolkitView* v = ViewOf(view);
  if (v == nullptr || width <= 0) return;
  auto* pair = dynamic_cast<LabelledView*>(v);
  if (pair == nullptr || pair->label == nullptr || pair->label->window() == nullptr) {
    v->Resize(width, -1);
    return;
  }
  Rect label, control;
  pair->label->GetLayoutRect(label);
  pair->ToolkitView::GetLayoutRect(control);
  int left = label.left - pair->label_shift;  // where the pair starts
  int pair_width = control.right - left + 1;
  int control_width = Width(control);
  if (pair_width > width) {
    // An excess of 4 still takes 10 pixels off the control.
    control_width -= std::max(pair_width - width, 10);
    pair->Resize(control_width, -1);
  }
  if (mode == 1) {
    // The pair as measured before any narrowing.
    pair->Resize(control_width - pair_width + width, -1);
  } else if (mode == 2 || mode == 4) {
    // With the pair above and a width of 200, the control moves to 120 and ends at 219. Mode 2
    // leaves the label at 20; mode 4 puts it at 60, ten pixels clear of the control, and records a
    // shift of 40, from which the next call gets back to 20.
    int control_left = left + width - control_width;
    tk_PutViewAt(pair, control_left, control.top);
    int label_left = mode == 2 ? left : control_left - 10 - Width(label);
    tk_PutViewAt(pair->label.get(), label_left, label.top);
    pair->label_shift = label_left - left;
  }
}

// The output is reset first, so a null object or a kind that does not fit the object leaves the
// empty rectangle and not old values.
int tk_GetRectByKind(ToolkitWindow* object, int kind, Rect& out) {
  rect_FromSize(out, 0, 0, 0, 0);
  if (object == nullptr) return Width(out);
  if (ToolkitView* v = ViewByKind(object, kind)) {
    v->GetLayoutRect(out);
  } else if (kind == TK_KIND_WINDOW) {
    tk_GetWindowRect(object, out);
  } else if (kind == TK_KIND_CANVAS && object->AsCanvas() != nullptr && object->window() != nullptr) {
    pw::RECT r;
    tk_GetRectInParent(object, r);
    out = Rect{r.left, r.top, r.right - 1, r.bottom - 1};
  }
  return Width(out);
}

// Views and canvases part ways here. A view goes through MoveTo, which itself takes -1 as keeping
// the coordinate; a canvas has no such rule in its path, so the kept coordinate is filled in from
// its present rectangle.
void tk_PlaceByKind(ToolkitWindow* object, int kind, int x, int y, int alignment) {
  if (object == nullptr) return;
  ToolkitView* view = ViewByKind(object, kind);
  bool canvas = kind == TK_KIND_CANVAS && object->AsCanvas() != nullptr && object->window() != nullptr;
  if (view == nullptr && !canvas) return;
  Rect r;
  tk_GetRectByKind(object, kind, r);
  int w = Width(r), h = r.bottom - r.top + 1;
  int nx = Start(x, w, alignment, TK_ALIGN_LEFT, TK_ALIGN_HCENTRE, TK_ALIGN_RIGHT);
  int ny = Start(y, h, alignment, TK_ALIGN_TOP, TK_ALIGN_VCENTRE, TK_ALIGN_BOTTOM);
  if (view != nullptr) {
    view->MoveTo(nx, ny);
    return;
  }
  int left = nx < 0 ? r.left : nx, top = ny < 0 ? r.top : ny;
  object->Move(Rect{left, top, left + w, top + h});
}

// This and the next three calls act on the panel's companion view; the panel's own window is not
// touched.
void tk_OpenerMoveTo(PanelWindow* panel, int x, int y) {
  if (ToolkitView* b = OpenerOf(panel)) b->MoveTo(x, y);
}

void tk_GetOpenerRect(PanelWindow* panel, Rect& out) {
  if (ToolkitView* b = OpenerOf(panel)) b->GetLayoutRect(out);
}

void tk_ResizeOpener(PanelWindow* panel, int width, int height) {
  if (ToolkitView* b = OpenerOf(panel)) b->Resize(width, height);
}

void tk_SetOpenerDisabled(PanelWindow* panel, int flag) {
  if (ToolkitView* b = OpenerOf(panel)) b->SetDisabled(flag);
}
