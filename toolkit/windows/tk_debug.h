// Message boxes and the toolkit's diagnostic channel.
//
// The debug window ("Orva Debug Window", class "Debug") is made by the
// first line written to it and keeps the last 500 lines, the newest
// selected; "Clear Debug" in its system menu (command 200) empties it.
// Closing it forgets it: the next line makes a new, empty one at the same
// place.
#pragma once

#include <cstdio>
#include <string_view>

#include "platform/base/pw_types.h"

// A box with only OK, owned by the active window, titled by the severity:
// 2 "Orva - Information", 4 "Orva - Warning", 8 or 16 "Orva - Error",
// others "Orva". The stream is where a console program would have written
// and is not used. Answers the box's answer.
int util_ShowMessage(std::FILE* stream, std::string_view text, int severity);
// "%s: %s" of what and text in an error box titled with the program's path.
int util_ShowSystemError(std::string_view what, std::string_view text);

void dbg_DebugWindow(const char* format, ...) __attribute__((format(printf, 1, 2)));
void dbg_ClearDebugWindow();
// The debug window and its list, or null when none is open.
pw::HWND dbg_DebugWindowHandle();
pw::HWND dbg_DebugListHandle();
// "Orva - Error" with the text of the last system error (errno).
void dbg_ApiErrorBox();
// The same box with a reason the caller already holds.
void dbg_ApiErrorBox(std::string_view text);
// One line to standard error when PW_TRACE is set; no line end is added.
void dbg_Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The assertion box; Cancel raises SIGTRAP.
void dbg_Assert(const char* file, unsigned line, const char* expression);

// The report and output sinks of the graphical client: what no catcher
// takes becomes a box. Installs both and the home fallback.
void tk_InstallClientSinks();
