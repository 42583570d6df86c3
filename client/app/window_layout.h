// Room client/app: the graphical client as a program: its application object
// on the script host, its start-up and shut-down around the toolkit's loop,
// the settings it reads, and the file that remembers its windows' places.
//
// Window layouts: where the user left the product, version and log windows.
//
// A WindowLayout is one window's placement; every field starts at
// kLayoutUnset. Start-up reads the three records from the layout file in the
// home directory (LoadWindowLayouts) before any window exists, and applies
// them once the windows are made (Apply); the script's SaveWindowLayout
// captures the windows (Capture) and writes the records (SaveWindowLayouts).
//
// The file: one "key: value" line per set field, keys "<prefix>.<window>.<field>"
// with the windows productwindow, versionwindow, logwindow and the fields x,
// y, w, h, bindericons, maximized. Reading ignores the case of keys, skips blank lines
// and lines starting with "%", and stops at the first line of another
// prefix. Writing replaces the whole file at once, so a failed write leaves
// the old file as it was.
//
// A file is outside input: the records read from it are fitted to the
// screen (layout_Fit) before they size anything, and Apply fits the whole
// placement again, so that a window is never bigger than the screen, never
// smaller than a usable least size, and never wholly off the screen; what
// the script saves afterwards is that fitted placement.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ToolkitWindow;
struct Rect;

inline constexpr std::int32_t kLayoutUnset = -1000;
// The least width and height a placement gives a window, and how much of
// it stays on the screen in each direction.
inline constexpr std::int32_t kLayoutLeastWidth = 100;
inline constexpr std::int32_t kLayoutLeastHeight = 60;
inline constexpr std::int32_t kLayoutLeastVisible = 50;

struct WindowLayout {
  std::int32_t x = kLayoutUnset;
  std::int32_t y = kLayoutUnset;
  std::int32_t w = kLayoutUnset;
  std::int32_t h = kLayoutUnset;
  // Carried by the file; no window uses it and the client never sets it.
  std::int32_t bindericons = kLayoutUnset;
  // 1 for a window the user left maximised; x, y, w and h then hold the
  // rectangle a restore gives back, not the screen-sized one.
  std::int32_t maximized = kLayoutUnset;

  // Takes the window's normal screen rectangle and whether it is
  // maximised; bindericons stays.
  void Capture(ToolkitWindow* window);
  // Moves the window to the set fields (w and h only when above 0), fitted
  // to the screen, and maximises it when maximized is 1 (which also shows
  // it); a record with nothing to take over leaves the window where it is.
  void Apply(ToolkitWindow* window) const;
  // Whether the record places the window (x or y set).
  bool Placed() const { return x != kLayoutUnset || y != kLayoutUnset; }
};

// The record fitted to a screen of that size: a width or height above 0
// between the least size and the screen's; an x or y that puts the window
// (of its width and height, or the least size where those are not set)
// past the right or bottom edge brings it wholly onto the screen, and one
// left of or above the screen keeps kLayoutLeastVisible pixels of it on the
// screen. Unset fields stay unset, and widths and heights of 0 or less
// (which Apply ignores) stay.
WindowLayout layout_Fit(const WindowLayout& record, int screen_width, int screen_height);

// Where windows the layout file leaves unplaced go at the start, so that
// none covers another on the screen: the product window at the screen's
// top-left corner, the version window to its right (narrowed to what the
// screen leaves, or below it when too little is left), the log window
// below the product window (and below the version window when that went
// below too), its height what the screen leaves. Rectangles have
// inclusive corners; only those whose `placed` entry is false move, and a
// null version (the paned style) is left out. The product rectangle is
// where the others are placed from, so a saved product place keeps them
// beside it.
void layout_PlaceApart(Rect& product, Rect* version, Rect& log, const bool placed[3], int screen_width,
                       int screen_height);

// The key prefix of the client and the file name it gives.
inline constexpr std::string_view kClientLayoutPrefix = "sorvelain";
// "kivrasto.cfg" for the client's prefix, else the prefix and ".cfg".
std::string layout_FileName(std::string_view prefix);

// Reads lines from next_line (0 a line, -2 the end, any other value a
// failed read) into the records given (null records are skipped). 0, or
// the failed read's status.
int layout_ParseLines(std::string_view prefix, const std::function<int(std::string&)>& next_line,
                      WindowLayout* product, WindowLayout* version, WindowLayout* log);
// The file's lines for the records given, in the order product, version,
// log, each x, y, w, h, bindericons; unset fields get no line.
std::vector<std::string> layout_Format(std::string_view prefix, const WindowLayout* product, const WindowLayout* version,
                          const WindowLayout* log);

// The layout file in the home directory into the records: 0 (also when
// there is no file), -1 when the name gives no document, or the status of a
// failed open or read.
int layout_Read(std::string_view prefix, WindowLayout* product, WindowLayout* version, WindowLayout* log);
// Replaces the layout file with the records: 0, or -1 (reported) when the
// name gives no document or the new file cannot be made or stored.
int layout_Write(std::string_view prefix, const WindowLayout* product, const WindowLayout* version,
                 const WindowLayout* log);

// The temporary files that writers of the layout file killed before they
// were done left beside it (left_files.h).
void layout_RemoveLeftovers(std::string_view prefix);

// The client's records: reset to unset, then read.
int LoadWindowLayouts(WindowLayout* product, WindowLayout* version, WindowLayout* log);
int SaveWindowLayouts(const WindowLayout* product, const WindowLayout* version, const WindowLayout* log);
