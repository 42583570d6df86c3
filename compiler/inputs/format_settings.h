// Format settings: the layout values a FORMAT document gives the compiler.
//
// Life of a FormatSettings: constructed with every setting at its default;
// ParseDirective with apply 1 (directly, or through fensil_read_format_file
// for a whole document) stores values; GetValue and FindUser read them. The
// compiler itself uses only BEGINCOMMENT and ENDCOMMENT (the defaults of its
// comment markers); the lowest-text writer calls ParseDirective with apply 0
// to recognise format directives inside the documents it converts.
//
// Settings are numbered 1 to 90 in the order the system defines them; 91 is
// the slot through which a user-defined setting passes (a directive such as
// %MYVAR='abc' that names no keyword of the table), and 53 (POSITION) is
// never stored: its parts go to the caller.
//
// Directive syntax (grammars/format_directive.grm; keywords without regard
// to case, from their minimum abbreviation on, never running on into a name
// character; blanks allowed between the parts):
//   %keyword = 'text' | "text" | (text)     text settings
//   %BEGINCOMMENT 'text', %ENDCOMMENT 'text' (no '=')
//   %keyword = [+-]digits                   integer settings
//   %keyword = YES | NO                     yes/no settings, from Y or N on
//   %POSITION (text) = x, y
//   %name = 'text' | [+-]digits             user-defined, tried last
// Inside quotes or parentheses a doubled closing character stands for itself.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/parse/parser.h"

class DocHandle;
class LogicalNames;

enum : int {
  FORMAT_FIRST_SETTING = 1,
  FORMAT_BEGINCOMMENT = 58,
  FORMAT_ENDCOMMENT = 59,
  FORMAT_POSITION = 53,
  FORMAT_USER = 91,
  FORMAT_SLOTS = 92,  // index 0 is not used
};

// What a setting holds.
enum class FormatKind { Integer, YesNo, Text, Position };

struct FormatKeyword {
  const char* name;
  int minimum;  // the shortest abbreviation accepted
  int index;
  FormatKind kind;
  int default_value;  // integer and yes/no settings (YES 1, NO 0)
};

// The keywords in the order the directive grammar tries them. CORR and
// PROOF share index 18.
std::span<const FormatKeyword> format_Keywords();

// The value type of an index: 'i' integer or yes/no, 's' text, 'p' POSITION,
// '?' the user-defined slot; 0 outside 1 to 91.
char format_SettingType(int index);

// A user-defined setting: kind 'i' holds `number`, kind 's' holds `text`.
struct FormatUserEntry {
  std::string name;  // as first written
  char kind = 'i';
  int number = 0;
  std::string text;
};

class FormatSettings {
 public:
  FormatSettings();

  // Parses the directive that stands at `position` in `text`. Answers the
  // setting's index (91 for a user-defined name) with `position` moved past
  // the directive, or 0 with nothing moved when no directive stands there
  // (nothing is reported). With apply 1 the value is stored; with apply 0
  // nothing changes. POSITION gives its text and numbers through the out
  // arguments only; they are left alone for every other directive.
  int ParseDirective(std::string_view text, std::size_t& position, int apply, std::string& position_text,
                     int& x, int& y);

  // The setting as text: the decimal form of an integer or yes/no setting,
  // the text of a text setting; empty for 53, 91 and indices outside 1-91.
  void GetValue(int index, std::string& buffer) const;

  // The user-defined setting of that name (without regard to case), or null.
  const FormatUserEntry* FindUser(std::string_view name) const;
  const std::vector<FormatUserEntry>& users() const { return users_; }

 private:
  // The entry's place in the list; the list's size when there is none.
  std::size_t UserSlot(std::string_view name) const;
  // The entry of that name, appended when there is none.
  FormatUserEntry& UserEntry(std::string_view name);

  std::array<int, FORMAT_SLOTS> numbers_{};
  std::array<std::string, FORMAT_SLOTS> texts_;
  std::vector<FormatUserEntry> users_;  // in the order first defined
  Parser parser_;
};

// Reads a FORMAT document into the settings: its entries pass through a
// conditional reader on `names` (false %IF blocks are skipped, %DEFINE is
// carried out), and the directives at the start of each entry's text are
// stored, one after the other, until a text that is no directive. 0; -1 when
// the document cannot be opened; or the reader's failure.
int fensil_read_format_file(std::string_view name, LogicalNames& names, FormatSettings& settings);
// The same on a document already opened (a URL's copy already fetched is
// read as it is, not fetched again).
int fensil_read_format_document(DocHandle& document, LogicalNames& names, FormatSettings& settings);
