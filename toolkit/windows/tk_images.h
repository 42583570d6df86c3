// Images for buttons: the program's bitmap resources (packed
// device-independent bitmaps by name), the host's image services, and
// turning a palette DIB into a bitmap the screen draws.
//
// The program registers its compiled-in bitmaps at start-up; they live for
// the process. A name with no resource is asked of the image services,
// whose default object opens nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/gdi.h"

class HostServices;

// Adds (or replaces) the bitmap resource of that name.
void tk_AddBitmapResource(std::string_view name, std::vector<std::uint8_t> dib);
// The resource's bytes; empty when the program has none of that name.
std::span<const std::uint8_t> tk_FindBitmapResource(std::string_view name);

// flag non-zero: makes the default image services in `slot`, asks them to
// open the name and answers their image (empty when they give none);
// flag 0: deletes the object in `slot` and answers nothing.
std::span<const std::uint8_t> tk_LoadHostImage(std::string_view name, std::unique_ptr<HostServices>& slot,
                                               int flag);

// A colour bitmap of the DIB's size drawn 1:1 with its own colour table;
// null for anything but an uncompressed palette image of 1, 4 or 8 bits a
// pixel whose header, colour table and rows lie inside the bytes given.
pw::HBITMAP tk_BitmapFromDib(std::span<const std::uint8_t> dib);
// Width and height from a DIB header; false when the header is not one.
bool tk_DibSize(std::span<const std::uint8_t> dib, int& width, int& height);
