// Labels and edit fields.
#include "toolkit/controls/tk_fields.h"

#include <cstdint>

#include "platform/core/dc_guards.h"
#include "platform/controls/controls.h"
#include "platform/core/gdi.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "toolkit/controls/tk_buttons.h"
#include "toolkit/windows/tk_fonts.h"
#include "toolkit/windows/tk_state.h"
#include "toolkit/windows/tk_text.h"

namespace {

// Shared by plain and password fields, which differ only in extra_style. The label is made even
// for an empty text. Until the field takes it over, label_view owns it, so a failed placing or
// window creation drops it and gives null.
EditField* MakeEdit(ToolkitWindow* container, const WString& label, int characters, int identifier,
                    EventReceiver* receiver, pw::DWORD extra_style) {
  int w = tk_LabelledWidth(characters);
  int h = tk_FieldHeight();
  std::unique_ptr<FieldLabel> label_view;
  int x = -1, y = -1;
  if (!tk_PlaceLabelled(container, label, true, w, h, label_view, x, y)) return nullptr;
  pw::HWND window = pw::CreateWindowExW(
      pw::WS_EX_CLIENTEDGE, u"edit", u"", pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_BORDER | pw::ES_AUTOHSCROLL | extra_style,
      x, y, w, h, container->window(), reinterpret_cast<pw::HMENU>(static_cast<std::intptr_t>(identifier)),
      tk_State().instance, nullptr);
  if (window == nullptr) return nullptr;
  // A limit of 0 stands for the largest text the control can hold, in place of its smaller
  // default.
  pw::SendMessageW(window, pw::EM_LIMITTEXT, 0, 0);
  auto* field = new EditField(window, receiver, container, std::move(label_view));
  field->SetIdentifier(identifier);
  tk_Subclass(field, tk_ControlKeyProc);
  tk_CentreLabel(field->label.get(), h);
  return field;
}

}  // namespace

int tk_LabelledWidth(int characters) {
  // Two characters of slack are added to the count: with a border of 1 and characters 8 wide, 10
  // characters give 1 + 12 * 8 = 97.
  return pw::GetSystemMetrics(pw::SM_CXBORDER) + (characters + 2) * tk_ToolkitCharWidth();
}

// The label takes its own place in the layout first, then the control is placed after it. On
// failure label_out may already hold a label, which the caller's pointer then disposes of.
bool tk_PlaceLabelled(ToolkitWindow* container, const WString& label, bool always_label, int w, int h,
                      std::unique_ptr<FieldLabel>& label_out, int& x, int& y) {
  FlowLayout* layout = container != nullptr ? container->Layout() : nullptr;
  if (layout == nullptr || container->window() == nullptr) return false;
  bool labelled = always_label || !label.View().empty();
  if (labelled) {
    label_out.reset(tk_CreateLabel(container, label));
    if (label_out == nullptr) return false;
  }
  // A control goes to the right of its label whatever the container's flow.
  int mode = layout->mode, gap = layout->horizontal_gap;
  // Mode and gap belong to the container and are changed only for this one Place call. They are
  // put back before the result is looked at, so a failed placing does not leave them altered.
  // Without a label the mode stays as it was, but the gap of 10 still applies.
  if (labelled) layout->mode = 1;
  layout->horizontal_gap = 10;
  // A value of -1 leaves the coordinate to the layout, which hands the chosen place back through x
  // and y.
  x = -1;
  y = -1;
  int placed = layout->Place(x, y, w, h);
  layout->mode = mode;
  layout->horizontal_gap = gap;
  return placed == 0;
}

void tk_CentreLabel(FieldLabel* label, int height) {
  if (label == nullptr) return;
  pw::RECT lr;
  tk_GetRectInParent(label, lr);
  // Assumes that label and field start at the same top. A label 16 high at top 40 beside a field
  // of 24 moves to 44; one taller than the field moves up instead.
  int top = lr.top + (height - (lr.bottom - lr.top)) / 2;
  pw::MoveWindow(label->window(), lr.left, top, lr.right - lr.left, lr.bottom - lr.top, pw::TRUE);
}

// Multiplying before dividing keeps the half: a line height of 15 gives 22, where 3 / 2 taken
// first would give just 15.
int tk_FieldHeight() { return pw::GetSystemMetrics(pw::SM_CYBORDER) + tk_ToolkitLineHeight() * 3 / 2; }

FieldLabel* tk_CreateLabel(ToolkitWindow* container, const WString& text) {
  FlowLayout* layout = container != nullptr ? container->Layout() : nullptr;
  if (layout == nullptr || container->window() == nullptr) return nullptr;
  std::u16string wide = tk_Widen(text);
  pw::SIZE size{0, 0};
  // The text is measured in the toolkit font so that the window fits it exactly. The device
  // context is needed only for this and is released at the end of the block. If none can be had,
  // the size stays 0 by 0.
  if (pw::WindowDC dc(container->window()); dc != nullptr) {
    pw::Selection font(dc, tk_ToolkitFont());
    pw::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  }
  int x = -1, y = -1;
  if (layout->Place(x, y, size.cx, size.cy) != 0) return nullptr;
  pw::HWND window = pw::CreateWindowExW(0, u"static", wide.c_str(), pw::WS_CHILD | pw::WS_VISIBLE, x, y, size.cx,
                                        size.cy, container->window(), nullptr, tk_State().instance, nullptr);
  if (window == nullptr) return nullptr;
  return new FieldLabel(window, nullptr, container);
}

void LabelledView::SetDisabled(int flag) {
  ToolkitView::SetDisabled(flag);
  if (label != nullptr) label->SetDisabled(flag);
}

void LabelledView::GetLayoutRect(Rect& out) {
  ToolkitView::GetLayoutRect(out);
  if (label == nullptr || label->window() == nullptr) return;
  Rect l;
  label->GetLayoutRect(l);
  out.left = l.left;
}

// Moves label and control by the same distance, so their spacing and any label shift survive. With
// the label at 30 and a shift of 20 the pair starts at 10; MoveTo(50, 0) then moves both by 40 and
// keeps the top.
void LabelledView::MoveTo(int x, int y) {
  if (label == nullptr || label->window() == nullptr) {
    ToolkitView::MoveTo(x, y);
    return;
  }
  if (window_ == nullptr) return;
  Rect control, l;
  // Asked of the base class by name, because the overriding version would already include the
  // label.
  ToolkitView::GetLayoutRect(control);
  label->GetLayoutRect(l);
  int left = l.left - label_shift;
  int nx = x < 1 ? left : x;
  int ny = y < 1 ? control.top : y;
  FlowLayout* layout = parent_ != nullptr ? parent_->Layout() : nullptr;
  // The layout must accept the whole pair before anything moves; if it refuses, both stay put. The
  // edges are inclusive, hence the + 1.
  if (layout != nullptr && layout->Extend(nx, ny, control.right - left + 1, control.bottom - control.top + 1) != 0)
    return;
  int dx = nx - left, dy = ny - control.top;
  tk_PutViewAt(label.get(), l.left + dx, l.top + dy);
  tk_PutViewAt(this, control.left + dx, control.top + dy);
}

void tk_PutViewAt(ToolkitView* view, int x, int y) {
  if (view == nullptr || view->window() == nullptr) return;
  Rect at;
  // The qualified call gives the control's own rectangle even for a labelled view.
  view->ToolkitView::GetLayoutRect(at);
  pw::RECT r;
  tk_GetRectInParent(view, r);
  int w = r.right - r.left, h = r.bottom - r.top;
  FlowLayout* layout = view->parent() != nullptr ? view->parent()->Layout() : nullptr;
  if (layout != nullptr) layout->Extend(x, y, w, h);
  // The layout rectangle lies at a fixed offset from the window's place.
  pw::MoveWindow(view->window(), r.left + x - at.left, r.top + y - at.top, w, h, pw::TRUE);
}

EditField* tk_CreateEditField(ToolkitWindow* container, const WString& label, int characters, int identifier,
                              EventReceiver* receiver) {
  return MakeEdit(container, label, characters, identifier, receiver, 0);
}

EditField* tk_CreatePasswordField(ToolkitWindow* container, const WString& label, int characters, int identifier,
                                  EventReceiver* receiver) {
  return MakeEdit(container, label, characters, identifier, receiver, pw::ES_PASSWORD);
}

void tk_SetEditFieldEditable(EditField* field, int flag) {
  if (field == nullptr) return;
  field->editable = flag;
  if (field->window() == nullptr) return;
  // The message takes the opposite of flag: 1 makes the field read-only. Such a field stays
  // enabled, so its text can still be selected and copied, whereas a combo that is not editable is
  // disabled.
  pw::SendMessageW(field->window(), pw::EM_SETREADONLY, flag ? 0 : 1, 0);
  pw::EnableWindow(field->window(), field->disabled() == 0 ? pw::TRUE : 0);
}
