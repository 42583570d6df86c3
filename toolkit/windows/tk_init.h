// Toolkit start-up and the window-layer calls that take WString texts.
//
// Start-up order of a program: tk_Initialize (toolkit/startup/tk_startup.h),
// init_ShowSplash, the program's own windows, tk_SetProgram, then
// tk_MessageLoop(0), whose first idle pass closes the splash.
#pragma once

#include <string_view>

#include "base/text/wstring.h"
#include "platform/base/pw_types.h"

void init_ShowSplash(std::string_view title, std::string_view bitmap_name);
void init_SetSplashTitle(std::string_view text);
void init_CloseSplash();
pw::HWND init_SplashWindow();

// TK_SHIFT_BIT, TK_CONTROL_BIT and TK_ALT_BIT (tk_events.h) added from
// the key state.
int tk_ModifierBits(int code);
int tk_IsWideSystem();
int tk_GetOsKind(int* major_version);
// The toolkit key code of a virtual key (0: not a special key).
int tk_KeyCode(int virtual_key);
pw::UINT tk_PrintMessage();
pw::HINSTANCE tk_Instance();
int tk_ShowCommand();
void tk_SetShowCommand(int command);
unsigned tk_WheelScrollLines();

void tk_SetWindowText(pw::HWND window, const WString& text);
int tk_GetWindowText(pw::HWND window, WString& out);
int tk_GetWindowTextLength(pw::HWND window);
void tk_MeasureText(pw::HDC dc, const WString& text, int length, pw::SIZE& out);
pw::HWND tk_CreateWindow(const char16_t* class_name, const WString& title, pw::DWORD style, int x, int y, int width,
                         int height, pw::HWND parent, pw::HMENU menu_or_id, pw::HINSTANCE instance, void* parameter);
