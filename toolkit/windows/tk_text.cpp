#include "toolkit/windows/tk_text.h"

std::u16string tk_Widen(std::string_view escaped) {
  WString wide;
  wide.AssignEscaped(escaped);
  return std::u16string(wide.View());
}
