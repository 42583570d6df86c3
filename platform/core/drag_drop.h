// Drag and drop between windows, in this process and (through the
// backend's ForeignDrag) with other programs; registered data formats and
// dropped file lists.
//
// Life of a drop target: RegisterDragDrop takes a reference on it for the
// window; RevokeDragDrop, or the window's destruction, gives it back. A
// point belongs to the target of the deepest window there or of the
// nearest parent that has one.
//
// Life of a drag (DoDragDrop): the window that holds the capture (else the
// one under the pointer) tracks the pointer until the source says drop or
// cancel; each piece of mouse or key input is taken (not dispatched), the
// source is asked whether to go on (with Escape pressed or not and the key
// state), and the target under the pointer hears DragEnter, DragOver and
// DragLeave as the pointer moves between targets; a drop where the target
// gave an effect calls its Drop, else DragLeave. Timers and painting go on
// meanwhile. Over no window of the layer's, the backend's ForeignDrag takes
// the drag to other programs.
//
// Backends deliver another program's drag over the layer's windows
// through ForeignDragOver, ForeignDragLeave and ForeignDrop, which follow
// the same target rules.
#pragma once

#include <string>
#include <vector>

#include "platform/base/pw_ole.h"
#include "platform/base/pw_types.h"

namespace pw {

// Registered formats share their numbers (from 0xC000) and names
// (compared ignoring case) with registered window messages. 0 for an empty
// name or a full table.
UINT RegisterClipboardFormatA(const char* name);
UINT RegisterClipboardFormatW(const char16_t* name);
// The name of a registered format ("" for a standard or unknown one).
std::string ClipboardFormatName(UINT format);
// The format registered under the name, 0 when none is (registers nothing:
// other programs' names must not fill the table).
UINT FindClipboardFormat(const char* name);
// A list of the formats, as data objects hand out (one reference).
HRESULT CreateFormatEnumerator(const std::vector<FORMATETC>& formats, IEnumFORMATETC** out);

HRESULT OleInitialize(void* reserved);
void OleUninitialize();

HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target);
HRESULT RevokeDragDrop(HWND hwnd);
// DRAGDROP_S_DROP when a target's Drop ran (*effect what it did),
// DRAGDROP_S_CANCEL for Escape, a drop on no target or on one that took no
// effect, a drag that lost its tracking window, or one asked for while the
// backend still receives another program's drop; E_INVALIDARG for a
// missing argument, E_UNEXPECTED when no window can track the pointer.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowed, DWORD* effect);
// The drop target registered for the window itself (not its parents).
IDropTarget* RegisteredDropTarget(HWND hwnd);

// The key state of drag calls (MK_ bits) from the input taken so far.
DWORD DragKeyState();

// For backends: another program drags over the layer's windows. A drop
// goes to the target the drag is over even when it refused the last point
// (another program may drop all the same); that target answers what it
// took.
DWORD ForeignDragOver(IDataObject* data, POINT screen, DWORD keyState, DWORD allowed);
void ForeignDragLeave();
DWORD ForeignDrop(IDataObject* data, POINT screen, DWORD keyState, DWORD allowed);
// The formats the target that another program's drag is over would ask for
// at a drop there (IDropTarget::FormatsWanted); false when there is no
// target or it does not say.
bool ForeignDropFormats(IDataObject* data, POINT screen, DWORD keyState, std::vector<CLIPFORMAT>* formats);
// Where another program's drop lands, fixed when the drop is made: the
// window whose target takes a drop at the screen point (null when none
// does), and the point in that window's client area.
struct ForeignDropPlace {
  HWND window = nullptr;
  POINT client{};
};
ForeignDropPlace ForeignDropPlaceAt(POINT screen);
// Drops on the place's target, over its point wherever its window stands
// now, even where it now refuses (it says why then): a drop whose data
// came later than the drop goes where it was made. DROPEFFECT_NONE when
// the window or its target has gone.
DWORD ForeignDropAt(IDataObject* data, const ForeignDropPlace& place, DWORD keyState, DWORD allowed);
// How long a backend waits for another program to hand over a drop's data
// before it gives the drop up (10 s to start with; below 1 counts as 1).
void SetForeignDropWaitMs(int ms);
int ForeignDropWaitMs();

// A dropped file list: a DROPFILES block in global memory.
using HDROP = HGLOBAL;
// index 0xFFFFFFFF: the number of names (0 for a malformed block). Else
// with no buffer the length of name `index`; with one, as much of the name
// as fits with its zero, and the characters copied. 0 for no such name.
UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size);
// Name `index` whole; false for no such name or a malformed block.
bool DragQueryFileName(HDROP drop, UINT index, std::string* name);
void DragFinish(HDROP drop);

}  // namespace pw
