// Multi-line edits: a text in lines, joined with CR LF in the window and
// split again into lines of at most 250 characters when read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/windows/tk_window.h"

class MultiLineEdit : public ToolkitView {
 public:
  using ToolkitView::ToolkitView;
  ToolkitWindow* AsMultiLineEdit() override { return this; }
  void SetDisabled(int flag) override;

  // 1 while the user may edit.
  int editable = 1;
};

// Flag 128 in flags: no border and no scroll bar, the room they took kept.
MultiLineEdit* tk_CreateMultiLineEdit(ToolkitWindow* container, int lines, int characters, int wrap, int flags);
// 0, or -1 (with the old text kept) when the text cannot be had.
int tk_SetMultiLineText(MultiLineEdit* edit, const std::vector<std::string>& lines);
std::vector<std::string> tk_GetMultiLineText(MultiLineEdit* edit);
void tk_SetMultiLineEditable(MultiLineEdit* edit, int flag);
// Splits at every line feed (a trailing CR dropped, an empty piece becomes
// one blank); a piece over 250 characters is cut at the last blank before
// position 250 (the blank dropped), else after 250 characters.
std::vector<std::string> tk_SplitText(std::string_view text);
