// Room toolkit/startup: the toolkit as a whole: start-up wires the rooms
// below together, and the reset for tests puts every one of them back.
//
// Start-up order of a program: tk_Initialize, init_ShowSplash, the
// program's own windows, tk_SetProgram, then tk_MessageLoop(0).
// tk_Initialize hands the parts that live above the loop and the canvases
// to them (the frames' keys, what controls on a canvas say, the window
// layer's standard controls) before anything runs.
#pragma once

#include <string_view>

#include "platform/base/pw_types.h"

// Sets up the colours, palette, window classes (unless a previous instance
// is given), key table, the root variable rootName (always overwritten with
// the program's installation directory) and the print message. The command
// line is not used. 1, or 0 on failure.
int tk_Initialize(pw::HINSTANCE instance, pw::HINSTANCE previous, const char* command_line, int show_command,
                  std::string_view root_name);

// Drops the toolkit's objects and state (the window layer is left alone).
void tk_ResetForTests();
