/*
 * Puts the file dialogs and the printer set-up dialog into the UI tree as widgets. ui_DialogKind
 * turns a name into a kind, and from it the FilePanelWidget constructor builds either the print
 * dialog or the file dialog, never both. The opener, handed over afterwards by SetOpener, is a
 * separate window: Enable and SetStay act on it, while ShowAt and the text methods concern the
 * dialog. FileMaskWidget works on a file dialog through a plain pointer, so that dialog must
 * outlive its use.
 */
#include "toolkit/ui/ui_file_panel.h"

#include "base/text/cstr.h"
#include "toolkit/controls/tk_buttons.h"
#include "toolkit/controls/tk_file_dialog.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/frames/tk_menu.h"
#include "toolkit/shell/tk_print_setup.h"
#include "toolkit/controls/tk_wrappers.h"

namespace {

// The formats as the file dialog's filter: each a description with a
// pattern for every file, so the choice only names the format.
std::string FormatFilter() {
  std::string filter;
  std::string_view formats = kUiFormatList;
  while (!formats.empty()) {
    // A list "A|B" becomes "A|*|B|*|". At the last format find gives npos, so substr takes the
    // rest and the loop ends. The order must stay that of kUiFormatList, since
    // FileMaskWidget::SetString selects by position.
    size_t bar = formats.find('|');
    filter += std::string(formats.substr(0, bar)) + "|*|";
    formats = bar == std::string_view::npos ? std::string_view() : formats.substr(bar + 1);
  }
  return filter;
}

}  // namespace

// The match is exact, case included. 0 marks an unknown name, and UiContext::CreateDialog relies
// on it.
int ui_DialogKind(std::string_view name) {
  if (name == "filepanel-open") return UI_DIALOG_OPEN;
  if (name == "filepanel-saveas") return UI_DIALOG_SAVE;
  if (name == "printpanel-setup") return UI_DIALOG_PRINT;
  if (name == "filepanel-saveasformat") return UI_DIALOG_SAVE_FORMAT;
  return 0;
}

FilePanelWidget::FilePanelWidget(FrameWindow* parent, const std::string& title, const std::string& default_text,
                                 int kind, int option, Site site)
    : UiWidget(nullptr, false),
      title_(title),
      default_text_(default_text),
      kind_(kind),
      site_(site) {
  if (kind == UI_DIALOG_PRINT) {
    int valid = 0;
    print_dialog_ = print_CreateSetupDialog(parent != nullptr ? parent->window() : nullptr, "Printer Setup", 0,
                                            option, valid);
    // A set-up dialog that reports itself not valid is dropped at once, which makes valid() false.
    // The print kind returns here, so control_ stays null for it.
    if (valid == 0) print_dialog_.reset();
    return;
  }
  char first_byte = 0;  // the dialog keeps its own name; no byte buffer is read back
  std::string filter = kind == UI_DIALOG_SAVE_FORMAT ? FormatFilter() : std::string();
  file_dialog_.reset(tk_CreateFileDialog(parent, title.c_str(), kind, default_text.c_str(), &first_byte,
                                         filter.empty() ? nullptr : filter.c_str(), kUiFormatList, 0, nullptr,
                                         nullptr));
  // The base class was constructed with null because the dialog did not exist yet. file_dialog_
  // remains the owner.
  control_ = file_dialog_.get();
}

// The opener goes first: it points at the dialog it shows.
FilePanelWidget::~FilePanelWidget() { opener_.reset(); }

bool FilePanelWidget::valid() const { return file_dialog_ != nullptr || print_dialog_ != nullptr; }

void FilePanelWidget::SetOpener(std::unique_ptr<ToolkitWindow> opener, int position) {
  opener_ = std::move(opener);
  position_ = position;
}

ToolkitWindow* FilePanelWidget::DialogHandle() { return file_dialog_.get(); }

// Outside a container the opener takes no room in the layout, so the edge is -1 and the width 0.
int FilePanelWidget::RightEdge() { return site_ == kInContainer ? UiWidget::RightEdge() : -1; }

int FilePanelWidget::Width() { return site_ == kInContainer ? UiWidget::Width() : 0; }

void FilePanelWidget::SetStay(int flag) {
  // The cast gives null for a missing opener and for one that is not a push button, such as a menu
  // entry; the flag is then ignored.
  if (auto* button = dynamic_cast<PushButton*>(opener_.get())) tk_SetButtonKeepsPanel(button, flag);
}

void FilePanelWidget::Enable(int flag) {
  // Menu entries and controls are enabled by different calls, so the site decides; at any other
  // site nothing happens.
  if (site_ == kInContainer) tk_EnableView(opener_.get(), flag);
  else if (site_ == kInMenu) tk_EnableMenuEntry(opener_.get(), flag);
}

// Mode and position are ignored; the dialog is simply shown.
void FilePanelWidget::ShowAt(int, int, int, int) {
  if (print_dialog_ != nullptr) print_dialog_->Show(1);
  else if (file_dialog_ != nullptr) file_dialog_->Show(1);
}

void FilePanelWidget::GetString(std::string& out) {
  out.clear();
  // The chosen name, else the name the dialog starts with, kept whole.
  if (file_dialog_ != nullptr) out = tk_FileDialogGetFileName(file_dialog_.get());
}

void FilePanelWidget::SetString(const std::string& text) {
  if (kind_ == UI_DIALOG_PRINT) print_text_ = text;
  else if (file_dialog_ != nullptr) tk_FileDialogSetFileName(file_dialog_.get(), ui_Wide(text));
}

void FilePanelWidget::DialogOption(int value) {
  if (file_dialog_ != nullptr) tk_FileDialogSetNotifyDetail(file_dialog_.get(), value);
}

void FilePanelWidget::SetTexts(const std::string& text1, const std::string& text2) {
  if (file_dialog_ != nullptr) tk_SetEventNames(file_dialog_.get(), ui_Wide(text1), ui_Wide(text2));
}

FileMaskWidget::FileMaskWidget(FileDialog* dialog) : UiWidget(dialog, false), dialog_(dialog) {}

void FileMaskWidget::GetString(std::string& out) { out = tk_FileDialogGetFilterName(dialog_); }

void FileMaskWidget::SetString(const std::string& text) {
  // The format of that name becomes the dialog's choice (1-based).
  std::string_view formats = kUiFormatList;
  for (unsigned index = 1; !formats.empty(); ++index) {
    size_t bar = formats.find('|');
    // Case is ignored: with the formats "A|B|C", the text "b" sets 2. A name that is not in the
    // list leaves the earlier choice as it was.
    if (cstr_CompareNoCase(formats.substr(0, bar), text) == 0) {
      dialog_->record.nFilterIndex = index;
      return;
    }
    formats = bar == std::string_view::npos ? std::string_view() : formats.substr(bar + 1);
  }
}
