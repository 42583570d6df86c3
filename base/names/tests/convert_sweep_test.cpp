// Every character a name can hold works in a mount entry: a sweep over the
// whole BMP and a sample above it, each character an entry of a table of
// many, read as a table file's line is read under a UTF-8 locale. The
// character's 16-bit code may hold any byte (一 U+4E00 a zero, 三 U+4E09 a
// TAB, य U+092F a TAB and a '/', 山 U+5C71 a '\'), so this is what shows
// that no step of a table looks inside a character.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/names/convert_table.h"
#include "base/names/settings_source.h"
#include "base/sys/encodings.h"
#include "base/sys/sys_path.h"
#include "base/text/escaped_text.h"
#include "base/text/latin1.h"
#include "base/text/message.h"

namespace {

std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The characters a name may hold: not NUL, white space or a separator.
// Each group is one table.
std::vector<std::vector<char32_t>> Groups() {
  std::vector<std::vector<char32_t>> groups;
  for (char32_t high = 0; high < 0x100; ++high) {
    if (high >= 0xD8 && high < 0xE0) continue;  // surrogates are no characters
    std::vector<char32_t>& group = groups.emplace_back();
    for (char32_t low = 0; low < 0x100; ++low) {
      const char32_t c = high << 8 | low;
      if (c == 0 || (c >= 0x09 && c <= 0x0D) || c == ' ' || c == '/' || c == '\\') continue;
      group.push_back(c);
    }
  }
  // Above the BMP every 4099th character, with 😀 among them: the two
  // escapes of its surrogate pair hold a zero.
  std::vector<char32_t>& above = groups.emplace_back();
  for (char32_t c = 0x10000; c <= 0x10FFFF; c += 4099) above.push_back(c);
  above.push_back(0x1F600);
  return groups;
}

class Utf8Names {
 public:
  Utf8Names() : previous_(sys_SetNamesUtf8(true)) {}
  ~Utf8Names() { sys_SetNamesUtf8(previous_); }

 private:
  bool previous_;
};

class Silent : public ReportCatcher {
 public:
  void Catch(std::string_view text, int) override { got.emplace_back(text); }
  std::vector<std::string> got;
};

// An entry of the character in one syntax: its first specification and a
// name below it, and what that name becomes through the entry of `owner`.
struct Syntax {
  const char* name;
  std::string (*from)(const std::string& c);
  std::string (*tail)(const std::string& c);         // after the first specification
  std::string (*mapped_tail)(const std::string& c);  // after the second one
  bool folds_case;
};

const Syntax kSyntaxes[] = {
    {"unix", [](const std::string& c) { return "/from/" + c; }, [](const std::string& c) { return "/" + c + ".txt"; },
     [](const std::string& c) { return "/" + c + ".txt"; }, false},
    {"dos", [](const std::string& c) { return "q:\\" + c; },
     [](const std::string& c) { return "\\" + c + "\\" + c + ".txt"; },
     [](const std::string& c) { return "/" + c + "/" + c + ".txt"; }, true},
};

std::string To(const std::string& c) { return "/to/" + c; }

// The character as a DOS specification compares it: Latin-1 letters
// without regard to case, every other character as itself.
std::string Folded(const std::string& name) {
  std::string out = name;
  if (esc_HasEscape(out)) return out;
  for (char& c : out) c = static_cast<char>(latin1_Upper(static_cast<unsigned char>(c)));
  return out;
}

TEST(ConvertSweep, EveryCharacterAppliesInAnEntryAndListsAsTyped) {
  Utf8Names utf8;
  Silent silent;
  CatcherScope scope(&silent);
  size_t checked = 0;
  for (const Syntax& syntax : kSyntaxes) {
    for (const std::vector<char32_t>& group : Groups()) {
      ConvertTable table;
      // The character of the first entry a name meets: its own, or in the
      // DOS syntax that of its other case when that came first.
      std::map<std::string, std::string> owner;
      for (char32_t c : group) {
        SCOPED_TRACE(::testing::Message() << syntax.name << " U+" << std::hex << static_cast<unsigned>(c));
        const std::string typed = Utf8(c);
        std::string line = syntax.from(typed) + " " + To(typed);
        names_SettingsText(line, ENC_LATIN1);
        ASSERT_EQ(table.ParseLine(line, 1), 0);
        // porwick lists what the table holds as the file spells it.
        const ConvertPair& pair = table.Pairs().back();
        ASSERT_EQ(sys_ToNativeText(pair.first->Text()), syntax.from(typed));
        ASSERT_EQ(sys_ToNativeText(pair.second->Text()), To(typed));
        owner.emplace(syntax.folds_case ? Folded(sys_FromNative(typed)) : typed, typed);
      }
      for (char32_t c : group) {
        SCOPED_TRACE(::testing::Message() << syntax.name << " U+" << std::hex << static_cast<unsigned>(c));
        const std::string typed = Utf8(c);
        const std::string& entry = owner.at(syntax.folds_case ? Folded(sys_FromNative(typed)) : typed);
        std::string name = sys_FromNative(syntax.from(typed) + syntax.tail(typed));
        table.Convert(name);
        ASSERT_EQ(sys_ToNativeText(name), To(entry) + syntax.mapped_tail(typed));
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 2u * 63000u);
  EXPECT_EQ(silent.got, std::vector<std::string>{});
}

}  // namespace
