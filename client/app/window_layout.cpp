#include "client/app/window_layout.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "base/doc/doc_handle.h"
#include "base/sys/files/file_io.h"
#include "base/sys/file_tests.h"
#include "base/sys/files/file_replace.h"
#include "base/sys/files/left_files.h"
#include "base/sys/files/temp_names.h"
#include "base/text/message.h"
#include "base/text/rect.h"
#include "platform/core/window.h"
#include "toolkit/windows/tk_window.h"

namespace {

// Sizes and places are summed in 64 bits: no value of a file overflows.
std::int32_t Between(std::int64_t value, std::int64_t low, std::int64_t high) {
  return static_cast<std::int32_t>(std::clamp(value, low, std::max(low, high)));
}

// A width or height above 0, between the least size and the screen's.
std::int32_t FitSize(std::int32_t size, std::int32_t least, int screen) {
  if (size == kLayoutUnset || size <= 0) return size;
  return Between(size, least, screen);
}

// A left or top edge for a window of that size on a screen of that size:
// past the far side the window comes back wholly onto the screen; before
// the near side (a place left of or above the screen, which a window may
// have) kLayoutLeastVisible pixels of it stay on the screen.
std::int32_t FitEdge(std::int32_t edge, std::int64_t size, int screen) {
  if (edge == kLayoutUnset) return edge;
  const std::int64_t visible = std::min<std::int64_t>(kLayoutLeastVisible, size);
  return Between(edge, visible - size, std::max<std::int64_t>(0, screen - size));
}

}  // namespace

WindowLayout layout_Fit(const WindowLayout& record, int screen_width, int screen_height) {
  WindowLayout fitted = record;
  screen_width = std::max(screen_width, static_cast<int>(kLayoutLeastWidth));
  screen_height = std::max(screen_height, static_cast<int>(kLayoutLeastHeight));
  fitted.w = FitSize(record.w, kLayoutLeastWidth, screen_width);
  fitted.h = FitSize(record.h, kLayoutLeastHeight, screen_height);
  fitted.x = FitEdge(record.x, fitted.w > 0 ? fitted.w : kLayoutLeastWidth, screen_width);
  fitted.y = FitEdge(record.y, fitted.h > 0 ? fitted.h : kLayoutLeastHeight, screen_height);
  return fitted;
}

void WindowLayout::Capture(ToolkitWindow* window) {
  // A maximised window keeps the rectangle it had before: that is where a
  // restore after the next start must take it.
  Rect r;
  tk_GetNormalRect(window, r);
  maximized = tk_IsMaximised(window);
  x = r.left;
  y = r.top;
  constexpr std::int64_t kMax = INT32_MAX;
  w = Between(std::int64_t{r.right} - r.left + 1, 0, kMax);
  h = Between(std::int64_t{r.bottom} - r.top + 1, 0, kMax);
}

void WindowLayout::Apply(ToolkitWindow* window) const {
  Rect r;
  tk_GetWindowRect(window, r);
  WindowLayout placement;
  placement.x = r.left;
  placement.y = r.top;
  placement.w = Between(std::int64_t{r.right} - r.left + 1, 1, INT32_MAX);
  placement.h = Between(std::int64_t{r.bottom} - r.top + 1, 1, INT32_MAX);
  bool changed = false;
  if (x != kLayoutUnset) placement.x = x, changed = true;
  if (y != kLayoutUnset) placement.y = y, changed = true;
  // A width or height of 0 or less would make the window vanish.
  if (w != kLayoutUnset && w > 0) placement.w = w, changed = true;
  if (h != kLayoutUnset && h > 0) placement.h = h, changed = true;
  if (changed) {
    placement = layout_Fit(placement, pw::GetSystemMetrics(pw::SM_CXSCREEN), pw::GetSystemMetrics(pw::SM_CYSCREEN));
    r.left = placement.x;
    r.top = placement.y;
    r.right = placement.x + placement.w - 1;
    r.bottom = placement.y + placement.h - 1;
    tk_MoveWindow(window, r);
  }
  // Maximised from the normal place just set, so that a restore goes back
  // there.
  if (maximized == 1) tk_Maximise(window);
}

int layout_Read(std::string_view prefix, WindowLayout* product, WindowLayout* version, WindowLayout* log) {
  std::unique_ptr<DocHandle> document = doc_Open(rafcc_HomeFile(layout_FileName(prefix)));
  if (document == nullptr) return -1;
  // No file yet: the windows keep the places they are made with.
  if (document->Exists() == 0) return 0;
  // The layout is a small regular file of the client's own: a device under
  // its name (a link to /dev/zero) would be read without end.
  struct stat file_status {};
  const std::string path = document->PathName();
  if (!path.empty() && sys_Stat(path, file_status) == 0 && !S_ISREG(file_status.st_mode)) {
    msg_ReportF(MSG_ERROR, "Open file: %s: not a regular file", path);
    return -1;
  }
  std::unique_ptr<UncDocReader> reader = document->OpenRead(4);
  if (reader == nullptr) return -1;
  int status = reader->Open();
  if (status != 0) return status;
  status = layout_ParseLines(
      prefix, [&reader](std::string& line) { return reader->ReadLine8(line); }, product, version, log);
  reader->Close();
  return status;
}

int layout_Write(std::string_view prefix, const WindowLayout* product, const WindowLayout* version,
                 const WindowLayout* log) {
  std::string name = rafcc_HomeFile(layout_FileName(prefix));
  std::unique_ptr<DocHandle> document = doc_Open(name);
  if (document == nullptr) return -1;
  std::string path = document->PathName();
  if (path.empty()) {
    msg_ReportF(MSG_ERROR, "Window layout not saved: %s is no local file", name);
    return -1;
  }
  // Written beside the old file and renamed over it: a write that fails
  // half-way leaves the old placements to the next start.
  FileReplacement replacement;
  if (replacement.Open(path) != 0) return -1;
  for (const std::string& line : layout_Format(prefix, product, version, log)) {
    if (rafcc_Write(replacement.File(), line) != 0) return -1;
  }
  return replacement.Commit() == 0 ? 0 : -1;
}

void layout_RemoveLeftovers(std::string_view prefix) {
  std::unique_ptr<DocHandle> document = doc_Open(rafcc_HomeFile(layout_FileName(prefix)));
  if (document == nullptr) return;
  const std::string path = document->PathName();
  if (!path.empty()) sys_RemoveLeftReplacements(path);
}

int LoadWindowLayouts(WindowLayout* product, WindowLayout* version, WindowLayout* log) {
  for (WindowLayout* record : {product, version, log}) {
    if (record != nullptr) *record = WindowLayout{};
  }
  return layout_Read(kClientLayoutPrefix, product, version, log);
}

int SaveWindowLayouts(const WindowLayout* product, const WindowLayout* version, const WindowLayout* log) {
  return layout_Write(kClientLayoutPrefix, product, version, log);
}
