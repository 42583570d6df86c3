// Starting drags and registering drop targets.
#include "toolkit/windows/tk_dnd.h"

#include <new>

#include "platform/core/drag_drop.h"
#include "platform/core/message.h"
#include "platform/core/window.h"
#include "toolkit/windows/tk_debug.h"
#include "toolkit/windows/tk_dnd_objects.h"

using namespace pw;

namespace {

// Both properties hold bare pointers: the window does not own the owner or the receiver.
constexpr const char16_t* kOwnerProperty = u"DndOwner";
constexpr const char16_t* kReceiverProperty = u"DndReceiver";

// Clears the drag-running flag however the drag ends.
struct DragRunningScope {
  DragRunningScope() { dnd_State().dragRunning = true; }
  ~DragRunningScope() { dnd_State().dragRunning = false; }
};

}  // namespace

void dnd_SetSelectionOwner(HWND window, DndSelectionOwner* owner) {
  if (owner == nullptr) {
    RemovePropW(window, kOwnerProperty);
  } else {
    SetPropW(window, kOwnerProperty, owner);
  }
}

DndSelectionOwner* dnd_SelectionOwner(HWND window) {
  return window == nullptr ? nullptr : static_cast<DndSelectionOwner*>(GetPropW(window, kOwnerProperty));
}

// The message names are registered on the first call only, even if that call then answers -1.
int dnd_RegisterDropTarget(HWND window, DndDropReceiver* receiver) {
  static bool messages = false;
  if (!messages) {
    RegisterWindowMessageA("UM_DROPDOCUMENTS");
    RegisterWindowMessageA("UM_POSTCOMMAND");
    messages = true;
  }
  if (!IsWindow(window) || receiver == nullptr) return -1;
  SetPropW(window, kReceiverProperty, receiver);
  auto* target = new (std::nothrow) CDropTarget(window, receiver);
  if (target == nullptr) return -1;
  HRESULT hr = RegisterDragDrop(window, target);
  // When registration failed, this was the only reference, so the target is freed here.
  target->Release();  // the window holds the one reference from here on
  return SUCCEEDED(hr) ? 0 : -1;
}

// A window with no registered target is left as it is, its receiver property included.
void dnd_ReleaseDropTarget(HWND window) {
  if (RegisteredDropTarget(window) == nullptr) return;
  RevokeDragDrop(window);
  RemovePropW(window, kReceiverProperty);
}

bool dnd_DragRunning() { return dnd_State().dragRunning; }

int dnd_StartDrag(HWND window, int items) {
  DndSelectionOwner* owner = dnd_SelectionOwner(window);
  DndState& s = dnd_State();
  // The running check must come before DragRunningScope, whose destructor would otherwise clear
  // the flag of the drag already under way.
  if (owner == nullptr || items <= 0 || s.dragRunning) return -1;
  DragRunningScope running;
  auto* source = new (std::nothrow) CDropSource();
  if (source == nullptr) return -1;
  std::vector<std::string> targets;
  owner->ListTargets(0, &targets);
  auto* object = new (std::nothrow) CDataXferObject(std::move(targets), items);
  if (object == nullptr) {
    source->Release();
    return -1;
  }
  object->SetSourceWindow(window);
  object->SetDragFlag(true);
  IDataObject* data = nullptr;
  if (object->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data)) != S_OK) {
    object->Release();
    source->Release();
    return -1;
  }
  object->Release();  // `data` holds it now
  // While this is set, CDropTarget::Drop leaves DropDone to this function, and offers DropInside
  // to a receiver whose window is sourceWindow.
  s.ownDrag = true;
  s.sourceWindow = window;
  // Drops from other programs set lastReceiver too and have already had their DropDone; a leftover
  // would be told again after this drag.
  s.lastReceiver = nullptr;
  DWORD effect = DROPEFFECT_NONE;
  HRESULT hr = DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
  s.ownDrag = false;
  s.sourceWindow = nullptr;
  // CDropTarget::Drop turns the effect to none unless every value was taken: with 3 names offered
  // and 2 taken, DELETE is not asked for.
  if (hr == DRAGDROP_S_DROP && effect == DROPEFFECT_MOVE) {
    // Moving never deletes at the source: "DELETE" converts to nothing.
    DndValue ignored;
    owner->Convert(0, "SELECTION", "DELETE", &ignored);
  }
  // Told after a cancel as well: the view's drag must end either way.
  if (dnd_SelectionOwner(window) == owner) owner->DragEnded();
  data->Release();
  source->Release();
  DndDropReceiver* receiver = s.lastReceiver;
  s.lastReceiver = nullptr;
  // The drag-running flag is still set here, so a drag started from DropDone gets -1.
  if (receiver != nullptr) receiver->DropDone();
  return 0;
}
