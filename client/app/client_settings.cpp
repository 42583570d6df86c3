/*
 * Turns the text of start-up settings into values and works out pane heights and the server
 * address, keeping no state. The readings that return an optional give none for empty text, and
 * warn before they refuse bad text. The others fall back to a plain value such as 0 instead of
 * reporting.
 */
#include "client/app/client_settings.h"

#include <algorithm>
#include <charconv>

#include "base/text/message.h"

std::optional<int> settings_Umask(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // Only plain octal digits: a sign or trailing letters would otherwise be
  // read as some number and could leave every new file unreadable.
  int mask = 0;
  bool valid = text.size() <= 4;
  for (char c : text) {
    if (c < '0' || c > '7') {
      valid = false;
      break;
    }
    // Each digit moves the earlier ones up one octal place: "022" goes 0, 2, 18, and 18 is octal
    // 022.
    mask = mask * 8 + (c - '0');
  }
  // Four digits can still be too large: "1777" is 1023, above 0777, which is 511.
  if (!valid || mask > 0777) {
    msg_ReportF(MSG_WARNING, "Setting umask: %.*s is no octal mask up to 0777; the file-creation mask stays",
                static_cast<int>(text.size()), text.data());
    return std::nullopt;
  }
  return mask;
}

bool settings_LaunchReleasedDoc(std::string_view text) { return text == "1"; }

int settings_DisplayIcons(std::string_view text) { return text.empty() || text == "1" ? 1 : 0; }

int settings_Decimal(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // from_chars accepts a minus sign but no plus, so "+12" would otherwise read as 0.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "12pt" gives 12, as the rest is ignored; text without a leading number, or a number too large
  // for int, gives 0.
  return error == std::errc() && end != text.data() ? value : 0;
}

int settings_FontSize(std::string_view setting, int option) { return option > 0 ? option : settings_Decimal(setting); }

int settings_VersionPaneHeight(const WindowLayout& version) {
  constexpr int kLeastPaneHeight = 100;
  // An unset height (-1000) counts as not above the least height.
  return version.h > kLeastPaneHeight ? version.h : kLeastPaneHeight;
}

int settings_ProductPaneHeight(int pane_height, int version_height) {
  constexpr int kBarHeight = 4;
  constexpr int kLeastHeight = 15;
  // 400 and 100 leave 296; 110 and 100 would leave 6, so 15 is returned.
  return std::max(kLeastHeight, pane_height - version_height - kBarHeight);
}

std::string settings_ServerAddress(std::string_view host, std::string_view port) {
  return std::string(host) + ":" + std::string(port);
}

std::optional<int> settings_DropNameLimit(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int limit = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
  // Unlike settings_Decimal, the number must fill the whole text: "12x", "+5" and " 5" are all
  // refused, as is a number that overflows int.
  if (error != std::errc() || end != text.data() + text.size() || limit < 1) {
    msg_ReportF(MSG_WARNING, "Setting DropMaxNames: %.*s is no number of at least 1; the limit of names a drop takes stays",
                static_cast<int>(text.size()), text.data());
    return std::nullopt;
  }
  return limit;
}

std::optional<int> settings_DropWaitSeconds(std::string_view text) {
  if (text.empty()) return std::nullopt;
  constexpr int kLongest = 86400;
  int seconds = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error != std::errc() || end != text.data() + text.size() || seconds < 1 || seconds > kLongest) {
    msg_ReportF(MSG_WARNING,
                "Setting DropWaitSeconds: %.*s is no number of seconds from 1 to 86400; a drop's data is waited for "
                "as long as before",
                static_cast<int>(text.size()), text.data());
    return std::nullopt;
  }
  return seconds;
}
