// How the client reads the settings and options of its start-up. Each
// reading is a pure function of the text, so the rules stand apart from the
// windows they steer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "client/app/window_layout.h"

// "umask": one to four octal digits up to 0777 give the mask; "" gives
// none, silently; anything else (a sign, other characters, a larger value)
// is reported at level 4 and gives none, so the mask the client started
// with stays.
std::optional<int> settings_Umask(std::string_view text);
// "launch_released_doc": on only for exactly "1" (" 1" and "yes" are off).
bool settings_LaunchReleasedDoc(std::string_view text);
// "DisplayIcons": on when empty or exactly "1"; everything else turns the
// icons off.
int settings_DisplayIcons(std::string_view text);
// A setting or option read as a decimal number: its leading integer, 0
// when it has none.
int settings_Decimal(std::string_view text);
// "browser_fontsize", replaced by the option xfontsize when that is above 0.
int settings_FontSize(std::string_view setting, int option);
// The height of the version pane in the paned style: the saved version
// window height when it is above the least height of 100, else 100.
int settings_VersionPaneHeight(const WindowLayout& version);
// The height the product pane keeps in the paned style when the version
// pane of that height and the 4-pixel bar are cut from the bottom of a
// product pane that high; never below the 15 pixels a dragged pane keeps.
int settings_ProductPaneHeight(int pane_height, int version_height);
// "DropMaxNames": the most names one drop hands to the views, a decimal
// number of at least 1; "" gives none, silently, and anything else is
// reported at level 4 and gives none, so the toolkit's limit stays.
std::optional<int> settings_DropNameLimit(std::string_view text);
// "DropWaitSeconds": how long a drop from another program may take to hand
// over its data, a decimal number of seconds from 1 to 86400; "" gives
// none, silently, and anything else is reported at level 4 and gives none,
// so the toolkit's 10 s stay.
std::optional<int> settings_DropWaitSeconds(std::string_view text);
// The local server's address for the client mode: host, ":" and port, made
// even when either is empty.
std::string settings_ServerAddress(std::string_view host, std::string_view port);
