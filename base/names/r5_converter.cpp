/*
 * Translates lines between release-5 text and the internal text, byte by byte, through tables that
 * Setup builds for one source and target. Setup marks which bytes are letters or box graphics and
 * fills three 256-entry maps; Decode and Encode then choose a map by the kind of byte and the
 * language in force. Both start each line in the first language of the release-5 side and keep
 * language state for that line alone. The control codes come from one process-wide markup table,
 * which Setup loads on first need.
 */
#include "base/names/r5_converter.h"

#include <cstdio>

#include "base/text/message.h"

namespace {

using Pair = std::pair<unsigned char, unsigned char>;

// Seven-bit national positions and the Latin-1 letters they stand for:
// E-acute, A-umlaut, O-umlaut, A-ring, U-umlaut and their small forms.
constexpr unsigned char kSevenBit[10] = {64, 91, 92, 93, 94, 96, 123, 124, 125, 126};
constexpr unsigned char kSwedish[10] = {201, 196, 214, 197, 220, 233, 228, 246, 229, 252};

// (DOS byte, Latin-1 byte).
constexpr Pair kDosPairs[] = {
    {129, 252}, {130, 233}, {131, 226}, {132, 228}, {133, 224}, {134, 229}, {135, 231},
    {136, 234}, {137, 235}, {138, 232}, {139, 239}, {140, 238}, {141, 236}, {142, 196},
    {143, 197}, {144, 201}, {145, 230}, {146, 198}, {147, 244}, {148, 246}, {149, 242},
    {150, 251}, {151, 249}, {152, 255}, {153, 214}, {154, 220}, {155, 162}, {156, 163},
    {157, 165}, {161, 237}, {162, 243}, {163, 250}, {164, 241}, {165, 209}, {166, 170},
    {167, 186}, {168, 190}, {169, 172}, {171, 189}, {172, 188}, {174, 171}, {175, 187},
    {225, 223}, {230, 181}, {237, 248}, {241, 177}, {246, 247}, {248, 176}, {249, 183},
    {253, 178},
};
// (Macintosh byte, Latin-1 byte).
constexpr Pair kMacPairs[] = {
    {128, 196}, {129, 197}, {131, 201}, {133, 214}, {134, 220},
    {138, 228}, {140, 229}, {142, 233}, {154, 246}, {159, 252},
};

constexpr unsigned char kListL[] = {162, 163, 165, 170, 171, 172, 176, 177, 178, 181, 183, 186, 187,
                                    188, 189, 191, 196, 197, 198, 201, 209, 214, 220, 223, 224, 226,
                                    228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 241,
                                    242, 243, 244, 246, 247, 248, 249, 250, 251, 252, 255};
constexpr unsigned char kListD[] = {155, 156, 157, 166, 174, 169, 248, 241, 253, 230, 249, 167, 175,
                                    172, 171, 168, 142, 143, 146, 144, 165, 153, 154, 225, 133, 131,
                                    132, 134, 145, 135, 138, 130, 136, 137, 141, 161, 140, 139, 164,
                                    149, 162, 147, 148, 246, 237, 151, 163, 150, 129, 152};
constexpr unsigned char kListM[] = {140, 138, 154, 129, 128, 133, 142, 131, 159, 134};

// DOS box-drawing bytes and the line-drawing letters of the graphic set.
constexpr Pair kBoxToLetter[] = {
    {179, 'x'}, {180, 'u'}, {191, 'k'}, {192, 'm'}, {193, 'v'}, {194, 'w'},
    {195, 't'}, {196, 'q'}, {197, 'n'}, {217, 'j'}, {218, 'l'},
};
// Must list the same bytes as kBoxToLetter: this list makes Decode send a DOS byte out as ESC b,
// and the pairs supply the letter, so 179 becomes ESC b x.
constexpr unsigned char kBoxList[] = {218, 192, 191, 217, 194, 195, 180, 193, 197, 179, 196};

constexpr char kEsc = 27;
constexpr size_t kDecodeLimit = 296;

template <size_t N>
void Mark(std::array<bool, 256>& set, const unsigned char (&list)[N]) {
  for (unsigned char c : list) set[c] = true;
}

void Identity(std::array<unsigned char, 256>& map) {
  for (int i = 0; i < 256; ++i) map[i] = static_cast<unsigned char>(i);
}

void MapSwedishTo7(std::array<unsigned char, 256>& map) {
  for (int i = 0; i < 10; ++i) map[kSwedish[i]] = kSevenBit[i];
}
void Map7ToSwedish(std::array<unsigned char, 256>& map) {
  for (int i = 0; i < 10; ++i) map[kSevenBit[i]] = kSwedish[i];
}

// Looks for the Latin-1 byte in the second half of the pairs, so E-acute, 201, gives 144 for DOS
// and 131 for the Mac. A byte without a pair comes back unchanged.
template <size_t N>
unsigned char FromLatin1(const Pair (&pairs)[N], unsigned char latin1) {
  for (const Pair& p : pairs)
    if (p.second == latin1) return p.first;
  return latin1;
}

bool IsSevenBitPosition(unsigned char c) {
  for (unsigned char p : kSevenBit)
    if (p == c) return true;
  return false;
}

// Appends a unit only when it fits whole under the decode limit, so that a
// long line is cut between characters and never inside an escape.
struct LimitedOut {
  std::string& out;
  bool full = false;
  void Put(std::string_view unit) {
    // Once a unit has been refused, later ones are refused too, or a short one could slip in after
    // a gap. With 294 bytes written, a three-byte escape would make 297, so the line ends at 294.
    if (full) return;
    if (out.size() + unit.size() > kDecodeLimit) {
      full = true;
      return;
    }
    out.append(unit);
  }
  void Put(char c) { Put(std::string_view(&c, 1)); }
  void Put2(char a, char b) {
    char unit[2] = {a, b};
    Put(std::string_view(unit, 2));
  }
  void Put3(char a, char b, char c) {
    char unit[3] = {a, b, c};
    Put(std::string_view(unit, 3));
  }
};

void PutNoEquivalent(LimitedOut& out, unsigned char c) {
  char text[16];
  std::snprintf(text, sizeof text, "?=%u", static_cast<unsigned>(c));
  out.Put(text);
}

// "%LANGUAGE=d" (the keyword abbreviable to LA, in any letter case).
bool ParseLanguageDirective(std::string_view line, int& value) {
  if (line.size() < 2 || line[0] != '%') return false;
  static constexpr std::string_view kWord = "LANGUAGE";
  size_t i = 1;
  // Walks the keyword while line and word agree. For "%LA=1" it stops with i at 3, two letters
  // matched, the shortest form accepted; "%L=1" is refused.
  while (i < line.size() && i - 1 < kWord.size() &&
         (line[i] == kWord[i - 1] || line[i] == kWord[i - 1] + ('a' - 'A')))
    ++i;
  if (i - 1 < 2 || i >= line.size() || line[i] != '=') return false;
  ++i;
  if (i >= line.size()) return false;
  int v = 0;
  for (; i < line.size(); ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
    // Tested before the multiplication, so v cannot pass 1000009 and overflow.
    if (v > 100000) return false;
    v = v * 10 + (line[i] - '0');
  }
  value = v;
  return true;
}

}  // namespace

void R5MarkupTable::Clear() { *this = R5MarkupTable(); }

void R5MarkupTable::SetBuiltIn() {
  Clear();
  auto set = [this](int code, int cls, int a = 0, int b = 0) { codes[code] = {cls, a, b}; };
  set(6, R5_CLASS_FONTRESET);
  set(7, R5_CLASS_FONT, 6, 39);
  set(14, R5_CLASS_LANGUAGE, R5_LANG_NATIONAL);
  set(15, R5_CLASS_LANGUAGE, R5_LANG_ASCII);
  set(16, R5_CLASS_FONT, 19, 48);
  set(18, R5_CLASS_LANGUAGE, R5_LANG_GRAPHIC);
  set(19, R5_CLASS_FONTRESET);
  set(24, R5_CLASS_FONT, 19, 56);
  set(25, R5_CLASS_FONT, 19, 57);
  set(26, R5_CLASS_LANGUAGERESET, 26);
  set(28, R5_CLASS_FONT, 19, 60);
  set(29, R5_CLASS_UNDERLINE, 31, 61);
  set(30, R5_CLASS_FONT, 19, 62);
  set(31, R5_CLASS_UNDERLINERESET);
  // Encode finds a code by its character here, while Decode finds the character in codes, so each
  // pair must repeat the second value of its code. Character 48 is opened by code 16, and that
  // code's first value, 19, ends it.
  pairs = {{48, 16}, {56, 24}, {57, 25}, {60, 28}, {61, 29}, {62, 30}, {39, 7}};
}

namespace {

struct MarkupState {
  R5MarkupTable table;
  bool load_tried = false;
  MarkupState() { table.SetBuiltIn(); }
};

MarkupState& State() {
  static MarkupState state;
  return state;
}

}  // namespace

R5MarkupTable& r5_Markup() { return State().table; }

void r5_LoadMarkupOnce() {
  if (State().load_tried) return;
  // Set before the load, so that a table that cannot be found is not searched for again by every
  // later Setup.
  State().load_tried = true;
  r5_LoadMarkupTable();
}

// Assigns over the one static object, so references from r5_Markup stay valid. The load flag is
// cleared too, and the next converting Setup tries the file again.
void r5_ResetForTests() { State() = MarkupState(); }

// Decode may call this again in mid-document, so a converting setup first resets the sets and
// maps, and no entry of an earlier pair survives. It leaves language_seen_ alone, so that a second
// directive is ordinary text.
void R5Converter::Setup(int source, int target) {
  source_ = source;
  target_ = target;
  if (source == R5_NO_CONVERSION || target == R5_NO_CONVERSION) return;
  letters_.fill(false);
  graphics_.fill(false);
  Identity(letter_map_);
  Identity(seven_bit_map_);
  Identity(graphic_map_);

  switch (source) {
    case R5_LATIN1:
    case R5_LATIN1_ALT:
    case R5_INTERNAL:
      Mark(letters_, kListL);
      break;
    case R5_DOS:
      Mark(letters_, kListD);
      Mark(graphics_, kBoxList);
      break;
    case R5_MAC:
      Mark(letters_, kListM);
      break;
    default:
      break;
  }

  // letter_map_ gives letters their target form. Map7ToSwedish adds the seven-bit positions, which
  // Decode looks up here only while the national language is on. Latin-1 sources keep the identity
  // map, so 91 stays a bracket there.
  switch (source) {
    case R5_NATIONAL7:
    case R5_ASCII7:
      Map7ToSwedish(letter_map_);
      break;
    case R5_DOS:
      Map7ToSwedish(letter_map_);
      for (const Pair& p : kDosPairs) letter_map_[p.first] = p.second;
      break;
    case R5_MAC:
      Map7ToSwedish(letter_map_);
      for (const Pair& p : kMacPairs) letter_map_[p.first] = p.second;
      break;
    case R5_INTERNAL:
      if (target == R5_NATIONAL7 || target == R5_ASCII7) {
        MapSwedishTo7(letter_map_);
      } else if (target == R5_DOS) {
        for (const Pair& p : kDosPairs) letter_map_[p.second] = p.first;
      } else if (target == R5_MAC) {
        for (const Pair& p : kMacPairs) letter_map_[p.second] = p.first;
      }
      break;
    default:
      break;
  }

  // The ten national letters of the source encoding to their 7-bit forms.
  for (int i = 0; i < 10; ++i) {
    switch (source) {
      case R5_LATIN1:
      case R5_LATIN1_ALT:
      case R5_INTERNAL:
        seven_bit_map_[kSwedish[i]] = kSevenBit[i];
        break;
      case R5_DOS:
        // Decode needs this for letters that follow code 15. A-umlaut, 196, is found as DOS byte
        // 142, so 142 maps to 91.
        seven_bit_map_[FromLatin1(kDosPairs, kSwedish[i])] = kSevenBit[i];
        break;
      case R5_MAC:
        seven_bit_map_[FromLatin1(kMacPairs, kSwedish[i])] = kSevenBit[i];
        break;
      default:
        break;
    }
  }

  if (source == R5_DOS || source == R5_INTERNAL) {
    // DOS byte 179 becomes the graphic letter x. For internal text going to DOS the next loop adds
    // the way back, x to 179; for other targets the letters stay, to be written under the graphic
    // code.
    for (const Pair& p : kBoxToLetter) graphic_map_[p.first] = p.second;
    if (source == R5_INTERNAL && target == R5_DOS)
      for (const Pair& p : kBoxToLetter) graphic_map_[p.second] = p.first;
  }
  r5_LoadMarkupOnce();
}

// Control codes change the language, fonts and underline and may write markup; printable bytes are
// translated by the language in force. All this state is local, so markup still open at the end of
// a line is not closed.
int R5Converter::Decode(std::string_view line, std::string& out) {
  out.clear();
  if (source_ == R5_NO_CONVERSION || target_ == R5_NO_CONVERSION) {
    out.assign(line);
    return 0;
  }
  int value = 0;
  // The directive itself is passed on as text. 0 chooses the national encoding and 1 the ASCII
  // one; another number changes nothing, yet still uses up the single chance.
  if (!language_seen_ && (source_ == R5_NATIONAL7 || source_ == R5_ASCII7) &&
      ParseLanguageDirective(line, value)) {
    if (value == 0) Setup(R5_NATIONAL7, target_);
    if (value == 1) Setup(R5_ASCII7, target_);
    language_seen_ = true;
    out.assign(line);
    return 0;
  }

  const R5MarkupTable& table = r5_Markup();
  const int first_language = FirstLanguage(source_);
  int language = first_language;
  bool ascii_by_15 = false;
  std::array<bool, 32> open_fonts{};
  int open_underline = 0;
  LimitedOut put{out};
  auto character_of = [&table](int code) { return code > 0 && code < 32 ? table.codes[code].second : 0; };
  auto mark = [&put](char lead, int character) {
    // A code without a printable character writes nothing, since after a lone GS or US Encode
    // would take the next text byte as the markup character.
    if (character >= 32) put.Put2(lead, static_cast<char>(character));
  };

  for (size_t i = 0; i < line.size() && !put.full; ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    // Taken before the markup table is consulted, because a bare ESC in the internal text would
    // start a sequence. Encode turns ESC x and a space back into 27.
    if (c == 27) {
      put.Put3(kEsc, 'x', ' ');
      continue;
    }
    if (c == '\t' || c == '\f') {
      put.Put(static_cast<char>(c));
      continue;
    }
    if (c < 32) {
      const R5MarkupTable::Code& code = table.codes[c];
      switch (code.markup_class) {
        case R5_CLASS_LANGUAGE:
          language = code.first;
          ascii_by_15 = c == 15;
          break;
        case R5_CLASS_LANGUAGERESET:
          language = first_language;
          ascii_by_15 = false;
          break;
        case R5_CLASS_FONT:
          // An open font is not opened twice. Otherwise, if the first value names a font code that
          // is open, this code ends that font; if not, it opens its own. In the built-in table 16
          // names 19, a reset code that is never in open_fonts, so 16 just opens.
          if (open_fonts[c]) break;
          if (code.first > 0 && code.first < 32 && open_fonts[code.first]) {
            mark(31, character_of(code.first));
            open_fonts[code.first] = false;
          } else {
            mark(29, code.second);
            open_fonts[c] = true;
          }
          break;
        case R5_CLASS_FONTRESET:
          // Closes by rising code number, not by order of opening: with 16 and 24 open, code 19
          // writes US 0 and then US 8.
          for (int f = 1; f < 32; ++f) {
            if (!open_fonts[f]) continue;
            mark(31, character_of(f));
            open_fonts[f] = false;
          }
          if (language == R5_LANG_SYMBOL) language = first_language;
          break;
        case R5_CLASS_UNDERLINE:
          if (open_underline) mark(31, character_of(open_underline));
          mark(29, code.second);
          open_underline = c;
          break;
        case R5_CLASS_UNDERLINERESET:
          if (open_underline) mark(31, character_of(open_underline));
          open_underline = 0;
          break;
        default:
          // Comes into play when a loaded table gives 29 or 31 no class. Written bare, they would
          // read as markup in the internal text.
          if (c == 29) {
            put.Put3(kEsc, 'x', '$');
          } else if (c == 31) {
            put.Put3(kEsc, 'x', '%');
          } else {
            put.Put(static_cast<char>(c));
          }
      }
      continue;
    }
    switch (language) {
      case R5_LANG_GRAPHIC: {
        unsigned char s = table.graphic_to_symbol[c];
        unsigned char g = table.graphic_to_graphic[c];
        // A symbol entry, even "no equivalent", wins over a graphic one; graphic_map_ decides only
        // when both are 0.
        if (s > 1) {
          put.Put3(kEsc, 's', static_cast<char>(s));
        } else if (s == 1) {
          PutNoEquivalent(put, c);
        } else if (g > 1) {
          put.Put3(kEsc, 'b', static_cast<char>(g));
        } else if (g == 1) {
          PutNoEquivalent(put, c);
        } else {
          put.Put3(kEsc, 'b', static_cast<char>(graphic_map_[c]));
        }
        break;
      }
      case R5_LANG_SYMBOL:
        put.Put3(kEsc, 's', static_cast<char>(c));
        break;
      case R5_LANG_USER: {
        unsigned char s = table.user_to_symbol[c];
        if (s > 1) {
          put.Put3(kEsc, 's', static_cast<char>(s));
        } else if (s == 1) {
          PutNoEquivalent(put, c);
        } else {
          put.Put3(kEsc, 'u', static_cast<char>(c));
        }
        break;
      }
      default:
        if (graphics_[c]) {
          put.Put3(kEsc, 'b', static_cast<char>(graphic_map_[c]));
        } else if (c == 160) {
          put.Put3(kEsc, 'x', '!');
        } else if (c == 173) {
          put.Put3(kEsc, 'x', '"');
        } else if (c == 190) {
          put.Put3(kEsc, 'x', '#');
        } else if (IsSevenBitPosition(c)) {
          // The language decides what the byte means: in a seven-bit source 91 gives 196 under the
          // national language and stays 91 under ASCII.
          put.Put(static_cast<char>(language == R5_LANG_NATIONAL ? letter_map_[c] : seven_bit_map_[c]));
        } else if (InLetters(c)) {
          // After code 15 a letter byte is taken as its seven-bit sign, so Latin-1 196 gives 91.
          // In a line that is ASCII merely from its start, 196 stays a letter.
          bool seven = language == R5_LANG_ASCII && ascii_by_15;
          put.Put(static_cast<char>(seven ? seven_bit_map_[c] : letter_map_[c]));
        } else {
          put.Put(static_cast<char>(c));
        }
    }
  }
  return 0;
}

// Writes a switch code only where the language has to change. On failure it returns -1 with out
// holding the part converted so far, which is not a complete line.
int R5Converter::Encode(std::string_view line, std::string& out) {
  out.clear();
  if (source_ == R5_NO_CONVERSION || target_ == R5_NO_CONVERSION) {
    out.assign(line);
    return 0;
  }
  const R5MarkupTable& table = r5_Markup();
  const int first_language = FirstLanguage(target_);
  int language = first_language;
  auto put = [&out](int c) { out += static_cast<char>(c); };
  auto fail = [](const char* text) {
    msg_Report(text, MSG_ERROR);
    msg_Report("R6 -> R5 convert error. Write failed.", MSG_ERROR);
    return -1;
  };
  // Returns to the first language before plain characters and at the end of the line, so that they
  // are not read as symbols or graphics. National letters in a national target need no reset, as
  // the line began in that language.
  auto close = [&]() {
    switch (language) {
      case R5_LANG_GRAPHIC:
        if (target_ != R5_DOS) put(table.reset_code);
        break;
      case R5_LANG_SYMBOL:
      case R5_LANG_USER:
        put(table.reset_code);
        break;
      case R5_LANG_NATIONAL:
        if (target_ == R5_ASCII7) put(table.reset_code);
        break;
      case R5_LANG_ASCII:
        if (target_ == R5_NATIONAL7) put(table.reset_code);
        break;
      default:
        break;
    }
    language = first_language;
  };

  for (size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == 27) {
      const char what = line[i + 1];
      if (i + 2 >= line.size() || (what != 'b' && what != 's' && what != 'u' && what != 'x'))
        return fail("R6 -> R5 convert error. Unprotected ctrl character.");
      const unsigned char arg = static_cast<unsigned char>(line[i + 2]);
      i += 2;
      if (what == 'b') {
        if (target_ != R5_DOS && language != R5_LANG_GRAPHIC) {
          put(table.graphic_code);
          language = R5_LANG_GRAPHIC;
        }
        put(graphic_map_[arg]);
      } else if (what == 's' || what == 'u') {
        const int wanted = what == 's' ? R5_LANG_SYMBOL : R5_LANG_USER;
        if (language != wanted) {
          const int code = what == 's' ? table.symbol_code : table.user_code;
          // The built-in table has neither code, so symbol and user characters can be written only
          // once a loaded table defines them.
          if (code == 0)
            return fail(what == 's' ? "R6 -> R5 convert error. Symbol font used. Check r5markup.anp."
                                    : "R6 -> R5 convert error. User font used. Check r5markup.anp.");
          put(code);
          language = wanted;
        }
        put(arg);
      } else {
        close();
        switch (arg) {
          case ' ': put(27); break;
          case '$': put(29); break;
          case '%': put(31); break;
          case '!': put(160); break;
          case '"': put(173); break;
          case '#': put(190); break;
          default: put(arg); break;
        }
      }
      continue;
    }
    if (c == 29 || c == 31) {
      if (i + 1 >= line.size()) return fail("R6 -> R5 convert error. Unknown markup used. Check r5markup.anp.");
      const unsigned char character = static_cast<unsigned char>(line[++i]);
      int code = -1;
      for (const auto& pair : table.pairs)
        if (pair.first == character) {
          code = pair.second;
          break;
        }
      if (code < 0) return fail("R6 -> R5 convert error. Unknown markup used. Check r5markup.anp.");
      // GS writes the code that opens, US the first value of the same entry, which ends it: with
      // the built-in table GS 0 gives 16 and US 0 gives 19.
      put(c == 29 ? code : table.codes[code].first);
      continue;
    }
    if (c < 32) {
      put(c);
      continue;
    }
    if (IsSevenBitPosition(c)) {
      // A national target needs ascii_code, while for the others ASCII is the first language and
      // the reset leads there. With the built-in table and a national target, "[" followed by
      // A-umlaut gives 15 91 26 91: only the language tells the two 91s apart.
      if (language == R5_LANG_SYMBOL || language == R5_LANG_USER ||
          ((target_ == R5_NATIONAL7 || target_ == R5_ASCII7) && language != R5_LANG_ASCII))
        put(target_ == R5_NATIONAL7 ? table.ascii_code : table.reset_code);
      put(seven_bit_map_[c]);
      language = R5_LANG_ASCII;
      continue;
    }
    if (InLetters(c)) {
      // The mirror case: an ASCII target must switch by national_code, while a national one gets
      // back to its letters by the reset.
      if (language == R5_LANG_SYMBOL || language == R5_LANG_USER ||
          ((target_ == R5_NATIONAL7 || target_ == R5_ASCII7) && language != R5_LANG_NATIONAL))
        put(target_ == R5_ASCII7 ? table.national_code : table.reset_code);
      put(letter_map_[c]);
      language = R5_LANG_NATIONAL;
      continue;
    }
    close();
    put(c);
  }
  close();
  return 0;
}

// Only spaces are skipped before the key, so a line that starts with a tab has an empty key. The
// first tab, comma or # ends the key and later ones stay in the value: "DOS, 4,5" gives "DOS" and
// "4,5". Without a separator the value is empty.
void r5_SplitTableLine(std::string_view line, std::string& key, std::string& value) {
  auto white = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  size_t end = i;
  while (end < line.size() && line[end] != '\t' && line[end] != ',' && line[end] != '#') ++end;
  std::string_view k = line.substr(i, end - i);
  while (!k.empty() && white(k.back())) k.remove_suffix(1);
  key.assign(k);
  value.clear();
  if (end >= line.size()) return;
  std::string_view v = line.substr(end + 1);
  while (!v.empty() && white(v.front())) v.remove_prefix(1);
  while (!v.empty() && white(v.back())) v.remove_suffix(1);
  value.assign(v);
}
