// Names for the drawing colours code asks for by number: the first rows of
// the toolkit's colour table (tk_colours.cpp, where a static_assert ties
// each name to its row) and the two system colours outside it. The table's
// other rows are reached by their names through tk_ColourIndex.
#pragma once

constexpr int kTkBlack = 0;
constexpr int kTkBlue = 1;
constexpr int kTkBrown = 2;
constexpr int kTkDarkGreen = 3;
constexpr int kTkGhostWhite = 4;
constexpr int kTkGreen = 5;
constexpr int kTkPurple = 6;
constexpr int kTkRed = 7;
constexpr int kTkSnow2 = 8;
constexpr int kTkSilver = 9;
constexpr int kTkSnow4 = 10;
constexpr int kTkTransparent = 11;
constexpr int kTkWheat = 12;
constexpr int kTkWhite = 13;
constexpr int kTkWhiteSmoke = 14;

// Drawing colours that are not table indices: the system's window
// background and window text, read when drawn.
constexpr int kTkSystemWindowColour = -3;
constexpr int kTkSystemWindowTextColour = -4;
