// What controls placed on a canvas tell it: their notifications become
// events for the program, and owner-drawn ones draw as they do on panels.
// Start-up hands both to the canvases (tk_SetCanvasControlHandlers).
#pragma once

#include "platform/base/pw_types.h"

class CanvasView;

// Notifications of controls on the canvas; true when handled (result set),
// false for the default handling.
bool tk_CanvasControlCommand(CanvasView* canvas, pw::WPARAM w, pw::LPARAM l, pw::LRESULT* result);
// An owner-drawn control on the canvas draws itself, into the printing
// device context while one is set; answers 1.
pw::LRESULT tk_CanvasDrawItem(CanvasView* canvas, pw::LPARAM l);
