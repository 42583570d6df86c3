// Static texts.
#include "toolkit/controls/tk_static.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/core/window.h"
#include "toolkit/controls/tk_buttons.h"
#include "toolkit/windows/tk_fonts.h"
#include "toolkit/windows/tk_state.h"
#include "toolkit/windows/tk_text.h"

// Measures the text, asks the container's flow layout for a spot, makes a visible child window
// there and wraps it in a view whose keys go through the control key procedure; a missing layout
// or window, a refused spot or a failed window creation gives null instead.
StaticText* tk_CreateStaticText(ToolkitWindow* container, const WString& text, int identifier,
                                EventReceiver* receiver) {
  FlowLayout* layout = container != nullptr ? container->Layout() : nullptr;
  if (layout == nullptr || container->window() == nullptr) return nullptr;
  // The wider of the two wins: with a character width of 7 the floor is 42, so a label measuring
  // 30 gets 42 and one measuring 90 keeps 90.
  int w = std::max(6 * tk_ToolkitCharWidth(), tk_LabelWidth(text));
  int h = tk_StandardHeight();
  int x = -1, y = -1;
  if (layout->Place(x, y, w, h) != 0) return nullptr;
  std::u16string wide = tk_Widen(text);
  pw::HWND window = pw::CreateWindowExW(0, u"static", wide.c_str(), pw::WS_CHILD | pw::WS_VISIBLE, x, y, w, h,
                                        container->window(),
                                        reinterpret_cast<pw::HMENU>(static_cast<std::intptr_t>(identifier)),
                                        tk_State().instance, nullptr);
  if (window == nullptr) return nullptr;
  auto* view = new StaticText(window, receiver, container);
  view->SetIdentifier(identifier);
  tk_Subclass(view, tk_ControlKeyProc);
  return view;
}
