// Printer setup: the process keeps one print record (device mode, device
// names and the printer's page context), filled with the default printer
// the first time a setup dialog object is made.
//
// Life of a PrintSetupDialog: made for a parent frame (valid when a
// printer could be had), Show runs the setup; accepted, the dialog's
// record becomes the saved one (set upright: the client's pages are laid
// out for it); cancelled, the saved record stays as it was and only the
// dialog's own new handles are freed. A failure of the dialog is reported
// "Error in print setup: %s" with the error's name, and the defaults are
// fetched again.
#pragma once

#include <memory>
#include <string>

#include "platform/dialogs/common_dialogs.h"

class PrintSetupDialog {
 public:
  explicit PrintSetupDialog(pw::HWND parent);
  PrintSetupDialog(const PrintSetupDialog&) = delete;
  PrintSetupDialog& operator=(const PrintSetupDialog&) = delete;

  int valid() const { return valid_; }
  // 0 does nothing; otherwise runs the setup. 1.
  int Show(int flag);

 private:
  pw::HWND parent_;
  int valid_ = 0;
  pw::PRINTDLGW record_;
};

// A setup dialog for the parent, with its valid flag; title and option
// are those the window layer's setup dialog shows by itself.
std::unique_ptr<PrintSetupDialog> print_CreateSetupDialog(pw::HWND parent, const std::string& title, int reserved,
                                                          int option, int& valid);
// The name of a common-dialog error code; "Unknown error" for others.
const char* print_ErrorName(unsigned long code);
// The saved record (null handles before the first setup dialog); for tests.
const pw::PRINTDLGW& print_SavedRecord();
// Frees the saved record; for tests.
void print_ResetForTests();
