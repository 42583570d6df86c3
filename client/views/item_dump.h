// The item dump, a test aid: with the environment variable
// SORVELAIN_ITEM_DUMP naming a file, every layout of a view writes the
// kind, name and screen box of each of the view's items there, so that a
// test driving the client from outside (xdotool) knows where to click.
//
// One line an item: "<view> <kind> <left> <top> <right> <bottom> <name>",
// kind in hexadecimal, the box in screen pixels with inclusive corners,
// the name last so that it may hold blanks. The file holds the last layout
// of every view; it is replaced whole, so a reader never sees half of it.
#pragma once

#include <string_view>

#include "client/items/tree_item.h"

class CanvasView;

void itemdump_Write(std::string_view view_name, TreeItem* tree, const ScrollRecord& scroll, CanvasView* canvas);
// Forgets the views' lines; for tests.
void itemdump_ResetForTests();
