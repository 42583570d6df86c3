// The file dialog object: the platform's open and save dialogs behind a
// toolkit object that remembers the last chosen name, the directory of the
// last open and the filter chosen last, and reports a chosen file as a
// command event.
//
// Life: made once per dialog widget by tk_CreateFileDialog (it has no
// window of its own), shown any number of times, deleted by its maker.
// Showing raises event 11 to the program with the notify detail first (so
// that it can get ready), runs the dialog, and after a choice raises event
// 11 to the receiver with the identifier and the event names. A cancel
// empties the name and raises nothing.
//
// Filter text: description and pattern pairs, each part followed by one
// separator character, the separator being the text's last character
// ("All Files(*.*)|*.*|").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/text/wstring.h"
#include "platform/dialogs/common_dialogs.h"
#include "toolkit/windows/tk_window.h"

// Kinds.
enum : int { TK_FILE_OPEN = 1, TK_FILE_SAVE = 2, TK_FILE_SAVE_FORMAT = 4 };

class FileDialog : public ToolkitWindow {
 public:
  FileDialog(ToolkitWindow* owner, EventReceiver* receiver, int identifier);
  ~FileDialog() override = default;

  // Flag 0 does nothing; answers 1.
  int Show(int flag) override;
  int SetNotifyDetail(int value) {
    notify_detail = value;
    return value;
  }

  pw::OPENFILENAMEW record;
  WString file_name;
  // Room for any path the system allows.
  std::vector<char16_t> file_buffer;
  std::vector<char16_t> title_buffer;
  WString initial_directory;
  WString filter;
  int notify_detail = 0;
  int kind = 0;
  WString title;
};

// Title, initial name and filter in the escaped 8-bit form; null or empty
// filter gives the default one. result_buffer's first byte is set to 0.
// format_list and extra are not used.
FileDialog* tk_CreateFileDialog(ToolkitWindow* owner, const char* title, int kind, const char* initial_name,
                                char* result_buffer, const char* filter, const char* format_list, int identifier,
                                void* extra, EventReceiver* receiver);
void tk_FileDialogSetNotifyDetail(FileDialog* dialog, int value);
// The chosen (or set) name in the escaped 8-bit form; empty for null.
std::string tk_FileDialogGetFileName(FileDialog* dialog);
void tk_FileDialogSetFileName(FileDialog* dialog, const WString& name);
void tk_FileDialogSetDirectory(FileDialog* dialog, const WString& directory);
void tk_FileDialogSetFilter(FileDialog* dialog, const WString& filter);
// The description of the filter the user chose last (the first before any
// run); empty for null.
std::string tk_FileDialogGetFilterName(FileDialog* dialog);
