#include "client/views/view_dispatchers.h"

#include "client/bridges/sv_bindings.h"
#include "client/bridges/sv_provider.h"
#include "client/views/view_coordinator_handle.h"
#include "client/views/view_providers.h"
#include "script/values/value_stack.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/frames/tk_text_panel.h"

namespace {

constexpr int kWaitCursor = 16;
constexpr int kNormalCursor = 0;

// An SV argument of the class: its binding (none for a null value or a
// value of another class).
std::unique_ptr<SvBinding> PopSv(ValueStack& stack, TypeCode type) {
  std::unique_ptr<ScriptObject> object;
  if (vstack_PopObject(stack, type, object) != 1 || object == nullptr) return nullptr;
  auto* binding = dynamic_cast<SvBinding*>(object.get());
  if (binding == nullptr) return nullptr;
  object.release();
  return std::unique_ptr<SvBinding>(binding);
}

// An argument of any class: the holder is taken off and its value kept.
std::unique_ptr<SvBinding> PopAny(ValueStack& stack) {
  std::unique_ptr<ValueHolder> holder = vstack_Pop(stack);
  auto* objects = dynamic_cast<ObjectValueHolder*>(holder.get());
  if (objects == nullptr) return nullptr;
  std::unique_ptr<ScriptObject> object = objects->TakeObject();
  auto* binding = dynamic_cast<SvBinding*>(object.get());
  if (binding == nullptr) return nullptr;
  object.release();
  return std::unique_ptr<SvBinding>(binding);
}

int PushList(ValueStack& stack, BindingList list, TypeCode list_type, TypeCode element_type) {
  return vstack_PushObjectList(stack, std::move(list), list_type, element_type) == 2 ? 2 : 0;
}

}  // namespace

// --- SVProductView --------------------------------------------------------------

int ProductViewDispatcher::Attach(ViewCoordinatorHandle* handle, ProductViewProvider* provider) {
  handle_ = handle;
  provider_ = provider;
  return 0;
}

void ProductViewDispatcher::Detach() {
  handle_ = nullptr;
  provider_ = nullptr;
}

int ProductViewDispatcher::CallMember(int member_code, ValueStack& stack) {
  if (provider_ == nullptr || handle_ == nullptr) return 0;
  std::int32_t number = 0;
  switch (member_code) {
    case 1: return PushList(stack, provider_->SelectedProducts(), TC_SVPRODUCTLIST, TC_SVPRODUCT);
    case 2: return PushList(stack, provider_->SelectedDocuments(), TC_SVDOCUMENTLIST, TC_SVDOCUMENT);
    case 3: return PushList(stack, provider_->DraggedProducts(), TC_SVPRODUCTLIST, TC_SVPRODUCT);
    case 4: return PushList(stack, provider_->DraggedDocuments(), TC_SVDOCUMENTLIST, TC_SVDOCUMENT);
    case 5: provider_->Repaint(PopAny(stack).get()); return 1;
    case 6: provider_->RefreshWindow(PopAny(stack).get()); return 1;
    case 7: provider_->Expand(PopSv(stack, TC_SVPRODUCT).get()); return 1;
    case 8: provider_->Compress(PopSv(stack, TC_SVPRODUCT).get()); return 1;
    case 9: {
      // The flag lies on top of the value.
      if (vstack_PopInt(stack, number) != 1) return 0;
      provider_->Select(PopAny(stack).get(), number);
      return 1;
    }
    case 10: provider_->DeSelectAll(); return 1;
    case 11: provider_->DefaultDocumentAction(PopSv(stack, TC_SVDOCUMENT).get()); return 1;
    case 12: {
      std::string program;
      if (vstack_PopString(stack, program) != 1) return 0;
      provider_->EditAction(PopSv(stack, TC_SVDOCUMENT).get(), program);
      return 1;
    }
    case 13:
      if (vstack_PopInt(stack, number) != 1) return 0;
      provider_->SetMaxProductLen(number);
      return 1;
    case 23:
      if (vstack_PopInt(stack, number) != 1) return 0;
      provider_->EnableProductCallbacks(number);
      return 1;
    case 14: return vstack_PushInt(stack, handle_->IsCommandOK(VIEW_CMD_EXPAND));
    case 15: return vstack_PushInt(stack, handle_->IsCommandOK(VIEW_CMD_COLLAPSE));
    case 16: return vstack_PushInt(stack, handle_->IsCommandOK(VIEW_CMD_OPEN));
    case 17: return vstack_PushInt(stack, handle_->IsCommandOK(VIEW_CMD_EDIT));
    case 18:
    case 19:
    case 20:
    case 21: {
      static constexpr int kCommands[] = {VIEW_CMD_EXPAND, VIEW_CMD_COLLAPSE, VIEW_CMD_OPEN, VIEW_CMD_EDIT};
      int out = 0;
      handle_->DoCommand(kCommands[member_code - 18], out);
      return 1;
    }
    case 22:
      if (vstack_PopInt(stack, number) != 1) return 0;
      provider_->DisplayAttributeFiles(number);
      return 1;
    default: return 0;
  }
}

// --- SVVersionView --------------------------------------------------------------

int VersionViewDispatcher::Attach(VersionViewProvider* provider) {
  provider_ = provider;
  return 0;
}

void VersionViewDispatcher::Detach() { provider_ = nullptr; }

int VersionViewDispatcher::CallMember(int member_code, ValueStack& stack) {
  if (provider_ == nullptr) return 0;
  std::int32_t number = 0;
  switch (member_code) {
    case 1: return PushList(stack, provider_->SelectedVersions(), TC_SVVERSIONLIST, TC_SVVERSION);
    case 2: return PushList(stack, provider_->SelectedAliases(), TC_SVALIASLIST, TC_SVALIAS);
    case 3: return PushList(stack, provider_->SelectedDocVers(), TC_SVDOCVERSLIST, TC_SVDOCVERS);
    case 4: return PushList(stack, provider_->DraggedVersions(), TC_SVVERSIONLIST, TC_SVVERSION);
    case 5: return PushList(stack, provider_->DraggedAliases(), TC_SVALIASLIST, TC_SVALIAS);
    case 6: return PushList(stack, provider_->DraggedDocVers(), TC_SVDOCVERSLIST, TC_SVDOCVERS);
    case 7: {
      std::unique_ptr<SvBinding> shown = provider_->DisplayedProduct();
      std::unique_ptr<SvProductBinding> product(dynamic_cast<SvProductBinding*>(shown.get()));
      if (product != nullptr) shown.release();
      return vstack_PushSVProduct(stack, std::move(product)) == 2 ? 2 : 0;
    }
    case 8: provider_->Repaint(PopAny(stack).get()); return 1;
    case 9: provider_->RefreshWindow(PopAny(stack).get()); return 1;
    case 10: provider_->RefreshFromDisk(0); return 1;
    case 11:
      if (vstack_PopInt(stack, number) != 1) return 0;
      provider_->Select(PopAny(stack).get(), number);
      return 1;
    case 12: provider_->DeSelectAll(); return 1;
    default: return 0;
  }
}

// --- SVLogView ------------------------------------------------------------------

LogViewDispatcher::LogViewDispatcher() : panel_(std::make_unique<TextPanel>()) {}

LogViewDispatcher::~LogViewDispatcher() { Detach(); }

int LogViewDispatcher::Attach(ToolkitWindow* window, CanvasView* canvas) {
  const int result = panel_->Attach(window, canvas, kLineLimit);
  attached_ = result == 0;
  if (attached_) canvas_ = canvas;
  return result;
}

void LogViewDispatcher::TakePending() {
  if (!attached_) return;
  for (const std::string& line : pending_) panel_->LogMess(line);
  pending_.clear();
}

void LogViewDispatcher::Detach() {
  if (!attached_) return;
  panel_->Detach();
  attached_ = false;
  canvas_ = nullptr;
  busy_ = 0;
}

void LogViewDispatcher::Refresh() {
  if (attached_) panel_->Refresh();
}

void LogViewDispatcher::BeginBusy() {
  if (!attached_) return;
  if (busy_++ == 0) tk_SetCursor(canvas_, kWaitCursor);
}

void LogViewDispatcher::EndBusy() {
  if (!attached_) return;
  if (busy_ > 0) tk_SetCursor(canvas_, kNormalCursor);
  busy_ = 0;
}

int LogViewDispatcher::CallMember(int member_code, ValueStack& stack) {
  switch (member_code) {
    case 1:
      if (attached_) panel_->Clear();
      pending_.clear();
      return 1;
    case 2:
      Refresh();
      return 1;
    case 3: {
      std::string text;
      if (vstack_PopString(stack, text) != 1) return 0;
      if (attached_) {
        panel_->LogMess(text);
      } else {
        pending_.push_back(std::move(text));
        if (pending_.size() > static_cast<std::size_t>(kLineLimit)) pending_.pop_front();
      }
      return 1;
    }
    default: return 0;
  }
}
