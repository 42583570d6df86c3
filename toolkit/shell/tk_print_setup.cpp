/*
 * Keeps one print record for the whole process and gives setup dialogs shallow copies of it. A
 * dialog object starts from the saved record, and the default printer is fetched first when none
 * is held. An accepted setup takes the saved record's place and is turned upright; otherwise only
 * handles the dialog made for itself are freed. The saved record owns the handles, so a dialog
 * object's own copy must not free them.
 */
#include "toolkit/shell/tk_print_setup.h"

#include <memory>

#include "base/text/message.h"
#include "platform/core/dc_guards.h"
#include "platform/core/gdi.h"

namespace {

struct SavedPrint {
  pw::PRINTDLGW record;
  bool present = false;
};

SavedPrint& Saved() {
  static SavedPrint saved;
  return saved;
}

// Null handles are skipped, and the reset to an empty record at the end makes a second call
// harmless.
void FreeRecord(pw::PRINTDLGW& record) {
  if (record.hDevMode != nullptr) pw::GlobalFree(record.hDevMode);
  if (record.hDevNames != nullptr) pw::GlobalFree(record.hDevNames);
  if (record.hDC != nullptr) pw::DeleteDC(record.hDC);
  record = pw::PRINTDLGW{};
}

// The default printer without a dialog; false when there is none.
bool FetchDefaults() {
  pw::PRINTDLGW defaults;
  defaults.Flags = pw::PD_RETURNDEFAULT | pw::PD_RETURNDC;
  if (!pw::PrintDlgW(&defaults)) return false;
  // The old handles go only after the new defaults have arrived, so a failed fetch leaves the
  // saved record as it was.
  FreeRecord(Saved().record);
  Saved().record = defaults;
  Saved().present = true;
  return true;
}

// Pages are laid out upright: an accepted setup keeps its printer and
// paper but not a turned orientation, and the page context follows.
void ForcePortrait(pw::PRINTDLGW& record) {
  // The lock yields null when there is no device mode, and then there is nothing to turn or to
  // unlock.
  auto* mode = static_cast<pw::DEVMODEW*>(pw::GlobalLock(record.hDevMode));
  if (mode == nullptr) return;
  if ((mode->dmFields & pw::DM_ORIENTATION) && mode->dmOrientation != pw::DMORIENT_PORTRAIT) {
    mode->dmOrientation = pw::DMORIENT_PORTRAIT;
    // The context was made from the turned mode, so it must be reset to follow. The font is
    // selected again after the reset, which puts a context back to its defaults.
    if (record.hDC != nullptr && pw::ResetDCW(record.hDC, mode) != nullptr)
      pw::Selection(record.hDC, pw::GetStockObject(pw::ANSI_VAR_FONT)).Keep();
  }
  pw::GlobalUnlock(record.hDevMode);
}

struct ErrorName {
  unsigned long code;
  const char* name;
};

constexpr ErrorName kErrorNames[] = {
    {0x0001, "CDERR_STRUCTSIZE"},     {0x0002, "CDERR_INITIALIZATION"},   {0x0003, "CDERR_NOTEMPLATE"},
    {0x0004, "CDERR_NOHINSTANCE"},    {0x0005, "CDERR_LOADSTRFAILURE"},   {0x0006, "CDERR_FINDRESFAILURE"},
    {0x0007, "CDERR_LOADRESFAILURE"}, {0x0008, "CDERR_LOCKRESFAILURE"},   {0x0009, "CDERR_MEMALLOCFAILURE"},
    {0x000A, "CDERR_MEMLOCKFAILURE"}, {0x000B, "CDERR_NOHOOK"},           {0x1001, "PDERR_SETUPFAILURE"},
    {0x1002, "PDERR_PARSEFAILURE"},   {0x1003, "PDERR_RETDEFFAILURE"},    {0x1004, "PDERR_LOADDRVFAILURE"},
    {0x1005, "PDERR_GETDEVMODEFAIL"}, {0x1006, "PDERR_INITFAILURE"},      {0x1007, "No printer drivers found"},
    {0x1008, "No default printer chosen"}, {0x1009, "PDERR_DNDMMISMATCH"}, {0x100A, "PDERR_CREATEICFAILURE"},
    {0x100B, "PDERR_PRINTERNOTFOUND"}, {0x100C, "PDERR_DEFAULTDIFFERENT"},
};

}  // namespace

PrintSetupDialog::PrintSetupDialog(pw::HWND parent) : parent_(parent) {
  if (!Saved().present && !FetchDefaults()) return;
  record_ = Saved().record;
  valid_ = 1;
}

int PrintSetupDialog::Show(int flag) {
  if (flag == 0) return 1;
  pw::PRINTDLGW dialog = record_;
  dialog.hwndOwner = parent_;
  dialog.Flags = pw::PD_PRINTSETUP | pw::PD_RETURNDC;
  // The saved context stays with the saved record; the dialog is asked for a new one.
  dialog.hDC = nullptr;
  pw::PRINTDLGW& saved = Saved().record;
  if (pw::PrintDlgW(&dialog)) {
    // The dialog may hand back the very handles it was given, so an old handle is freed only when
    // it differs from the new one.
    if (saved.hDC != nullptr && saved.hDC != dialog.hDC) pw::DeleteDC(saved.hDC);
    if (saved.hDevMode != nullptr && saved.hDevMode != dialog.hDevMode) pw::GlobalFree(saved.hDevMode);
    if (saved.hDevNames != nullptr && saved.hDevNames != dialog.hDevNames) pw::GlobalFree(saved.hDevNames);
    dialog.hwndOwner = nullptr;
    dialog.Flags = 0;
    saved = dialog;
    Saved().present = true;
    // This must come before the copy into record_, so that both records describe the upright
    // setup.
    ForcePortrait(saved);
    record_ = saved;
    return 1;
  }
  // Only what the dialog made for itself goes: the saved record keeps its
  // own handles.
  if (dialog.hDC != nullptr && dialog.hDC != saved.hDC) pw::DeleteDC(dialog.hDC);
  if (dialog.hDevMode != nullptr && dialog.hDevMode != saved.hDevMode) pw::GlobalFree(dialog.hDevMode);
  if (dialog.hDevNames != nullptr && dialog.hDevNames != saved.hDevNames) pw::GlobalFree(dialog.hDevNames);
  // A plain cancel gives code 0: nothing is reported and the saved record stays in use.
  if (unsigned long error = pw::CommDlgExtendedError(); error != 0) {
    msg_ReportF(MSG_ERROR, "Error in print setup: %s", print_ErrorName(error));
    if (FetchDefaults()) record_ = Saved().record;
  }
  return 1;
}

std::unique_ptr<PrintSetupDialog> print_CreateSetupDialog(pw::HWND parent, const std::string& /*title*/,
                                                          int /*reserved*/, int /*option*/, int& valid) {
  auto dialog = std::make_unique<PrintSetupDialog>(parent);
  // The object is returned even when no printer was found; the caller has to look at valid.
  valid = dialog->valid();
  return dialog;
}

const char* print_ErrorName(unsigned long code) {
  for (const ErrorName& entry : kErrorNames)
    if (entry.code == code) return entry.name;
  return "Unknown error";
}

const pw::PRINTDLGW& print_SavedRecord() { return Saved().record; }

void print_ResetForTests() {
  // Clearing present makes the next dialog object fetch the defaults again.
  FreeRecord(Saved().record);
  Saved().present = false;
}
