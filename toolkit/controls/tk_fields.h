// Labels and edit fields. An edit field has its label to its left,
// vertically centred on it; the field owns its label.
#pragma once

#include <memory>

#include "base/text/wstring.h"
#include "platform/base/pw_types.h"
#include "toolkit/windows/tk_window.h"

class FieldLabel : public ToolkitView {
 public:
  using ToolkitView::ToolkitView;
  int AcceptsKey(int) override { return 0; }
};

// A control with an optional label to its left (edit fields and combo
// boxes). To its container the pair is one view: its rectangle runs from
// the label's left edge to the control's right edge (top and bottom are the
// control's), it moves as one, and the label is disabled with the control.
// The label shift is how far the label was moved from where it was placed
// (tk_AlignLabel); the pair starts at the label's unshifted place.
class LabelledView : public ToolkitView {
 public:
  LabelledView(pw::HWND window, EventReceiver* receiver, ToolkitWindow* parent, std::unique_ptr<FieldLabel> label)
      : ToolkitView(window, receiver, parent), label(std::move(label)) {}
  void SetDisabled(int flag) override;
  void GetLayoutRect(Rect& out) override;
  // Layout coordinates of the pair's start; a value below 1 keeps that
  // coordinate.
  void MoveTo(int x, int y) override;

  std::unique_ptr<FieldLabel> label;
  int label_shift = 0;
};

class EditField : public LabelledView {
 public:
  using LabelledView::LabelledView;
  ToolkitWindow* AsEditField() override { return this; }

  // 1 while the user may edit.
  int editable = 1;
};

FieldLabel* tk_CreateLabel(ToolkitWindow* container, const WString& text);
EditField* tk_CreateEditField(ToolkitWindow* container, const WString& label, int characters, int identifier,
                              EventReceiver* receiver);
EditField* tk_CreatePasswordField(ToolkitWindow* container, const WString& label, int characters, int identifier,
                                  EventReceiver* receiver);
// Read-only unless flag; the window is enabled unless the view is disabled.
void tk_SetEditFieldEditable(EditField* field, int flag);
// The system border height + 3/2 of the line height.
int tk_FieldHeight();
// The width of a labelled control of that many characters.
int tk_LabelledWidth(int characters);
// Places a labelled control of w x h in the container, to the right of its
// label (made first when the text is not empty, or always). False when the
// label or the place cannot be had.
bool tk_PlaceLabelled(ToolkitWindow* container, const WString& label, bool always_label, int w, int h,
                      std::unique_ptr<FieldLabel>& label_out, int& x, int& y);
// Moves the label down so that its centre lines up with a field of that
// height beside it.
void tk_CentreLabel(FieldLabel* label, int height);
// Moves a placed view to x, y of its container's layout keeping its size,
// and grows the layout by its new rectangle. Unlike MoveTo every value is
// taken, 0 too.
void tk_PutViewAt(ToolkitView* view, int x, int y);
