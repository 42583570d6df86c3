// Text between the toolkit's 8-bit form (Latin-1 with escapes) and the
// window layer's 16-bit calls.
#pragma once

#include <string>
#include <string_view>

#include "base/text/wstring.h"

std::u16string tk_Widen(std::string_view escaped);
// Widens into out, replacing what it held: a caller that widens often
// (measuring every name a view shows) keeps one buffer for all of them.
void tk_WidenInto(std::string_view escaped, std::u16string& out);
inline std::u16string tk_Widen(const WString& text) { return std::u16string(text.View()); }
