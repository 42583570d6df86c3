// Connecting to the X server. A server that is busy with other clients
// can refuse a connection for a moment (its listening queue full), so a
// refusal is tried again for up to a second before it counts.
#pragma once

#include <string>

struct _XDisplay;

namespace pw::x11 {

// The display DISPLAY names, or null when it cannot be opened.
_XDisplay* OpenDisplay();
// Why OpenDisplay gave null, for the program's message: "cannot open
// display" and the name DISPLAY gives, or that DISPLAY is not set.
std::string CannotOpenDisplay();

// The display's resolution in pixels per inch, as fonts given in points
// are to be sized at: the desktop's Xft.dpi resource when it is set, else
// the screen's pixels over its size in millimetres; 96 when neither gives
// a believable answer.
int DisplayDpi(_XDisplay* dpy);
// The rule of DisplayDpi on its inputs: the resource text (null when not
// set), the screen's height in pixels and in millimetres.
int DpiFrom(const char* resource, int pixels, int millimetres);

}  // namespace pw::x11
