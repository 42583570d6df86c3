// Labels and edit fields. An edit field has its label to its left,
// vertically centred on it; the field owns its label.
#pragma once

#include <memory>

#include "base/text/wstring.h"
#include "platform/pw_types.h"
#include "toolkit/tk_window.h"

class FieldLabel : public ToolkitView {
 public:
  using ToolkitView::ToolkitView;
  int AcceptsKey(int) override { return 0; }
};

class EditField : public ToolkitView {
 public:
  EditField(pw::HWND window, EventReceiver* receiver, ToolkitWindow* parent, std::unique_ptr<FieldLabel> label)
      : ToolkitView(window, receiver, parent), label(std::move(label)) {}
  ToolkitWindow* AsEditField() override { return this; }
  void SetDisabled(int flag) override;

  std::unique_ptr<FieldLabel> label;
  int label_shift = 0;
};

FieldLabel* tk_CreateLabel(ToolkitWindow* container, const WString& text);
EditField* tk_CreateEditField(ToolkitWindow* container, const WString& label, int characters, int identifier,
                              EventReceiver* receiver);
EditField* tk_CreatePasswordField(ToolkitWindow* container, const WString& label, int characters, int identifier,
                                  EventReceiver* receiver);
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
