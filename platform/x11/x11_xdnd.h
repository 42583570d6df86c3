// Drag and drop with other X programs (XDND, version 5), both ways.
//
// Formats travel as atoms: CF_HDROP as "text/uri-list" (file URIs, the
// names percent-encoded), CF_TEXT as "text/plain", a registered format as
// the atom of its name. Other programs' types that name no format of this
// process are left out (never registered: a peer must not fill the table).
//
// As a target: every top-level X window says it speaks version 5
// (XdndAware). Another program's XdndEnter makes a data object of its
// types (and watches the source's window: a source that goes without a
// leave ends the drag as a leave would); each XdndPosition is handed to the layer's targets
// (pw::ForeignDragOver) with Control held when the peer asks for a copy or
// a link, and the answer goes back as XdndStatus. At XdndDrop the formats
// the target will ask for (pw::ForeignDropFormats; all offered when it
// does not say) are asked of the peer's selection one after the other,
// and the event loop goes on meanwhile (the target left as by a leave):
// each answer is taken when it comes. Each request names a property of its
// own, and only the answer naming it (a refusal: its type and time stamp)
// is taken; the answer of a drop given up is thrown away when it comes,
// whatever it brought. When the last has come the target hears the drop
// (pw::ForeignDropAt), with its data in hand, at the target and point
// fixed when the drop was made, however the window moved meanwhile, and
// XdndFinished says what the target did. A
// peer that does not answer within the time limit (pw::ForeignDropWaitMs),
// whose window goes, that refuses or sends something else than asked: the
// drop is handed over all the same, its GetData failing, and its Notes say
// why (a uri-list's entries that name no file here are noted one by one).
// While a drop's data is on its way, and while the target takes it (it may
// ask the user first), that drop is being received (Receiving): another drag over our
// windows is refused at every position without reaching the layer, and
// its drop finishes as not taken. A drop that the last status refused (a
// source may drop all the same) goes over at once with nothing fetched,
// so that the target says why it takes nothing, and the finish says
// nothing was taken; a drop before any position is refused.
//
// As a source (pw::ForeignDrag, asked by DoDragDrop while the pointer is
// over no window of the layer's): the XdndAware window under the pointer
// hears XdndEnter with the data's formats, XdndPosition with the action
// (Control: copy, else move), XdndLeave when the pointer goes; a drop where
// the peer accepted sends XdndDrop and waits (10 s at most) for its
// XdndFinished, whose action is the effect. Until then the selection
// XdndSelection is answered from the data object.
//
// Life: made by the backend with its connection; its hidden window (the
// source of drags, the owner of the selection, and where a drop's data is
// put for us) goes with it. A drop whose data is still on its way then is
// finished as not taken, so that its source does not wait for us.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/backend.h"

union _XEvent;
struct _XDisplay;

namespace pw::x11 {

class Xdnd final : public ForeignDrag {
 public:
  // dispatch: hands an event that is not this module's to the backend
  // (while a drop waits for the peer).
  Xdnd(_XDisplay* dpy, unsigned long root, std::function<void(_XEvent&)> dispatch);
  ~Xdnd() override;
  Xdnd(const Xdnd&) = delete;
  Xdnd& operator=(const Xdnd&) = delete;

  // Marks a top-level window as a drop target.
  void MakeAware(unsigned long xid);
  // Takes the event when it is XDND's; true then. `ours` is the window
  // layer's top-level window the event was sent to (null: none).
  bool Handle(_XEvent& e, bool ours);

  DWORD Over(IDataObject* data, POINT screen, DWORD keyState, DWORD allowed) override;
  void Leave() override;
  DWORD Drop(IDataObject* data, POINT screen, DWORD keyState, DWORD allowed) override;
  bool Receiving() const override { return transfer_ != nullptr || handingOver_; }

  // How long until the data of a drop is given up (0 when the time is up),
  // -1 when no drop waits for data: the backend's wait ends then.
  long long WaitLeftMs() const;
  // Gives up a drop whose time is up; true when it did (the layer's target
  // heard the drop).
  bool Expire();

  struct Atoms;

 private:
  class PeerData;
  struct Transfer;
  void TargetMessage(_XEvent& e);
  // The other program's drag over our windows is over without a drop.
  void EndPeerDrag();
  // Asks for the next format a drop waits for, or hands the drop over when
  // all have come.
  void AskNext();
  // A property for the next request of a drop's data.
  unsigned long FreeProperty();
  void TakeAnswer(_XEvent& e);
  // Takes the answer when it is to a request of a drop given up; true then.
  bool TakeAbandoned(_XEvent& e);
  // Hands the drop over to the layer's target and finishes with the
  // source; `problem` says why what was not fetched never came.
  // sourceGone: no answer can come any more.
  void EndTransfer(const std::string& problem, bool sourceGone = false);
  void SendFinished(unsigned long source, unsigned long target, DWORD effect);
  std::string TypeName(unsigned long atom);
  void SourceMessage(_XEvent& e);
  void AnswerRequest(_XEvent& e);
  unsigned long AwareWindowAt(POINT screen, int* version);
  void SendEnter(IDataObject* data);
  void SendPosition();
  // A message to another program's window, naming `from` as ours (our
  // hidden window when 0).
  void SendClient(unsigned long to, unsigned long type, long l1, long l2, long l3, long l4, unsigned long from = 0);
  std::vector<unsigned long> TypesOf(IDataObject* data);
  void PumpUntil(const std::function<bool()>& done, long long deadline);

  _XDisplay* dpy_;
  unsigned long root_;
  std::function<void(_XEvent&)> dispatch_;
  std::unique_ptr<Atoms> atoms_;
  unsigned long window_ = 0;  // hidden: the source of drags, the selection's owner

  // Source side.
  IDataObject* data_ = nullptr;  // held while a peer may ask for it
  unsigned long target_ = 0;
  int targetVersion_ = 5;
  POINT point_{};
  unsigned long action_ = 0;
  bool awaitingStatus_ = false;
  bool positionPending_ = false;
  bool accepted_ = false;
  unsigned long acceptedAction_ = 0;
  bool finished_ = false;
  bool finishedOk_ = false;
  unsigned long finishedAction_ = 0;

  // Target side.
  PeerData* peer_ = nullptr;  // another program's drag over our windows
  unsigned long peerSource_ = 0;
  unsigned long peerTarget_ = 0;  // our X window it is over
  int peerVersion_ = 5;
  POINT peerPoint_{};
  DWORD peerKeys_ = 0;
  DWORD peerEffect_ = 0;
  bool peerPositioned_ = false;  // a position came since the enter
  bool peerReached_ = false;     // its positions went to the layer's targets
  std::unique_ptr<Transfer> transfer_;  // a drop whose data is on its way
  bool handingOver_ = false;            // the layer's target is taking that drop now
  // A request for a drop's data: where the answer is to be put, the type
  // asked for, the time stamp it went with.
  struct Request {
    unsigned long property = 0;
    unsigned long type = 0;
    unsigned long time = 0;
  };
  std::vector<unsigned long> properties_;  // made as requests needed them
  std::vector<Request> abandoned_;         // of drops given up, unanswered, oldest first
};

}  // namespace pw::x11
