// Which backend a program runs on: PW_BACKEND=headless or x11; unset, X11
// (which fails without a display: "cannot open display ...").
#pragma once

#include <string>

namespace pw::x11 {

// Installs the chosen backend. 0, or -1 with the reason (an unknown
// PW_BACKEND, or "cannot open display" with the display's name).
int UseBackendFromEnvironment(std::string* error);

}  // namespace pw::x11
