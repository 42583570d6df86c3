// Room platform/dialogs: the common dialogs (opening and saving files, printing)
// and message boxes, built on the dialog manager and the controls.
//
// The common dialogs: choosing a file to open or save, and print set-up
// with its one printer; the error code their failures leave behind.
//
// File choosers (GetOpenFileNameW, GetSaveFileNameW): on a backend a
// person sees, a dialog with the current directory, its entries (the
// directories first, then the files that match the chosen filter, each
// group sorted ignoring case) and a name field; a typed name is taken
// relative to the directory, a directory name or a pattern typed goes
// there or filters the list. Headless, the question goes to the answers
// (kOpenFile, kSaveFile: code 1 and the path, or 0 to cancel). The answer
// fills lpstrFile with the whole path, separators "/", and sets
// nFileOffset, nFileExtension (0 without one), lpstrFileTitle and
// nFilterIndex. Names are shown as they are on disk: a name of the
// system's 8-bit form with escapes comes out as its characters.
//
// Print set-up (PrintDlgW): the one printer "default" takes A4 paper
// upright or across. PD_RETURNDEFAULT answers its settings without a
// dialog; PD_RETURNDC adds a memory context of a page (GetDeviceCaps
// answers the page's size and resolution; ResetDCW turns it with a new
// orientation). The settings travel in movable memory (GlobalAlloc) as
// DEVMODEW and DEVNAMES, freed by the caller with GlobalFree.
//
// CommDlgExtendedError: 0 after a dialog that was answered or cancelled,
// else the CDERR_, FNERR_ or PDERR_ code of why it failed.
#pragma once

#include <cstddef>

#include "platform/base/global_memory.h"
#include "platform/base/pw_types.h"

namespace pw {

// Errors.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_MEMALLOCFAILURE = 0x0009;
constexpr DWORD PDERR_RETDEFFAILURE = 0x1003;
constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
DWORD CommDlgExtendedError();

// File choosers.
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

struct OPENFILENAMEW {
  DWORD lStructSize = sizeof(OPENFILENAMEW);
  HWND hwndOwner = nullptr;
  HINSTANCE hInstance = nullptr;
  // Pairs of description and pattern ("*.txt;*.text"), each ended by a 0,
  // the list by a second 0; null: every file.
  const char16_t* lpstrFilter = nullptr;
  char16_t* lpstrCustomFilter = nullptr;
  DWORD nMaxCustFilter = 0;
  DWORD nFilterIndex = 0;  // 1-based; 0 is taken as 1
  char16_t* lpstrFile = nullptr;  // the initial name in, the path out
  DWORD nMaxFile = 0;
  char16_t* lpstrFileTitle = nullptr;
  DWORD nMaxFileTitle = 0;
  const char16_t* lpstrInitialDir = nullptr;
  const char16_t* lpstrTitle = nullptr;
  DWORD Flags = 0;
  WORD nFileOffset = 0;
  WORD nFileExtension = 0;
  const char16_t* lpstrDefExt = nullptr;
  LPARAM lCustData = 0;
  void* lpfnHook = nullptr;
  const char16_t* lpTemplateName = nullptr;
};

BOOL GetOpenFileNameW(OPENFILENAMEW* ofn);
BOOL GetSaveFileNameW(OPENFILENAMEW* ofn);

// The chooser's controls, for tests and for xdotool.
constexpr int kFileNameEdit = 1152;
constexpr int kFileList = 1120;
constexpr int kFileTypeCombo = 1136;
constexpr int kFileDirectory = 1088;

// Print set-up.
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
constexpr short DMPAPER_A4 = 9;
constexpr int kPrinterDpi = 150;
constexpr int kPortraitButton = 1056;
constexpr int kLandscapeButton = 1057;

// The device mode's fields this layer's printer uses.
struct DEVMODEW {
  char16_t dmDeviceName[32] = {};
  WORD dmSpecVersion = 0x0401;
  WORD dmDriverVersion = 0;
  WORD dmSize = sizeof(DEVMODEW);
  WORD dmDriverExtra = 0;
  DWORD dmFields = 0;
  short dmOrientation = DMORIENT_PORTRAIT;
  short dmPaperSize = DMPAPER_A4;
  short dmPaperLength = 2970;  // tenths of a millimetre
  short dmPaperWidth = 2100;
  short dmScale = 100;
  short dmCopies = 1;
  short dmDefaultSource = 0;
  short dmPrintQuality = kPrinterDpi;
};

// Offsets (in characters from the start) of the driver, device and port
// names that follow the record.
struct DEVNAMES {
  WORD wDriverOffset = 0;
  WORD wDeviceOffset = 0;
  WORD wOutputOffset = 0;
  WORD wDefault = 0;
};

struct PRINTDLGW {
  DWORD lStructSize = sizeof(PRINTDLGW);
  HWND hwndOwner = nullptr;
  HGLOBAL hDevMode = nullptr;
  HGLOBAL hDevNames = nullptr;
  HDC hDC = nullptr;
  DWORD Flags = 0;
  WORD nFromPage = 0;
  WORD nToPage = 0;
  WORD nMinPage = 0;
  WORD nMaxPage = 0;
  WORD nCopies = 1;
  HINSTANCE hInstance = nullptr;
  LPARAM lCustData = 0;
  void* lpfnPrintHook = nullptr;
  void* lpfnSetupHook = nullptr;
  const char16_t* lpPrintTemplateName = nullptr;
  const char16_t* lpSetupTemplateName = nullptr;
  void* hPrintTemplate = nullptr;
  void* hSetupTemplate = nullptr;
};

BOOL PrintDlgW(PRINTDLGW* pd);
// A page context of the printer in the device mode's orientation.
HDC CreatePrinterDc(const DEVMODEW* mode);
// Turns a page context to the device mode's orientation (its drawing is
// lost); the context, or null for one that is not a page's.
HDC ResetDCW(HDC dc, const DEVMODEW* mode);

}  // namespace pw
