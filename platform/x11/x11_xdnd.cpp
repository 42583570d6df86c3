#include "platform/x11/x11_xdnd.h"

// The layer's headers come before Xlib's (its macros must not reach them).
#include "base/sys/sys_time.h"
#include "base/sys/proc/sys_wait.h"
#include "platform/base/drop_files.h"
#include "platform/base/pw_com_object.h"
#include "platform/core/drag_drop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace pw::x11 {

namespace {

constexpr int kVersion = 5;
// How long a peer may take to finish with our data.
constexpr long long kPeerAnswerMs = 10000;
// The most requests of drops given up whose answers are still watched for:
// past them the oldest one's property names a request again.
constexpr size_t kAbandonedKept = 8;

long long NowMs() { return sys_MonotonicMs(); }

}  // namespace

struct Xdnd::Atoms {
  Atom aware, proxy, enter, position, status, leave, drop, finished, selection, typeList;
  Atom copy, move, link, uriList, textPlain, targets, incr;
};

// Another program's data: the formats it offers, and what was fetched of
// them before the drop was handed over (its GetData never waits).
class Xdnd::PeerData final : public ComObject<IDataObject, IID_IDataObject> {
 public:
  explicit PeerData(std::vector<std::pair<CLIPFORMAT, Atom>> types) : types_(std::move(types)) {}

  // The formats offered, in the peer's order.
  std::vector<CLIPFORMAT> Formats() const {
    std::vector<CLIPFORMAT> out;
    for (const auto& [format, atom] : types_) out.push_back(format);
    return out;
  }
  Atom AtomOf(CLIPFORMAT format) const {
    for (const auto& [f, atom] : types_) {
      if (f == format) return atom;
    }
    return None;
  }
  // The bytes the peer sent in the format.
  void Take(CLIPFORMAT format, std::string bytes) {
    Fetched& f = fetched_[format];
    f = Fetched{};
    if (format != CF_HDROP) {
      f.bytes.assign(bytes.begin(), bytes.end());
      return;
    }
    // The entries that name no file here are named with why (the caller
    // tells the user); a list that names nothing at all is no list.
    std::vector<std::string> names;
    std::vector<LeftOutEntry> leftOut;
    ReadUriList(bytes, &names, &leftOut);
    if (names.empty() && leftOut.empty()) {
      f.problem = "the source sent an empty list of files";
      return;
    }
    f.bytes = BuildDropFiles(names);
    for (LeftOutEntry& e : leftOut) f.leftOut.push_back(DataNote{std::move(e.entry), std::move(e.why)});
  }
  // Why nothing came in the format.
  void Fail(CLIPFORMAT format, std::string problem) {
    Fetched& f = fetched_[format];
    f = Fetched{};
    f.problem = std::move(problem);
  }
  bool Has(CLIPFORMAT format) const { return fetched_.find(format) != fetched_.end(); }

  HRESULT QueryGetData(FORMATETC* f) override {
    if (f == nullptr) return E_POINTER;
    if ((f->tymed & TYMED_HGLOBAL) == 0 || AtomOf(f->cfFormat) == None) return DV_E_FORMATETC;
    return S_OK;
  }
  HRESULT GetData(FORMATETC* f, STGMEDIUM* m) override {
    if (f == nullptr || m == nullptr) return E_POINTER;
    *m = STGMEDIUM{};
    if (QueryGetData(f) != S_OK) return DV_E_FORMATETC;
    auto it = fetched_.find(f->cfFormat);
    if (it == fetched_.end() || !it->second.problem.empty()) return E_FAIL;
    m->tymed = TYMED_HGLOBAL;
    m->hGlobal = GlobalFromBytes(it->second.bytes.data(), it->second.bytes.size());
    return S_OK;
  }
  std::vector<DataNote> Notes(CLIPFORMAT format) override {
    auto it = fetched_.find(format);
    if (it == fetched_.end()) {
      // Asked for at the drop though the target did not say it would be.
      if (AtomOf(format) == None) return {};
      return {DataNote{"", "the source was not asked for that data before the drop"}};
    }
    if (!it->second.problem.empty()) return {DataNote{"", it->second.problem}};
    return it->second.leftOut;
  }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out != nullptr) out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (direction != DATADIR_GET) return E_NOTIMPL;
    std::vector<FORMATETC> formats;
    for (const auto& [format, atom] : types_) {
      FORMATETC f;
      f.cfFormat = format;
      formats.push_back(f);
    }
    return CreateFormatEnumerator(formats, out);
  }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  ~PeerData() = default;

  struct Fetched {
    std::vector<unsigned char> bytes;
    std::string problem;  // why nothing came ("" when it came)
    std::vector<DataNote> leftOut;
  };

  std::vector<std::pair<CLIPFORMAT, Atom>> types_;
  std::map<CLIPFORMAT, Fetched> fetched_;
};

// A drop whose data is on its way: the formats the target will ask for
// are fetched one after the other, each answer taken when it comes.
struct Xdnd::Transfer {
  PeerData* data = nullptr;  // one reference
  Window source = 0;
  Window target = 0;  // our X window it was dropped on
  ForeignDropPlace place;  // where it lands, fixed at the drop
  DWORD keys = 0;
  Time time = CurrentTime;
  std::vector<CLIPFORMAT> wanted;
  size_t asking = 0;  // the index in `wanted` asked for now
  Request request;    // that one's request
  long long deadline = 0;
  int waitMs = 0;
};

Xdnd::Xdnd(Display* dpy, unsigned long root, std::function<void(XEvent&)> dispatch)
    : dpy_(dpy), root_(root), dispatch_(std::move(dispatch)), atoms_(std::make_unique<Atoms>()) {
  const char* names[] = {"XdndAware",  "XdndProxy",     "XdndEnter",      "XdndPosition",   "XdndStatus",
                         "XdndLeave",  "XdndDrop",      "XdndFinished",   "XdndSelection",  "XdndTypeList",
                         "XdndActionCopy", "XdndActionMove", "XdndActionLink", "text/uri-list", "text/plain",
                         "TARGETS",    "INCR"};
  Atom a[17];
  XInternAtoms(dpy_, const_cast<char**>(names), 17, False, a);
  *atoms_ = Atoms{a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14],
                  a[15], a[16]};
  XSetWindowAttributes attributes;
  attributes.override_redirect = True;
  window_ = XCreateWindow(dpy_, root_, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWOverrideRedirect,
                          &attributes);
}

Xdnd::~Xdnd() {
  if (data_ != nullptr) data_->Release();
  if (peer_ != nullptr) peer_->Release();
  if (transfer_ != nullptr) {
    // The program ends while a drop's data is on its way: the source hears
    // that nothing was taken, as it would at the time limit.
    SendFinished(transfer_->source, transfer_->target, DROPEFFECT_NONE);
    transfer_->data->Release();
  }
  XDestroyWindow(dpy_, window_);
}

void Xdnd::MakeAware(unsigned long xid) {
  long version = kVersion;
  XChangeProperty(dpy_, xid, atoms_->aware, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&version),
                  1);
}

void Xdnd::SendClient(unsigned long to, unsigned long type, long l1, long l2, long l3, long l4,
                      unsigned long from) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = to;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(from != 0 ? from : window_);
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(dpy_, to, False, NoEventMask, &e);
  XFlush(dpy_);
}

bool Xdnd::Handle(XEvent& e, bool ours) {
  if (e.type == SelectionRequest && e.xselectionrequest.owner == window_ &&
      e.xselectionrequest.selection == atoms_->selection) {
    AnswerRequest(e);
    return true;
  }
  if (e.type == SelectionNotify && e.xselection.requestor == window_ && e.xselection.selection == atoms_->selection) {
    TakeAnswer(e);
    return true;
  }
  if (e.type == DestroyNotify && transfer_ != nullptr && e.xdestroywindow.window == transfer_->source) {
    // Its answer will never come.
    EndTransfer("the source ended before it sent its data", true);
    if (peer_ == nullptr || e.xdestroywindow.window != peerSource_) return true;
  }
  if (e.type == DestroyNotify && peer_ != nullptr && e.xdestroywindow.window == peerSource_) {
    // The program dragging over our windows went without a leave: its drag
    // ends here, as if it had left.
    EndPeerDrag();
    return true;
  }
  if (e.type != ClientMessage) return false;
  Atom type = e.xclient.message_type;
  if (e.xclient.window == window_ && (type == atoms_->status || type == atoms_->finished)) {
    SourceMessage(e);
    return true;
  }
  if (ours && (type == atoms_->enter || type == atoms_->position || type == atoms_->leave || type == atoms_->drop)) {
    TargetMessage(e);
    return true;
  }
  return false;
}

// ---- Another program drags over our windows.

void Xdnd::EndPeerDrag() {
  // A drag refused while a drop's data was on its way never reached the
  // layer's targets: the target of that drop must not hear a leave.
  if (peerReached_) ForeignDragLeave();
  if (transfer_ == nullptr || transfer_->source != peerSource_) XSelectInput(dpy_, peerSource_, NoEventMask);
  peer_->Release();
  peer_ = nullptr;
}

void Xdnd::SendFinished(unsigned long source, unsigned long target, DWORD effect) {
  Atom done = effect == DROPEFFECT_COPY   ? atoms_->copy
              : effect == DROPEFFECT_MOVE ? atoms_->move
              : effect == DROPEFFECT_LINK ? atoms_->link
                                          : None;
  // The finish says what the drop did: a target that took nothing says so.
  XEvent f{};
  f.xclient.type = ClientMessage;
  f.xclient.window = source;
  f.xclient.message_type = atoms_->finished;
  f.xclient.format = 32;
  f.xclient.data.l[0] = static_cast<long>(target);
  f.xclient.data.l[1] = done != None ? 1 : 0;
  f.xclient.data.l[2] = static_cast<long>(done);
  XSendEvent(dpy_, source, False, NoEventMask, &f);
  XFlush(dpy_);
}

// ---- A drop's data on its way.

unsigned long Xdnd::FreeProperty() {
  // The first property no answer of a drop given up may still arrive in.
  for (size_t i = 0;; ++i) {
    if (i == properties_.size()) {
      const std::string name = i == 0 ? "PW_XDND_DATA" : "PW_XDND_DATA_" + std::to_string(i + 1);
      properties_.push_back(XInternAtom(dpy_, name.c_str(), False));
    }
    const Atom p = properties_[i];
    if (std::none_of(abandoned_.begin(), abandoned_.end(), [&](const Request& r) { return r.property == p; }))
      return p;
  }
}

void Xdnd::AskNext() {
  Transfer& t = *transfer_;
  while (t.asking < t.wanted.size() && t.data->Has(t.wanted[t.asking])) ++t.asking;
  if (t.asking >= t.wanted.size()) {
    EndTransfer("");
    return;
  }
  // Each request names a property of its own, which its answer must name:
  // the answer of a drop given up, arriving late, is not this one's.
  t.request = Request{FreeProperty(), t.data->AtomOf(t.wanted[t.asking]), t.time};
  XDeleteProperty(dpy_, window_, t.request.property);
  XConvertSelection(dpy_, atoms_->selection, t.request.type, t.request.property, window_, t.time);
  XFlush(dpy_);
}

bool Xdnd::TakeAbandoned(XEvent& e) {
  const XSelectionEvent& n = e.xselection;
  // A refusal names no property: it is a request's given up when one of
  // those asked for the same type at the same time (the older request is
  // the likelier one; a refusal brings no data to take for another's).
  auto it = std::find_if(abandoned_.begin(), abandoned_.end(), [&](const Request& r) {
    return n.property != None ? r.property == n.property : r.type == n.target && r.time == n.time;
  });
  if (it == abandoned_.end()) return false;
  if (n.property != None) XDeleteProperty(dpy_, window_, n.property);
  abandoned_.erase(it);
  return true;
}

std::string Xdnd::TypeName(unsigned long atom) {
  std::string name = "nothing";
  if (atom == None) return name;
  if (char* n = XGetAtomName(dpy_, atom)) {
    name = n;
    XFree(n);
  }
  return name;
}

void Xdnd::TakeAnswer(XEvent& e) {
  // The answer of a drop given up is dropped with whatever it brought.
  if (TakeAbandoned(e) || transfer_ == nullptr) return;
  Transfer& t = *transfer_;
  if (t.asking >= t.wanted.size()) return;
  const CLIPFORMAT format = t.wanted[t.asking];
  const Atom type = t.request.type;
  // An answer must be to the request asked now: its type, and its
  // property or (a refusal) its time.
  if (e.xselection.target != type) return;
  if (e.xselection.property != None && e.xselection.property != t.request.property) return;
  if (e.xselection.property == None && e.xselection.time != t.request.time) return;
  if (e.xselection.property == None) {
    t.data->Fail(format, "the source refused to send its data as " + TypeName(type));
  } else {
    Atom actual = None;
    int bits = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(dpy_, window_, t.request.property, 0, 0x7FFFFFF, True, AnyPropertyType,
                                         &actual, &bits, &count, &after, &data) == Success;
    if (!read || actual == None) {
      t.data->Fail(format, "the source said it sent its data, but none came");
    } else if (actual == atoms_->incr) {
      // Data in pieces is for selections larger than a request: names and
      // short texts never need it.
      t.data->Fail(format, "the source sent its data in pieces, as no list of names needs");
    } else if (actual != type || bits != 8 || after != 0 || data == nullptr) {
      t.data->Fail(format, "the source sent " + TypeName(actual) + " where " + TypeName(type) + " was asked for");
    } else {
      t.data->Take(format, std::string(reinterpret_cast<const char*>(data), count));
    }
    if (data != nullptr) XFree(data);
  }
  ++t.asking;
  AskNext();
}

void Xdnd::EndTransfer(const std::string& problem, bool sourceGone) {
  std::unique_ptr<Transfer> t = std::move(transfer_);
  // A request still unanswered may yet be answered by a source that is
  // still there: that answer is known when it comes, and goes nowhere.
  if (t->asking < t->wanted.size() && !sourceGone) {
    if (abandoned_.size() >= kAbandonedKept) abandoned_.erase(abandoned_.begin());
    abandoned_.push_back(t->request);
  }
  // What was not fetched fails for the reason the transfer ended.
  if (!problem.empty()) {
    for (size_t i = t->asking; i < t->wanted.size(); ++i) {
      if (!t->data->Has(t->wanted[i])) t->data->Fail(t->wanted[i], problem);
    }
  }
  if (peer_ == nullptr || peerSource_ != t->source) XSelectInput(dpy_, t->source, NoEventMask);
  // The target hears the drop only now, with its data in hand; it may run
  // anything (a script, a dialog) as input may, and until it returns this
  // drop is still the one being taken. It is the target the drop was made
  // on, at the point it was made at, however its window moved meanwhile;
  // the drop goes to it even where it now refuses (it says why then), as
  // any drop after its last position.
  const DWORD all = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  handingOver_ = true;
  const DWORD effect = ForeignDropAt(t->data, t->place, t->keys, all);
  handingOver_ = false;
  t->data->Release();
  SendFinished(t->source, t->target, effect);
}

long long Xdnd::WaitLeftMs() const {
  if (transfer_ == nullptr) return -1;
  return std::max(0LL, transfer_->deadline - NowMs());
}

bool Xdnd::Expire() {
  if (transfer_ == nullptr || NowMs() < transfer_->deadline) return false;
  const int ms = transfer_->waitMs;
  char limit[32];
  if (ms % 1000 == 0) std::snprintf(limit, sizeof limit, "%d s", ms / 1000);
  else std::snprintf(limit, sizeof limit, "%d ms", ms);
  EndTransfer(std::string("the source sent no data within ") + limit);
  return true;
}

void Xdnd::TargetMessage(XEvent& e) {
  Atom type = e.xclient.message_type;
  auto source = static_cast<Window>(e.xclient.data.l[0]);
  if (type == atoms_->enter) {
    if (peer_ != nullptr) EndPeerDrag();
    peerVersion_ = static_cast<int>((static_cast<unsigned long>(e.xclient.data.l[1]) >> 24) & 0xFF);
    if (peerVersion_ < 3) return;  // older peers spoke a different protocol
    std::vector<Atom> offered;
    if (e.xclient.data.l[1] & 1) {
      Atom actual;
      int format;
      unsigned long count, after;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(dpy_, source, atoms_->typeList, 0, 256, False, XA_ATOM, &actual, &format, &count, &after,
                             &data) == Success && data != nullptr) {
        if (format == 32) {
          const long* atoms = reinterpret_cast<const long*>(data);
          for (unsigned long i = 0; i < count; ++i) offered.push_back(static_cast<Atom>(atoms[i]));
        }
        XFree(data);
      }
    } else {
      for (int i = 2; i < 5; ++i) {
        if (e.xclient.data.l[i] != 0) offered.push_back(static_cast<Atom>(e.xclient.data.l[i]));
      }
    }
    std::vector<std::pair<CLIPFORMAT, Atom>> types;
    for (Atom a : offered) {
      UINT format = 0;
      if (a == atoms_->uriList) {
        format = CF_HDROP;
      } else if (a == atoms_->textPlain) {
        format = CF_TEXT;
      } else if (char* name = XGetAtomName(dpy_, a)) {
        format = FindClipboardFormat(name);
        XFree(name);
      }
      bool seen = std::any_of(types.begin(), types.end(), [&](const auto& t) { return t.first == format; });
      if (format != 0 && !seen) types.emplace_back(static_cast<CLIPFORMAT>(format), a);
    }
    peer_ = new PeerData(std::move(types));
    peerReached_ = false;
    peerSource_ = source;
    // Told when the source's window goes (its program ended mid-drag):
    // nothing else would end the drag then.
    XSelectInput(dpy_, source, StructureNotifyMask);
    peerTarget_ = e.xclient.window;
    peerEffect_ = DROPEFFECT_NONE;
    peerPositioned_ = false;
    return;
  }
  if (peer_ == nullptr || source != peerSource_) return;
  if (type == atoms_->position) {
    auto packed = static_cast<unsigned long>(e.xclient.data.l[2]);
    peerPoint_ = POINT{static_cast<LONG>((packed >> 16) & 0xFFFF), static_cast<LONG>(packed & 0xFFFF)};
    peerPositioned_ = true;
    auto action = static_cast<Atom>(e.xclient.data.l[4]);
    // The peer's action stands for the keys its user holds.
    peerKeys_ = action == atoms_->copy || action == atoms_->link ? MK_CONTROL : 0;
    // While another drop's data is on its way, no drop is taken: the layer's
    // targets do not even see this drag.
    peerEffect_ = DROPEFFECT_NONE;
    if (!Receiving()) {
      peerReached_ = true;
      peerEffect_ = ForeignDragOver(peer_, peerPoint_, peerKeys_, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    }
    Atom answer = peerEffect_ == DROPEFFECT_COPY   ? atoms_->copy
                  : peerEffect_ == DROPEFFECT_MOVE ? atoms_->move
                  : peerEffect_ == DROPEFFECT_LINK ? atoms_->link
                                                   : None;
    // Bit 1: keep sending positions, the answer changes within the window.
    // A status names the window the position was sent to: the source knows
    // its target by that window.
    SendClient(source, atoms_->status, (answer != None ? 1 : 0) | 2, 0, 0, static_cast<long>(answer), peerTarget_);
    return;
  }
  if (type == atoms_->leave) {
    EndPeerDrag();
    return;
  }
  if (type == atoms_->drop) {
    PeerData* peer = peer_;
    peer_ = nullptr;
    auto time = static_cast<Time>(e.xclient.data.l[2]);
    if (Receiving() || !peerReached_) {
      // Refused as it passed because another drop's data was on its way, or
      // dropped before any position, naming no point to drop at.
      if (transfer_ == nullptr || transfer_->source != source) XSelectInput(dpy_, source, NoEventMask);
      peer->Release();
      SendFinished(source, peerTarget_, DROPEFFECT_NONE);
      return;
    }
    const DWORD all = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    std::vector<CLIPFORMAT> wanted;
    if (peerEffect_ != DROPEFFECT_NONE && !ForeignDropFormats(peer, peerPoint_, peerKeys_, &wanted))
      wanted = peer->Formats();  // a target that does not say may ask for any
    // Only what the peer offers can be asked of it.
    wanted.erase(std::remove_if(wanted.begin(), wanted.end(), [&](CLIPFORMAT f) { return peer->AtomOf(f) == None; }),
                 wanted.end());
    if (!wanted.empty()) {
      // The data is asked for and the event loop goes on: the drop reaches
      // the target when the answers have come (or the time is up, or the
      // source has gone), and the source hears the finish then. The source's
      // window stays watched for its end. Meanwhile the target is left as
      // by a leave: what the user does in its window then is not undone
      // when the drag's end gives back the selection from before it.
      ForeignDragLeave();
      transfer_ = std::make_unique<Transfer>();
      transfer_->data = peer;
      transfer_->source = source;
      transfer_->target = peerTarget_;
      transfer_->place = ForeignDropPlaceAt(peerPoint_);
      transfer_->keys = peerKeys_;
      transfer_->time = peerVersion_ >= 1 ? time : CurrentTime;
      transfer_->wanted = std::move(wanted);
      transfer_->waitMs = ForeignDropWaitMs();
      transfer_->deadline = NowMs() + transfer_->waitMs;
      AskNext();
      return;
    }
    XSelectInput(dpy_, source, NoEventMask);
    // A source may drop where the last status refused it: the drop still
    // goes to the target, which takes nothing there and says why (asking
    // the source for nothing).
    const DWORD effect = ForeignDrop(peer, peerPoint_, peerKeys_, all);
    peer->Release();
    SendFinished(source, peerTarget_, effect);
  }
}

// ---- Our drag over another program's windows.

unsigned long Xdnd::AwareWindowAt(POINT screen, int* version) {
  Window parent = root_;
  Window child = 0;
  int x, y;
  // Down from the root through the windows under the point until one says
  // it takes drops (a window manager's frame does not; the client inside
  // does).
  for (int depth = 0; depth < 16; ++depth) {
    if (!XTranslateCoordinates(dpy_, root_, parent, screen.x, screen.y, &x, &y, &child) || child == 0) return 0;
    if (child == window_) return 0;
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    Window aware = child;
    // A proxy takes the messages for the window that names it.
    if (XGetWindowProperty(dpy_, child, atoms_->proxy, 0, 1, False, XA_WINDOW, &actual, &format, &count, &after,
                           &data) == Success && data != nullptr) {
      if (count == 1 && format == 32) aware = static_cast<Window>(*reinterpret_cast<long*>(data));
      XFree(data);
      data = nullptr;
    }
    if (XGetWindowProperty(dpy_, aware, atoms_->aware, 0, 1, False, XA_ATOM, &actual, &format, &count, &after,
                           &data) == Success && data != nullptr) {
      long v = count == 1 && format == 32 ? *reinterpret_cast<long*>(data) : 0;
      XFree(data);
      if (v >= 3) {
        *version = static_cast<int>(std::min<long>(v, kVersion));
        return aware;
      }
    }
    parent = child;
  }
  return 0;
}

std::vector<unsigned long> Xdnd::TypesOf(IDataObject* data) {
  std::vector<unsigned long> types;
  IEnumFORMATETC* list = nullptr;
  if (data->EnumFormatEtc(DATADIR_GET, &list) != S_OK || list == nullptr) return types;
  FORMATETC f;
  while (list->Next(1, &f, nullptr) == S_OK) {
    Atom a = None;
    if (f.cfFormat == CF_HDROP) {
      a = atoms_->uriList;
    } else if (f.cfFormat == CF_TEXT) {
      a = atoms_->textPlain;
    } else {
      std::string name = ClipboardFormatName(f.cfFormat);
      if (!name.empty()) a = XInternAtom(dpy_, name.c_str(), False);
    }
    if (a != None && std::find(types.begin(), types.end(), a) == types.end()) types.push_back(a);
  }
  list->Release();
  return types;
}

void Xdnd::SendEnter(IDataObject* data) {
  std::vector<unsigned long> types = TypesOf(data);
  long more = types.size() > 3 ? 1 : 0;
  if (more) {
    std::vector<long> list(types.begin(), types.end());
    XChangeProperty(dpy_, window_, atoms_->typeList, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
  }
  types.resize(3, 0);
  SendClient(target_, atoms_->enter, (static_cast<long>(targetVersion_) << 24) | more, static_cast<long>(types[0]),
             static_cast<long>(types[1]), static_cast<long>(types[2]));
}

void Xdnd::SendPosition() {
  // One position at a time: the next waits for the peer's status.
  if (awaitingStatus_) {
    positionPending_ = true;
    return;
  }
  awaitingStatus_ = true;
  positionPending_ = false;
  SendClient(target_, atoms_->position, 0, (static_cast<long>(point_.x) << 16) | (point_.y & 0xFFFF), CurrentTime,
             static_cast<long>(action_));
}

void Xdnd::SourceMessage(XEvent& e) {
  auto from = static_cast<Window>(e.xclient.data.l[0]);
  if (from != target_ || target_ == 0) return;
  if (e.xclient.message_type == atoms_->status) {
    awaitingStatus_ = false;
    accepted_ = (e.xclient.data.l[1] & 1) != 0;
    acceptedAction_ = accepted_ ? static_cast<Atom>(e.xclient.data.l[4]) : None;
    if (positionPending_) SendPosition();
    return;
  }
  finished_ = true;
  // Before version 5 a finish carried no result: the last status stands.
  finishedOk_ = targetVersion_ >= 5 ? (e.xclient.data.l[1] & 1) != 0 : accepted_;
  finishedAction_ = targetVersion_ >= 5 ? static_cast<Atom>(e.xclient.data.l[2]) : acceptedAction_;
}

DWORD Xdnd::Over(IDataObject* data, POINT screen, DWORD keyState, DWORD allowed) {
  int version = kVersion;
  unsigned long at = AwareWindowAt(screen, &version);
  if (at != target_) {
    Leave();
    if (at == 0) return DROPEFFECT_NONE;
    target_ = at;
    targetVersion_ = version;
    data_ = data;
    data_->AddRef();
    XSetSelectionOwner(dpy_, atoms_->selection, window_, CurrentTime);
    accepted_ = false;
    awaitingStatus_ = false;
    SendEnter(data);
  }
  point_ = screen;
  bool copy = (keyState & MK_CONTROL) != 0 && (allowed & DROPEFFECT_COPY) != 0;
  action_ = copy || (allowed & DROPEFFECT_MOVE) == 0 ? atoms_->copy : atoms_->move;
  SendPosition();
  if (!accepted_) return DROPEFFECT_NONE;
  if (acceptedAction_ == atoms_->copy) return DROPEFFECT_COPY;
  if (acceptedAction_ == atoms_->link) return DROPEFFECT_LINK;
  if (acceptedAction_ == atoms_->move) return DROPEFFECT_MOVE;
  return DROPEFFECT_COPY;  // a private action: the peer copies in its own way
}

void Xdnd::Leave() {
  if (target_ != 0) SendClient(target_, atoms_->leave, 0, 0, 0, 0);
  target_ = 0;
  accepted_ = false;
  awaitingStatus_ = false;
  positionPending_ = false;
  if (data_ != nullptr) {
    data_->Release();
    data_ = nullptr;
  }
}

void Xdnd::PumpUntil(const std::function<bool()>& done, long long deadline) {
  while (!done() && NowMs() < deadline) {
    XFlush(dpy_);
    while (!done() && XPending(dpy_) > 0) {
      XEvent e;
      XNextEvent(dpy_, &e);
      if (!Handle(e, false)) dispatch_(e);
    }
    if (done()) break;
    std::vector<bool> ready;
    sys_WaitReadable({ConnectionNumber(dpy_)}, 20, ready);
  }
}

DWORD Xdnd::Drop(IDataObject* data, POINT screen, DWORD keyState, DWORD allowed) {
  if (target_ == 0) Over(data, screen, keyState, allowed);
  // The answer to the last position decides whether there is a drop.
  PumpUntil([this] { return !awaitingStatus_; }, NowMs() + 2000);
  if (target_ == 0 || !accepted_) {
    Leave();
    return DROPEFFECT_NONE;
  }
  finished_ = false;
  SendClient(target_, atoms_->drop, 0, CurrentTime, 0, 0);
  PumpUntil([this] { return finished_; }, NowMs() + kPeerAnswerMs);
  DWORD effect = DROPEFFECT_NONE;
  if (finished_ && finishedOk_) {
    effect = finishedAction_ == atoms_->copy   ? DROPEFFECT_COPY
             : finishedAction_ == atoms_->link ? DROPEFFECT_LINK
             : finishedAction_ == atoms_->move ? DROPEFFECT_MOVE
                                               : DROPEFFECT_COPY;
  }
  target_ = 0;  // no leave after a drop
  Leave();
  return effect & allowed;
}

void Xdnd::AnswerRequest(XEvent& e) {
  XSelectionRequestEvent& r = e.xselectionrequest;
  Atom property = r.property != None ? r.property : r.target;
  bool ok = false;
  if (data_ != nullptr && r.target == atoms_->targets) {
    std::vector<unsigned long> types = TypesOf(data_);
    std::vector<long> list(types.begin(), types.end());
    list.push_back(static_cast<long>(atoms_->targets));
    XChangeProperty(dpy_, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
    ok = true;
  } else if (data_ != nullptr) {
    UINT format = 0;
    if (r.target == atoms_->uriList) {
      format = CF_HDROP;
    } else if (r.target == atoms_->textPlain) {
      format = CF_TEXT;
    } else if (char* name = XGetAtomName(dpy_, r.target)) {
      format = FindClipboardFormat(name);
      XFree(name);
    }
    std::vector<unsigned char> bytes;
    if (format != 0 && GetGlobalBytes(data_, static_cast<CLIPFORMAT>(format), &bytes) == S_OK) {
      std::string out;
      if (format == CF_HDROP) {
        std::vector<std::string> names;
        if (ReadDropFiles(bytes.data(), bytes.size(), &names)) out = BuildUriList(names);
      } else {
        out.assign(bytes.begin(), bytes.end());
      }
      if (!out.empty()) {
        XChangeProperty(dpy_, r.requestor, property, r.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(out.data()), static_cast<int>(out.size()));
        ok = true;
      }
    }
  }
  XEvent n{};
  n.xselection.type = SelectionNotify;
  n.xselection.requestor = r.requestor;
  n.xselection.selection = r.selection;
  n.xselection.target = r.target;
  n.xselection.property = ok ? property : None;
  n.xselection.time = r.time;
  XSendEvent(dpy_, r.requestor, False, NoEventMask, &n);
  XFlush(dpy_);
}

}  // namespace pw::x11
