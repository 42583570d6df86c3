// Refusals as users meet them: every command a process of the console
// program on a temporary store. A refused command exits 1, says why in
// the system's words, and leaves every file and directory of the store as
// it was, byte for byte and mode for mode.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "base/db/lock.h"
#include "base/sys/sys_path.h"
#include "engine/tests/life_fixture.h"

namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Every entry under the root: a file's bytes, or "<dir>", with its mode.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> out;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string path = entry.path().string();
    const std::string mode = " mode " + std::to_string(LifeStore::Mode(path) & 07777);
    out[path] = (entry.is_directory() ? std::string("<dir>") : LifeStore::ReadFile(path)) + mode;
  }
  return out;
}

// What differs between two snapshots, one line a path.
std::string Changes(const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& after) {
  std::string out;
  for (const auto& [path, what] : before) {
    auto it = after.find(path);
    if (it == after.end()) {
      out += "gone: " + path + "\n";
    } else if (it->second != what) {
      out += "changed: " + path + "\n";
    }
  }
  for (const auto& [path, what] : after) {
    if (before.count(path) == 0) out += "new: " + path + "\n";
  }
  return out;
}

TEST(Refusals, EachSaysWhyAndTheStoreStaysAsItWas) {
  LifeStore store;
  // p: r1 released, a work version on it. m: a work version whose z.txt has
  // no working file, so its release fails after copying a.txt and c.txt.
  // e: no version at all, located where "tmp" is a file, so an update cannot
  // make its directory of temporary files. k: its cil held by another user.
  store.MakeProductWithWork("p", {"a.txt"});
  ASSERT_EQ(store.RunHere("release product p w r1"), 0);
  ASSERT_EQ(store.RunHere("update product p"), 0);
  store.MakeProductWithWork("m", {"a.txt", "c.txt"});
  ASSERT_EQ(store.RunHere("create document (m;w)z.txt"), 0);
  // n: its r1 copied out without c.txt's file, then deleted and cleaned, so
  // restoring the copy fails after storing a.txt.
  store.MakeProductWithWork("n", {"a.txt", "c.txt"});
  const std::string copy = store.Root() + "copy/";
  ASSERT_EQ(store.RunHere("release product n w r1"), 0);
  ASSERT_EQ(store.RunHere("copy product n r1 " + copy), 0);
  ASSERT_EQ(store.RunHere("delete product n r1"), 0);
  ASSERT_EQ(store.RunHere("clean product n"), 0);
  fs::remove(copy + "c.txt");
  const std::string elsewhere = store.Root() + "elsewhere/";
  fs::create_directories(elsewhere);
  ASSERT_EQ(store.RunHere("create product e " + elsewhere), 0);
  LifeStore::WriteFile(elsewhere + "tmp", "a file, not a directory\r\n");
  ASSERT_EQ(store.RunHere("create product k " + store.Root()), 0);
  std::string state;
  const std::string k_cil = store.ProductFile("k");
  {
    const mode_t mode = LifeStore::Mode(store.ProductDir("k"));
    chmod(store.ProductDir("k").c_str(), 0755);
    ASSERT_EQ(lock_Lock(k_cil, 'D', true, &state, "", "", "", "intruder"), 0) << state;
    chmod(store.ProductDir("k").c_str(), mode);
  }

  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  const Case cases[] = {
      // A failed release takes back the stored copies it made.
      {{"release", "product", "m", "w", "r1"},
       "release product: could not copy file: " + store.WorkDir("m", "w") + "z.txt"},
      {{"restore", "product", copy}, "restore product: could not copy file: " + copy + "c.txt"},
      // A failed update takes back the work directory it made.
      {{"update", "product", "e"}, "update product: can not "},
      // Control characters are part of the name the rules refuse; a quote
      // never closed is part of its word.
      {{"create", "document", "(p;w)x\ny.txt"},
       "create document: illegal document identity: (p;w)x\ny.txt"},
      {{"create", "document", "(p;w)x\ry.txt"},
       "create document: illegal document identity: (p;w)x\\x0Dy.txt"},
      {{"create", "product", "q\nz", store.Root()}, "create product: illegal product name: q\nz"},
      {{"release", "product", "p", "w", "r\n2"}, "release product: illegal release version: r\n2"},
      {{"create", "document", "(p;w)'x.txt"},
       "create document: illegal document identity: (p;w)'x.txt"},
      // Document identities are opened through the managed source.
      {{"update", "document", "(p;w)nosuch.txt"},
       "update document: unknown document: (p;w)nosuch.txt"},
      {{"delete", "document", "(p;w)"}, "delete document: illegal document identity: (p;w)"},
      {{"unupdate", "document", "(;w)a.txt"}, "unupdate document: illegal document identity: (;w)a.txt"},
      {{"release", "document", "(z;w)a.txt"}, "(z;w)a.txt; --> Unknown product: z"},
      {{"restore", "document", store.Root() + "x", "(p;w9)a.txt"},
       "(p;w9)a.txt; --> Unknown product version: w9"},
      {{"get", "document", "(p;r1)nosuch.txt"}, "get document: unknown document: (p;r1)nosuch.txt"},
      // One refusal, in the command's own words.
      {{"clean", "product", "nosuch"}, "clean product: unknown product: nosuch"},
      {{"clean", "product", "k"}, "clean product: file is locked by intruder "},
      {{"copyout", "version", "e", store.Root() + "out"}, "copyout version: unknown version: (e;)"},
  };
  for (const Case& c : cases) {
    const std::string shown = c.words[0] + " " + c.words[1] + " " + c.words[2];
    const auto before = Snapshot(store.Root());
    const CommandRun run = store.Run(c.words);
    EXPECT_EQ(run.exit_code, 1) << shown << "\n" << run.output;
    EXPECT_TRUE(Has(run.output, c.message)) << shown << ": expected \"" << c.message << "\", got\n"
                                            << run.output;
    EXPECT_FALSE(Has(run.output, "Lock failed")) << shown << "\n" << run.output;
    EXPECT_EQ(Changes(before, Snapshot(store.Root())), "") << shown;
  }
  const CommandRun clean = store.Run({"clean", "product", "k"});
  EXPECT_TRUE(Has(clean.output, ": " + k_cil)) << "the refusal names the file\n" << clean.output;
}

// Names outside Latin-1 reach the file they name: two names that differ in
// one Cyrillic letter are two files. Inside, this process holds them in the
// system's form as the program does; on the way out they become UTF-8.
TEST(Refusals, NamesOutsideLatin1NameTheirOwnFiles) {
  LifeStore store;
  const std::string src = store.Root() + "src/";
  const std::string out = store.Root() + "out/";
  fs::create_directories(src);
  fs::create_directories(out);
  LifeStore::WriteFile(src + "\xD0\xB6.txt", "zhe\r\n");  // U+0436
  LifeStore::WriteFile(src + "\xD0\xB7.txt", "ze\r\n");   // U+0437
  const char* previous = std::getenv("LC_ALL");
  const std::string saved = previous ? previous : "";
  ::setenv("LC_ALL", "C.UTF-8", 1);
  const bool utf8 = sys_SetNamesUtf8(true);
  const std::string ze = sys_FromNative(src + "\xD0\xB7.txt");
  const std::string i = sys_FromNative(src + "\xD0\xB8.txt");  // U+0438, no such file
  const CommandRun copied = store.Run({"copy", "document", ze, out});
  const CommandRun missing = store.Run({"copy", "document", i, out});
  sys_SetNamesUtf8(utf8);
  previous ? ::setenv("LC_ALL", saved.c_str(), 1) : ::unsetenv("LC_ALL");
  ASSERT_EQ(copied.exit_code, 0) << copied.output;
  EXPECT_EQ(LifeStore::ReadFile(out + "\xD0\xB7.txt"), "ze\r\n");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_TRUE(Has(missing.output, i)) << "named as given\n" << missing.output;
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"\xD0\xB7.txt"});
}

// The store's unprivileged owner meets the same name rules: a name cut at
// its line end would have made a document of another name.
TEST(Refusals, ControlCharactersInNamesAsTheStoresOwner) {
  if (access("/usr/bin/setpriv", X_OK) != 0 || geteuid() != 0) GTEST_SKIP() << "needs setpriv and root";
  LifeStore store;
  constexpr unsigned kOwner = 65534;
  ASSERT_EQ(chown(store.Root().c_str(), kOwner, kOwner), 0);
  chmod(store.Root().c_str(), 0755);
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"create", "product", "p", store.Root()}, {"update", "product", "p"}}) {
    const CommandRun run = store.RunAs(kOwner, words);
    ASSERT_EQ(run.exit_code, 0) << words[0] << ": " << run.output;
  }
  const auto before = Snapshot(store.Root());
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"create", "document", "(p;w)x\ny.txt"},
       "create document: illegal document identity: (p;w)x\ny.txt"},
      {{"create", "product", "q\rz", store.Root()}, "create product: illegal product name: q\\x0Dz"},
      {{"update", "product", "p", "l\tx"}, "update product: illegal name for line of development: l\tx"},
  };
  for (const auto& [words, message] : cases) {
    const CommandRun run = store.RunAs(kOwner, words);
    EXPECT_EQ(run.exit_code, 1) << words[2] << "\n" << run.output;
    EXPECT_TRUE(Has(run.output, message)) << run.output;
    EXPECT_EQ(Changes(before, Snapshot(store.Root())), "") << words[2];
  }
}

}  // namespace
