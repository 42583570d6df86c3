// The file dialog object over the platform's open and save dialogs.
#include "toolkit/controls/tk_file_dialog.h"

#include <algorithm>

#include "toolkit/windows/tk_events.h"
#include "toolkit/windows/tk_state.h"

namespace {

// Follows the filter form, with its last character as the separator, so it splits into one
// description and one pattern.
constexpr const char* kDefaultFilter = "All Files(*.*)|*.*|";
// Paths on this system may be this long.
constexpr std::size_t kPathRoom = 4096;
constexpr std::size_t kTitleRoom = 256;

// The filter text as the system's list: every separator becomes a 0, and a
// second 0 ends the list.
std::u16string SystemFilter(const WString& filter) {
  // The filter must not be empty, since its last character is read as the separator; Show checks
  // this first.
  std::u16string list(filter.View());
  char16_t separator = list.back();
  std::replace(list.begin(), list.end(), separator, u'\0');
  list.push_back(u'\0');
  list.push_back(u'\0');
  return list;
}

}  // namespace

// The record points straight into the two buffers, so they must keep their size for as long as the
// dialog lives. Filter indexes count from 1, so the first pair is preselected.
FileDialog::FileDialog(ToolkitWindow* owner, EventReceiver* receiver, int identifier)
    : ToolkitWindow(nullptr, receiver), file_buffer(kPathRoom, u'\0'), title_buffer(kTitleRoom, u'\0') {
  SetIdentifier(identifier);
  record.hwndOwner = owner != nullptr ? owner->window() : nullptr;
  record.hInstance = tk_State().instance;
  record.nFilterIndex = 1;
  record.lpstrFile = file_buffer.data();
  record.nMaxFile = static_cast<pw::DWORD>(file_buffer.size());
  record.lpstrFileTitle = title_buffer.data();
  record.nMaxFileTitle = static_cast<pw::DWORD>(title_buffer.size());
  record.Flags = pw::OFN_HIDEREADONLY | pw::OFN_NOCHANGEDIR;
}

int FileDialog::Show(int flag) {
  if (flag == 0) return 1;
  static const WString kNone("");
  // The texts are read only after this event, so a handler that runs within the call can still set
  // the name, directory or filter for this run.
  tk_PostEvent(nullptr, TK_COMMAND, notify_detail, 0, 0, 0, &kNone, &kNone, nullptr, 0);
  // The record gets bare pointers into this string and the two below, so they have to stay alive
  // until the dialog returns.
  std::u16string filter_list;
  if (!filter.View().empty()) filter_list = SystemFilter(filter);
  record.lpstrFilter = filter_list.empty() ? nullptr : filter_list.c_str();
  std::u16string shown_title(title.View());
  record.lpstrTitle = shown_title.c_str();
  std::u16string directory(initial_directory.View());
  record.lpstrInitialDir = directory.empty() ? nullptr : directory.c_str();
  std::u16string_view name = file_name.View();
  // The buffer carries the suggested name in and the chosen path out. One place is kept for the
  // closing 0, so of its 4096 units a name can fill 4095 and a longer one is cut.
  std::size_t n = std::min(name.size(), file_buffer.size() - 1);
  std::copy_n(name.begin(), n, file_buffer.begin());
  file_buffer[n] = 0;
  title_buffer[0] = 0;

  pw::BOOL chosen = pw::FALSE;
  if (kind == TK_FILE_OPEN) chosen = pw::GetOpenFileNameW(&record);
  else if (kind == TK_FILE_SAVE || kind == TK_FILE_SAVE_FORMAT) chosen = pw::GetSaveFileNameW(&record);
  else return 1;
  // The record must not keep pointers into this call's texts.
  record.lpstrFilter = nullptr;
  record.lpstrTitle = nullptr;
  record.lpstrInitialDir = nullptr;

  // A cancel and a failed dialog look the same here. The result is 1 in either case, as after a
  // choice, so callers have to go by the event or the name.
  if (!chosen) {
    file_name.Empty();
    return 1;
  }
  std::u16string path(file_buffer.data());
  std::u16string file_title(title_buffer.data());
  // A name in parentheses stands for itself, not for a file in a directory.
  if (!file_title.empty() && file_title[0] == u'(') file_name.SetWide(file_title);
  else file_name.SetWide(path);
  if (kind == TK_FILE_OPEN) initial_directory.SetWide(std::u16string_view(path).substr(0, record.nFileOffset));
  // Raised last, when name and directory are already updated, so a handler can read them at once.
  tk_PostEvent(receiver(), TK_COMMAND, identifier(), 0, 0, 0, &name1(), &name2(), nullptr, 0);
  return 1;
}

FileDialog* tk_CreateFileDialog(ToolkitWindow* owner, const char* title, int kind, const char* initial_name,
                                char* result_buffer, const char* filter, const char* /*format_list*/, int identifier,
                                void* /*extra*/, EventReceiver* receiver) {
  auto* dialog = new FileDialog(owner, receiver, identifier);
  dialog->kind = kind;
  if (initial_name != nullptr && *initial_name != 0) dialog->file_name.AssignEscapedText(initial_name);
  if (title != nullptr) dialog->title.AssignEscapedText(title);
  // The filter is never left empty here, so the dialog starts with at least one pair.
  dialog->filter.AssignEscapedText(filter != nullptr && *filter != 0 ? filter : kDefaultFilter);
  if (result_buffer != nullptr) result_buffer[0] = 0;
  return dialog;
}

void tk_FileDialogSetNotifyDetail(FileDialog* dialog, int value) {
  if (dialog != nullptr) dialog->SetNotifyDetail(value);
}

std::string tk_FileDialogGetFileName(FileDialog* dialog) {
  return dialog != nullptr ? dialog->file_name.ToEscaped() : std::string();
}

void tk_FileDialogSetFileName(FileDialog* dialog, const WString& name) {
  if (dialog != nullptr) dialog->file_name.Assign(name);
}

void tk_FileDialogSetDirectory(FileDialog* dialog, const WString& directory) {
  if (dialog != nullptr) dialog->initial_directory.Assign(directory);
}

// The chosen index is kept, so the next Show preselects the pair at the same position in the new
// text.
void tk_FileDialogSetFilter(FileDialog* dialog, const WString& filter) {
  if (dialog != nullptr) dialog->filter.Assign(filter);
}

// The system dialog writes the user's choice back into nFilterIndex, and this reads it from there.
// An index of 0, or one past the last pair, gives an empty string.
std::string tk_FileDialogGetFilterName(FileDialog* dialog) {
  if (dialog == nullptr || dialog->record.nFilterIndex == 0) return std::string();
  std::u16string_view text = dialog->filter.View();
  if (text.empty()) return std::string();
  char16_t separator = text.back();
  // The description of pair n is piece 2n - 1.
  std::size_t wanted = 2 * static_cast<std::size_t>(dialog->record.nFilterIndex) - 2;
  std::size_t start = 0;
  // With the default filter and index 1, the first separator is found at 14, so piece 0 is the 14
  // characters before it. The closing separator puts start at the end of the text, which stops the
  // loop.
  for (std::size_t piece = 0; start < text.size(); ++piece) {
    std::size_t end = text.find(separator, start);
    if (end == std::u16string_view::npos) end = text.size();
    if (piece == wanted) return WString::FromWide(text.substr(start, end - start)).ToEscaped();
    start = end + 1;
  }
  return std::string();
}
