// The settings of the client's start-up, each read from its text alone.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/app/client_settings.h"
#include "objects/tests/report_capture.h"

namespace {

// Feeds setting texts to the readers and compares the answers with tables of cases. The umask,
// drop limit and drop wait readers answer nullopt both for an unset text and for a refused one, so
// each case also states whether a report is due, which tells the two apart. Reports is made anew
// for each case, so its count covers that case alone. For the remaining readers only the answer is
// checked.
TEST(ClientSettingsTest, UmaskTakesOneToFourOctalDigitsUpTo0777) {
  struct Case {
    const char* text;
    std::optional<int> mask;
    bool reported;
  };
  // The masks are octal literals, so "027" must give 23. Digits and value are limited separately:
  // "00022" is only 18 but has five digits, while "1000" has four digits but is 512, one above
  // 0777.
  const Case cases[] = {
      {"027", 027, false}, {"0", 0, false},     {"777", 0777, false}, {"0777", 0777, false}, {"22", 022, false},
      {"", std::nullopt, false},  // unset: no change, nothing said
      {"-1", std::nullopt, true}, {"7x", std::nullopt, true},  {"8", std::nullopt, true},
      {"1000", std::nullopt, true}, {"00022", std::nullopt, true}, {" 22", std::nullopt, true},
      {"+22", std::nullopt, true},
  };
  for (const Case& c : cases) {
    Reports reports;
    EXPECT_EQ(settings_Umask(c.text), c.mask) << '"' << c.text << '"';
    // This stops the test on a wrong count, because lines[0] is read below and must exist.
    ASSERT_EQ(reports.lines.size(), c.reported ? 1u : 0u) << '"' << c.text << '"';
    if (c.reported) {
      EXPECT_EQ(reports.lines[0], std::string("4:Setting umask: ") + c.text +
                                      " is no octal mask up to 0777; the file-creation mask stays");
    }
  }
}

TEST(ClientSettingsTest, DropMaxNamesIsANumberOfAtLeastOne) {
  struct Case {
    const char* text;
    std::optional<int> limit;
    bool reported;
  };
  // The whole text must be the number, so "12x" is refused and not read as 12. "99999999999" is
  // all digits but does not fit a 32-bit int, and must be refused, not wrapped to some other
  // limit.
  const Case cases[] = {
      {"", std::nullopt, false}, {"1", 1, false},           {"5000", 5000, false},       {"0", std::nullopt, true},
      {"-3", std::nullopt, true}, {"12x", std::nullopt, true}, {"many", std::nullopt, true},
      {"99999999999", std::nullopt, true},
  };
  for (const Case& c : cases) {
    Reports reports;
    EXPECT_EQ(settings_DropNameLimit(c.text), c.limit) << '"' << c.text << '"';
    ASSERT_EQ(reports.lines.size(), c.reported ? 1u : 0u) << '"' << c.text << '"';
    if (c.reported) {
      EXPECT_EQ(reports.lines[0], std::string("4:Setting DropMaxNames: ") + c.text +
                                      " is no number of at least 1; the limit of names a drop takes stays");
    }
  }
}

TEST(ClientSettingsTest, DropWaitSecondsIsANumberFromOneToADay) {
  struct Case {
    const char* text;
    std::optional<int> seconds;
    bool reported;
  };
  // Both ends belong to the range: 1 and 86400 (24 * 60 * 60) are taken, their neighbours 0 and
  // 86401 are reported.
  const Case cases[] = {
      {"", std::nullopt, false},     {"1", 1, false},          {"3", 3, false},
      {"86400", 86400, false},       {"0", std::nullopt, true}, {"86401", std::nullopt, true},
      {"-2", std::nullopt, true},    {"2s", std::nullopt, true}, {"99999999999", std::nullopt, true},
  };
  for (const Case& c : cases) {
    Reports reports;
    EXPECT_EQ(settings_DropWaitSeconds(c.text), c.seconds) << '"' << c.text << '"';
    ASSERT_EQ(reports.lines.size(), c.reported ? 1u : 0u) << '"' << c.text << '"';
    if (c.reported) {
      EXPECT_EQ(reports.lines[0], std::string("4:Setting DropWaitSeconds: ") + c.text +
                                      " is no number of seconds from 1 to 86400; a drop's data is waited for as long "
                                      "as before");
    }
  }
}

TEST(ClientSettingsTest, FlagsAndNumbers) {
  struct Flag {
    const char* text;
    bool launch_released;
    int icons;
  };
  // Only the exact text "1" turns either flag on; a blank on either side already spoils it. The
  // two differ on the empty text: icons are then on, launching is off.
  const Flag flags[] = {{"1", true, 1}, {"", false, 1}, {" 1", false, 0}, {"yes", false, 0},
                        {"0", false, 0}, {"no", false, 0}, {"1 ", false, 0}};
  for (const Flag& f : flags) {
    EXPECT_EQ(settings_LaunchReleasedDoc(f.text), f.launch_released) << '"' << f.text << '"';
    EXPECT_EQ(settings_DisplayIcons(f.text), f.icons) << '"' << f.text << '"';
  }
  // The second argument is the option, and it wins only when positive: 9 replaces the setting's
  // 12, while 0 and -3 leave it. A text that is no number counts as 0.
  EXPECT_EQ(settings_FontSize("", 0), 0);
  EXPECT_EQ(settings_FontSize("12", 0), 12);
  EXPECT_EQ(settings_FontSize("12", 9), 9) << "the option replaces the setting";
  EXPECT_EQ(settings_FontSize("12", -3), 12);
  EXPECT_EQ(settings_FontSize("big", 0), 0);
  // This reader takes the leading number and ignores the rest, unlike the drop wait above, which
  // refuses "2s".
  EXPECT_EQ(settings_Decimal("45s"), 45);
  EXPECT_EQ(settings_Decimal("-2"), -2);
  // The colon is written even when the host or the port is empty.
  EXPECT_EQ(settings_ServerAddress("", "6666"), ":6666");
  EXPECT_EQ(settings_ServerAddress("h", ""), "h:");
}

TEST(ClientSettingsTest, VersionPaneIsAtLeast100High) {
  // A layout with no height set gets the minimum, as does one that is too low: 80 becomes 100,
  // while 250 passes unchanged.
  WindowLayout version;
  EXPECT_EQ(settings_VersionPaneHeight(version), 100) << "unset";
  version.h = 80;
  EXPECT_EQ(settings_VersionPaneHeight(version), 100);
  version.h = 100;
  EXPECT_EQ(settings_VersionPaneHeight(version), 100);
  version.h = 250;
  EXPECT_EQ(settings_VersionPaneHeight(version), 250);
}

}  // namespace
