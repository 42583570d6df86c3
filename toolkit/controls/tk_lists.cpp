// List boxes with text rows and check rows.
#include "toolkit/controls/tk_lists.h"

#include <cstdint>

#include "platform/core/dc_guards.h"
#include "platform/controls/controls.h"
#include "platform/core/gdi.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "toolkit/windows/tk_fonts.h"
#include "toolkit/windows/tk_state.h"
#include "toolkit/windows/tk_text.h"

namespace {

// The text's extent on the list's device context, in the toolkit font.
pw::SIZE Extent(pw::HWND list, const std::u16string& text) {
  pw::SIZE size{0, 0};
  pw::WindowDC dc(list);
  if (dc == nullptr) return size;
  // The extent depends on the font selected in the context, so the toolkit font goes in before the
  // measuring.
  pw::Selection font(dc, tk_ToolkitFont());
  pw::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

// Adds the text with its record; -1 when the list refused the text.
int AddRow(ListBoxControl* list, const std::u16string& text, std::unique_ptr<ListRow> record) {
  pw::HWND h = list->window();
  int width = Extent(h, text).cx + tk_ToolkitCharWidth();
  // The scroll range grows with the widest text so far and is left alone up to 24 characters, the
  // list's default inner width. With characters 8 pixels wide the limit is 192: a text of 180
  // gives 188 and sets nothing, one of 200 sets 208.
  if (width > list->widest && width > 24 * tk_ToolkitCharWidth()) {
    pw::SendMessageW(h, pw::LB_SETHORIZONTALEXTENT, static_cast<pw::WPARAM>(width), 0);
    list->widest = width;
  }
  // The list is made without a sort style, so the text goes to the end and the record pushed below
  // gets the same index as its row.
  auto row = pw::SendMessageW(h, pw::LB_ADDSTRING, 0, reinterpret_cast<pw::LPARAM>(text.c_str()));
  if (row < 0) return -1;
  // The item data is the record's heap address, which stays the same when the vector grows.
  ListRow* kept = record.get();
  list->rows.push_back(std::move(record));
  return static_cast<int>(
      pw::SendMessageW(h, pw::LB_SETITEMDATA, static_cast<pw::WPARAM>(row), reinterpret_cast<pw::LPARAM>(kept)));
}

// Takes a row counted from 1: row 3 sends index 2, and row 0 sends -1, which clears the selection.
// A negative row or an empty list changes nothing.
void SelectRow(pw::HWND h, pw::UINT first_select, pw::UINT count_message, int row) {
  if (h == nullptr || row < 0 || pw::SendMessageW(h, count_message, 0, 0) <= 0) return;
  pw::SendMessageW(h, first_select, 0, 0);
  pw::SendMessageW(h, first_select, static_cast<pw::WPARAM>(row - 1), 0);
}

}  // namespace

// The label comes first because its place decides the list's, and the layout must accept that
// place before the window is made. Until the list object takes the label over, a failing step
// destroys it on return.
ListBoxControl* tk_CreateListBox(ToolkitWindow* container, int rows, int identifier, int double_click_identifier,
                                 EventReceiver* receiver, int extra, int width_mm, const WString& label) {
  FlowLayout* layout = container != nullptr ? container->Layout() : nullptr;
  if (layout == nullptr || container->window() == nullptr) return nullptr;
  int inner = 24 * tk_ToolkitCharWidth();
  if (width_mm != 0) {
    int vp = 0, vmm = 0, hp = 0, hmm = 0;
    tk_GetDisplayMetrics(vp, vmm, hp, hmm);
    // The ratio must be a fraction: 1920 pixels over 508 mm is about 3.78, so 50 mm become 188
    // pixels, where whole numbers would give 3 and 150.
    if (hmm > 0) inner = static_cast<int>(width_mm * (static_cast<double>(hp) / hmm));
  }
  int w = inner + pw::GetSystemMetrics(pw::SM_CXBORDER) + pw::GetSystemMetrics(pw::SM_CXVSCROLL) + 3;
  int h = pw::GetSystemMetrics(pw::SM_CYBORDER) + pw::GetSystemMetrics(pw::SM_CYHSCROLL) + rows * kListRowHeight + 3;
  std::unique_ptr<FieldLabel> label_view;
  int x = -1, y = -1;
  if (!label.View().empty()) {
    label_view.reset(tk_CreateLabel(container, label));
    if (label_view == nullptr) return nullptr;
    pw::RECT lr;
    tk_GetRectInParent(label_view.get(), lr);
    x = lr.left;
    y = lr.bottom + 1 + layout->vertical_gap / 5;
  }
  if (layout->Place(x, y, w, h) != 0) return nullptr;
  // LBS_NOTIFY brings the clicks to tk_PanelCommand, LBS_OWNERDRAWFIXED has the container's window
  // asked for the row height and the drawing, and LBS_HASSTRINGS keeps the texts that
  // tk_DrawListRow reads back.
  pw::HWND window = pw::CreateWindowExW(
      pw::WS_EX_CLIENTEDGE, u"listbox", u"",
      pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_VSCROLL | pw::WS_HSCROLL | pw::LBS_NOTIFY | pw::LBS_OWNERDRAWFIXED |
          pw::LBS_HASSTRINGS,
      x, y, w, h, container->window(), reinterpret_cast<pw::HMENU>(static_cast<std::intptr_t>(identifier)),
      tk_State().instance, nullptr);
  if (window == nullptr) return nullptr;
  auto* list = new ListBoxControl(window, receiver, container, std::move(label_view), extra);
  list->SetIdentifier(identifier);
  tk_Subclass(list, tk_ControlKeyProc);
  // tk_PanelCommand reads this property as the detail of a double click's event; where it is not
  // set, the detail is 0.
  if (double_click_identifier >= 1)
    pw::SetPropW(window, u"DBLCLK", reinterpret_cast<pw::HANDLE>(static_cast<std::intptr_t>(double_click_identifier)));
  return list;
}

int tk_ListAddRow(ListBoxControl* list, const WString& text) {
  if (list == nullptr || list->window() == nullptr) return -1;
  auto record = std::make_unique<ListRow>();
  record->kind = "string";
  return AddRow(list, tk_Widen(text), std::move(record));
}

CheckBoxControl* tk_ListAddCheckRow(ListBoxControl* list, const WString& text, int identifier,
                                    EventReceiver* receiver) {
  if (list == nullptr || list->window() == nullptr) return nullptr;
  pw::HWND h = list->window();
  std::u16string wide = tk_Widen(text);
  // The count before adding is the new row's index; CheckRowClicked selects the row by it when the
  // box is clicked.
  int index = static_cast<int>(pw::SendMessageW(h, pw::LB_GETCOUNT, 0, 0));
  auto record = std::make_unique<ListRow>();
  record->kind = "checkbox";
  ListRow* kept = record.get();
  if (AddRow(list, wide, std::move(record)) < 0) {
    // The caller still gets an object to hold, only without a window.
    kept->check = std::make_unique<CheckBoxControl>(nullptr, receiver, list);
    return kept->check.get();
  }
  // The box is a child of the list, so its clicks reach the list's procedure. This place is a
  // first one, as drawing the row moves the box to the row's top.
  int rh = Extent(h, wide).cy;
  pw::HWND box = pw::CreateWindowExW(0, u"button", u"", pw::WS_CHILD | pw::WS_VISIBLE | pw::BS_AUTOCHECKBOX, 1,
                                     rh * index - 1, rh - 1, rh, h,
                                     reinterpret_cast<pw::HMENU>(static_cast<std::intptr_t>(identifier)),
                                     tk_State().instance, nullptr);
  kept->check_window = box;
  kept->check = std::make_unique<CheckBoxControl>(box, receiver, list);
  kept->check->SetIdentifier(identifier);
  kept->check->row = index;
  return kept->check.get();
}

void tk_ListClear(ListBoxControl* list) {
  if (list == nullptr) return;
  // The list lets go of its rows first, since their item data points at the records freed next.
  if (list->window() != nullptr) pw::SendMessageW(list->window(), pw::LB_RESETCONTENT, 0, 0);
  list->rows.clear();
  list->widest = 0;
}

int tk_ListCurrentRow(ListBoxControl* list) {
  if (list == nullptr || list->window() == nullptr) return 0;
  auto row = pw::SendMessageW(list->window(), pw::LB_GETCURSEL, 0, 0);
  return row < 0 ? 0 : static_cast<int>(row) + 1;
}

void tk_ListSelect(ListBoxControl* list, int row) {
  if (list != nullptr) SelectRow(list->window(), pw::LB_SETCURSEL, pw::LB_GETCOUNT, row);
}

ListRow* tk_ListRowOf(pw::UINT_PTR item_data) {
  // 0 is a row without a record and -1 is LB_ERR from LB_GETITEMDATA; neither may be read as a
  // pointer.
  return item_data == 0 || item_data == static_cast<pw::UINT_PTR>(-1) ? nullptr
                                                                      : reinterpret_cast<ListRow*>(item_data);
}

pw::LRESULT tk_DrawListRow(const pw::DRAWITEMSTRUCT& item, bool move_check) {
  if (item.itemAction != pw::ODA_DRAWENTIRE && item.itemAction != pw::ODA_SELECT) return 1;
  ListRow* row = tk_ListRowOf(item.itemData);
  if (row == nullptr) return 1;
  int shift = 0;
  if (row->kind == "checkbox") {
    // Leaves the left 16 pixels to the check box; filling and inverting spare them, and the text
    // starts at 18.
    shift = 16;
  } else if (row->kind != "string") {
    return 1;
  }
  pw::HWND h = item.hwndItem;
  auto length = pw::SendMessageW(h, pw::LB_GETTEXTLEN, item.itemID, 0);
  std::u16string text(length > 0 ? static_cast<std::size_t>(length) : 0, u'\0');
  if (length > 0) pw::SendMessageW(h, pw::LB_GETTEXT, item.itemID, reinterpret_cast<pw::LPARAM>(text.data()));
  pw::RECT r = item.rcItem;
  r.left += shift;
  pw::FillRect(item.hDC, &r, static_cast<pw::HBRUSH>(pw::GetStockObject(pw::WHITE_BRUSH)));
  pw::SetBkMode(item.hDC, pw::TRANSPARENT);
  pw::TextOutW(item.hDC, shift == 0 ? 0 : 18, item.rcItem.top + 1, text.c_str(), static_cast<int>(text.size()));
  if (item.itemState & pw::ODS_SELECTED) pw::InvertRect(item.hDC, &r);
  // Keeps the box's column and follows the row: with rows of 16 scrolled up by two, row index 3
  // has its top at 16. MoveWindow wants client coordinates for a child window, hence the
  // conversion.
  if (move_check && row->check_window != nullptr) {
    pw::RECT br;
    pw::GetWindowRect(row->check_window, &br);
    pw::POINT p{br.left, br.top};
    pw::ScreenToClient(h, &p);
    pw::MoveWindow(row->check_window, p.x, item.rcItem.top, br.right - br.left, br.bottom - br.top, pw::TRUE);
  }
  return 1;
}
