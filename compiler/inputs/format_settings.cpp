/*
 * Holds the format settings of a run in index-addressed slots, filled first from the keyword
 * table's defaults and then, one at a time, from directives found in text. A table-driven parser
 * turns each directive into coded items, which are gathered and then stored as a number, a text or
 * a named user entry. The type letter of a slot decides which store a directive writes and a later
 * query reads. Positions are handed back to the caller instead of being stored.
 */
#include "compiler/inputs/format_settings.h"


#include "base/parse/parser_table.h"
#include "base/text/cstr.h"
#include "compiler/inputs/text_attributes.h"

namespace {

// Action codes of the directive grammar.
enum : int {
  // These numbers must agree with the action codes in the included grammar table. For FD_SETTING
  // and FD_YESNO the value travels in the item's tag, for the others in its text.
  FD_SETTING = 1,
  FD_TEXT = 2,
  FD_NUMBER = 3,
  FD_YESNO = 4,
  FD_X = 5,
  FD_Y = 6,
};

#include "format_directive.inc"

// YesNo settings have no store of their own: they are kept as numbers, so BOLD at index 3 has the
// letter 'i' in kTypes just like an Integer.
constexpr FormatKind I = FormatKind::Integer;
constexpr FormatKind B = FormatKind::YesNo;
constexpr FormatKind T = FormatKind::Text;
constexpr FormatKind P = FormatKind::Position;

// In the order of the grammar's keyword state, which the tests hold it to.
constexpr FormatKeyword kKeywords[] = {
    {"ADAPTATION", 2, 61, T, 0},
    {"ALL_RIGHT_ADJ", 2, 1, I, 0},
    {"BEGINCOMMENT", 2, 58, T, 0},
    {"BLOCK_LINE", 2, 2, T, 0},
    {"BOLD", 2, 3, B, 0},
    {"CHAP_DOT", 6, 4, B, 0},
    {"CHAP_LEVELS", 6, 5, I, 4},
    {"CHAP_ONE", 6, 6, I, 1},
    {"CHAP_PAGING", 6, 7, B, 0},
    {"CONT_BL_1TO1", 12, 8, I, 1},
    {"CONT_BL_1TO2", 12, 9, B, 1},
    {"CONT_CHAP_COL", 6, 10, I, 0},
    {"CONT_RULER", 6, 11, I, 0},
    {"CONT_HEAD", 6, 12, I, 1},
    {"CONT_LEVELS", 9, 13, I, 2},
    {"CONT_LEV_DIFF", 9, 14, I, 2},
    {"CONT_NEWPAGE", 6, 15, B, 1},
    {"CONT_REF_COL", 6, 16, I, 70},
    {"CONT_STRING_COL", 12, 85, I, 10},
    {"CONT_STRING", 11, 54, T, 0},
    {"CONT_TEXT_COL", 6, 17, I, 10},
    {"CORR", 3, 18, B, 0},
    {"DOCUMENTFORMAT", 14, 89, T, 0},
    {"ENDCOMMENT", 2, 59, T, 0},
    {"FILL", 4, 90, B, 0},
    {"FIG_TITLE_UP", 2, 19, B, 0},
    {"FOOT_BL", 6, 20, I, 0},
    {"FOOT_LINES", 6, 21, I, 0},
    {"HEAD_BL", 6, 22, I, 2},
    {"HEAD_LINES", 6, 23, I, 3},
    {"HEAD1_BL", 5, 24, B, 1},
    {"IGNORE_CONDITIONS", 11, 87, B, 0},
    {"IGNORE_INCL", 8, 25, B, 0},
    {"IGNORE_SKIP", 8, 26, B, 0},
    {"ITALIC", 2, 27, B, 0},
    {"LANGUAGE", 2, 28, I, 0},
    {"LINENUMBER", 5, 57, B, 0},
    {"LINES_ON_PAGE", 5, 29, I, 60},
    {"MAN_PAGINATE", 2, 30, B, 0},
    {"MIN_CHAP_PART", 10, 31, I, 8},
    {"MIN_CHAP_WHOL", 10, 32, I, 12},
    {"MIN_PARAGRAPH", 5, 33, I, 3},
    {"NEWPAGE_ENTRY", 9, 34, B, 0},
    {"NEWPAGE_LEVEL", 9, 35, I, 1},
    {"OLD_TITLE_COL", 2, 36, I, -1},
    {"PAGE_COL", 6, 37, I, 70},
    {"PAGE_LINE", 6, 38, I, 1},
    {"PAGE_ONE", 6, 39, I, 1},
    {"PAGE_STRING", 6, 55, T, 0},
    {"PAGE_TEXT", 6, 40, B, 1},
    {"PAGINATION", 6, 41, B, 1},
    {"PAGING", 6, 42, B, 1},
    {"POSITION", 4, 53, P, 0},
    {"POSTSCRIPT", 4, 63, B, 0},
    {"PRETTY", 3, 43, B, 0},
    {"PRINTER", 3, 44, I, 0},
    {"PROCESS_INDEX", 4, 86, B, 0},
    {"PROGRAM", 4, 88, T, 0},
    {"PROOF", 4, 18, B, 0},
    {"PSEUDOCODE", 2, 56, B, 0},
    {"PS_ENCODINGVECTOR", 6, 83, T, 0},
    {"PS_FILLADD", 8, 73, I, 0},
    {"PS_FILLSUB", 8, 74, I, 0},
    {"PS_FIXSTRING", 7, 75, T, 0},
    {"PS_FIXNUMBER", 7, 76, I, 2},
    {"PS_FLAGPAGE", 5, 81, T, 0},
    {"PS_FONTDEF", 8, 82, T, 0},
    {"PS_FONTNUMBER", 8, 65, I, 8},
    {"PS_FONTSIZEX", 12, 66, I, 10},
    {"PS_FONTSIZEY", 12, 67, I, 10},
    {"PS_FRONTLOGO", 5, 71, T, 0},
    {"PS_GRAPHICDEF", 4, 78, T, 0},
    {"PS_HEADMARGIN", 4, 69, I, 31},
    {"PS_LANDSCAPE", 5, 77, B, 0},
    {"PS_LEFTMARGIN", 5, 68, I, 53},
    {"PS_LIBFILE", 6, 80, T, 0},
    {"PS_LINESPACE", 6, 64, I, 12},
    {"PS_LOGOFILE", 5, 70, T, 0},
    {"PS_USERDEF", 10, 79, T, 0},
    {"PS_USERDEFASCII", 15, 84, T, 0},
    {"PS_WRAP", 4, 72, I, 78},
    {"RIGHT_MARGIN", 1, 45, I, 100},
    {"SIZE_IND", 2, 46, B, 1},
    {"SKIP_PAR_INCL", 2, 60, B, 0},
    {"STANDARD", 3, 47, I, 0},
    {"STYLE", 3, 62, I, 0},
    {"SUB_CONT_LEV", 2, 48, I, 0},
    {"TXT_RIGHT_ADJ", 2, 49, I, 0},
    {"TITLE_CHAP", 7, 50, I, 0},
    {"TITLE_SPLIT", 7, 51, B, 0},
    {"TITLE_TEXT", 7, 52, I, 10},
};

// Position 0 is not used.
constexpr std::string_view kTypes =
    "-isiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiipssiissisiiiiiiiissiiisiisssssssiiissi?";
// A new slot needs a new letter, and the letter at an index has to suit the kind in its kKeywords
// row.
static_assert(kTypes.size() == FORMAT_SLOTS);
}  // namespace

std::span<const FormatKeyword> format_Keywords() { return kKeywords; }

// Returns 0 outside the setting range, which lets GetValue take an index without checking it
// first.
char format_SettingType(int index) {
  if (index < FORMAT_FIRST_SETTING || index > FORMAT_USER) return 0;
  return kTypes[static_cast<std::size_t>(index)];
}

FormatSettings::FormatSettings() {
  // CORR and PROOF share index 18, so the later row's default wins; both are 0. Text rows write a
  // number too, which is not read for an 's' slot.
  for (const FormatKeyword& keyword : kKeywords) numbers_[static_cast<std::size_t>(keyword.index)] = keyword.default_value;
  parser_.Init(true, true, std::span<parsstate_t>(format_directive));
}

// Returns the setting's index, or 0 when nothing usable was parsed. Callers loop until 0, each
// call resuming at the position the last one left.
int FormatSettings::ParseDirective(std::string_view text, std::size_t& position, int apply,
                                   std::string& position_text, int& x, int& y) {
  if (position > text.size()) return 0;
  // Parsing works on a copy, so every return of 0 leaves the caller's position as it was.
  std::size_t at = position;
  if (parser_.Parse(text, at) != 0) return 0;
  int index = 0;
  std::string name;
  std::string value_text;
  // Separate flags tell a missing value from an empty text or a zero.
  bool has_text = false;
  bool has_number = false;
  int number = 0;
  int pos_x = 0;
  int pos_y = 0;
  for (std::size_t i = 0; !parser_.AtEnd(i); ++i) {
    switch (parser_.ItemCode(i)) {
      case FD_SETTING:
        index = parser_.ItemTag(i);
        if (parser_.ItemHasText(i)) name = parser_.TakeText(i);
        break;
      case FD_TEXT:
        value_text = parser_.TakeText(i);
        has_text = true;
        break;
      case FD_NUMBER:
        number = parser_DecimalValue(parser_.TakeText(i));
        has_number = true;
        break;
      case FD_YESNO:
        number = parser_.ItemTag(i);
        has_number = true;
        break;
      case FD_X:
        pos_x = parser_DecimalValue(parser_.TakeText(i));
        break;
      case FD_Y:
        pos_y = parser_DecimalValue(parser_.TakeText(i));
        break;
    }
  }
  if (index < FORMAT_FIRST_SETTING || index > FORMAT_USER) return 0;
  position = at;
  // Handled before apply is looked at, so the outputs are set even when settings are not being
  // stored. Coordinates left out come back as 0.
  if (index == FORMAT_POSITION) {
    // POSITION is no stored setting: the caller places what it names.
    position_text = std::move(value_text);
    x = pos_x;
    y = pos_y;
    return index;
  }
  // The position has already moved, so a caller can step over directives without changing any
  // setting.
  if (apply != 1) return index;
  const auto slot = static_cast<std::size_t>(index);
  if (index == FORMAT_USER) {
    FormatUserEntry& entry = UserEntry(name);
    if (has_text) {
      entry.kind = 's';
      entry.text = text_StripAttributes(value_text);
    } else {
      // A user entry without text becomes a number, 0 if no value was given, and loses any earlier
      // text.
      entry.kind = 'i';
      entry.text.clear();
      entry.number = number;
    }
  } else if (kTypes[slot] == 's') {
    // A value of the wrong sort is dropped but the index is still returned, so a number given for
    // a text slot changes nothing.
    if (has_text) texts_[slot] = text_StripAttributes(value_text);
  } else if (has_number) {
    // With tag 29 and number 72, numbers_[29] goes from its default 60 to 72.
    numbers_[slot] = number;
  }
  return index;
}

// Ignores case and returns users_.size() when the name is absent, which both callers test for.
std::size_t FormatSettings::UserSlot(std::string_view name) const {
  for (std::size_t i = 0; i < users_.size(); ++i) {
    if (cstr_CompareNoCase(users_[i].name, name) == 0) return i;
  }
  return users_.size();
}

FormatUserEntry& FormatSettings::UserEntry(std::string_view name) {
  std::size_t slot = UserSlot(name);
  // The spelling of the first use is kept; later uses in another case reach the same entry.
  if (slot == users_.size()) users_.push_back(FormatUserEntry{std::string(name), 'i', 0, {}});
  return users_[slot];
}

void FormatSettings::GetValue(int index, std::string& buffer) const {
  buffer.clear();
  switch (format_SettingType(index)) {
    case 'i':
      buffer = std::to_string(numbers_[static_cast<std::size_t>(index)]);
      break;
    case 's':
      buffer = texts_[static_cast<std::size_t>(index)];
      break;
    // Positions, user entries and indexes out of range leave the buffer empty.
    default:
      break;
  }
}

// Gives null for an unknown name and, unlike UserEntry, adds nothing. The pointer is to the stored
// entry, so a later directive for that name changes what it shows.
const FormatUserEntry* FormatSettings::FindUser(std::string_view name) const {
  std::size_t slot = UserSlot(name);
  return slot < users_.size() ? &users_[slot] : nullptr;
}
