// Internal text without its attribute codes.
#pragma once

#include <string>
#include <string_view>

// The text with every two-byte attribute code removed: GS (29) and US (31),
// each with the byte that follows. ESC sequences (ESC and two code bytes)
// are characters and stay whole, so a code byte that happens to be 29 or 31
// is never taken for an attribute.
std::string text_StripAttributes(std::string_view text);
