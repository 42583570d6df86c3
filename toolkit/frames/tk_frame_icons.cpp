// The icon records of frames: the picture and label a frame shows when
// minimised, which the window manager also shows for a top-level frame.
#include <cstddef>
#include <memory>
#include <string>

#include "base/doc/doc_handle.h"
#include "platform/core/window.h"
#include "platform/core/window_icon.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/icon/icon_file.h"

namespace {

// The program's icon resources are the pictures shipped as
// <root>/binder/<name>.ico; a name that could lead elsewhere (a separator,
// a drive or a dot) names none. A resource without a file has no picture,
// which is no fault: the window manager then shows its own.
std::shared_ptr<const pw::WindowIcon> ShippedIcon(const WString& resource_name) {
  const std::string name = resource_name.ToLatin1();
  if (name.find_first_of("/\\:.") != std::string::npos) return nullptr;
  const std::string file = "KIVRASTO_ROOT:\\binder\\" + name + ".ico";
  std::unique_ptr<DocHandle> document = doc_Open(file);
  if (document == nullptr || document->Exists() == 0) return nullptr;
  IconImage image;
  if (tk_ReadIconFile(WString(std::string_view(file)), image) != 0 || image.pixels == nullptr) return nullptr;
  const auto size = static_cast<std::size_t>(image.width / 8) * static_cast<std::size_t>(image.height);
  return pw::WindowIconFromBits(image.width, image.height, image.pixels.get(), size);
}

}  // namespace

IconRecord* tk_LoadIcon(ToolkitWindow* owner, const WString& resource_name) {
  if (resource_name.Length() == 0) return nullptr;
  auto* record = new IconRecord;
  record->owner = owner;
  record->image = ShippedIcon(resource_name);
  return record;
}

namespace {

constexpr int kIconLabelLimit = 80;

// The window manager shows the record's picture and label for the window
// (only top-level windows have them; the layer refuses the rest).
void ShowIconRecord(pw::HWND window, const IconRecord& record) {
  if (window == nullptr) return;
  WString name(record.label);
  pw::SetWindowIcon(window, record.image);
  pw::SetWindowIconName(window, name.CStr());
}

// The windows that show the record: its owner's and those of the frames
// it was set on.
void ShowIconRecordWhereSet(const IconRecord& record) {
  ToolkitWindow* owner = record.owner;
  auto* frame = dynamic_cast<FrameWindow*>(owner);
  if (frame != nullptr && frame->icon() == &record) ShowIconRecord(frame->window(), record);
}

}  // namespace

void tk_SetWindowIcon(ToolkitWindow* object, IconRecord* record) {
  auto* frame = dynamic_cast<FrameWindow*>(object);
  if (frame == nullptr) return;
  frame->SetIcon(record);
  if (record != nullptr) ShowIconRecord(frame->window(), *record);
}

int tk_SetIconImage(IconRecord* record, const IconImage& image) {
  if (record == nullptr || image.pixels == nullptr) return -1;
  auto size = static_cast<std::size_t>(image.width / 8) * static_cast<std::size_t>(image.height);
  std::shared_ptr<const pw::WindowIcon> icon =
      pw::WindowIconFromBits(image.width, image.height, image.pixels.get(), size);
  if (icon == nullptr) return -1;
  record->image = std::move(icon);
  ShowIconRecordWhereSet(*record);
  return 0;
}

void tk_SetIconLabel(IconRecord* record, const WString& text) {
  if (record == nullptr) return;
  record->label.Assign(text);
  if (record->label.Length() > kIconLabelLimit) record->label.Delete(kIconLabelLimit, record->label.Length());
  ShowIconRecordWhereSet(*record);
  ToolkitWindow* owner = record->owner;
  auto* frame = dynamic_cast<FrameWindow*>(owner);
  // Top-level frames show the label as their icon name only (see
  // FrameWindow::Minimise).
  if (frame != nullptr && (frame->flags() & TK_FRAME_MDI_CHILD) != 0 && frame->window() != nullptr &&
      pw::IsIconic(frame->window())) {
    WString title(record->label);
    pw::SetWindowTextW(frame->window(), title.CStr());
  }
}

int tk_FreeIconRecord(IconRecord* record) {
  delete record;
  return 0;
}
