// Static texts: a line of text in a panel, as wide as the text with a
// blank on each side (at least six characters) and as tall as a button.
// They never take the focus.
#pragma once

#include "base/text/wstring.h"
#include "toolkit/windows/tk_window.h"

class StaticText : public ToolkitView {
 public:
  using ToolkitView::ToolkitView;
  ToolkitWindow* AsStaticText() override { return this; }
  int AcceptsKey(int) override { return 0; }
};

// Null when the container has no layout or the window cannot be made.
StaticText* tk_CreateStaticText(ToolkitWindow* container, const WString& text, int identifier,
                                EventReceiver* receiver);
