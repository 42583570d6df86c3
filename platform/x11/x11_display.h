// Connecting to the X server. A server that is busy with other clients
// can refuse a connection for a moment (its listening queue full), so a
// refusal is tried again for up to a second before it counts.
#pragma once

struct _XDisplay;

namespace pw::x11 {

// The display DISPLAY names, or null when it cannot be opened.
_XDisplay* OpenDisplay();

}  // namespace pw::x11
