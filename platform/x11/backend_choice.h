// Which backend a program runs on: PW_BACKEND=headless or x11; unset, X11
// when DISPLAY is set and headless otherwise.
#pragma once

#include <string>

namespace pw::x11 {

// Installs the chosen backend. 0, or -1 with the reason (an unknown
// PW_BACKEND, or an X display that cannot be opened).
int UseBackendFromEnvironment(std::string* error);

}  // namespace pw::x11
