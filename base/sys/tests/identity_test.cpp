/*
 * Checks what the process reports about itself and its surroundings: account, process id, host
 * name, environment values, clock texts and the programs it starts. Expected values come from
 * system calls such as geteuid, getpwuid and gethostname, with misleading environment variables
 * set beside them to show which source wins. Tests that need another account start SYS_PROBE
 * through setpriv and compare its output, so the test process keeps its own identity. The two
 * fixtures call sys_ResetForTests before and after each test, because an environment value once
 * read is remembered.
 */
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <utility>
#include <vector>

#include "base/sys/sys_env.h"
#include "base/sys/proc/sys_process.h"
#include "base/sys/sys_time.h"
#include "base/sys/tests/sys_test_util.h"

namespace {

// Returns a copy, since a later getpwuid may overwrite the entry it points to. A uid without an
// entry gives an empty name.
std::string AccountName(uid_t uid) {
  struct passwd* entry = ::getpwuid(uid);
  return entry ? entry->pw_name : "";
}

class Identity : public ::testing::Test {
 protected:
  void SetUp() override { sys_ResetForTests(); }
  void TearDown() override {
    ::unsetenv("USERNAME");
    sys_ResetForTests();
  }
};

TEST_F(Identity, IsTheEffectiveAccountNotTheEnvironment) {
  ::setenv("USERNAME", "impostor", 1);
  std::string expected = AccountName(::geteuid());
  // An account without a passwd entry would leave nothing to compare with, so the test stops here.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(sys_UserId(), expected);
  EXPECT_EQ(sys_EffectiveUserId(), expected);
  EXPECT_EQ(sys_SessionUserId(), expected);
}

TEST_F(Identity, ChildrenUnderTwoAccountsSeeTwoIdentities) {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
  ::setenv("USERNAME", "impostor", 1);
  std::string own, other;
  int status = -1;
  ASSERT_EQ(sys_RunProgram({SYS_PROBE, "userid"}, status, &own), 0);
  ASSERT_EQ(sys_RunProgram({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", SYS_PROBE, "userid"},
                           status, &other),
            0);
  // Both names are looked up by uid instead of being written out, because the name behind 65534
  // differs between systems.
  EXPECT_EQ(own, "user: " + AccountName(::geteuid()) + "\nresult: 0\n");
  EXPECT_EQ(other, "user: " + AccountName(65534) + "\nresult: 0\n");
  EXPECT_NE(own, other);
}

// Root writes past a file's mode; an ordinary account does not, and a
// root that gave up the right does not either.
TEST_F(Identity, OnlyAProcessWithTheRightWritesPastModes) {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
  // The third case stays root but loses dac_override, which shows that the capability decides and
  // not uid 0. It has to leave the bounding set too, since root regains on exec whatever that set
  // still allows.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{SYS_PROBE, "pastmodes"}, "past modes: 1\nresult: 0\n"},
      {{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", SYS_PROBE, "pastmodes"}, "past modes: 0\nresult: 0\n"},
      {{"setpriv", "--inh-caps=-dac_override", "--bounding-set=-dac_override", SYS_PROBE, "pastmodes"},
       "past modes: 0\nresult: 0\n"},
  };
  for (const auto& [argv, expected] : cases) {
    std::string output;
    int status = -1;
    ASSERT_EQ(sys_RunProgram(argv, status, &output), 0) << argv[0];
    EXPECT_EQ(output, expected) << ::testing::PrintToString(argv);
  }
}

TEST_F(Identity, AnAccountWithoutANameIsItsUidWhateverTheEnvironmentSays) {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
  ASSERT_EQ(::getpwuid(4242), nullptr) << "uid 4242 has a passwd entry here";
  // Holds copies of the values, because the setenv calls below may invalidate the pointers getenv
  // returned. Variables that were not set get no entry and so stay unset afterwards.
  std::vector<std::pair<const char*, std::string>> saved;
  for (const char* variable : {"USER", "LOGNAME"}) {
    if (const char* value = std::getenv(variable)) saved.emplace_back(variable, value);
  }
  // The child inherits these, so an identity taken from the environment would show as "nobody" and
  // not as uid4242.
  for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) ::setenv(variable, "nobody", 1);
  std::string output;
  int status = -1;
  ASSERT_EQ(sys_RunProgram({"setpriv", "--reuid=4242", "--regid=4242", "--clear-groups", SYS_PROBE, "userid"},
                           status, &output),
            0);
  for (const char* variable : {"USER", "LOGNAME"}) ::unsetenv(variable);
  for (const auto& [variable, value] : saved) ::setenv(variable, value.c_str(), 1);
  EXPECT_EQ(output, "user: uid4242\nresult: 0\n");
}

TEST(PlatformWords, NamesOfTheSystem) {
  EXPECT_EQ(sys_OsName(), "LINUX");
  EXPECT_EQ(sys_ArchName(), "pc");
}

// The process id is asked once; a forked child, which writes lock lines
// naming itself, must not go on with its parent's.
TEST(PlatformWords, AForkedChildKnowsItsOwnProcessId) {
  // Asking before the fork matters: the child then inherits an id already remembered, which is the
  // state under test.
  ASSERT_EQ(sys_ProcessId(), static_cast<unsigned>(::getpid()));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // _exit ends the child without running the test program's exit handlers or flushing its copied
  // buffers a second time.
  if (child == 0) ::_exit(sys_ProcessId() == static_cast<unsigned>(::getpid()) ? 0 : 1);
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(sys_ProcessId(), static_cast<unsigned>(::getpid()));
}

TEST(DateAndTime, TextsOfNow) {
  std::int64_t before = sys_Now();
  std::string date = sys_DateText();
  std::string time = sys_TimeText();
  EXPECT_TRUE(std::regex_match(date, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}"))) << date;
  EXPECT_TRUE(std::regex_match(time, std::regex("[0-9]{2}:[0-9]{2}"))) << time;
  std::time_t now = static_cast<std::time_t>(before);
  struct tm local;
  ::localtime_r(&now, &local);
  char expected[16];
  std::strftime(expected, sizeof expected, "%Y-%m-%d", &local);
  // Compared only if the clock still shows the same second, since midnight could otherwise fall
  // between the two readings.
  if (sys_Now() - before < 1) {
    EXPECT_EQ(date, expected);
  }
  // Date and time from one reading, as lock lines and owner files write them.
  for (int tries = 0; tries < 3; ++tries) {
    // The separate texts are read before and after the combined one. Only if both readings agree
    // did no minute end in between, and the combined text must then equal them.
    const std::string date_before = sys_DateText() + " " + sys_TimeText();
    const std::string both = sys_DateTimeText();
    if (sys_DateText() + " " + sys_TimeText() != date_before) continue;  // a minute ended
    EXPECT_EQ(both, date_before);
    EXPECT_TRUE(std::regex_match(both, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}"))) << both;
    break;
  }
}

TEST(DateAndTime, TheClockIsReadOnEveryCall) {
  // Moving the zone by a day between two calls must move the date.
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  ::setenv("TZ", "UTC-14", 1);
  ::tzset();
  // In TZ notation the sign is reversed: UTC-14 is 14 hours ahead of UTC and UTC+12 is 12 hours
  // behind. The two zones lie 26 hours apart, so their dates differ at any time of day.
  std::string east = sys_DateText();
  ::setenv("TZ", "UTC+12", 1);
  ::tzset();
  std::string west = sys_DateText();
  // A TZ that was not set is removed again, because an empty value would select UTC in place of
  // the system's zone.
  if (old) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
  EXPECT_NE(east, west);
}

TEST(DateAndTime, DateAndTimeTextFollowsTheZoneWithinOneSecond) {
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  std::vector<std::string> texts;
  // The three calls normally fall within one second, so a text remembered by the second alone
  // would come back unchanged. Returning to the first zone checks the change in the other
  // direction.
  for (const char* zone : {"UTC-14", "UTC+12", "UTC-14"}) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    texts.push_back(sys_DateTimeText());
  }
  if (old) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
  EXPECT_NE(texts[0], texts[1]);
  EXPECT_NE(texts[1], texts[2]);
}

TEST(DateAndTime, SleepWaitsOnTheMonotonicClock) {
  std::int64_t start = sys_MonotonicMs();
  sys_SleepMs(30);
  std::int64_t slept = sys_MonotonicMs() - start;
  // The lower bound is exact, while the upper one is wide so that a busy machine does not fail the
  // test.
  EXPECT_GE(slept, 30);
  EXPECT_LT(slept, 5000);
  start = sys_MonotonicMs();
  // Zero and negative times must return at once.
  sys_SleepMs(0);
  sys_SleepMs(-5);
  EXPECT_LT(sys_MonotonicMs() - start, 1000);
}

class Environment : public ::testing::Test {
 protected:
  void SetUp() override { sys_ResetForTests(); }
  void TearDown() override {
    for (const char* v : {"KV_TEST_VAR", "kv_test_var", "USERDOMAIN", "COMPUTERNAME"}) ::unsetenv(v);
    sys_ResetForTests();
  }
};

TEST_F(Environment, SetValuesAreFoundIgnoringCase) {
  // Starts filled, to show that a variable not found empties the value as well as giving 0.
  std::string value = "x";
  EXPECT_EQ(env_Get("KV_TEST_VAR", value), 0);
  EXPECT_EQ(value, "");
  ASSERT_EQ(env_Set("KV_TEST_VAR", "one"), 0);
  EXPECT_STREQ(std::getenv("KV_TEST_VAR"), "one");
  EXPECT_EQ(env_Get("kv_test_var", value), 1);
  EXPECT_EQ(value, "one");
  // Another spelling changes the existing variable, so the first spelling reads "two" afterwards.
  EXPECT_EQ(env_Set("Kv_Test_Var", "two"), 0);
  EXPECT_EQ(env_Get("KV_TEST_VAR", value), 1);
  EXPECT_EQ(value, "two");
  // An equals sign ends the name in an environment entry, so a name containing one is refused.
  EXPECT_EQ(env_Set("A=B", "x"), -1);
}

TEST_F(Environment, ValuesReadAreRemembered) {
  ::setenv("KV_TEST_VAR", "first", 1);
  std::string value;
  EXPECT_EQ(env_Get("KV_TEST_VAR", value), 1);
  ::setenv("KV_TEST_VAR", "second", 1);
  // A setenv that bypasses env_Set goes unnoticed after the first read; a change through env_Set,
  // as in the test above, is seen.
  EXPECT_EQ(env_Get("KV_TEST_VAR", value), 1);
  EXPECT_EQ(value, "first");
}

TEST_F(Environment, MachineNameIsTheHostNameWhateverTheEnvironmentSays) {
  // Zeroed and passed with one byte less than its size, so the name stays terminated even if
  // gethostname cuts it short.
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  ::setenv("USERDOMAIN", "D", 1);
  ::setenv("COMPUTERNAME", "PC", 1);
  EXPECT_EQ(sys_MachineName(), host);
}

TEST(Programs, ArgumentsReachTheProgramUnchangedWithoutAShell) {
  std::string output;
  int status = -1;
  // A shell would run id and expand the star; here echo receives two arguments as they stand and
  // joins them with a space.
  ASSERT_EQ(sys_RunProgram({"echo", "$(id); ls *", "a b"}, status, &output), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(output, "$(id); ls * a b\n");
  // The result 0 says only that the program was started and ended; its own failure shows in
  // status.
  ASSERT_EQ(sys_RunProgram({"false"}, status), 0);
  EXPECT_EQ(status, 1);
  systest::Reports reports;
  // A program that cannot be started gives -1 and a report, unlike one that ran and failed.
  EXPECT_EQ(sys_RunProgram({"no-such-program-kv"}, status, &output), -1);
  EXPECT_EQ(reports.texts, std::vector<std::string>{"8 Start program: no-such-program-kv: No such file or directory"});
}

}  // namespace
