// Refusals of locks as users meet them, each a process of the command
// program: a refusal exits with status 1 and says why, and the store's cil
// files, lock lists and documents stay byte for byte as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "base/sys/proc/sys_process.h"
#include "engine/tests/life_fixture.h"

namespace {

namespace fs = std::filesystem;

// Passed to setpriv as a uid, and to chown as both uid and gid.
constexpr unsigned kNobody = 65534;
constexpr unsigned kUnnamed = 4242;  // a uid without a passwd entry

// A plain substring search, so an expected message may stand anywhere in a command's output.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Both conditions are needed: setpriv has to be executable, and only a privileged process may take
// on another uid.
bool CanSwitchUsers() { return access("/usr/bin/setpriv", X_OK) == 0 && geteuid() == 0; }

// Every regular file under the directory with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // is_regular_file() follows links, so a link to an existing file would pass without the second
    // test. Planted links therefore never enter the map, and their targets have to be checked by
    // path.
    if (entry.is_regular_file() && !entry.is_symlink()) files[entry.path().string()] = LifeStore::ReadFile(entry.path());
  }
  return files;
}

// LockLine('D', "jdoe", "a.txt") gives D"jdoe" "2024-05-01 13:45" "a.txt" "1" and CR LF. The
// expected messages repeat the fixed time, so the two must change together.
std::string LockLine(char kind, const std::string& user, const std::string& name) {
  return std::string(1, kind) + "\"" + user + "\" \"2024-05-01 13:45\" \"" + name + "\" \"1\"\r\n";
}

// Runs the words as the account (through setpriv) with the environment
// naming another user.
CommandRun RunAsWithUserVariables(unsigned uid, const std::string& user, const std::vector<std::string>& words) {
  const std::string id = std::to_string(uid);
  // env sets the variables first and then starts setpriv, which changes uid and gid and hands the
  // environment on to the program. --clear-groups drops the caller's supplementary groups, which
  // would otherwise still grant access.
  std::vector<std::string> argv{"env",      "USER=" + user,   "LOGNAME=" + user, "USERNAME=" + user, "setpriv",
                                "--reuid=" + id, "--regid=" + id, "--clear-groups", LifeStore::Program()};
  argv.insert(argv.end(), words.begin(), words.end());
  CommandRun run;
  // A program that could not be run reports -1, which no case can mistake for the refusal status
  // 1.
  if (sys_RunProgram(argv, run.exit_code, &run.output) != 0) run.exit_code = -1;
  return run;
}

TEST(LockRefusals, ARefusalFailsSaysWhyAndChangesNothing) {
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  // The cases that run under another uid have to get through the store's root directory.
  chmod(store.Root().c_str(), 0755);
  const std::string work = store.WorkDir("p", "w");
  const std::string outside = store.Root() + "outside.txt";
  // Never created here: a command that writes through a dangling link would bring this file into
  // being.
  const std::string nowhere = store.Root() + "nowhere.txt";
  const bool users = CanSwitchUsers();
  // One refusal: prepare plants the state, run issues the command, and message is the part its
  // output must contain. The lambdas capture by reference, so the store and the paths must outlive
  // the loop.
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::function<CommandRun()> run;
    std::string message;
  };
  const Case cases[] = {
      {"unlock of another user's lock",
       [&] { LifeStore::WriteFile(work + "a.tx_", LockLine('D', "jdoe", "a.txt")); },
       [&] { return store.Run({"unlock", "document", "(p;w)a.txt"}); },
       "unlock document: " + work + "a.txt: File is locked by jdoe 2024-05-01 13:45"},
      {"forced unlock of another user's lock",
       [&] { LifeStore::WriteFile(work + "a.tx_", LockLine('D', "jdoe", "a.txt")); },
       [&] { return store.Run({"unlock", "document", "(p;w)a.txt", "force"}); },
       "unlock document: " + work + "a.txt: File is locked by jdoe 2024-05-01 13:45"},
      {"delete of a document another user locks",
       [&] { LifeStore::WriteFile(work + "a.tx_", LockLine('D', "jdoe", "a.txt")); },
       [&] { return store.Run({"delete", "document", "(p;w)a.txt"}); },
       "delete document: " + work + "a.txt: File is locked by jdoe 2024-05-01 13:45"},
      {"a cil lock list planted as a link",
       [&] { fs::create_symlink(outside, work + "cil.ci_"); },
       [&] { return store.Run({"create", "document", "(p;w)n.txt"}); },
       "Refused to follow a symbolic link: " + work + "cil.ci_"},
      {"a cil lock list planted as a dangling link",
       [&] { fs::create_symlink(nowhere, work + "cil.ci_"); },
       [&] { return store.Run({"create", "document", "(p;w)n.txt"}); },
       "Refused to follow a symbolic link: " + work + "cil.ci_"},
      {"a document lock list planted as a link",
       [&] { fs::create_symlink(outside, work + "a.tx_"); },
       [&] { return store.Run({"lock", "document", "(p;w)a.txt"}); },
       "Refused to follow a symbolic link: " + work + "a.tx_"},
      {"a document lock list planted as a dangling link",
       [&] { fs::create_symlink(nowhere, work + "a.tx_"); },
       [&] { return store.Run({"lock", "document", "(p;w)a.txt"}); },
       "Refused to follow a symbolic link: " + work + "a.tx_"},
      {"a version lock of a process on another host",
       [&] {
         // The last field holds process and host, "4242/elsewhere", which the expected message
         // gives back as "on elsewhere, process 4242".
         LifeStore::WriteFile(work + "cillock.ci_",
                              "w\"jdoe\" \"2024-05-01 13:45\" \"cillock.cil\" \"4242/elsewhere\"\r\n");
       },
       [&] { return store.Run({"release", "product", "p", "w", "r1"}); },
       "release product: " + work + "cillock.cil: held by jdoe on elsewhere, process 4242, since 2024-05-01 13:45"},
      {"an account without a name that the environment calls nobody",
       [&] {
         // The lock's user equals the name in USER and LOGNAME. A command that believed the
         // environment would take this lock for its own and release it.
         LifeStore::WriteFile(work + "a.tx_", LockLine('D', "nobody", "a.txt"));
         // The directory is open to every account, so the refusal has to come from the lock and
         // not from missing write permission.
         chmod(work.c_str(), 0777);
       },
       [&] { return RunAsWithUserVariables(kUnnamed, "nobody", {"unlock", "document", "(p;w)a.txt"}); },
       "unlock document: " + work + "a.txt: File is locked by nobody 2024-05-01 13:45"},
      {"an owner file the account may not create",
       [] {},
       [&] { return store.RunAs(kNobody, {"update", "document", "(p;w)a.txt"}); },
       "update document: can not take the lock of p: " + store.Root() + "p.lck: Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases that switch users are recognised by their message alone. A new one whose message has
    // neither text would also run where switching is impossible, and fail there.
    if (!users && (Has(c.message, "nobody") || Has(c.message, "Permission denied"))) continue;
    LifeStore::WriteFile(outside, "outside\r\n");
    c.prepare();
    // Taken after prepare, so the planted lock list counts as part of the state that must survive.
    const std::map<std::string, std::string> before = Snapshot(store.Root());
    const CommandRun run = c.run();
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_TRUE(Has(run.output, c.message)) << run.output;
    // Comparing whole maps catches added, removed and changed files alike, but neither modes nor
    // links.
    EXPECT_EQ(Snapshot(store.Root()), before);
    EXPECT_FALSE(fs::exists(nowhere)) << "created through a link";
    EXPECT_EQ(LifeStore::ReadFile(outside), "outside\r\n");
    chmod(work.c_str(), 0755);
    // Each case starts without the lock lists of the one before; create_symlink would throw on a
    // name that is still there. remove() deletes a link itself, not its target, and accepts a
    // missing file.
    for (const char* list : {"a.tx_", "cil.ci_", "cillock.ci_"}) fs::remove(work + list);
  }
}

// A document deleted by the user who locked it leaves no lock list behind,
// which would otherwise meet the next document of the same name; a delete
// that fails keeps the lock as it was.
TEST(LockRefusals, ADeletedDocumentTakesItsDeletersLockAlong) {
  LifeStore store;
  store.MakeProductWithWork("p", {"b.txt"});
  const std::string work = store.WorkDir("p", "w");
  ASSERT_EQ(store.Run({"lock", "document", "(p;w)b.txt"}).exit_code, 0);
  ASSERT_TRUE(LifeStore::Exists(work + "b.tx_"));

  // The dangling link makes the delete fail while the user's own lock is in place. The snapshot is
  // taken after it and includes b.tx_, so a lock dropped too early would show.
  fs::create_symlink(store.Root() + "nowhere.txt", work + "cil.ci_");
  const std::map<std::string, std::string> before = Snapshot(store.Root());
  CommandRun run = store.Run({"delete", "document", "(p;w)b.txt"});
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_EQ(Snapshot(store.Root()), before);
  // The link has to go before the second delete, which is expected to succeed.
  fs::remove(work + "cil.ci_");

  run = store.Run({"delete", "document", "(p;w)b.txt"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_FALSE(LifeStore::Exists(work + "b.tx_"));
  EXPECT_FALSE(LifeStore::Exists(work + "b.tx$"));
  // Creating and locking the same name again shows that nothing of the old lock stands in the way.
  run = store.Run({"create", "document", "(p;w)b.txt"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  run = store.Run({"lock", "document", "(p;w)b.txt"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
}

TEST(LockRefusals, TheStoresOwnerChangesAttributesOfAReleasedVersion) {
  if (!CanSwitchUsers()) GTEST_SKIP() << "needs setpriv and root";
  LifeStore store;
  store.MakeProductWithWork("p", {});
  ASSERT_EQ(store.Run({"create", "document", "(p;w)vba.oaf"}).exit_code, 0);
  // Set before the release, so the later put adds k2 to a document that already has an attribute.
  ASSERT_EQ(store.Run({"put", "attribute", "(p;w)vba.oaf", "k", "v"}).exit_code, 0);
  ASSERT_EQ(store.Run({"release", "product", "p", "w", "r1"}).exit_code, 0);
  // The iterator yields what lies below the root but not the root itself, which is why that gets
  // its own chown. lchown changes a link rather than the file it points to.
  for (const auto& entry : fs::recursive_directory_iterator(store.Root()))
    ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chown(store.Root().c_str(), kNobody, kNobody), 0);
  chmod(store.Root().c_str(), 0755);
  const std::map<std::string, std::string> before = Snapshot(store.Root());

  // Run as the new owner and not as root, whom write-protected modes would not stop.
  CommandRun run = store.RunAs(kNobody, {"put", "attribute", "(p;r1)vba.oaf", "k2", "v2"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  run = store.RunAs(kNobody, {"get", "attribute", "(p;r1)vba.oaf", "k2"});
  EXPECT_EQ(run.output, "v2\n");
  run = store.RunAs(kNobody, {"delete", "attribute", "(p;r1)vba.oaf", "k2"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  // The same files as before, and the store as protected as it was.
  std::map<std::string, std::string> after = Snapshot(store.Root());
  // Equal counts, together with every earlier path still being present, mean the same set of
  // files. Their bytes are not compared.
  EXPECT_EQ(after.size(), before.size());
  for (const auto& [path, bytes] : before) EXPECT_TRUE(after.count(path)) << "gone: " << path;
  // 0222 selects the write bits of owner, group and others: 0555 gives 0, while 0755 would give
  // 0200 and fail.
  EXPECT_EQ(LifeStore::Mode(store.ProductDir("p")) & 0222, 0u);
  EXPECT_EQ(LifeStore::Mode(store.ProductDir("p") + "vba.1") & 0222, 0u);
}

}  // namespace
