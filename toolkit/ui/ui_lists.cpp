// Scroll lists and combo boxes: the rows are the object's children, and
// what the control shows follows them.
#include "base/text/cstr.h"
#include "toolkit/controls/tk_combos.h"
#include "toolkit/controls/tk_lists.h"
#include "toolkit/ui/ui_kinds.h"

// A backslash is dropped and the character after it is kept as it is, so a doubled backslash
// yields a single one. A lone backslash at the very end has nothing to escape and stays.
std::string ui_RowText(const std::string& name) {
  std::string text;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 1 < name.size()) ++i;
    text += name[i];
  }
  return text;
}

// The row's text comes from the node's name, not from the arguments, so the node must be named
// before this is called.
std::unique_ptr<UiWidget> UiListKind::Create(UiCreator creator, const UiCreateArgs&, UiObject& node) {
  if (creator != UiCreator::kButton) return Refuse(creator);
  if (!AddRow(ui_RowText(node.name()))) return nullptr;
  return std::make_unique<ListRowWidget>();
}

int UiListKind::SetList(const std::vector<std::string>& list) {
  for (const std::string& text : list) {
    UiFactoryOf<UiButton> factory(text);
    // This also catches a text that occurs twice in the list, since the first occurrence is a
    // child by then.
    if (EntryTree_SkipWhile(factory, first_child()) != nullptr) continue;
    auto* row = static_cast<UiObject*>(EntryTree_AppendChild(factory, *this));
    UiCreateArgs args;
    args.label = text;
    std::unique_ptr<UiWidget> widget = Create(UiCreator::kButton, args, *row);
    if (widget == nullptr) {
      // The node was linked before its row could be made; it is taken out again so that children
      // and rows still match. Rows added earlier stay.
      EntryTree_Walk(factory, EntryTree_Unlink(factory, *row, *this));
      return 0;
    }
    row->SetWidget(std::move(widget));
  }
  return 1;
}

// Answers the names as stored, backslashes included. No rows give an empty list, not a missing
// one.
std::optional<std::vector<std::string>> UiListKind::GetList() {
  std::vector<std::string> names;
  for (UiObject* row = first_child(); row != nullptr; row = row->next_sibling()) names.push_back(row->name());
  return names;
}

// Rows and children go together, because selection finds a child by its row number.
void UiListKind::ClearItems() {
  ClearRows();
  UiFactoryOf<UiButton> factory("");
  EntryTree_Walk(factory, std::move(Link(ENTRY_LINK_CHILD)));
}

std::unique_ptr<UiWidget> UiScrollList::Create(UiCreator creator, const UiCreateArgs& args, UiObject& node) {
  if (creator != UiCreator::kCheckBox) return UiListKind::Create(creator, args, node);
  auto* list = static_cast<ScrollListWidget*>(widget())->list();
  CheckBoxControl* box = tk_ListAddCheckRow(list, ui_Wide(ui_RowText(node.name())), args.code, args.receiver);
  // A box without a window counts as a failed row too.
  if (box == nullptr || box->window() == nullptr) return nullptr;
  return std::make_unique<CheckRowWidget>(box);
}

bool UiScrollList::AddRow(const std::string& text) {
  return tk_ListAddRow(static_cast<ScrollListWidget*>(widget())->list(), ui_Wide(text)) >= 0;
}

void UiScrollList::ClearRows() { tk_ListClear(static_cast<ScrollListWidget*>(widget())->list()); }

// Rebuilds the control from the children in their order, so that row numbers match child positions
// again.
void UiScrollList::Refill() {
  ListBoxControl* list = static_cast<ScrollListWidget*>(widget())->list();
  tk_ListClear(list);
  for (UiObject* row = first_child(); row != nullptr; row = row->next_sibling()) {
    WString text = ui_Wide(ui_RowText(row->name()));
    if (auto* check = dynamic_cast<CheckRowWidget*>(row->widget())) {
      // The list made new boxes for its new rows; the row keeps its state.
      int state = check->GetInt();
      // The state has to be read before this line, which swaps the box the widget works on.
      check->ReplaceControl(tk_ListAddCheckRow(list, text, 0, nullptr));
      check->SetInt(state);
    } else {
      tk_ListAddRow(list, text);
    }
  }
}

// Selects the first row whose shown text matches, ignoring case; rows count from 1. Empty text
// removes all rows instead, and a text that matches none leaves the selection alone.
void UiScrollList::SetString(const std::string& text) {
  if (text.empty()) {
    ClearItems();
    return;
  }
  int index = 1;
  for (UiObject* row = first_child(); row != nullptr; row = row->next_sibling(), ++index) {
    if (cstr_CompareNoCase(ui_RowText(row->name()), text) == 0) {
      tk_ListSelect(static_cast<ScrollListWidget*>(widget())->list(), index);
      return;
    }
  }
}

// Row 3 is reached by two steps from the first child. The result is the stored name with its
// backslashes, while SetString compares without them. No selection gives an empty string.
void UiScrollList::GetString(std::string& out) {
  out.clear();
  int selected = tk_ListCurrentRow(static_cast<ScrollListWidget*>(widget())->list());
  UiObject* row = first_child();
  for (int index = 1; row != nullptr && index < selected; ++index) row = row->next_sibling();
  if (selected > 0 && row != nullptr) out = row->name();
}

// Success is 0 here, whereas the scroll list answers a row number from 0 up.
bool UiComboBox::AddRow(const std::string& text) {
  return tk_ComboAddString(widget()->control(), ui_Wide(text)) == 0;
}

void UiComboBox::ClearRows() { tk_ComboReset(widget()->control()); }
