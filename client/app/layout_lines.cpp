// The layout file's lines: the reader and the writer of the text alone, with
// no window and no file, so that they can be checked on any input.
#include <charconv>

#include "client/app/window_layout.h"

std::string layout_FileName(std::string_view prefix) {
  if (prefix == kClientLayoutPrefix) return "kivrasto.cfg";
  return std::string(prefix) + ".cfg";
}

namespace {

struct Section {
  std::string_view name;
  int window;  // 0 product, 1 version, 2 log
};
constexpr Section kSections[] = {{".productwindow.", 0}, {".versionwindow.", 1}, {".logwindow.", 2}};

struct Field {
  std::string_view key;
  std::int32_t WindowLayout::*member;
};
constexpr Field kFields[] = {{"x", &WindowLayout::x},
                             {"y", &WindowLayout::y},
                             {"w", &WindowLayout::w},
                             {"h", &WindowLayout::h},
                             {"bindericons", &WindowLayout::bindericons},
                             {"maximized", &WindowLayout::maximized}};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// The value's leading integer into field; text without one, or a number
// outside the 32-bit range, leaves the field as it was.
void ReadValue(std::string_view text, std::int32_t& field) {
  text = SkipBlanks(text);
  bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (plus && !text.empty() && text.front() == '-') return;
  std::int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc() && end != text.data()) field = value;
}

// One line after the prefix: its section, key and value into the record.
void ReadKeyLine(std::string_view rest, WindowLayout* const records[3]) {
  for (const Section& section : kSections) {
    if (rest.substr(0, section.name.size()) != section.name) continue;
    WindowLayout* record = records[section.window];
    if (record == nullptr) return;
    rest.remove_prefix(section.name.size());
    for (const Field& field : kFields) {
      if (rest.size() > field.key.size() && rest.substr(0, field.key.size()) == field.key &&
          rest[field.key.size()] == ':') {
        ReadValue(rest.substr(field.key.size() + 1), record->*field.member);
        return;
      }
    }
    return;
  }
}

}  // namespace

int layout_ParseLines(std::string_view prefix, const std::function<int(std::string&)>& next_line,
                      WindowLayout* product, WindowLayout* version, WindowLayout* log) {
  WindowLayout* const records[3] = {product, version, log};
  std::string line;
  for (;;) {
    int status = next_line(line);
    if (status == -2) return 0;
    if (status != 0) return status;
    // Keys are compared without regard to case; values keep theirs.
    std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      for (std::size_t i = 0; i < colon; ++i) {
        line[i] = static_cast<char>(line[i] >= 'A' && line[i] <= 'Z' ? line[i] - 'A' + 'a' : line[i]);
      }
    }
    std::string_view rest = SkipBlanks(line);
    if (rest.empty() || rest.front() == '%') continue;
    // The file may hold other programs' settings after ours: they end ours.
    if (rest.substr(0, prefix.size()) != prefix) return 0;
    ReadKeyLine(rest.substr(prefix.size()), records);
  }
}

std::vector<std::string> layout_Format(std::string_view prefix, const WindowLayout* product,
                                       const WindowLayout* version, const WindowLayout* log) {
  const WindowLayout* const records[3] = {product, version, log};
  std::vector<std::string> lines;
  for (const Section& section : kSections) {
    const WindowLayout* record = records[section.window];
    if (record == nullptr) continue;
    for (const Field& field : kFields) {
      std::int32_t value = record->*field.member;
      if (value == kLayoutUnset) continue;
      lines.push_back(std::string(prefix) + std::string(section.name) + std::string(field.key) + ": " +
                      std::to_string(value));
    }
  }
  return lines;
}

