// Drag and drop of the toolkit: views offer their selection to a drag in
// named targets, and take drops by target.
//
// Targets and formats: a drag's data travels in registered formats, each
// the image of a selection target of the table below (searched in order,
// first match wins both ways); dnd_Initialize registers the formats once.
// "TARGETS", "NAME", "LENGTH" and "DELETE" are never formats, and "OLE"
// (an embedded object) is a row of the table that no drag offers: the
// toolkit makes no embedded objects, and a drop of one is no drop.
//
// Life of a drag (dnd_StartDrag): the drag-running flag is set for the
// whole call; the view's selection owner lists the targets of its first
// item and the data object offers their formats; the drag runs (DoDragDrop
// with copy, move and link allowed); after a drop with the move effect the
// owner is asked to convert "DELETE" (which converts to nothing: a drag
// never deletes); the owner hears that the drag ended (after a drop or a
// cancel); and a receiver in this process that took the drop hears last
// that the drop is done. A drop from another program's drag is done at once.
// A drop that delivers nothing ends the receiver's drag as a leave does;
// one whose data never came (another program's, which its backend fetches
// before the drop) tells the receiver why (ShowRefusal, "Drop not taken:
// " and the data object's note), and the names a list left out
// (LeftOut).
//
// Life of a drop target: dnd_RegisterDropTarget makes one for a window and
// its receiver; it lives until dnd_ReleaseDropTarget or the window's end.
//
// Every operation of the data object, the format list, the drop source and
// the drop target writes a trace line naming itself (dbg_Trace).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/pw_ole.h"
#include "platform/base/pw_types.h"

// One converted value: its type ("TEXT", "STRING" or "INTEGER"), bits per
// unit (8 for text, 32 for integers), the number of units and the bytes.
struct DndValue {
  std::string type;
  int format = 8;
  size_t count = 0;
  std::vector<unsigned char> data;
};

// What a view gives a drag of its selection (items counted from 0).
class DndSelectionOwner {
 public:
  virtual ~DndSelectionOwner() = default;
  // Appends the targets the item offers.
  virtual void ListTargets(int item, std::vector<std::string>* targets) = 0;
  // The item as the target: 0, or -1 when it cannot be given so.
  // `selection` is "SELECTION" for the view's own use, "DND" for a drop.
  virtual int Convert(int item, std::string_view selection, std::string_view target, DndValue* value) = 0;
  // The drag that started in the view is over (dropped or cancelled).
  virtual void DragEnded() = 0;
};

// The phases of a drag over a drop receiver.
enum : int {
  DND_PHASE_ENTER = 1,
  DND_PHASE_LEAVE = 2,
  DND_PHASE_OVER = 3,
};

// What a view does with drops on it.
class DndDropReceiver {
 public:
  virtual ~DndDropReceiver() = default;
  // phase a DND_PHASE_; the point in the window's client coordinates, keys
  // the MK_ bits.
  virtual void DragPhase(int phase, int x, int y, pw::DWORD keys) = 0;
  // Non-zero when a drop at the point would be taken. Another program may
  // drop where it answered 0: the values still come (Receive), and the
  // receiver refuses them there, saying why.
  virtual int AcceptsDropAt(int x, int y) = 0;
  // Appends the one target it wants of the offered ones: 0, or -1 when it
  // wants none of them.
  virtual int ChooseTarget(const std::vector<std::string>& offered, std::vector<std::string>* chosen) = 0;
  // One dropped value: `count` values, `selection` "DND", the bytes (no
  // zero added), bits per unit. 0, or -1 when it was not taken.
  virtual int Receive(int count, int x, int y, std::string_view selection, std::string_view target,
                      const unsigned char* data, size_t length, int format) = 0;
  // One dropped document identity, with the file the drag offered for it
  // too ("" when it offered none): a document of another database is only
  // that file here. By default the identity alone, as Receive.
  virtual int ReceiveDocument(int x, int y, std::string_view identity, std::string_view /*carried_file*/) {
    return Receive(1, x, y, "DND", "_TALVRIND_DOC_ID", reinterpret_cast<const unsigned char*>(identity.data()),
                   identity.size(), 8);
  }
  // Another program dropped at the point, and its values come later (its
  // data is fetched first, while the program runs on; the drag has left
  // meanwhile): what lies at the point now is what they go to, should the
  // window change before they come.
  virtual void DropComing(int /*x*/, int /*y*/) {}
  // A list of names is about to come, all at the point: the receiver finds
  // what lies there once, before it takes the first name (what it does with
  // one name may lay its window out anew).
  virtual void BeginList(int /*x*/, int /*y*/) {}
  // A name of the list that the source sent in a form that names nothing
  // here (an address of another machine's file), with why: it never
  // reaches Receive, and counts among the names offered.
  virtual void LeftOut(std::string_view /*name*/, std::string_view /*why*/) {}
  // The list is over: `offered` names came with the drop (those refused
  // before they reached the receiver too), `taken` of them were taken.
  virtual void EndList(std::size_t /*offered*/, std::size_t /*taken*/) {}
  // The drop is over (for a drag of this process: after the drag ended).
  virtual void DropDone() = 0;
  // A drop of the drag that started in this same window: 1 when the
  // receiver took it itself (no data is fetched and no value given), 0 to
  // take it as any other drop.
  virtual int DropInside(int /*x*/, int /*y*/) { return 0; }
  // Why names of a dropped list were refused, for the person who dropped
  // them (a view shows it in its foot line).
  virtual void ShowRefusal(std::string_view /*text*/) {}
  // A drop where the drag was refused as it passed, of values of the target
  // (the one ChooseTarget chose, "FILE_NAME" for files): 1 when the
  // receiver refused it for what lies at the point and keeps the reason for
  // the drop's end, so that nothing is asked of the source; 0 to hear the
  // values as after any drop.
  virtual int RefuseDropAt(int /*x*/, int /*y*/, std::string_view /*target*/) { return 0; }
};

// The most names one drop hands to its receiver (2000 to start with): a
// list may come from any program, and each name costs the receiver a
// script call. The names past it are refused, as are names with a control
// character; the receiver hears why (ShowRefusal). A limit below 1 counts
// as 1.
void dnd_SetDropNameLimit(int limit);
int dnd_DropNameLimit();
// How long a drop from another program may take to hand over its data
// before it is given up, "Drop not taken" with the reason (10 s to start
// with; kept within 1 s and a day). Meanwhile the program runs on, but no
// drag starts and no other drop is taken.
void dnd_SetDropWaitSeconds(int seconds);

// Registers the formats; starts the platform's drag and drop when flag is
// non-zero. Answers 1.
int dnd_Initialize(int flag);
// The target a view lists for text of its own type: "STRING".
std::string dnd_StringTargetName();

// The format of a target (0 for none), and the target of a format ("" for
// none; "STRING" for CF_TEXT).
pw::UINT dnd_TargetFormat(std::string_view target);
std::string dnd_FormatTarget(pw::UINT format);

// The view window's selection owner (null: none).
void dnd_SetSelectionOwner(pw::HWND window, DndSelectionOwner* owner);
DndSelectionOwner* dnd_SelectionOwner(pw::HWND window);
// Registers the window as a drop target with its receiver (also
// registering the window messages "UM_DROPDOCUMENTS" and "UM_POSTCOMMAND",
// which nothing sends). 0, or -1 when the window cannot take drops.
int dnd_RegisterDropTarget(pw::HWND window, DndDropReceiver* receiver);
void dnd_ReleaseDropTarget(pw::HWND window);

// Drags `items` selected items of the window's selection owner: 0, or -1
// when no drag could start (no owner, no item, or a drag already running).
int dnd_StartDrag(pw::HWND window, int items);
// Whether a drag of this process is running.
bool dnd_DragRunning();
