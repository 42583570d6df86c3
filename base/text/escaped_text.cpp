#include "base/text/escaped_text.h"

#include "base/text/wchar.h"

bool esc_HasEscape(std::string_view text) { return text.find(kEscapeByte) != std::string_view::npos; }

std::string esc_Masked(std::string_view text) {
  std::string out(text);
  // Most names hold no escape: one search of the bytes answers for them.
  // One that holds an escape mostly holds a run of them (a word in another
  // script), walked byte by byte from the first rather than searched for
  // one by one.
  size_t i = out.find(kEscapeByte);
  if (i == std::string::npos) return out;
  for (; i + 2 < out.size(); ++i) {
    if (out[i] != kEscapeByte) continue;
    out[i + 1] = kEscapeByte;
    out[i + 2] = kEscapeByte;
    i += 2;
  }
  return out;
}

void esc_Replace(std::string& text, char from, char to) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kEscapeByte && i + 2 < text.size()) {
      i += 2;
    } else if (text[i] == from) {
      text[i] = to;
    }
  }
}
