// Named paths and product places as users name directories, through the
// console program: what an earlier build wrote is read, changed and taken
// out, and what this build is given it stores as typed, or refuses naming
// the list, the field and the character.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/sys/sys_path.h"
#include "engine/tests/life_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string Words(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& word : words) out += " '" + word + "'";
  return out;
}

// Real directory names whose '+' is followed by parts joined with '-',
// which a version record's fields also are.
const std::vector<std::string> kPlaces = {"/usr/share/doc/libstdc++-12-dev", "/opt/c++-tools-2", "/srv/R+D-team-2",
                                          "/a+w--", "/x$y-1-2"};

// The console reads its arguments as UTF-8 under a UTF-8 locale, as a
// user's terminal hands them over.
// The texts of this process are the system's own form: a UTF-8 argument is
// taken into it (a character outside Latin-1 as its escape) before it goes
// to the program, as the console takes what a user types.
class Utf8Locale {
 public:
  Utf8Locale() : utf8_(sys_SetNamesUtf8(true)) {
    if (const char* previous = std::getenv("LC_ALL")) saved_ = previous, had_ = true;
    ::setenv("LC_ALL", "C.UTF-8", 1);
  }
  ~Utf8Locale() {
    sys_SetNamesUtf8(utf8_);
    had_ ? ::setenv("LC_ALL", saved_.c_str(), 1) : ::unsetenv("LC_ALL");
  }
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

 private:
  bool utf8_;
  std::string saved_;
  bool had_ = false;
};

}  // namespace

// The product list as the builds users have wrote it for `set path docs V`
// ("/docs V" before the product entries): every command reads it, the
// value goes with "set path docs /", and this build writes it again.
TEST(FreeTextProcess, APathAnEarlierBuildWroteIsReadRemovedAndWrittenAgain) {
  for (const std::string& place : kPlaces) {
    LifeStore store;
    store.MakeProductWithWork("p", {"a.txt"});
    std::string base = LifeStore::ReadFile(store.BaseFile());
    const std::size_t header_end = base.find('\n') + 1;
    base.insert(header_end, "/docs " + place + "\r\n");
    LifeStore::WriteProtected(store.BaseFile(), base);
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"show", "all"}, {"show", "path"}, {"release", "product", "p", "w", "r1"}, {"set", "path", "docs", "/"},
             {"set", "path", "docs", place}, {"show", "path"}}) {
      const CommandRun run = store.Run(words);
      EXPECT_EQ(run.exit_code, 0) << place << ":" << Words(words) << "\n" << run.output;
      if (words[0] == "show" && words[1] == "path") {
        EXPECT_NE(run.output.find("docs " + place), std::string::npos) << place << "\n" << run.output;
      }
    }
    EXPECT_NE(LifeStore::ReadFile(store.BaseFile()).find("\n/docs " + place + "\r\n"), std::string::npos) << place;
  }
}

// A product made in such a place reads and releases.
TEST(FreeTextProcess, AProductInAPlaceWithARecordsShapeReads) {
  LifeStore store;
  const std::string place = store.Root() + "c++-tools-2/";
  fs::create_directories(place);
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"create", "product", "q", place}, {"update", "product", "q"}, {"show", "all"},
           {"release", "product", "q", "w", "r1"}, {"show", "versions", "q"}}) {
    const CommandRun run = store.Run(words);
    EXPECT_EQ(run.exit_code, 0) << Words(words) << "\n" << run.output;
  }
}

// `set path` on a name that exists navigates its value: a character
// outside Latin-1 whose code bytes are '/' or '\' stays whole, and one whose
// internal form would break the line is refused by the list, the field and
// the character typed.
TEST(FreeTextProcess, SetPathStoresACharacterAsTypedOrNamesIt) {
  const Utf8Locale utf8;
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  ASSERT_EQ(store.Run({"set", "path", "docs", "/srv"}).exit_code, 0);
  for (const char* value : {"/srv/\xd1\x9c", "/srv/\xd0\xaf", "/srv/\xe5\xb1\xb1/x"}) {  // ќ, Я, 山
    const CommandRun set = store.Run({"set", "path", "docs", sys_FromNative(value)});
    EXPECT_EQ(set.exit_code, 0) << value << "\n" << set.output;
    const CommandRun show = store.Run({"show", "path"});
    EXPECT_NE(show.output.find("docs " + sys_FromNative(value) + "\n"), std::string::npos) << value << "\n" << show.output;
  }
  const std::string before = LifeStore::ReadFile(store.BaseFile());
  const std::string list = "Illegal record for the product list " + store.BaseFile() + ": field 2 ";
  struct Refusal {
    const char* value;
    const char* names;
  };
  for (const Refusal& refusal : {Refusal{"/srv/\xc4\x8d", "holds the character '\xc4\x8d' (U+010D)"},  // č: a CR
                                 Refusal{"/srv/\xe4\xb8\x80", "holds the character U+4E00"},            // 一: a NUL
                                 Refusal{"/srv/\xe0\xa4\x95", "(U+0915)"},                              // क: a TAB
                                 Refusal{"/srv/\xf0\x9f\x98\x80", "holds the character U+1F600"},
                                 Refusal{"/srv/a\tb", "('/srv/a\tb') holds the character 0x09"}}) {
    for (const char* name : {"docs", "new"}) {
      const CommandRun run = store.Run({"set", "path", name, sys_FromNative(refusal.value)});
      EXPECT_EQ(run.exit_code, 1) << refusal.value;
      EXPECT_NE(run.output.find(list), std::string::npos) << refusal.value << "\n" << run.output;
      EXPECT_NE(run.output.find(sys_FromNative(refusal.names)), std::string::npos) << refusal.value << "\n" << run.output;
    }
  }
  EXPECT_EQ(LifeStore::ReadFile(store.BaseFile()), before);
}

namespace {

// What `set path NAME VALUE` made 291e6a0 and 3364404 write for a name a
// script left empty (`set path "$name" "$dir"`) or typed as blanks, byte for
// byte as those programs wrote it before the product entries: both builds
// wrote the same bytes, whether the words came as arguments or were typed
// at the prompt as '' or "".
struct EarlierValueLine {
  const char* name;
  const char* value;
  const char* line;
};
constexpr EarlierValueLine kEarlierValueLines[] = {
    {"", "/x", "/ /x\r\n"},        {"", "/a b", "/\t/a b\r\n"}, {"", "", "/ \r\n"},
    {"", " ", "/\t \r\n"},          {" ", "/x", "/ \t/x\r\n"},   {"  ", "/y", "/  \t/y\r\n"},
};

}  // namespace

// A value an earlier build stored under the empty name or a name of blanks
// is read by every command, shown, and taken out by `set path NAME /`; this
// build stores nothing under the empty name and says so, naming the list
// and the field, with the list left as it was.
TEST(FreeTextProcess, AValueAnEarlierBuildStoredUnderAnEmptyNameIsReadShownAndRemoved) {
  for (const EarlierValueLine& earlier : kEarlierValueLines) {
    const std::string what = std::string("'") + earlier.name + "' '" + earlier.value + "'";
    LifeStore store;
    store.MakeProductWithWork("p", {"a.txt"});
    const std::string fresh = LifeStore::ReadFile(store.BaseFile());
    std::string base = fresh;
    base.insert(base.find('\n') + 1, earlier.line);
    LifeStore::WriteProtected(store.BaseFile(), base);
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"show", "all"}, {"check", "all"}, {"release", "product", "p", "w", "r1"}}) {
      const CommandRun run = store.Run(words);
      EXPECT_EQ(run.exit_code, 0) << what << ":" << Words(words) << "\n" << run.output;
    }
    const CommandRun show = store.Run({"show", "path"});
    EXPECT_EQ(show.exit_code, 0) << what << "\n" << show.output;
    EXPECT_NE(show.output.find(std::string(earlier.name) + " " + earlier.value + "\n"), std::string::npos)
        << what << "\n" << show.output;
    base = LifeStore::ReadFile(store.BaseFile());
    if (earlier.name[0] == '\0') {
      for (const char* value : {"/x", "/z", ""}) {
        const CommandRun refused = store.Run({"set", "path", "", value});
        EXPECT_EQ(refused.exit_code, 1) << what << "\n" << refused.output;
        EXPECT_NE(refused.output.find("Illegal record for the product list " + store.BaseFile() +
                                      ": field 1 (the name) is empty"),
                  std::string::npos)
            << what << "\n" << refused.output;
        EXPECT_EQ(LifeStore::ReadFile(store.BaseFile()), base) << what;
      }
    }
    const CommandRun removed = store.Run({"set", "path", earlier.name, "/"});
    EXPECT_EQ(removed.exit_code, 0) << what << "\n" << removed.output;
    std::string without = base;
    without.erase(without.find(earlier.line), std::string_view(earlier.line).size());
    EXPECT_EQ(LifeStore::ReadFile(store.BaseFile()), without) << what;
  }
}

// On a list without such a value the empty name is refused alike, and
// `set path '' /` changes nothing.
TEST(FreeTextProcess, SetPathStoresNothingUnderTheEmptyName) {
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  const std::string before = LifeStore::ReadFile(store.BaseFile());
  for (const char* value : {"/x", "/a b", ""}) {
    const CommandRun run = store.Run({"set", "path", "", value});
    EXPECT_EQ(run.exit_code, 1) << value << "\n" << run.output;
    EXPECT_NE(run.output.find("Illegal record for the product list " + store.BaseFile() +
                              ": field 1 (the name) is empty"),
              std::string::npos)
        << value << "\n" << run.output;
  }
  EXPECT_EQ(store.Run({"set", "path", "", "/"}).exit_code, 0);
  EXPECT_EQ(LifeStore::ReadFile(store.BaseFile()), before);
}
