// The footer bar of a frame: a status window of two parts that keeps its
// texts, made with the frame when asked and found again through the frame
// window's "LFoot" property.
#include <memory>

#include "platform/controls/common_controls.h"
#include "platform/core/message.h"
#include "platform/core/window.h"
#include "toolkit/frames/tk_frame.h"

namespace {

constexpr int kFooterId = 2000;
constexpr const char16_t* kFooterProperty = u"LFoot";

}  // namespace

// The second part starts as one blank, and neither text reaches the window here; CreateFooter
// sends both once the parts have their edges.
FooterBar::FooterBar(pw::HWND window, const WString& left) : ToolkitWindow(window, nullptr) {
  texts_[0].Assign(left);
  texts_[1].Assign(WString(" "));
}

// The two values are right edges in the bar's client coordinates, not widths: 700 and 1000 make
// parts 700 and 300 wide.
void FooterBar::SetParts(int first, int second) {
  part_ends_[0] = first;
  part_ends_[1] = second;
  if (window_ != nullptr) pw::SendMessageW(window_, pw::SB_SETPARTS, 2, reinterpret_cast<pw::LPARAM>(part_ends_));
}

// The part is an index into texts_ and isn't checked, so only 0 and 1 may be passed.
void FooterBar::SetText(int part, const WString& text) {
  texts_[part].Assign(text);
  WString shown(text);
  if (window_ != nullptr)
    pw::SendMessageW(window_, pw::SB_SETTEXTW, static_cast<pw::WPARAM>(part), reinterpret_cast<pw::LPARAM>(shown.CStr()));
}

void FrameWindow::CreateFooter(const WString& left, const WString& right) {
  WString text(left);
  pw::HWND bar = pw::CreateStatusWindowW(static_cast<pw::LONG>(pw::WS_CHILD | pw::WS_VISIBLE | pw::SBARS_SIZEGRIP),
                                         text.CStr(), window_, kFooterId);
  if (bar == nullptr) return;
  footer_ = std::make_unique<FooterBar>(bar, left);
  pw::RECT footer_client;
  pw::GetClientRect(bar, &footer_client);
  // The status window chooses its own height, so it is measured here; Resize and the MDI client
  // layout take this strip off the bottom.
  footer_height_ = footer_client.bottom;
  pw::RECT client;
  pw::GetClientRect(window_, &client);
  // The left part gets seven tenths, cut to a whole pixel: a width of 801 gives edges 560 and 801.
  footer_->SetParts(static_cast<int>(client.right * 0.7), client.right);
  footer_->SetText(0, left);
  footer_->SetText(1, right);
  pw::SetPropW(window_, kFooterProperty, bar);
}

void FrameWindow::DropFooter() {
  footer_.reset();
  footer_height_ = 0;
}

// A text of length zero leaves its part as it was, so one side can be changed alone; blanking a
// part takes a space. A frame without a footer is passed over silently.
void tk_SetFooterTexts(FrameWindow* frame, const WString& left, const WString& right) {
  if (frame == nullptr || frame->window() == nullptr) return;
  auto bar = static_cast<pw::HWND>(pw::GetPropW(frame->window(), kFooterProperty));
  auto* footer = dynamic_cast<FooterBar*>(ToolkitWindow::FromWindow(bar));
  if (footer == nullptr) return;
  if (left.Length() > 0) footer->SetText(0, left);
  if (right.Length() > 0) footer->SetText(1, right);
}
