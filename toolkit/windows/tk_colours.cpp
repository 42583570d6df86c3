/*
 * Keeps one process-wide set of named colours behind Colours(): a writable copy of the built-in
 * table, a map from folded name to row, and a cache of brushes. A caller turns a name into a row
 * number once, then asks by number for components, a colour value or a brush. The map has to be
 * built before any lookup by name, and the step that takes the system's colours depends on it
 * because it finds its rows by name. Nothing here locks, so calls that change the state must not
 * overlap with others. The palette is separate and lives in the toolkit state.
 */
#include "toolkit/windows/tk_colours.h"

#include <array>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/gdi.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "toolkit/windows/tk_debug.h"
#include "toolkit/windows/tk_state.h"

namespace {

// A row's position is its colour index, so a new row belongs at the end and kTkColourCount has to
// grow with it. Names must be lower case, because Fold lowers what is asked for and the map keys
// are taken from here unchanged. The last column is 0 for "transparent" alone.
constexpr std::array<TkColourEntry, kTkColourCount> kBuiltIn = {{
    {"black", 0, 0, 0, 1},
    {"blue", 0, 0, 255, 1},
    {"brown", 165, 42, 42, 1},
    {"darkgreen", 0, 128, 0, 1},
    {"ghostwhite", 248, 248, 255, 1},
    {"green", 0, 255, 0, 1},
    {"purple", 160, 32, 240, 1},
    {"red", 255, 0, 0, 1},
    {"snow2", 238, 233, 233, 1},
    {"silver", 192, 192, 192, 1},
    {"snow4", 139, 137, 137, 1},
    {"transparent", 255, 255, 255, 0},
    {"wheat", 245, 222, 179, 1},
    {"white", 255, 255, 255, 1},
    {"whitesmoke", 245, 245, 245, 1},
    {"sys3dshadow", 128, 128, 128, 1},
    {"sys3dface", 192, 192, 192, 1},
    {"sys3dlight", 233, 233, 233, 1},
    {"sysbtntext", 0, 0, 0, 1},
    {"syswindow", 255, 255, 255, 1},
    {"syswindowtext", 0, 0, 0, 1},
    {"sysinfobk", 255, 255, 128, 1},
    {"sysinfotext", 0, 0, 0, 1},
    {"aliceblue", 240, 248, 255, 1},
    {"antiquewhite", 250, 235, 215, 1},
    {"aqua", 127, 255, 212, 1},
    {"aquamarine", 127, 255, 212, 1},
    {"azure", 240, 255, 255, 1},
    {"beige", 245, 245, 220, 1},
    {"bisque", 255, 228, 196, 1},
    {"blanchedalmond", 255, 235, 205, 1},
    {"blueviolet", 138, 43, 226, 1},
    {"burlywood", 222, 184, 135, 1},
    {"cadetblue", 95, 158, 160, 1},
    {"chartreuse", 127, 255, 0, 1},
    {"chocolate", 210, 105, 30, 1},
    {"coral", 255, 127, 80, 1},
    {"cornflowerblue", 100, 149, 237, 1},
    {"cornsilk", 255, 248, 220, 1},
    {"crimson", 220, 20, 60, 1},
    {"cyan", 0, 255, 255, 1},
    {"darkblue", 0, 0, 139, 1},
    {"darkcyan", 0, 128, 128, 1},
    {"darkgoldenrod", 184, 134, 11, 1},
    {"darkgray", 169, 169, 169, 1},
    {"darkgrey", 169, 169, 169, 1},
    {"darkkhaki", 189, 183, 107, 1},
    {"darkmagenta", 128, 0, 128, 1},
    {"darkolivegreen", 85, 107, 47, 1},
    {"darkorange", 255, 140, 0, 1},
    {"darkorchid", 153, 50, 204, 1},
    {"darkred", 128, 0, 0, 1},
    {"darksalmon", 233, 150, 122, 1},
    {"darkseagreen", 143, 188, 143, 1},
    {"darkslateblue", 72, 61, 139, 1},
    {"darkslategray", 47, 79, 79, 1},
    {"darkslategrey", 47, 79, 79, 1},
    {"darkturquoise", 0, 206, 209, 1},
    {"darkviolet", 148, 0, 211, 1},
    {"deeppink", 255, 20, 147, 1},
    {"deepskyblue", 0, 191, 255, 1},
    {"dimgray", 105, 105, 105, 1},
    {"dimgrey", 105, 105, 105, 1},
    {"dodgerblue", 30, 144, 255, 1},
    {"orvablue", 0, 0, 192, 1},
    {"firebrick", 178, 34, 34, 1},
    {"floralwhite", 255, 250, 240, 1},
    {"forestgreen", 34, 139, 34, 1},
    {"fuchsia", 255, 0, 0, 1},
    {"gainsboro", 220, 220, 220, 1},
    {"gold", 255, 215, 0, 1},
    {"goldenrod", 218, 165, 32, 1},
    {"gray", 128, 128, 128, 1},
    {"greenyellow", 173, 255, 47, 1},
    {"grey", 128, 128, 128, 1},
    {"honeydew", 240, 255, 240, 1},
    {"hotpink", 255, 105, 180, 1},
    {"indianred", 205, 92, 92, 1},
    {"indigo", 75, 0, 130, 1},
    {"ivory", 255, 255, 240, 1},
    {"khaki", 240, 230, 140, 1},
    {"lavender", 230, 230, 250, 1},
    {"lavenderblush", 255, 240, 245, 1},
    {"lawngreen", 124, 252, 0, 1},
    {"lemonchiffon", 255, 250, 205, 1},
    {"lightblue", 173, 216, 230, 1},
    {"lightcoral", 240, 128, 128, 1},
    {"lightcyan", 224, 255, 255, 1},
    {"lightgoldenrodyellow", 250, 250, 210, 1},
    {"lightgray", 211, 211, 211, 1},
    {"lightgreen", 144, 238, 144, 1},
    {"lightgrey", 211, 211, 211, 1},
    {"lightpink", 255, 182, 193, 1},
    {"lightsalmon", 255, 160, 122, 1},
    {"lightseagreen", 32, 178, 170, 1},
    {"lightskyblue", 135, 206, 250, 1},
    {"lightslategray", 119, 136, 153, 1},
    {"lightslategrey", 119, 136, 153, 1},
    {"lightsteelblue", 176, 196, 222, 1},
    {"lightyellow", 255, 255, 224, 1},
    {"lime", 50, 205, 50, 1},
    {"limegreen", 50, 205, 50, 1},
    {"linen", 250, 240, 230, 1},
    {"magenta", 255, 0, 255, 1},
    {"maroon", 176, 48, 96, 1},
    {"mediumaquamarine", 102, 205, 170, 1},
    {"mediumblue", 0, 0, 205, 1},
    {"mediumorchid", 186, 85, 211, 1},
    {"mediumpurple", 147, 112, 219, 1},
    {"mediumseagreen", 60, 179, 113, 1},
    {"mediumslateblue", 123, 104, 238, 1},
    {"mediumspringgreen", 0, 250, 154, 1},
    {"mediumturquoise", 72, 209, 204, 1},
    {"mediumvioletred", 199, 21, 133, 1},
    {"midnightblue", 25, 25, 112, 1},
    {"mintcream", 245, 255, 250, 1},
    {"mistyrose", 255, 228, 225, 1},
    {"moccasin", 255, 228, 181, 1},
    {"navajowhite", 255, 222, 173, 1},
    {"navy", 0, 0, 128, 1},
    {"oldlace", 253, 245, 230, 1},
    {"olive", 128, 128, 0, 1},
    {"olivedrab", 107, 142, 35, 1},
    {"orange", 255, 165, 0, 1},
    {"orangered", 255, 69, 0, 1},
    {"orchid", 218, 112, 214, 1},
    {"palegoldenrod", 238, 232, 170, 1},
    {"palegreen", 152, 251, 152, 1},
    {"paleturquoise", 175, 238, 238, 1},
    {"palevioletred", 219, 112, 147, 1},
    {"papayawhip", 255, 239, 213, 1},
    {"peachpuff", 255, 218, 185, 1},
    {"peru", 205, 133, 63, 1},
    {"pink", 255, 192, 203, 1},
    {"plum", 221, 160, 221, 1},
    {"powderblue", 176, 224, 230, 1},
    {"rosybrown", 188, 143, 143, 1},
    {"royalblue", 65, 105, 225, 1},
    {"saddlebrown", 139, 69, 19, 1},
    {"salmon", 250, 128, 114, 1},
    {"sandybrown", 244, 164, 96, 1},
    {"seagreen", 46, 139, 87, 1},
    {"seashell", 255, 245, 238, 1},
    {"sienna", 160, 82, 45, 1},
    {"skyblue", 135, 206, 235, 1},
    {"slateblue", 106, 90, 205, 1},
    {"slategray", 112, 128, 144, 1},
    {"slategrey", 112, 128, 144, 1},
    {"snow", 255, 250, 250, 1},
    {"snow3", 205, 201, 201, 1},
    {"springgreen", 0, 255, 127, 1},
    {"steelblue", 70, 130, 180, 1},
    {"tan", 210, 180, 140, 1},
    {"teal", 56, 142, 142, 1},
    {"thistle", 216, 191, 216, 1},
    {"tomato", 255, 99, 71, 1},
    {"tooltipyellow", 255, 255, 128, 1},
    {"turquoise", 64, 224, 208, 1},
    {"violet", 238, 130, 238, 1},
    {"yellow", 255, 255, 0, 1},
    {"yellowgreen", 154, 205, 50, 1},
}};

// The names of tk_palette.h stand for these rows.
constexpr bool RowIs(int index, std::string_view name) { return kBuiltIn[static_cast<size_t>(index)].name == name; }
// Checked at compile time: a row inserted or moved among the first fifteen breaks the build
// instead of silently giving code that uses the constants another colour.
static_assert(RowIs(kTkBlack, "black") && RowIs(kTkBlue, "blue") && RowIs(kTkBrown, "brown") &&
                  RowIs(kTkDarkGreen, "darkgreen") && RowIs(kTkGhostWhite, "ghostwhite") &&
                  RowIs(kTkGreen, "green") && RowIs(kTkPurple, "purple") && RowIs(kTkRed, "red") &&
                  RowIs(kTkSnow2, "snow2") && RowIs(kTkSilver, "silver") && RowIs(kTkSnow4, "snow4") &&
                  RowIs(kTkTransparent, "transparent") && RowIs(kTkWheat, "wheat") &&
                  RowIs(kTkWhite, "white") && RowIs(kTkWhiteSmoke, "whitesmoke"),
              "a palette name that does not name its row of the colour table");

// The table starts as a copy so that entries can be overwritten while kBuiltIn stays intact for
// tk_ResetColours.
struct ColourState {
  std::array<TkColourEntry, kTkColourCount> table = kBuiltIn;
  // Folded name -> index. A map rather than the trie, whose empty key is
  // its root and would find the first entry for an empty name.
  std::unordered_map<std::string, int> index;
  // Null means not made yet. The handles belong to this cache and are deleted in tk_ResetColours.
  std::array<pw::HBRUSH, kTkColourCount> brushes{};
};

// A static inside the function is built on the first call, so the state is ready even for code
// that runs during static initialisation.
ColourState& Colours() {
  static ColourState state;
  return state;
}

// Lowers A to Z only: 'R' (82) becomes 'r' (114). Units from 0x80 to 0xFF keep their value as one
// byte, and higher ones become '?', which no table name contains, so such a name is simply not
// found.
std::string Fold(const WString& name) {
  std::string folded;
  for (char16_t c : name.View()) folded.push_back(c < 0x80 && c >= u'A' && c <= u'Z' ? char(c + 32) : c < 0x100 ? char(c) : '?');
  return folded;
}

// Guards the array accesses that take a caller's number: 0 and 160 pass, -1 and 161 do not.
bool InTable(int index) { return index >= 0 && index < kTkColourCount; }

}  // namespace

// Clearing first makes a repeated call harmless. If two rows shared a name, emplace would keep the
// lower one. Recolouring an entry never changes its name or row, so the map needs no rebuild after
// tk_SetColour or tk_ResetColours.
void tk_BuildColourIndex() {
  ColourState& c = Colours();
  c.index.clear();
  for (int i = 0; i < kTkColourCount; ++i) c.index.emplace(c.table[i].name, i);
}

// Until tk_BuildColourIndex has run the map is empty and every name answers 0.
int tk_ColourIndex(const WString& name, int& index) {
  const ColourState& c = Colours();
  if (name.Length() == 0) return 0;
  auto found = c.index.find(Fold(name));
  if (found == c.index.end()) return 0;
  index = found->second;
  return 1;
}

// Leaves the name and the opaque flag alone. A brush already cached for the entry is not touched
// either: it keeps the colour the entry had when the brush was made.
void tk_SetColour(int index, pw::COLORREF rgb) {
  if (!InTable(index)) return;
  TkColourEntry& e = Colours().table[index];
  e.red = pw::GetRValue(rgb);
  e.green = pw::GetGValue(rgb);
  e.blue = pw::GetBValue(rgb);
}

void tk_GetColour(int index, int& red, int& green, int& blue) {
  // Zeroed before the range check, so the outputs are defined, as black, even for an index outside
  // the table.
  red = green = blue = 0;
  if (!InTable(index)) return;
  const TkColourEntry& e = Colours().table[index];
  red = e.red;
  green = e.green;
  blue = e.blue;
}

int tk_ColourCount() { return kTkColourCount; }

// Points into the live table, which never moves, so the pointer stays good and later colour
// changes show through it.
const TkColourEntry* tk_ColourEntry(int index) { return InTable(index) ? &Colours().table[index] : nullptr; }

// The two special values are tested before the table and read from the system on each call, so
// they follow a change of the system's colours. The "syswindow" and "syswindowtext" rows hold
// whatever was last stored in them.
pw::COLORREF tk_ColourValue(int value) {
  if (value == kTkSystemWindowColour) return pw::GetSysColor(pw::COLOR_WINDOW);
  if (value == kTkSystemWindowTextColour) return pw::GetSysColor(pw::COLOR_WINDOWTEXT);
  int red, green, blue;
  tk_GetColour(value, red, green, blue);  // black outside the table
  return pw::PALETTERGB(red, green, blue);
}

pw::HBRUSH tk_GetBrush(int index) {
  if (!InTable(index)) return nullptr;
  // A reference, so the new brush lands in the cache. If creation fails the slot stays null and
  // the next call tries again. Callers must not delete the brush, since later calls hand out the
  // same handle. The opaque flag is not consulted: "transparent" gets a solid brush too.
  pw::HBRUSH& brush = Colours().brushes[index];
  if (brush == nullptr) brush = pw::CreateSolidBrush(tk_ColourValue(index));
  return brush;
}

void tk_CreatePalette() {
  ToolkitState& s = tk_State();
  if (s.palette != nullptr) return;
  // 16 greys + 6 * 6 * 6 cube colours = 232. The two loops below advance one shared pointer and
  // must write exactly this many, or they would run past the buffer or leave entries unset.
  constexpr int kEntries = 232;
  // LOGPALETTE ends in a one-entry array: room for the rest follows it.
  std::vector<unsigned char> memory(sizeof(pw::LOGPALETTE) + (kEntries - 1) * sizeof(pw::PALETTEENTRY));
  // Built in place inside the byte buffer, so there is nothing to delete: the vector frees the
  // memory on return, when CreatePalette has already made its own object from it.
  auto* palette = new (memory.data()) pw::LOGPALETTE;
  palette->palVersion = 0x300;
  palette->palNumEntries = kEntries;
  pw::PALETTEENTRY* entry = palette->palPalEntry;
  // Steps of 17 reach both ends exactly: 0 * 17 = 0 is black and 15 * 17 = 255 is white.
  for (int i = 0; i < 16; ++i, ++entry) {
    auto grey = static_cast<pw::BYTE>(i * 17);
    *entry = pw::PALETTEENTRY{grey, grey, grey, 0};
  }
  // Steps of 51 also end at 255 (5 * 51). Blue runs fastest, so a colour sits at 16 + 36r + 6g +
  // b: r = 1, g = 2, b = 3 is entry 67, with the components 51, 102, 153.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b, ++entry)
        *entry = pw::PALETTEENTRY{static_cast<pw::BYTE>(r * 51), static_cast<pw::BYTE>(g * 51),
                                  static_cast<pw::BYTE>(b * 51), 0};
  s.palette = pw::CreatePalette(palette);
  // The error box comes first because it reads errno, which opening the debug window could change.
  // The palette stays null, so a later call tries again.
  if (s.palette == nullptr) {
    dbg_ApiErrorBox();
    dbg_DebugWindow("Fel i create palette");
  }
}

// Finds its rows by name rather than number, so the table may be reordered. Run before
// tk_BuildColourIndex, every lookup fails and the table is left unchanged without any report.
void tk_TakeSystemColours() {
  struct SystemColour {
    const char* name;
    int system;
  };
  static constexpr SystemColour kSystemColours[] = {
      {"sys3dshadow", pw::COLOR_BTNSHADOW}, {"sys3dface", pw::COLOR_BTNFACE},     {"sys3dlight", pw::COLOR_3DLIGHT},
      {"sysbtntext", pw::COLOR_BTNTEXT},    {"syswindow", pw::COLOR_WINDOW},      {"syswindowtext", pw::COLOR_WINDOWTEXT},
      {"sysinfobk", pw::COLOR_INFOBK},      {"sysinfotext", pw::COLOR_INFOTEXT},
  };
  for (const SystemColour& sc : kSystemColours) {
    int index = -1;
    // GetSysColor also answers 0 for a colour it does not know, so 0 cannot be told from true
    // black. With 0 for COLOR_INFOBK, "sysinfobk" keeps 255, 255, 128.
    pw::COLORREF value = pw::GetSysColor(sc.system);
    // Black from the system keeps the table's own value.
    if (value != 0 && tk_ColourIndex(WString(sc.name), index)) tk_SetColour(index, value);
  }
}

// Handles obtained earlier from tk_GetBrush are dead after this. The system's colours are not
// fetched again: their rows hold the built-in values until tk_TakeSystemColours runs.
void tk_ResetColours() {
  ColourState& c = Colours();
  // By reference, so that nulling the slot reaches the cache and the next tk_GetBrush makes a
  // fresh brush.
  for (pw::HBRUSH& brush : c.brushes) {
    if (brush != nullptr) pw::DeleteObject(brush);
    brush = nullptr;
  }
  c.table = kBuiltIn;
}
