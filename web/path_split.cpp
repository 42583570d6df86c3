#include "web/path_split.h"

#include <string>

namespace {

constexpr std::u16string_view kSeparators = u"\\/";

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

}  // namespace

int path_SplitParts(const WString& path, int mask, WString& out) {
  WString text(path);
  WStrCursor cursor(&text);
  std::u16string parts;
  auto take = [&](int part, int end) {
    std::u16string_view piece = cursor.Rest().substr(0, static_cast<size_t>(end - cursor.Index()));
    if (mask & part) parts += piece;
    cursor.Seek(end);
  };

  // Protocol: the first ':' before any separator, after two characters or more.
  WStrCursor probe = cursor;
  if (probe.FindAny(u":\\/") && probe.Peek() == u':' && probe.Index() > 1) {
    take(PART_PROTOCOL, probe.Index() + 1);
  }
  // Server: two separators, the name, and the separator after it.
  std::u16string_view rest = cursor.Rest();
  if (rest.size() >= 2 && IsSeparator(rest[0]) && IsSeparator(rest[1])) {
    probe = cursor;
    probe.Seek(cursor.Index() + 2);
    int end = probe.FindAny(kSeparators) ? probe.Index() + 1 : text.Length();
    take(PART_SERVER, end);
  }
  // Drive, always written with '|'.
  rest = cursor.Rest();
  if (rest.size() >= 2 && IsLetter(rest[0]) && (rest[1] == u':' || rest[1] == u'|')) {
    if (mask & PART_DRIVE) {
      parts += rest[0];
      parts += u'|';
    }
    cursor.Seek(cursor.Index() + 2);
  }
  // Directory: through the last separator.
  probe = cursor;
  probe.SeekEnd();
  if (probe.FindAnyBack(kSeparators) && probe.Index() >= cursor.Index()) take(PART_DIRECTORY, probe.Index() + 1);
  // The name: base name up to the last '.', extension after it up to a ';'.
  std::u16string_view name = cursor.Rest();
  size_t version = name.find(u';');
  std::u16string_view base = name.substr(0, version);
  size_t dot = base.rfind(u'.');
  if (mask & PART_BASENAME) parts += base.substr(0, dot);
  if ((mask & PART_EXTENSION) && dot != std::u16string_view::npos) parts += base.substr(dot);
  out.AppendWide(parts);
  return static_cast<int>(parts.size());
}
