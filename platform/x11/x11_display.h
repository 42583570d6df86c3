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

}  // namespace pw::x11
