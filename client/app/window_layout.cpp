#include "client/app/window_layout.h"

#include <sys/stat.h>

#include <memory>

#include "base/doc/doc_handle.h"
#include "base/sys/file_io.h"
#include "base/sys/file_tests.h"
#include "base/sys/file_replace.h"
#include "base/sys/temp_names.h"
#include "base/text/message.h"
#include "base/text/rect.h"
#include "toolkit/windows/tk_window.h"

void WindowLayout::Capture(ToolkitWindow* window) {
  Rect r;
  tk_GetWindowRect(window, r);
  x = r.left;
  y = r.top;
  w = r.right - r.left + 1;
  h = r.bottom - r.top + 1;
}

void WindowLayout::Apply(ToolkitWindow* window) const {
  Rect r;
  tk_GetWindowRect(window, r);
  int width = r.right - r.left + 1;
  int height = r.bottom - r.top + 1;
  bool changed = false;
  if (x != kLayoutUnset) r.left = x, changed = true;
  if (y != kLayoutUnset) r.top = y, changed = true;
  // A width or height of 0 or less would make the window vanish.
  if (w != kLayoutUnset && w > 0) width = w, changed = true;
  if (h != kLayoutUnset && h > 0) height = h, changed = true;
  if (!changed) return;
  r.right = r.left + width - 1;
  r.bottom = r.top + height - 1;
  tk_MoveWindow(window, r);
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
    msg_ReportF(MSG_ERROR, "Open file: %s: not a regular file", path.c_str());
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
    msg_ReportF(MSG_ERROR, "Window layout not saved: %s is no local file", name.c_str());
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

int LoadWindowLayouts(WindowLayout* product, WindowLayout* version, WindowLayout* log) {
  for (WindowLayout* record : {product, version, log}) {
    if (record != nullptr) *record = WindowLayout{};
  }
  return layout_Read(kClientLayoutPrefix, product, version, log);
}

int SaveWindowLayouts(const WindowLayout* product, const WindowLayout* version, const WindowLayout* log) {
  return layout_Write(kClientLayoutPrefix, product, version, log);
}
