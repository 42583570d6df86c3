#include "toolkit/tk_state.h"
#include "toolkit/tk_bubble.h"

#include "platform/gdi.h"
#include "toolkit/tk_canvas.h"
#include "toolkit/tk_colours.h"
#include "toolkit/tk_debug.h"
#include "toolkit/tk_frame.h"
#include "toolkit/tk_graphics.h"
#include "toolkit/tk_menu.h"
#include "toolkit/tk_panes.h"

ToolkitState& tk_State() {
  static ToolkitState state;
  return state;
}

void tk_ResetForTests() {
  ToolkitState& s = tk_State();
  if (s.measuring_dc != nullptr) pw::DeleteDC(s.measuring_dc);
  if (s.palette != nullptr) pw::DeleteObject(s.palette);
  tk_ResetColours();
  tk_ForgetToolkitFont();
  dbg_ForgetDebugWindow();
  tk_ForgetMenus();
  tk_ForgetFrames();
  tk_ForgetCanvases();
  tk_ForgetGraphics();
  tk_ForgetPanes();
  tk_ForgetBubbles();
  s = ToolkitState{};
}
