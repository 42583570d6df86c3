/*
 * Carries the script's member calls to the product view, the version view and the log panel, with
 * the value stack supplying arguments and taking results. The two view dispatchers hold just
 * borrowed pointers, set by Attach and cleared by Detach, and fail every call while one they need
 * is null. The log dispatcher owns its panel and also works unattached: lines then wait in a
 * queue, which TakePending empties into the panel once Attach has succeeded.
 */
#include "client/views/view_dispatchers.h"

#include "base/text/printable_text.h"
#include "client/bridges/sv_bindings.h"
#include "client/bridges/sv_provider.h"
#include "client/views/view_coordinator_handle.h"
#include "client/views/view_providers.h"
#include "script/host/view_member_codes.h"
#include "script/values/value_stack.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/frames/tk_text_panel.h"

namespace {

// An SV argument of the class: its binding (none for a null value or a
// value of another class).
std::unique_ptr<SvBinding> PopSv(ValueStack& stack, TypeCode type) {
  std::unique_ptr<ScriptObject> object;
  if (vstack_PopObject(stack, type, object) != 1 || object == nullptr) return nullptr;
  auto* binding = dynamic_cast<SvBinding*>(object.get());
  if (binding == nullptr) return nullptr;
  // The cast is tested before the release, so on a failed cast the first pointer still owns the
  // value and deletes it. After a good cast it must let go, or two owners would delete the same
  // object.
  object.release();
  return std::unique_ptr<SvBinding>(binding);
}

// An argument of any class: the holder is taken off and its value kept.
std::unique_ptr<SvBinding> PopAny(ValueStack& stack) {
  // The holder leaves the stack whatever its kind, so a value that is no object is consumed too
  // and comes back as null.
  std::unique_ptr<ValueHolder> holder = vstack_Pop(stack);
  auto* objects = dynamic_cast<ObjectValueHolder*>(holder.get());
  if (objects == nullptr) return nullptr;
  std::unique_ptr<ScriptObject> object = objects->TakeObject();
  auto* binding = dynamic_cast<SvBinding*>(object.get());
  if (binding == nullptr) return nullptr;
  object.release();
  return std::unique_ptr<SvBinding>(binding);
}

// An answer other than 2 from the push becomes 0, so the script never counts a result that was not
// pushed.
int PushList(ValueStack& stack, BindingList list, TypeCode list_type, TypeCode element_type) {
  return vstack_PushObjectList(stack, std::move(list), list_type, element_type) == 2 ? 2 : 0;
}

}  // namespace

// --- SVProductView --------------------------------------------------------------

int ProductViewDispatcher::Attach(ViewCoordinatorHandle* handle, ProductViewProvider* provider) {
  // Both pointers are borrowed and have to stay valid until Detach, since CallMember tests them
  // only for null.
  handle_ = handle;
  provider_ = provider;
  return 0;
}

void ProductViewDispatcher::Detach() {
  handle_ = nullptr;
  provider_ = nullptr;
}

// A popped binding is a temporary, deleted at the end of its statement, so the provider may use it
// only during the call. An argument that is null or of the wrong class reaches the provider as
// null, and the member still answers 1.
int ProductViewDispatcher::CallMember(int member_code, ValueStack& stack) {
  using enum productview_member::Code;
  if (provider_ == nullptr || handle_ == nullptr) return 0;
  std::int32_t number = 0;
  switch (member_code) {
    case GetSelectedProducts: return PushList(stack, provider_->SelectedProducts(), TC_SVPRODUCTLIST, TC_SVPRODUCT);
    case GetSelectedDocuments: return PushList(stack, provider_->SelectedDocuments(), TC_SVDOCUMENTLIST, TC_SVDOCUMENT);
    case GetDraggedProducts: return PushList(stack, provider_->DraggedProducts(), TC_SVPRODUCTLIST, TC_SVPRODUCT);
    case GetDraggedDocuments: return PushList(stack, provider_->DraggedDocuments(), TC_SVDOCUMENTLIST, TC_SVDOCUMENT);
    case Repaint: provider_->Repaint(PopAny(stack).get()); return 1;
    case RefreshWindow: provider_->RefreshWindow(PopAny(stack).get()); return 1;
    case Expand: provider_->Expand(PopSv(stack, TC_SVPRODUCT).get()); return 1;
    case Compress: provider_->Compress(PopSv(stack, TC_SVPRODUCT).get()); return 1;
    case Select: {
      // The flag lies on top of the value.
      if (vstack_PopInt(stack, number) != 1) return 0;
      provider_->Select(PopAny(stack).get(), number);
      return 1;
    }
    case DeSelectAll: provider_->DeSelectAll(); return 1;
    case DefaultDocumentAction: provider_->DefaultDocumentAction(PopSv(stack, TC_SVDOCUMENT).get()); return 1;
    case EditAction: {
      std::string program;
      // The program name lies above the document and so is popped first; if that fails, the
      // document is not popped and no edit starts.
      if (vstack_PopString(stack, program) != 1) return 0;
      provider_->EditAction(PopSv(stack, TC_SVDOCUMENT).get(), program);
      return 1;
    }
    case SetMaxProductLen:
      if (vstack_PopInt(stack, number) != 1) return 0;
      provider_->SetMaxProductLen(number);
      return 1;
    case EnableProductCallbacks:
      if (vstack_PopInt(stack, number) != 1) return 0;
      provider_->EnableProductCallbacks(number);
      return 1;
    case IsCmdExpandOK: return vstack_PushInt(stack, handle_->IsCommandOK(VIEW_CMD_EXPAND));
    case IsCmdCompressOK: return vstack_PushInt(stack, handle_->IsCommandOK(VIEW_CMD_COLLAPSE));
    case IsCmdOpenDocOK: return vstack_PushInt(stack, handle_->IsCommandOK(VIEW_CMD_OPEN));
    case IsCmdEditDocOK: return vstack_PushInt(stack, handle_->IsCommandOK(VIEW_CMD_EDIT));
    case ExecuteCmdExpand:
    case ExecuteCmdCompress:
    case ExecuteCmdOpenDoc:
    case ExecuteCmdEditDoc: {
      // Indexed by distance from the first case, so the four member codes must be consecutive and
      // in the order of the case labels. ExecuteCmdOpenDoc, third, gives index 2 and so
      // VIEW_CMD_OPEN (4); the table is needed because the command values run 1, 2, 4, 3.
      static constexpr int kCommands[] = {VIEW_CMD_EXPAND, VIEW_CMD_COLLAPSE, VIEW_CMD_OPEN, VIEW_CMD_EDIT};
      int out = 0;
      handle_->DoCommand(kCommands[member_code - ExecuteCmdExpand], out);
      // The command's out value is dropped; 1 says only that the command was handed on.
      return 1;
    }
    case DisplayAttributeFiles:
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
  using enum versionview_member::Code;
  if (provider_ == nullptr) return 0;
  std::int32_t number = 0;
  switch (member_code) {
    case GetSelectedVersions: return PushList(stack, provider_->SelectedVersions(), TC_SVVERSIONLIST, TC_SVVERSION);
    case GetSelectedAliases: return PushList(stack, provider_->SelectedAliases(), TC_SVALIASLIST, TC_SVALIAS);
    case GetSelectedDocVers: return PushList(stack, provider_->SelectedDocVers(), TC_SVDOCVERSLIST, TC_SVDOCVERS);
    case GetDraggedVersions: return PushList(stack, provider_->DraggedVersions(), TC_SVVERSIONLIST, TC_SVVERSION);
    case GetDraggedAliases: return PushList(stack, provider_->DraggedAliases(), TC_SVALIASLIST, TC_SVALIAS);
    case GetDraggedDocVers: return PushList(stack, provider_->DraggedDocVers(), TC_SVDOCVERSLIST, TC_SVDOCVERS);
    case GetDisplayedProduct: {
      std::unique_ptr<SvBinding> shown = provider_->DisplayedProduct();
      // Until the release below, two pointers own one object. When the cast fails, product is
      // null, shown deletes what it holds, and the push gets a null product.
      std::unique_ptr<SvProductBinding> product(dynamic_cast<SvProductBinding*>(shown.get()));
      if (product != nullptr) shown.release();
      return vstack_PushSVProduct(stack, std::move(product)) == 2 ? 2 : 0;
    }
    case Repaint: provider_->Repaint(PopAny(stack).get()); return 1;
    case RefreshWindow: provider_->RefreshWindow(PopAny(stack).get()); return 1;
    case RefreshFromDisk: provider_->RefreshFromDisk(0); return 1;
    case Select:
      // As in the product view, the flag is on top and must come off before the value.
      if (vstack_PopInt(stack, number) != 1) return 0;
      provider_->Select(PopAny(stack).get(), number);
      return 1;
    case DeSelectAll: provider_->DeSelectAll(); return 1;
    default: return 0;
  }
}

// --- SVLogView ------------------------------------------------------------------

LogViewDispatcher::LogViewDispatcher() : panel_(std::make_unique<TextPanel>()) {}

LogViewDispatcher::~LogViewDispatcher() { Detach(); }

int LogViewDispatcher::Attach(ToolkitWindow* window, CanvasView* canvas) {
  const int result = panel_->Attach(window, canvas, kLineLimit);
  attached_ = result == 0;
  // The canvas is kept only on success, because the busy cursor is set on it.
  if (attached_) canvas_ = canvas;
  return result;
}

// Attach does not hand over the waiting lines. Later lines go straight to the panel, so this has
// to run before new ones are logged if the order is to hold. The queued lines are already
// printable and are not converted again.
void LogViewDispatcher::TakePending() {
  if (!attached_) return;
  for (const std::string& line : pending_) panel_->LogMess(line);
  pending_.clear();
}

void LogViewDispatcher::Detach() {
  // Makes a second call harmless, such as the destructor's after an explicit Detach.
  if (!attached_) return;
  panel_->Detach();
  attached_ = false;
  canvas_ = nullptr;
  // Starts the next attachment at zero; a leftover count would keep BeginBusy from setting the
  // wait cursor.
  busy_ = 0;
}

void LogViewDispatcher::Refresh() {
  if (attached_) panel_->Refresh();
}

void LogViewDispatcher::LogMess(std::string text) {
  // A line keeps its control bytes as the console writes them, as the
  // footer shows them.
  text = msg_Printable(text, true);
  if (attached_) {
    panel_->LogMess(text);
    return;
  }
  pending_.push_back(std::move(text));
  // Drops the oldest line once the limit is passed: the 201st line pushes out the first, leaving
  // 200.
  if (pending_.size() > static_cast<std::size_t>(kLineLimit)) pending_.pop_front();
}

void LogViewDispatcher::BeginBusy() {
  if (!attached_) return;
  // Only the step from 0 to 1 sets the cursor; nested calls just raise the count.
  if (busy_++ == 0) tk_SetCursor(canvas_, TK_CURSOR_WAIT);
}

void LogViewDispatcher::EndBusy() {
  if (!attached_) return;
  if (busy_ > 0) tk_SetCursor(canvas_, TK_CURSOR_NORMAL);
  // Goes to zero rather than down by one: after three begins, one end restores the cursor and
  // further ends do nothing.
  busy_ = 0;
}

int LogViewDispatcher::CallMember(int member_code, ValueStack& stack) {
  switch (member_code) {
    case logview_member::Clear:
      if (attached_) panel_->Clear();
      // Waiting lines go as well, or those logged before the clear would turn up when the panel
      // takes the queue.
      pending_.clear();
      return 1;
    case logview_member::Refresh:
      Refresh();
      return 1;
    case logview_member::LogMess: {
      std::string text;
      if (vstack_PopString(stack, text) != 1) return 0;
      LogMess(std::move(text));
      return 1;
    }
    default: return 0;
  }
}
