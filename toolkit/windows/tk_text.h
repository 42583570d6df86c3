// Text between the toolkit's 8-bit form (Latin-1 with escapes) and the
// window layer's 16-bit calls.
#pragma once

#include <string>
#include <string_view>

#include "base/text/wstring.h"

std::u16string tk_Widen(std::string_view escaped);
inline std::u16string tk_Widen(const WString& text) { return std::u16string(text.View()); }
