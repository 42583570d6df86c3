// The names of a mount table as the names typed. Every character a name
// can hold works in an entry: a sweep over the whole BMP and a sample above
// it, each character an entry of a table of many, written to the personal
// table and loaded from there under a UTF-8 locale. A character's 16-bit
// code may hold any byte (一 U+4E00 a zero, 三 U+4E09 a TAB, य U+092F a TAB
// and a '/', 山 U+5C71 a '\'), so this is what shows that no step of a
// table looks inside a character.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/names/convert_table.h"
#include "base/names/tests/names_fixture.h"
#include "base/sys/encodings.h"
#include "base/sys/sys_path.h"
#include "base/text/escaped_text.h"
#include "base/text/latin1.h"

namespace {

std::string Utf8(char32_t c) {
  std::string out;
  wstr_AppendUtf8(out, c);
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

class NamesUtf8 {
 public:
  explicit NamesUtf8(bool utf8 = true) : previous_(sys_SetNamesUtf8(utf8)) {}
  ~NamesUtf8() { sys_SetNamesUtf8(previous_); }

 private:
  bool previous_;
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

using ConvertNames = namestest::NamesTest;

TEST_F(ConvertNames, EveryCharacterAppliesInAnEntryAndListsAsTyped) {
  NamesUtf8 utf8;
  namestest::Reports reports;
  size_t checked = 0;
  for (const Syntax& syntax : kSyntaxes) {
    for (const std::vector<char32_t>& group : Groups()) {
      std::string file;
      for (char32_t c : group) file += syntax.from(Utf8(c)) + " " + To(Utf8(c)) + "\n";
      Write("home/mount.cfg", file);
      ConvertTable table;
      ASSERT_EQ(table.LoadLevel(1), 0);
      ASSERT_EQ(table.Pairs().size(), group.size()) << syntax.name << " from U+" << std::hex
                                                    << static_cast<unsigned>(group.front());
      // The character of the first entry a name meets: its own, or in the
      // DOS syntax that of its other case when that came first.
      std::map<std::string, std::string> owner;
      for (size_t i = 0; i < group.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << syntax.name << " U+" << std::hex << static_cast<unsigned>(group[i]));
        const std::string typed = Utf8(group[i]);
        // porwick lists what the table holds as the file spells it.
        ASSERT_EQ(sys_ToNativeText(table.Pairs()[i].first->Text()), syntax.from(typed));
        ASSERT_EQ(sys_ToNativeText(table.Pairs()[i].second->Text()), To(typed));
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
  EXPECT_EQ(reports.texts, std::vector<std::string>{});
}

// A table written by hand in Latin-1 under a UTF-8 locale maps the names
// its bytes spell in Latin-1, as it did when tables kept their bytes, and
// says so once, naming the file and the first such line; a line in UTF-8
// (one porwick added) is read as UTF-8 all the same. Under a locale that is
// not UTF-8 the bytes are the names, and nothing is said.
TEST_F(ConvertNames, ALatin1TableUnderAUtf8LocaleMapsAsLatin1AndIsNamed) {
  Write("home/mount.cfg", "\n/data/caf\xE9 /real/caf\xE9\n/data/d\xC3\xA9j\xC3\xA0 /real/d\xC3\xA9j\xC3\xA0\n"
                          "/data/\xFC" "ber /real/\xFC" "ber\n");
  struct Case {
    bool utf8;
    std::string typed;  // a name as typed
    std::string mapped;
  };
  const Case cases[] = {
      {true, "/data/caf\xC3\xA9/a.txt", "/real/caf\xC3\xA9/a.txt"},
      {true, "/data/d\xC3\xA9j\xC3\xA0/a.txt", "/real/d\xC3\xA9j\xC3\xA0/a.txt"},
      {true, "/data/\xC3\xBC" "ber/a.txt", "/real/\xC3\xBC" "ber/a.txt"},
      {false, "/data/caf\xE9/a.txt", "/real/caf\xE9/a.txt"},
      {false, "/data/d\xC3\xA9j\xC3\xA0/a.txt", "/real/d\xC3\xA9j\xC3\xA0/a.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    NamesUtf8 locale(c.utf8);
    namestest::Reports reports;
    ConvertTable table;
    ASSERT_EQ(table.LoadLevel(1), 0);
    std::string name = sys_FromNative(c.typed);
    EXPECT_EQ(sys_ToNativeText(table.Convert(name)), c.mapped);
    const std::vector<std::string> said =
        c.utf8 ? std::vector<std::string>{"4 Read mount file: " + Dir("home/mount.cfg") +
                                          ": line 2 is not UTF-8: its lines that are not are read as Latin-1"}
               : std::vector<std::string>{};
    EXPECT_EQ(reports.texts, said);
  }
}

}  // namespace
