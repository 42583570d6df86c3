// The thin calls through which the script's widgets reach any view: each
// forwards to the view's own operation and does nothing (or answers 0) for
// a null object or one of the wrong kind. Also the placing of a widget by
// the caller's kind code, and the forwarders to the button that opens a
// panel.
#pragma once

#include "base/text/rect.h"
#include "base/text/wstring.h"
#include "toolkit/windows/tk_window.h"

class PanelWindow;

// Deletes the object (its window goes with it); 0.
int tk_DeleteObject(ToolkitWindow* object);
void tk_SetDisabled(ToolkitWindow* view, int flag);
void tk_EnableView(ToolkitWindow* view, int flag);
// 1 when the view is not disabled.
int tk_IsViewEnabled(ToolkitWindow* view);
void tk_ResizeView(ToolkitWindow* view, int width, int height);
void tk_SetViewWidth(ToolkitWindow* view, int width);
void tk_MoveView(ToolkitWindow* view, int x, int y);
// The layout rectangle, for a labelled control that of the pair.
void tk_GetViewRect(ToolkitWindow* view, Rect& out);
// The same for a control (a combo box among them).
void tk_GetControlRect(ToolkitWindow* view, Rect& out);
// The layout rectangle of the view itself, without its label.
void tk_GetViewBaseRect(ToolkitWindow* view, Rect& out);
void tk_SetViewText(ToolkitWindow* view, const WString& text);
void tk_GetViewText(ToolkitWindow* view, WString& out);
// Sets the window text and the text mirror, then sizes the view to it.
void tk_SetTextAutoSize(ToolkitWindow* view, const WString& text);

// Fits a labelled control with its label into width pixels: the control
// is narrowed when the pair is wider (by at least 10); mode 1 then widens
// or narrows the control by the difference, mode 2 puts the label back in
// its place and the control's right edge at width from it, mode 4 does the
// same with the label moved to just left of the control. A view without a
// label is given the width. Nothing for a width of 0 or less.
void tk_AlignLabel(ToolkitWindow* view, int width, int mode);

// The caller's kind codes of the objects placed by kind.
enum TkPlaceKind {
  TK_KIND_WINDOW = 1,
  TK_KIND_CANVAS = 2,
  TK_KIND_PANEL = 4,
  TK_KIND_GROUP = 7,
};
// The caller's kind codes that stand for a view.
constexpr int kTkViewKinds[] = {6, 8, 9, 10, 11, 12, 20};
// The object's rectangle by kind: views (kTkViewKinds) their layout
// rectangle, a group its own, a panel that of its opener button, any
// window its screen rectangle, a canvas its place in the frame; other
// kinds an empty rectangle. Answers right - left + 1.
int tk_GetRectByKind(ToolkitWindow* object, int kind, Rect& out);
// Alignment bits: x is the left edge (1), the centre (2) or the right edge
// (4); y the top (8), the centre (16) or the bottom (32).
enum TkAlign { TK_ALIGN_LEFT = 1, TK_ALIGN_HCENTRE = 2, TK_ALIGN_RIGHT = 4, TK_ALIGN_TOP = 8, TK_ALIGN_VCENTRE = 16,
               TK_ALIGN_BOTTOM = 32 };
// Moves the object by kind so that x and y fall where the alignment says;
// a negative x or y, or one without an alignment bit, keeps that
// coordinate; a negative result becomes 0.
void tk_PlaceByKind(ToolkitWindow* object, int kind, int x, int y, int alignment);

// The push button that opens a panel.
void tk_OpenerMoveTo(PanelWindow* panel, int x, int y);
void tk_GetOpenerRect(PanelWindow* panel, Rect& out);
void tk_ResizeOpener(PanelWindow* panel, int width, int height);
void tk_SetOpenerDisabled(PanelWindow* panel, int flag);
