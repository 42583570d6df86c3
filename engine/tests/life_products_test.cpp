// Product commands run in this process (so the sanitizers see them): their
// refusals, archive versions, references, root versions and global
// documents.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/tests/life_fixture.h"

namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Product p with r1 (a.txt) released and a work version on top of it.
void ReleasedAndUpdated(LifeStore& store) {
  store.MakeProductWithWork("p", {"a.txt"});
  ASSERT_EQ(store.RunHere("release product p w r1"), 0);
  ASSERT_EQ(store.RunHere("update product p"), 0);
}

// A released copy is the working file's bytes, read-only, with its
// modification time in whole seconds; a file left at the new name by a
// release that did not finish (write-protected, other bytes) is replaced.
TEST(LifeProducts, ReleasedCopiesKeepBytesTimeAndProtection) {
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt", "big.bin"});
  std::string big;
  for (int i = 0; i < 200000; ++i) big += static_cast<char>((i * 7919 + i / 256) & 0xFF);
  const std::string work = store.WorkDir("p", "w");
  LifeStore::WriteFile(work + "big.bin", big);
  LifeStore::WriteFile(work + "a.txt", "plain\r\n");
  const struct timespec times[2] = {{1600000000, 250000000}, {1500000000, 750000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, (work + "a.txt").c_str(), times, 0), 0);
  LifeStore::WriteProtected(store.ProductDir("p") + "a.1", "left by a killed release\r\n");
  chmod((store.ProductDir("p") + "a.1").c_str(), 0444);

  std::string output;
  ASSERT_EQ(store.RunHere("release product p w r1", &output), 0) << output;
  const std::string stored = store.ProductDir("p") + "a.1";
  EXPECT_EQ(LifeStore::ReadFile(stored), "plain\r\n");
  EXPECT_EQ(LifeStore::ReadFile(store.ProductDir("p") + "big.1"), big);
  for (const std::string& file : {stored, store.ProductDir("p") + "big.1"}) {
    EXPECT_EQ(LifeStore::Mode(file) & 0222, 0u) << file << " is read-only";
    EXPECT_NE(LifeStore::Mode(file) & 0400, 0u) << file << " is readable";
  }
  struct stat status {};
  ASSERT_EQ(stat(stored.c_str(), &status), 0);
  EXPECT_EQ(status.st_mtim.tv_sec, 1500000000);
  EXPECT_EQ(status.st_mtim.tv_nsec, 0);
  EXPECT_FALSE(LifeStore::Exists(work + "a.txt")) << "the working file is gone";
  // Nothing but the stored copies and the store's own files is left.
  for (const auto& entry : std::filesystem::directory_iterator(store.ProductDir("p"))) {
    EXPECT_EQ(entry.path().filename().string().find('_'), std::string::npos) << entry.path();
  }
}

// The release reads a small document whole in one read and a larger one
// on in blocks: its copies hold every byte on either side of those sizes.
TEST(LifeProducts, ReleasedCopiesAreWholeOnEitherSideOfTheWholeRead) {
  LifeStore store;
  const size_t sizes[] = {0, 1, 4095, 4096, 4097, 65535, 65536, 65537, 131073};
  std::vector<std::string> names;
  for (size_t size : sizes) names.push_back("s" + std::to_string(size) + ".bin");
  store.MakeProductWithWork("p", names);
  const std::string work = store.WorkDir("p", "w");
  std::vector<std::string> contents;
  for (size_t size : sizes) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919 + i / 4096 + size) & 0xFF);
    LifeStore::WriteFile(work + "s" + std::to_string(size) + ".bin", bytes);
    contents.push_back(std::move(bytes));
  }
  std::string output;
  ASSERT_EQ(store.RunHere("release product p w r1", &output), 0) << output;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    EXPECT_EQ(LifeStore::ReadFile(store.ProductDir("p") + "s" + std::to_string(sizes[i]) + ".1"), contents[i])
        << sizes[i];
  }
}

TEST(LifeProducts, Refusals) {
  LifeStore store;
  ReleasedAndUpdated(store);
  ASSERT_EQ(store.RunHere("prerelease product p w pre"), 0);
  LifeStore::WriteFile(store.Root() + "rq", "");
  struct Case {
    std::string line;
    std::string message;
  } cases[] = {
      {"create product p " + store.Root(), "create product: product already exists: p"},
      {"create product p-1 " + store.Root(), "create product: illegal product name: p-1"},
      {"delete product p", "delete product: product is not empty: p"},
      {"delete product x r1", "delete product: unknown product: x"},
      {"delete2 product p w", "delete2 product: version is not released: (p;w)"},
      {"copy product p pre " + store.Root() + "out", "copy product: is a prerelease version: pre"},
      {"update product p main2 r1", "update product: illegal name for line of development: main2"},
      {"update product p q nothere", "update product: unknown version: (p;nothere)"},
      {"update product p q pre", "update product: is a prerelease version: pre"},
      {"prerelease product p w pre2", "prerelease product: a prerelease version already exists: pre"},
      {"prerelease product p x pre3", "prerelease product: line of development does not exist: x"},
      {"prerelease product p w r1", "prerelease product: release version already exists: r1"},
      {"release product p w r2", "release product: a prerelease version exists: pre"},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(store.RunHere(c.line, &output), -1) << c.line;
    EXPECT_TRUE(Has(output, c.message)) << c.line << "\n" << output;
  }
  // A directory that holds anything under the product's name is refused.
  const std::string other = store.Root() + "other/";
  LifeStore::WriteFile(other + "placeholder", "");
  std::filesystem::create_directories(other + "rq");
  LifeStore::WriteFile(other + "rq/x", "");
  std::string output;
  EXPECT_EQ(store.RunHere("create product q " + other, &output), -1);
  EXPECT_TRUE(Has(output, "create product: directory is not empty: " + other)) << output;
}

// A line's work version lives in the folder of the line's name and the
// product's, and the product's versions in "r" and its name: a line named r,
// in either case, would share the version list's file, which the next
// command then read as a damaged work list. It is refused with the store
// left as it was, and every command still reads it.
TEST(LifeProducts, ALineNamedLikeTheProductsStoreFolderIsRefused) {
  LifeStore store;
  ReleasedAndUpdated(store);
  ASSERT_EQ(store.RunHere("release product p w r2"), 0);
  const std::string before = LifeStore::ReadFile(store.ProductFile("p"));
  for (const char* line : {"r", "R"}) {
    std::string output;
    EXPECT_EQ(store.RunHere(std::string("update product p ") + line, &output), -1) << line;
    EXPECT_TRUE(Has(output, std::string("update product: illegal name for line of development: ") + line +
                                " (its work version's folder would be the product's store folder)"))
        << output;
    EXPECT_EQ(LifeStore::ReadFile(store.ProductFile("p")), before) << line;
  }
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"show", "all"}, {"check", "all"}, {"update", "product", "p", "rr"}, {"show", "all"}}) {
    const CommandRun run = store.Run(words);
    EXPECT_EQ(run.exit_code, 0) << words[0] << " " << words[1] << "\n" << run.output;
  }
}

// Every file under a folder with its bytes, by path.
std::map<std::string, std::string> TreeBytes(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[entry.path().string()] = LifeStore::ReadFile(entry.path().string());
  }
  return files;
}

// Products and work versions at one place share its folders: "r" and the
// product's name for its store, the line's name and the product's for a
// work version. A name that differs only in case finds the same folder, and
// so does a place reached in another case, through a link, "./" or "..".
// A line or a product whose folder another already keeps would overwrite
// that one's list; it is refused with the store left as it was, and every
// command still reads the store.
TEST(LifeProducts, AFolderAnotherProductOrWorkVersionKeepsIsRefused) {
  LifeStore store;
  const std::string root = store.Root();
  for (const char* product : {"p", "xp", "b", "ab"}) {
    ASSERT_EQ(store.RunHere(std::string("create product ") + product + " " + root), 0) << product;
  }
  ASSERT_EQ(store.RunHere("update product p w"), 0);
  ASSERT_EQ(store.RunHere("update product b wa"), 0);
  ASSERT_EQ(store.RunHere("update product p rz"), 0);
  // Product m at docs/manual, and beside it products placed there under
  // other spellings, each with a release; m has a work version on line rq.
  const std::string place = root + "docs/manual/";
  std::filesystem::create_directories(place);
  std::filesystem::create_directory_symlink(place, root + "link");
  const std::pair<const char*, std::string> spellings[] = {
      {"x", root + "docs/MANUAL"}, {"y", root + "link"}, {"z", root + "docs/./manual"}, {"v", root + "docs/../docs/manual"}};
  ASSERT_EQ(store.RunHere("create product m " + place), 0);
  ASSERT_EQ(store.RunHere("update product m rq"), 0);
  for (const auto& [letter, spelled] : spellings) {
    const std::string product = letter + std::string("m");
    ASSERT_EQ(store.RunHere("create product " + product + " " + spelled), 0) << spelled;
    ASSERT_EQ(store.RunHere("update product " + product), 0) << spelled;
    ASSERT_EQ(store.RunHere("create document (" + product + ";w)x.txt"), 0) << spelled;
    LifeStore::WriteFile(place + "w" + product + "/x.txt", "text of x.txt\r\n");
    ASSERT_EQ(store.RunHere("release product " + product + " w x1"), 0) << spelled;
  }
  const std::string line = "illegal name for line of development: ";
  struct Case {
    std::string command;
    std::string message;
  };
  std::vector<Case> cases = {
      {"update product p rx", "update product: " + line + "rx (its work version's folder rxp is the store folder of product xp)"},
      {"update product p RX", "update product: " + line + "RX (its work version's folder RXp is the store folder of product xp)"},
      {"update product ab w", "update product: " + line + "w (its work version's folder wab is the folder of work version (b;wa))"},
      {"update product ab W", "update product: " + line + "W (its work version's folder Wab is the folder of work version (b;wa))"},
      {"update product p W", "update product: " + line + "W (its work version's folder Wp is the folder of work version (p;w))"},
      {"create product zp " + root, "create product: illegal product name: zp (its store folder rzp is the folder of work version (p;rz))"},
      {"create product ZP " + root, "create product: illegal product name: ZP (its store folder rZP is the folder of work version (p;rz))"},
  };
  for (const auto& [letter, spelled] : spellings) {
    const std::string product = letter + std::string("m");
    cases.push_back({"update product m r" + std::string(letter),
                     "update product: " + line + "r" + letter + " (its work version's folder r" + product +
                         " is the store folder of product " + product + ")"});
    cases.push_back({"create product qm " + spelled,
                     "create product: illegal product name: qm (its store folder rqm is the folder of work version (m;rq))"});
  }
  // A work folder that is itself a link to another's folder.
  std::filesystem::create_directory_symlink(root + "rxp", place + "rlm");
  cases.push_back({"update product m rl", "update product: " + line +
                                              "rl (its work version's folder rlm is the store folder of product xp)"});
  const std::map<std::string, std::string> before = TreeBytes(root);
  for (const Case& refused : cases) {
    std::string output;
    EXPECT_EQ(store.RunHere(refused.command, &output), -1) << refused.command;
    EXPECT_TRUE(Has(output, refused.message)) << refused.command << "\n" << output;
    EXPECT_EQ(TreeBytes(root), before) << refused.command;
  }
  // Neighbouring names that keep no one's folder are taken as before.
  for (const char* command :
       {"update product ab wx", "update product xp w", "create document (xp;w)a.txt", "update product m rw"}) {
    std::string output;
    EXPECT_EQ(store.RunHere(command, &output), 0) << command << "\n" << output;
  }
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"show", "all"}, {"check", "all"}, {"show", "versions", "xp"}, {"show", "versions", "xm"}}) {
    const CommandRun run = store.Run(words);
    EXPECT_EQ(run.exit_code, 0) << words[0] << " " << words[1] << "\n" << run.output;
    if (words.back() == "xm") {
      EXPECT_TRUE(Has(run.output, "x1")) << run.output;
    }
  }
  // A folder the lists name that is gone from the disk keeps nothing.
  std::filesystem::remove_all(root + "wab");
  std::string output;
  EXPECT_EQ(store.RunHere("update product ab w", &output), 0) << output;
}

// A work folder that holds no version list is no one's: what a user keeps
// there (a release leaves the files it does not store) stays as it is, and
// update product names it as it takes the folder.
TEST(LifeProducts, AWorkFolderWithoutAListIsTakenAndWhatItHoldsNamed) {
  LifeStore store;
  ASSERT_EQ(store.RunHere("create product p " + store.Root()), 0);
  const std::string work = store.WorkDir("p", "w");
  std::filesystem::create_directories(work + "notes");
  LifeStore::WriteFile(work + "draft.txt", "IDEAS\n");
  LifeStore::WriteFile(work + "install.BAK", "old text\r\n");
  ASSERT_EQ(::mkfifo((work + "pipe").c_str(), 0600), 0);
  const std::map<std::string, std::string> before = TreeBytes(work);
  std::string output;
  ASSERT_EQ(store.RunHere("update product p", &output), 0) << output;
  EXPECT_TRUE(Has(output, "update product: " + work +
                              ": taken for work version (p;w) with what it holds: draft.txt, install.BAK, notes/, pipe"))
      << output;
  std::map<std::string, std::string> after = TreeBytes(work);
  for (const auto& [path, bytes] : before) EXPECT_EQ(after[path], bytes) << path;
  struct stat status {};
  EXPECT_TRUE(::lstat((work + "pipe").c_str(), &status) == 0 && S_ISFIFO(status.st_mode));
  EXPECT_EQ(store.RunHere("create document (p;w)a.txt"), 0);
  EXPECT_TRUE(Has(LifeStore::ReadFile(store.WorkFile("p", "w")), "$a.txt;"));
}

// A file at a folder's list name that the store's reader does not take as
// a list, or that is no regular file, is someone's: update product and
// create product refuse the folder, naming the file and why, and the file
// (and what a link names) stays as it was. A list no product names is
// taken as before.
TEST(LifeProducts, AFolderWhoseListIsNoListIsRefused) {
  struct Case {
    const char* what;
    std::string reason;  // empty: taken
  } cases[] = {
      {"notes", "(Illegal format in file "},
      {"empty", "(Unable to read file "},
      {"link", "(not a regular file: a symbolic link)"},
      {"fifo", "(not a regular file: a FIFO)"},
      {"folder", "(not a regular file: a folder)"},
      {"list", ""},
  };
  for (const bool create : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(create ? "create product: " : "update product: ") + c.what);
      LifeStore store;
      ASSERT_EQ(store.RunHere("create product p " + store.Root()), 0);
      ASSERT_EQ(store.RunHere("update product p w"), 0);
      ASSERT_EQ(store.RunHere("create document (p;w)a.txt"), 0);
      const std::string list = store.WorkFile("p", "w");
      // The folder is a line's of p, or the store folder of product u.
      const std::string folder = create ? store.ProductDir("u") : store.WorkDir("p", "u");
      const std::string file = folder + "cil.cil";
      std::filesystem::create_directories(folder);
      const std::string kind = c.what;
      if (kind == "notes") LifeStore::WriteFile(file, "my notes\n");
      if (kind == "empty") LifeStore::WriteFile(file, "");
      if (kind == "link") std::filesystem::create_symlink(list, file);
      if (kind == "fifo") {
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
      }
      if (kind == "folder") {
        std::filesystem::create_directories(file);
        LifeStore::WriteFile(file + "/mine.txt", "mine\n");
      }
      if (kind == "list") LifeStore::WriteFile(file, LifeStore::ReadFile(list));
      const std::map<std::string, std::string> before = TreeBytes(store.Root());
      struct stat seen {};
      ASSERT_EQ(::lstat(file.c_str(), &seen), 0);
      std::string output;
      const int rc = store.RunHere(create ? "create product u " + store.Root() : "update product p u", &output);
      if (c.reason.empty()) {
        // create product takes no list it did not leave itself.
        EXPECT_EQ(rc, create ? -1 : 0) << output;
        if (!create) {
          EXPECT_NE(LifeStore::ReadFile(file), LifeStore::ReadFile(list)) << "the list is u's now";
        }
        continue;
      }
      EXPECT_EQ(rc, -1) << output;
      const std::string said = create ? "create product: directory is not empty: " + store.Root() + " (" + file +
                                            " is not a version list: " + c.reason.substr(1)
                                      : "update product: can not take the folder of work version (p;u): " + file +
                                            " is not a version list " + c.reason;
      EXPECT_TRUE(Has(output, said)) << output;
      EXPECT_EQ(TreeBytes(store.Root()), before);
      struct stat after {};
      ASSERT_EQ(::lstat(file.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, seen.st_ino);
      EXPECT_EQ(after.st_mode, seen.st_mode);
    }
  }
}

TEST(LifeProducts, PrereleaseThenReleaseOfThePrerelease) {
  LifeStore store;
  ReleasedAndUpdated(store);
  ASSERT_EQ(store.RunHere("prerelease product p w pre"), 0);
  std::string main = LifeStore::ReadFile(store.ProductFile("p"));
  EXPECT_TRUE(Has(main, "+w-r1-pre--1\r\n$a.txt;1--1\r\n+w--r1\r\n")) << main;
  EXPECT_TRUE(Has(main, "+w-pre-\r\n")) << main;
  ASSERT_EQ(store.RunHere("release product p pre r2"), 0);
  main = LifeStore::ReadFile(store.ProductFile("p"));
  EXPECT_TRUE(Has(main, "+w-r1-r2\r\n$a.txt;1--1\r\n")) << main;
  EXPECT_TRUE(Has(main, "+w-r2-\r\n")) << main;
  EXPECT_TRUE(LifeStore::Exists(store.WorkDir("p", "w"))) << "the work version goes on";
}

TEST(LifeProducts, DeleteVersionsArchiveAndWholeProduct) {
  LifeStore store;
  ReleasedAndUpdated(store);
  ASSERT_EQ(store.RunHere("create document (p;w)b.txt"), 0);
  store.WriteWorking("p", "b.txt", "b\r\n");
  ASSERT_EQ(store.RunHere("release product p w r2"), 0);
  // r2 descends from r1; deleting r1 makes r2 descend from r1's ancestor.
  ASSERT_EQ(store.RunHere("delete2 product p r1"), 0);
  std::string main = LifeStore::ReadFile(store.ProductFile("p"));
  EXPECT_TRUE(Has(main, "+w--r1--2\r\n")) << main;
  ASSERT_EQ(store.RunHere("update product p"), 0);
  ASSERT_EQ(store.RunHere("delete product p w"), 0);
  EXPECT_FALSE(LifeStore::Exists(store.WorkDir("p", "w")));
  ASSERT_EQ(store.RunHere("delete product p r1"), 0);
  main = LifeStore::ReadFile(store.ProductFile("p"));
  EXPECT_TRUE(Has(main, "+w--r2\r\n")) << main;
  ASSERT_EQ(store.RunHere("delete product p r2"), 0);
  ASSERT_EQ(store.RunHere("delete product p"), 0);
  EXPECT_FALSE(LifeStore::Exists(store.ProductDir("p")));
  EXPECT_FALSE(Has(LifeStore::ReadFile(store.BaseFile()), "%p "));
}

TEST(LifeProducts, ReleasedReferrerStopsDeletionUnlessForced) {
  LifeStore store;
  store.AddProduct("p", "", {"+w--r1", "$a.txt;1--1"});
  store.AddProduct("q", "", {"+w--q1", "%p " + store.Root() + " r1 "});
  std::string output;
  EXPECT_EQ(store.RunHere("delete product p r1", &output), -1);
  EXPECT_TRUE(Has(output, "delete product: parent version not a work version: (q;q1)"))
      << output;
  EXPECT_EQ(store.RunHere("delete product p r1 forced", &output), 0) << output;
  EXPECT_FALSE(Has(LifeStore::ReadFile(store.ProductFile("p")), "r1"));
}

TEST(LifeProducts, ArchiveIsReplacedByARestoredCopy) {
  LifeStore store;
  ReleasedAndUpdated(store);
  const std::string out = store.Root() + "copy";
  ASSERT_EQ(store.RunHere("copy product p r1 " + out), 0);
  ASSERT_EQ(store.RunHere("delete2 product p r1"), 0);
  std::string output;
  ASSERT_EQ(store.RunHere("restore product " + out, &output), 0) << output;
  const std::string main = LifeStore::ReadFile(store.ProductFile("p"));
  EXPECT_TRUE(Has(main, "+w-r1-\r\n+w--r1\r\n$a.txt;1--1\r\n")) << main;
}

TEST(LifeProducts, RestoredVersionFindsItsPlaceByItsDocuments) {
  LifeStore store;
  ReleasedAndUpdated(store);
  ASSERT_EQ(store.RunHere("update document (p;w)a.txt"), 0);
  ASSERT_EQ(store.RunHere("release product p w r2"), 0);
  ASSERT_EQ(store.RunHere("update product p"), 0);
  ASSERT_EQ(store.RunHere("update document (p;w)a.txt"), 0);
  ASSERT_EQ(store.RunHere("release product p w r3"), 0);
  const std::string before = LifeStore::ReadFile(store.ProductFile("p"));
  const std::string out = store.Root() + "copy";
  ASSERT_EQ(store.RunHere("copy product p r2 " + out), 0);
  ASSERT_EQ(store.RunHere("delete product p r2"), 0);
  EXPECT_TRUE(Has(LifeStore::ReadFile(store.ProductFile("p")), "+w-r1-r3\r\n"));
  std::string output;
  ASSERT_EQ(store.RunHere("restore product " + out, &output), 0) << output;
  // Between r1 and r3 again, r3 descending from it, with its own file.
  EXPECT_EQ(LifeStore::ReadFile(store.ProductFile("p")), before);
}

// The work version goes on from what is restored: it lies above the
// restored release and descends from it, also when it had no ancestor.
TEST(LifeProducts, RestoredReleaseGoesBelowItsWorkVersion) {
  LifeStore store;
  ReleasedAndUpdated(store);
  const std::string before = LifeStore::ReadFile(store.ProductFile("p"));
  const std::string out = store.Root() + "copy";
  ASSERT_EQ(store.RunHere("copy product p r1 " + out), 0);
  ASSERT_EQ(store.RunHere("delete product p r1"), 0);
  std::string output;
  ASSERT_EQ(store.RunHere("restore product " + out, &output), 0) << output;
  EXPECT_EQ(LifeStore::ReadFile(store.ProductFile("p")), before);

  // r2 is newer than the work version made on r1 after r2 went away.
  ASSERT_EQ(store.RunHere("update document (p;w)a.txt"), 0);
  ASSERT_EQ(store.RunHere("release product p w r2"), 0);
  const std::string out2 = store.Root() + "copy2";
  ASSERT_EQ(store.RunHere("copy product p r2 " + out2), 0);
  ASSERT_EQ(store.RunHere("delete product p r2"), 0);
  ASSERT_EQ(store.RunHere("update product p"), 0);
  ASSERT_TRUE(Has(LifeStore::ReadFile(store.ProductFile("p")), "+w-r1-\r\n")) << "work on r1";
  ASSERT_EQ(store.RunHere("restore product " + out2, &output), 0) << output;
  const std::string main = LifeStore::ReadFile(store.ProductFile("p"));
  EXPECT_TRUE(Has(main, "+w-r2-\r\n+w-r1-r2\r\n$a.txt;2--2\r\n+w--r1\r\n")) << main;
}

TEST(LifeProducts, NamesFromOutsideNeverBecomePaths) {
  LifeStore store;
  ReleasedAndUpdated(store);
  const std::string out = store.Root() + "copy";
  ASSERT_EQ(store.RunHere("copy product p r1 " + out), 0);
  // A copied cil file naming a document outside the store directory.
  std::string cil = LifeStore::ReadFile(out + "/cil.cil");
  const size_t at = cil.find("$a.txt");
  ASSERT_NE(at, std::string::npos);
  cil.replace(at, 6, "$../evil.txt");
  LifeStore::WriteFile(out + "/cil.cil", cil);
  ASSERT_EQ(store.RunHere("delete2 product p r1"), 0);
  std::string output;
  EXPECT_EQ(store.RunHere("restore product " + out, &output), -1);
  EXPECT_TRUE(Has(output, "restore product: illegal document name: ../evil.txt")) << output;
  EXPECT_EQ(store.RunHere("add_global_doc p ../evil.txt ''", &output), -1);
  EXPECT_TRUE(Has(output, "add_global_doc: illegal document name: ../evil.txt")) << output;
  EXPECT_EQ(store.RunHere("delete document (p;w)../a.txt", &output), -1);
  EXPECT_TRUE(Has(output, "delete document: illegal document identity: (p;w)../a.txt"))
      << output;
}

TEST(LifeProducts, GlobalDocumentInEveryVersion) {
  LifeStore store;
  ReleasedAndUpdated(store);
  const std::string file = store.Root() + "global.txt";
  LifeStore::WriteFile(file, "global\r\n");
  std::string output;
  ASSERT_EQ(store.RunHere("add_global_doc p g.txt " + file, &output), 0) << output;
  const std::string stored = store.ProductDir("p") + "g.1";
  EXPECT_EQ(LifeStore::ReadFile(stored), "global\r\n");
  EXPECT_EQ(LifeStore::Mode(stored) & 0222, 0u);
  const std::string main = LifeStore::ReadFile(store.ProductFile("p"));
  EXPECT_TRUE(Has(main, "+w-Root-r1\r\n$a.txt;1--1\r\n$g.txt;1--1\r\n")) << main;
  EXPECT_TRUE(Has(main, "+w--Root\r\n$g.txt;1--1\r\n")) << main;
  EXPECT_TRUE(Has(LifeStore::ReadFile(store.WorkFile("p", "w")), "$g.txt;1--1\r\n"));
  // Already stored: not copied again; already listed: not added again.
  LifeStore::WriteFile(file, "changed\r\n");
  ASSERT_EQ(store.RunHere("add_global_doc p g.txt " + file), 0);
  EXPECT_EQ(LifeStore::ReadFile(stored), "global\r\n");
  EXPECT_EQ(LifeStore::ReadFile(store.ProductFile("p")), main);

  // a.txt holds a.1: a global a.htm takes the next number free for "a", and
  // a left-over file there is no part of it.
  const std::string a1 = LifeStore::ReadFile(store.ProductDir("p") + "a.1");
  LifeStore::WriteProtected(store.ProductDir("p") + "a.2", "left over\r\n");
  LifeStore::WriteFile(file, "page\r\n");
  ASSERT_EQ(store.RunHere("add_global_doc p a.htm " + file, &output), 0) << output;
  EXPECT_EQ(LifeStore::ReadFile(store.ProductDir("p") + "a.1"), a1);
  EXPECT_EQ(LifeStore::ReadFile(store.ProductDir("p") + "a.2"), "page\r\n");
  EXPECT_TRUE(Has(LifeStore::ReadFile(store.WorkFile("p", "w")), "$a.htm;1--2\r\n"));
  output.clear();
  ASSERT_EQ(store.RunHere("get document (p;r1)a.htm", &output), 0) << output;
  EXPECT_TRUE(Has(output, store.ProductDir("p") + "a.2")) << output;
}

// A global document whose file cannot be copied adds nothing: the product
// gets no version "Root" and its lines keep their ancestors.
TEST(LifeProducts, GlobalDocumentThatCannotBeCopiedChangesNothing) {
  LifeStore store;
  ReleasedAndUpdated(store);
  const std::string main = LifeStore::ReadFile(store.ProductFile("p"));
  const std::string work = LifeStore::ReadFile(store.WorkFile("p", "w"));
  ASSERT_FALSE(Has(main, "Root")) << main;
  const std::string missing = store.Root() + "no-such-file.txt";
  std::string output;
  EXPECT_NE(store.RunHere("add_global_doc p g.txt " + missing, &output), 0) << output;
  EXPECT_TRUE(Has(output, "add_global_doc: could not copy file: " + missing)) << output;
  EXPECT_EQ(LifeStore::ReadFile(store.ProductFile("p")), main);
  EXPECT_EQ(LifeStore::ReadFile(store.WorkFile("p", "w")), work);
  EXPECT_FALSE(LifeStore::Exists(store.ProductDir("p") + "g.1"));
  // The same command with a file there does it all.
  LifeStore::WriteFile(missing, "global\r\n");
  ASSERT_EQ(store.RunHere("add_global_doc p g.txt " + missing, &output), 0) << output;
  EXPECT_TRUE(Has(LifeStore::ReadFile(store.ProductFile("p")), "+w--Root\r\n$g.txt;1--1\r\n"));
}

}  // namespace
