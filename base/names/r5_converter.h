// Character conversion between release-5 text and the internal text.
//
// Release-5 lines are 8-bit text in one of seven encodings in which control
// codes switch languages (character sets), start and end fonts and underline;
// the internal text is Latin-1 in which the same things are ESC sequences and
// GS/US markup pairs. `Decode` runs when a release-5 document is read, `Encode`
// when one is written. What the control codes mean comes from the process-wide
// markup table (built in, or loaded once from "r5markup.anp").
//
// Life: a converter is set up for a (source, target) pair and then converts
// any number of lines; a "%LANGUAGE=d" line of a national or ASCII document
// may set it up again once.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// Encoding numbers; 100 means no conversion.
enum : int {
  R5_NATIONAL7 = 1,
  R5_ASCII7 = 2,
  R5_LATIN1 = 3,
  R5_DOS = 4,
  R5_MAC = 5,
  R5_LATIN1_ALT = 6,
  R5_INTERNAL = 7,
  R5_NO_CONVERSION = 100,
};

// Languages of release-5 text.
enum : int {
  R5_LANG_NATIONAL = 1,
  R5_LANG_ASCII = 2,
  R5_LANG_GRAPHIC = 3,
  R5_LANG_USER = 4,
  R5_LANG_SYMBOL = 5,
};

// Classes of markup codes.
enum : int {
  R5_CLASS_NONE = 0,
  R5_CLASS_LANGUAGE = 1,
  R5_CLASS_LANGUAGERESET = 2,
  R5_CLASS_FONT = 3,
  R5_CLASS_FONTRESET = 4,
  R5_CLASS_UNDERLINE = 5,
  R5_CLASS_UNDERLINERESET = 6,
};

// The process-wide markup table.
struct R5MarkupTable {
  struct Code {
    int markup_class = R5_CLASS_NONE;
    int first = 0;
    int second = 0;
  };
  std::array<Code, 32> codes{};
  // Release-6 markup characters and the codes they stand for, in table order.
  std::vector<std::pair<unsigned char, unsigned char>> pairs;
  int national_code = 14;
  int ascii_code = 15;
  int graphic_code = 18;
  int reset_code = 26;
  int symbol_code = 0;  // 0: none
  int user_code = 0;
  // 0 none, 1 no equivalent, else the equivalent character.
  std::array<unsigned char, 256> user_to_symbol{};
  std::array<unsigned char, 256> graphic_to_symbol{};
  std::array<unsigned char, 256> graphic_to_graphic{};

  void Clear();
  void SetBuiltIn();
};

// The table in use; built in until "r5markup.anp" is loaded.
R5MarkupTable& r5_Markup();
// Loads "r5markup.anp" the first time it is called in the process.
void r5_LoadMarkupOnce();
// Loads "r5markup.anp" now; the built-in table stays when none is found.
void r5_LoadMarkupTable();
// Parses the lines of a markup table into the table (used by the loader).
void r5_ParseMarkupLines(const std::vector<std::string>& lines, R5MarkupTable& table);
// Puts the process-wide state back as at start; for tests.
void r5_ResetForTests();

// The full path of the first existing mapping file among the home directory,
// "ORVA_PROJ:" and "ORVA_COMPANY:"; empty when none exists.
std::string r5_FindTableFile(std::string_view name);
// The encoding number of a format name from "r5format.anp"; 0 for none.
int r5_FormatNumber(std::string_view format_name);
// The same over lines already read.
int r5_FormatNumberIn(const std::vector<std::string>& lines, std::string_view format_name);
// Splits a table line into key and value.
void r5_SplitTableLine(std::string_view line, std::string& key, std::string& value);

class R5Converter {
 public:
  void Setup(int source, int target);
  int FormatNumber(std::string_view format_name) { return r5_FormatNumber(format_name); }
  // Release-5 line to internal text; always 0.
  int Decode(std::string_view line, std::string& out);
  // Internal text to a release-5 line; 0, or -1 after an error message.
  int Encode(std::string_view line, std::string& out);

  int source() const { return source_; }
  int target() const { return target_; }

 private:
  int FirstLanguage(int encoding) const {
    return encoding == R5_NATIONAL7 ? R5_LANG_NATIONAL : R5_LANG_ASCII;
  }
  bool InLetters(unsigned char c) const { return letters_[c]; }

  int source_ = R5_NO_CONVERSION;
  int target_ = R5_NO_CONVERSION;
  bool language_seen_ = false;
  std::array<bool, 256> letters_{};
  std::array<bool, 256> graphics_{};
  std::array<unsigned char, 256> letter_map_{};
  std::array<unsigned char, 256> seven_bit_map_{};
  std::array<unsigned char, 256> graphic_map_{};
};
