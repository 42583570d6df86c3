/*
 * Appends a description of a message box to a file, reading it from the live window rather than
 * from the caller's strings. RecordShownBox gets the file's name from the environment, lets
 * CollectLine gather the static children, orders them by screen position and joins their texts,
 * which TextOf fetches. The box must still exist, with its children made, when this runs.
 */
#include "platform/dialogs/box_record.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/sys/encodings.h"
#include "base/sys/files/file_io.h"
#include "base/sys/sys_env.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "platform/base/pw_codes.h"
#include "platform/core/window.h"

namespace pw {

namespace {

const char* IconName(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONHAND: return "error";
    case MB_ICONEXCLAMATION: return "warning";
    case MB_ICONQUESTION: return "question";
    case MB_ICONINFORMATION: return "information";
    default: return "none";
  }
}

std::string TextOf(HWND window) {
  // One extra place holds the terminator the call writes; the resize then drops it and keeps just
  // the characters copied.
  std::u16string wide(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
  wide.resize(static_cast<size_t>(GetWindowTextW(window, wide.data(), static_cast<int>(wide.size()))));
  std::string out;
  for (char16_t c : wide) wstr_AppendUtf8(out, c);
  return out;
}

// The box's text lines are its static items.
BOOL CollectLine(HWND child, LPARAM l) {
  // A longer class name is cut to 15 characters, which cannot turn it into "static".
  char16_t name[16] = {};
  GetClassNameW(child, name, 16);
  std::u16string lowered(name);
  for (char16_t& c : lowered) c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
  if (lowered == u"static") reinterpret_cast<std::vector<HWND>*>(l)->push_back(child);
  return TRUE;
}

}  // namespace

void RecordShownBox(HWND box, UINT type) {
  std::string file;
  if (env_Get("PW_BOX_RECORD", file) == 0 || file.empty()) return;
  std::vector<HWND> lines;
  EnumChildWindows(box, CollectLine, reinterpret_cast<LPARAM>(&lines));
  // Read as a person reads them, top to bottom: the walk of the children
  // goes by their stacking, which is not the order of a long text's lines.
  auto top = [](HWND line) {
    RECT r{};
    GetWindowRect(line, &r);
    return r.top;
  };
  // Lines with the same top keep the order the walk found them in.
  std::stable_sort(lines.begin(), lines.end(), [&](HWND a, HWND b) { return top(a) < top(b); });
  std::string record = std::string(IconName(type)) + "\t" + TextOf(box) + "\t";
  for (size_t i = 0; i < lines.size(); ++i) record += (i == 0 ? "" : " ") + TextOf(lines[i]);
  SilenceScope quiet;
  bool created = false;
  SysFile out;
  if (rafcc_OpenAppendNoLink(out, file, created) != 0) return;
  rafcc_Write(out, record);
}

}  // namespace pw
