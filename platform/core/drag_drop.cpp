#include "platform/core/drag_drop.h"

#include <algorithm>
#include <cstring>

#include "platform/base/drop_files.h"
#include "platform/base/pw_com_object.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/state.h"
#include "platform/core/window.h"

namespace pw {

using namespace detail;

namespace {

// The window whose registered target takes a drop at the point: the
// deepest window there or its nearest parent with a target; null when none
// has one. `ours` tells whether the point lies on a window of the layer's
// at all (a disabled one counts: a drag over it goes nowhere else).
HWND TargetWindowAt(POINT screen, bool* ours) {
  bool blocked = false;
  HWND h = DeepestAt(screen, &blocked);
  if (ours != nullptr) *ours = h != nullptr || blocked;
  if (blocked) return nullptr;
  while (h != nullptr) {
    Window* w = Find(h);
    if (w == nullptr) return nullptr;
    if (w->dropTarget.target != nullptr) return h;
    if (w->parent == nullptr) return nullptr;  // owners take no part
    h = w->parent;
  }
  return nullptr;
}

POINTL Pointl(POINT p) { return POINTL{p.x, p.y}; }

// Which registered target the pointer is over and what it said, for one
// drag: the own drag of DoDragDrop, or another program's.
class TargetTrack {
 public:
  explicit TargetTrack(HWND* window) : window_(window) {}

  // The effect the target under the point takes (within `allowed`).
  DWORD Over(IDataObject* data, HWND at, POINT screen, DWORD keys, DWORD allowed) {
    if (at != *window_) {
      Leave();
      IDropTarget* t = RegisteredDropTarget(at);
      if (t == nullptr) return DROPEFFECT_NONE;
      *window_ = at;
      DWORD e = allowed;
      if (FAILED(t->DragEnter(data, keys, Pointl(screen), &e))) {
        *window_ = nullptr;
        return DROPEFFECT_NONE;
      }
      return e & allowed;
    }
    IDropTarget* t = RegisteredDropTarget(*window_);
    if (t == nullptr) return DROPEFFECT_NONE;
    DWORD e = allowed;
    if (FAILED(t->DragOver(keys, Pointl(screen), &e))) return DROPEFFECT_NONE;
    return e & allowed;
  }

  void Leave() {
    HWND was = *window_;
    *window_ = nullptr;
    if (IDropTarget* t = RegisteredDropTarget(was)) t->DragLeave();
  }

  // Drops on the current target; DROPEFFECT_NONE, and Leave, when there
  // is none or it would take nothing.
  DWORD Drop(IDataObject* data, POINT screen, DWORD keys, DWORD allowed, bool* dropped) {
    *dropped = false;
    HWND was = *window_;
    *window_ = nullptr;
    IDropTarget* t = RegisteredDropTarget(was);
    if (t == nullptr) return DROPEFFECT_NONE;
    t->AddRef();  // the target may revoke itself while it takes the drop
    DWORD e = allowed;
    HRESULT hr = t->Drop(data, keys, Pointl(screen), &e);
    t->Release();
    *dropped = true;
    return SUCCEEDED(hr) ? e & allowed : DROPEFFECT_NONE;
  }

  bool Active() const { return *window_ != nullptr; }

 private:
  HWND* window_;
};

// The next input of the drag; false when the drag must end (the tracking
// window or its capture went, or nothing can ever arrive).
bool NextDragMessage(HWND tracker, MSG* m) {
  while (IsWindow(tracker) && GetCapture() == tracker) {
    if (PeekMessageW(m, nullptr, 0, 0, PM_REMOVE)) return true;
    if (WaitForInput(kForever) == WaitResult::kFailed) return false;
  }
  return false;
}

bool IsInput(UINT msg) {
  return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) ||
         (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK);
}

// What DoDragDrop's pointer is over: a registered target of the layer's,
// another program (through the backend), or nothing.
class DragSession {
 public:
  DragSession(IDataObject* data, DWORD allowed) : data_(data), allowed_(allowed), track_(&window_) {}

  DWORD Move(POINT screen, DWORD keys) {
    bool ours = false;
    HWND at = TargetWindowAt(screen, &ours);
    ForeignDrag* foreign = GetBackend().Foreign();
    if (!ours && foreign != nullptr) {
      if (track_.Active()) track_.Leave();
      foreign_ = true;
      return foreign->Over(data_, screen, keys, allowed_) & allowed_;
    }
    LeaveForeign();
    return track_.Over(data_, at, screen, keys, allowed_);
  }

  void Leave() {
    LeaveForeign();
    if (track_.Active()) track_.Leave();
  }
  // Over another program's window: its answer may still be on the way.
  bool OverForeign() const { return foreign_; }

  DWORD Drop(POINT screen, DWORD keys, bool* dropped) {
    if (foreign_) {
      foreign_ = false;
      const DWORD effect = GetBackend().Foreign()->Drop(data_, screen, keys, allowed_) & allowed_;
      *dropped = effect != DROPEFFECT_NONE;
      return effect;
    }
    return track_.Drop(data_, screen, keys, allowed_, dropped);
  }

 private:
  void LeaveForeign() {
    if (!foreign_) return;
    foreign_ = false;
    if (ForeignDrag* f = GetBackend().Foreign()) f->Leave();
  }

  IDataObject* data_;
  DWORD allowed_;
  HWND window_ = nullptr;
  TargetTrack track_;
  bool foreign_ = false;
};

void ShowFeedback(IDropSource* source, DWORD effect) {
  if (source->GiveFeedback(effect) != DRAGDROP_S_USEDEFAULTCURSORS) return;
  SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(effect == DROPEFFECT_NONE ? IDC_NO : IDC_ARROW)));
}

}  // namespace

UINT RegisterClipboardFormatW(const char16_t* name) { return RegisterWindowMessageW(name); }

UINT RegisterClipboardFormatA(const char* name) { return RegisterWindowMessageA(name); }

std::string ClipboardFormatName(UINT format) {
  const auto& names = St().registeredMessages;
  if (format < kFirstRegisteredMessage || format - kFirstRegisteredMessage >= names.size()) return "";
  return Narrow(names[format - kFirstRegisteredMessage]);
}

UINT FindClipboardFormat(const char* name) {
  if (name == nullptr || name[0] == 0) return 0;
  std::u16string wide = Widen(name);
  const auto& names = St().registeredMessages;
  for (size_t i = 0; i < names.size(); ++i) {
    if (SameNameNoCase(names[i], wide)) return kFirstRegisteredMessage + static_cast<UINT>(i);
  }
  return 0;
}

namespace {

class FormatList final : public ComObject<IEnumFORMATETC, IID_IEnumFORMATETC> {
 public:
  FormatList(std::vector<FORMATETC> formats, ULONG at) : formats_(std::move(formats)), at_(at) {}
  HRESULT Next(ULONG count, FORMATETC* out, ULONG* fetched) override {
    if (out == nullptr || (fetched == nullptr && count != 1)) return E_POINTER;
    ULONG n = 0;
    while (n < count && at_ < formats_.size()) out[n++] = formats_[at_++];
    if (fetched != nullptr) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    ULONG left = static_cast<ULONG>(formats_.size()) - at_;
    at_ += std::min(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    at_ = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumFORMATETC** out) override {
    if (out == nullptr) return E_POINTER;
    *out = new FormatList(formats_, at_);
    return S_OK;
  }

 private:
  ~FormatList() = default;
  std::vector<FORMATETC> formats_;
  ULONG at_ = 0;
};

}  // namespace

HRESULT CreateFormatEnumerator(const std::vector<FORMATETC>& formats, IEnumFORMATETC** out) {
  if (out == nullptr) return E_POINTER;
  *out = new FormatList(formats, 0);
  return S_OK;
}

HRESULT OleInitialize(void*) { return S_OK; }

void OleUninitialize() {}

HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target) {
  Window* w = Find(hwnd);
  if (w == nullptr) return DRAGDROP_E_INVALIDHWND;
  if (target == nullptr) return E_INVALIDARG;
  if (w->dropTarget.target != nullptr) return DRAGDROP_E_ALREADYREGISTERED;
  w->dropTarget.Reset(target);
  return S_OK;
}

HRESULT RevokeDragDrop(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr) return DRAGDROP_E_INVALIDHWND;
  if (w->dropTarget.target == nullptr) return DRAGDROP_E_NOTREGISTERED;
  w->dropTarget.Reset(nullptr);
  return S_OK;
}

IDropTarget* RegisteredDropTarget(HWND hwnd) {
  Window* w = Find(hwnd);
  return w == nullptr ? nullptr : w->dropTarget.target;
}

DWORD DragKeyState() {
  DWORD keys = 0;
  auto down = [](int vk) { return (GetKeyState(vk) & 0x8000) != 0; };
  if (down(VK_LBUTTON)) keys |= MK_LBUTTON;
  if (down(VK_RBUTTON)) keys |= MK_RBUTTON;
  if (down(VK_MBUTTON)) keys |= MK_MBUTTON;
  if (down(VK_SHIFT)) keys |= MK_SHIFT;
  if (down(VK_CONTROL)) keys |= MK_CONTROL;
  if (down(VK_MENU)) keys |= MK_ALT;
  return keys;
}

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowed, DWORD* effect) {
  if (data == nullptr || source == nullptr || effect == nullptr) return E_INVALIDARG;
  *effect = DROPEFFECT_NONE;
  POINT pt;
  GetCursorPos(&pt);
  HWND tracker = GetCapture();
  if (tracker == nullptr) tracker = WindowFromPoint(pt);
  if (tracker == nullptr) tracker = GetActiveWindow();
  if (tracker == nullptr) return E_UNEXPECTED;
  // While another program's drop is still handing over its data, no drag
  // starts: the drop lands when the data comes, and must find no drag of
  // this process running (nor the backend's selection lent to one).
  if (ForeignDrag* f = GetBackend().Foreign(); f != nullptr && f->Receiving()) return DRAGDROP_S_CANCEL;
  SetCapture(tracker);
  // Both live for the whole drag, whatever the targets do to their
  // references meanwhile.
  data->AddRef();
  source->AddRef();
  DragSession session(data, allowed);
  DWORD current = session.Move(pt, DragKeyState());
  ShowFeedback(source, current);
  bool escape = false;
  HRESULT result = DRAGDROP_S_CANCEL;
  // The source is asked first with the state the drag starts in (a button
  // already up drops at once), then after each piece of input; the target
  // hears the point only while the drag goes on.
  HRESULT go = source->QueryContinueDrag(0, DragKeyState());
  for (;;) {
    if (go == DRAGDROP_S_DROP) {
      // Another program answers a position in its own time: the backend's
      // drop waits for the answer to the last one and decides.
      if (current == DROPEFFECT_NONE && !session.OverForeign()) {
        session.Leave();
        break;
      }
      bool dropped = false;
      *effect = session.Drop(pt, DragKeyState(), &dropped);
      if (dropped) result = DRAGDROP_S_DROP;
      break;
    }
    if (go != S_OK) {  // cancelled, or a source that failed
      session.Leave();
      break;
    }
    MSG m;
    bool input = false;
    while (!input) {
      if (!NextDragMessage(tracker, &m)) break;
      input = IsInput(m.message);
      if (!input) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
    }
    if (!input) {
      session.Leave();
      break;
    }
    // Input belongs to the drag: only the key state and the point count.
    if (m.message == WM_KEYDOWN && m.wParam == static_cast<WPARAM>(VK_ESCAPE)) escape = true;
    bool mouse = (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
                 (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK);
    if (mouse) pt = m.pt;
    go = source->QueryContinueDrag(escape ? 1 : 0, DragKeyState());
    if (go != S_OK) continue;
    current = session.Move(pt, DragKeyState());
    ShowFeedback(source, current);
  }
  if (GetCapture() == tracker) ReleaseCapture();
  source->Release();
  data->Release();
  return result;
}

DWORD ForeignDragOver(IDataObject* data, POINT screen, DWORD keyState, DWORD allowed) {
  TargetTrack track(&St().foreignDropWindow);
  return track.Over(data, TargetWindowAt(screen, nullptr), screen, keyState, allowed);
}

void ForeignDragLeave() {
  TargetTrack track(&St().foreignDropWindow);
  if (track.Active()) track.Leave();
}

DWORD ForeignDrop(IDataObject* data, POINT screen, DWORD keyState, DWORD allowed) {
  TargetTrack track(&St().foreignDropWindow);
  // The last position the other program sent is where it drops; a drop
  // with no position before it still looks at the point.
  HWND at = TargetWindowAt(screen, nullptr);
  if (at != St().foreignDropWindow) {
    if (track.Over(data, at, screen, keyState, allowed) == DROPEFFECT_NONE) {
      if (track.Active()) track.Leave();
      return DROPEFFECT_NONE;
    }
  }
  bool dropped = false;
  return track.Drop(data, screen, keyState, allowed, &dropped);
}

bool ForeignDropFormats(IDataObject* data, POINT screen, DWORD keyState, std::vector<CLIPFORMAT>* formats) {
  formats->clear();
  // The target ForeignDrop gives the drop to: the one at the point.
  IDropTarget* t = RegisteredDropTarget(TargetWindowAt(screen, nullptr));
  return t != nullptr && t->FormatsWanted(data, keyState, Pointl(screen), formats) == S_OK;
}

ForeignDropPlace ForeignDropPlaceAt(POINT screen) {
  ForeignDropPlace place;
  place.window = TargetWindowAt(screen, nullptr);
  place.client = screen;
  if (place.window != nullptr) ScreenToClient(place.window, &place.client);
  return place;
}

DWORD ForeignDropAt(IDataObject* data, const ForeignDropPlace& place, DWORD keyState, DWORD allowed) {
  TargetTrack track(&St().foreignDropWindow);
  if (RegisteredDropTarget(place.window) == nullptr) {
    if (track.Active()) track.Leave();
    return DROPEFFECT_NONE;
  }
  POINT screen = place.client;
  ClientToScreen(place.window, &screen);
  track.Over(data, place.window, screen, keyState, allowed);
  bool dropped = false;
  return track.Drop(data, screen, keyState, allowed, &dropped);
}

void SetForeignDropWaitMs(int ms) { St().foreignDropWaitMs = ms < 1 ? 1 : ms; }

int ForeignDropWaitMs() { return St().foreignDropWaitMs; }

namespace {

bool DropNames(HDROP drop, std::vector<std::string>* names) {
  names->clear();
  if (drop == nullptr) return false;
  const auto* block = static_cast<const unsigned char*>(GlobalLock(drop));
  bool ok = ReadDropFiles(block, GlobalSize(drop), names);
  GlobalUnlock(drop);
  return ok;
}

}  // namespace

UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size) {
  std::vector<std::string> names;
  if (!DropNames(drop, &names)) return 0;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(names.size());
  if (index >= names.size()) return 0;
  const std::string& n = names[index];
  if (buffer == nullptr) return static_cast<UINT>(n.size());
  if (size == 0) return 0;
  size_t copied = std::min<size_t>(n.size(), size - 1);
  std::memcpy(buffer, n.data(), copied);
  buffer[copied] = '\0';
  return static_cast<UINT>(copied);
}

bool DragQueryFileName(HDROP drop, UINT index, std::string* name) {
  std::vector<std::string> names;
  if (!DropNames(drop, &names) || index >= names.size()) return false;
  *name = names[index];
  return true;
}

void DragFinish(HDROP drop) { GlobalFree(drop); }

}  // namespace pw
