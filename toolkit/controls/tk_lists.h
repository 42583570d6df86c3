// List boxes: owner-drawn rows of fixed height that are plain texts or
// check boxes. Each row carries a ListRow record as its item data; a check
// row's record holds the check box that sits over the row's left end.
// The panel draws the rows and toggles a check row on a double click.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/text/wstring.h"
#include "platform/controls/controls.h"
#include "platform/base/pw_types.h"
#include "toolkit/controls/tk_buttons.h"
#include "toolkit/controls/tk_fields.h"
#include "toolkit/windows/tk_window.h"

struct ListRow {
  std::string kind;  // "string" or "checkbox"
  pw::HWND check_window = nullptr;
  std::unique_ptr<CheckBoxControl> check;
};

class ListBoxControl : public ToolkitView {
 public:
  ListBoxControl(pw::HWND window, EventReceiver* receiver, ToolkitWindow* container,
                 std::unique_ptr<FieldLabel> label, int extra)
      : ToolkitView(window, receiver, container), label(std::move(label)), extra(extra), container(container) {}
  ToolkitWindow* AsListBox() override { return this; }

  std::unique_ptr<FieldLabel> label;
  int widest = 0;
  int extra = 0;
  ToolkitWindow* container = nullptr;
  // The row records, in row order; the list's item data points into them.
  std::vector<std::unique_ptr<ListRow>> rows;
};

ListBoxControl* tk_CreateListBox(ToolkitWindow* container, int rows, int identifier, int double_click_identifier,
                                 EventReceiver* receiver, int extra, int width_mm, const WString& label);
// -1 when the list refused the text, else the list's answer to storing the
// row record.
int tk_ListAddRow(ListBoxControl* list, const WString& text);
// The row's check box (without a window when the list refused the text).
CheckBoxControl* tk_ListAddCheckRow(ListBoxControl* list, const WString& text, int identifier,
                                    EventReceiver* receiver);
void tk_ListClear(ListBoxControl* list);
// The selected row + 1, 0 when none.
int tk_ListCurrentRow(ListBoxControl* list);
// Row 0 leaves nothing selected; row n selects the n-th row.
void tk_ListSelect(ListBoxControl* list, int row);

// The height of a list row.
constexpr int kListRowHeight = 16;
// A row record of the list's item data, null when the row has none.
ListRow* tk_ListRowOf(pw::UINT_PTR item_data);
// Draws one row of a list box for the panel (WM_DRAWITEM), moving a check
// row's box to the row unless told not to (tab pages). Answers 1.
pw::LRESULT tk_DrawListRow(const pw::DRAWITEMSTRUCT& item, bool move_check = true);
