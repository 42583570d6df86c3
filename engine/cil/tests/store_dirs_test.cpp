/*
 * Exercises the objects that lift and restore write protection in a store, and the file helpers
 * beside them, by looking at real mode bits and directory contents. Protection objects are put in
 * inner scopes where the effect of their destructor is checked after the brace. Since root passes
 * over mode bits, the last group starts this same program again as user 65534: the outer tests
 * prepare a store and call RunAsNobody, the inner Step test does one save and judges it, and its
 * verdict comes back as the exit status.
 */
#include "engine/store/store_dirs.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/cil/cil_model.h"
#include "engine/cil/product_checks.h"
#include "engine/store/tests/capture.h"
#include "engine/store/tests/store_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

TEST(ProductDirectory, LiftOnceRestoreOnceAndOnDestruction) {
  StoreFixture store;
  store.BuildSample();
  ReportCapture capture;
  {
    ProductDirectory unknown("nothere", "", "x");
    EXPECT_EQ(unknown.LiftProtection(), -1);
    EXPECT_EQ(unknown.Remove(), -1);
  }
  {
    // The order matters: restore and remove are tried before any lift, when both must return 0 and
    // leave the directory alone. Only then is the protection lifted, and a second lift is accepted
    // as well.
    ProductDirectory dir("p", "", "x");
    EXPECT_EQ(dir.Directory(), store.ProductDir("p"));
    EXPECT_EQ(dir.RestoreProtection(), 0);  // nothing lifted: nothing done
    EXPECT_EQ(dir.Remove(), 0);             // not lifted: nothing removed
    EXPECT_TRUE(fs::exists(store.ProductDir("p")));
    EXPECT_EQ(dir.LiftProtection(), 0);
    EXPECT_NE(StoreFixture::Mode(store.ProductDir("p")) & 0200, 0u);
    EXPECT_EQ(dir.LiftProtection(), 0);
  }
  // No restore was called after the lift, so the write bits are gone because the destructor took
  // them away.
  EXPECT_EQ(StoreFixture::Mode(store.ProductDir("p")) & 0222, 0u);
  // Covers the unknown product too: its calls return -1 without a report.
  EXPECT_TRUE(capture.reports.empty()) << capture.Joined();
}

TEST(VersionDirectory, CreateKeepsAnExistingOneAsItIs) {
  StoreFixture store;
  store.BuildSample();
  ReportCapture capture;
  // An unusual state to recognise afterwards: if Create set the mode of a directory it finds, 0555
  // would not survive.
  chmod(store.WorkDir("p", "w").c_str(), 0555);
  VersionDirectory existing("p", "w", "", "x");
  EXPECT_EQ(existing.Directory(), store.WorkDir("p", "w"));
  EXPECT_EQ(existing.Create(), 0);
  EXPECT_EQ(StoreFixture::Mode(store.WorkDir("p", "w")), 0555u);
  VersionDirectory fresh("p", "B", "", "x");
  EXPECT_EQ(fresh.Create(), 0);
  EXPECT_NE(StoreFixture::Mode(store.WorkDir("p", "B")) & 0200, 0u);
  // Works straight after Create, with no lift between, whereas ProductDirectory's Remove without a
  // lift returns 0 and removes nothing.
  EXPECT_EQ(fresh.Remove(), 0);
  EXPECT_FALSE(fs::exists(store.WorkDir("p", "B")));
}

TEST(StoreFile, DeleteLiftsAndMissingCountsAsDeleted) {
  StoreFixture store;
  store.BuildSample();
  ReportCapture capture;
  const std::string path = store.WorkDir("p", "w") + "a.txt";
  StoreFixture::WriteFile(path, "text");
  chmod(path.c_str(), 0444);
  {
    // The inner scope ends the object's life, so the 0444 file must be protected again before the
    // deletion is tried.
    StoreFile file(path, "x");
    EXPECT_EQ(file.LiftProtection(), 0);
    EXPECT_NE(StoreFixture::Mode(path) & 0200, 0u);
  }
  EXPECT_EQ(StoreFixture::Mode(path) & 0222, 0u);
  StoreFile file(path, "x");
  // No LiftProtection is called on this second object; Delete copes with the read-only file by
  // itself. Repeating it on the missing file gives 0 and no report.
  EXPECT_EQ(file.Delete(), 0);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(file.Delete(), 0);
  EXPECT_TRUE(capture.reports.empty()) << capture.Joined();
}

TEST(StoreFile, AManagedIdentityNamesItsFileInTheStore) {
  StoreFixture store;
  store.BuildSample();
  StoreFixture::WriteFile(store.WorkDir("p", "w") + "c.txt", "text");
  ReportCapture capture;
  StoreFile working("(p;w)c.txt", "x");
  // Looks for the refusal right after construction and skips the test when the document layer
  // can't open such identities, so that this counts as neither passed nor failed.
  if (capture.Joined().find("managed documents cannot be opened") != std::string::npos) {
    GTEST_SKIP() << "the document layer has no managed source in this build yet";
  }
  EXPECT_EQ(working.Path(), store.WorkDir("p", "w") + "c.txt") << capture.Joined();
  EXPECT_EQ(working.Exists(), 1);
}

TEST(StoreListings, ProductDirectoriesAndDeletingFiles) {
  StoreFixture store;
  const std::string root = store.Root();
  // Only rA ends up in the list, as "A" without its leading r. rc has no cil.cil and rd is a plain
  // file; rb does have a cil.cil, but its name is in lower case and the file is not set to 0444.
  for (const char* dir : {"rA", "rb", "rc"}) fs::create_directories(root + dir);
  StoreFixture::WriteFile(root + "rA/cil.cil", "");
  chmod((root + "rA/cil.cil").c_str(), 0444);
  StoreFixture::WriteFile(root + "rb/cil.cil", "");
  StoreFixture::WriteFile(root + "rd", "");
  // The old item must vanish: the listing replaces the vector's content and does not append to it.
  std::vector<std::string> names = {"old"};
  cmd_ListProductDirectories(root, names);
  EXPECT_EQ(names, std::vector<std::string>{"A"});

  ReportCapture capture;
  // A missing directory is reported, yet the result is 0, so a caller can't learn of it from the
  // return value.
  EXPECT_EQ(cmd_DeleteDirectoryFiles(root + "nothere/", "x"), 0);
  ASSERT_EQ(capture.reports.size(), 1u);
  EXPECT_EQ(capture.reports[0].text, "x: directory not found: " + root + "nothere/");
  EXPECT_EQ(cmd_DeleteDirectoryFiles(root + "rA/", "x"), 0);
  // is_empty throws for a path that doesn't exist, so this also shows that the directory itself
  // outlives its files.
  EXPECT_TRUE(fs::is_empty(root + "rA"));
}

TEST(FileActions, MessagesNameTheAction) {
  StoreFixture store;
  ReportCapture capture;
  // Action 2 makes one level only: the parent "none" is missing, so "none/deeper" fails. Action 3
  // on a missing path fails too, unlike StoreFile's Delete.
  EXPECT_EQ(cmd_FileAction("x", store.Root() + "none/deeper", 2), -1);
  EXPECT_EQ(cmd_FileAction("x", store.Root() + "none", 3), -1);
  EXPECT_EQ(cmd_FileAction("x", store.Root() + "made", 6), 0);
  EXPECT_NE(StoreFixture::Mode(store.Root() + "made") & 0200, 0u);
  EXPECT_EQ(cmd_FileAction("x", store.Root() + "made", 2), 0);  // exists: no failure
  // An action number that has no meaning here is passed over with 0.
  EXPECT_EQ(cmd_FileAction("x", store.Root() + "made", 99), 0);
  const std::string all = capture.Joined();
  EXPECT_NE(all.find("x: can not create directory: " + store.Root() + "none/deeper"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("x: can not delete: " + store.Root() + "none"), std::string::npos) << all;
}

// --- As an unprivileged user ---------------------------------------------
//
// Root ignores the mode bits, so the refusals that protection exists for are
// shown by running this test program again as user 65534 (setpriv), with
// KV_ENGINE_AS_USER naming the step to run.

int RunAsNobody(const std::string& step, const std::string& base_file) {
  // Limits the second run to the Step test; without the filter it would run the whole program
  // again.
  const std::string filter = "--gtest_filter=AsUnprivilegedUser.Step";
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  // The new process gets these variables and nothing of the caller's environment. CILBASE leads it
  // to the fixture's store.
  std::vector<std::string> env_texts = {"KV_ENGINE_AS_USER=" + step, "CILBASE=" + base_file,
                                        "HOME=/", "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  // The pointers refer to the strings' own buffers, so env_texts must neither grow nor go away
  // before the spawn. The null added afterwards ends the list.
  for (std::string& text : env_texts) envp.push_back(text.data());
  envp.push_back(nullptr);
  const char* argv[] = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                        self.c_str(), filter.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "setpriv", nullptr, nullptr, const_cast<char* const*>(argv),
                   envp.data()) != 0) {
    return -1;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // setpriv replaces itself with the test program, so this is that program's status: 0 when its
  // expectations held. Death by a signal gives -1, as a failed spawn does.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AsUnprivilegedUser, Step) {
  const char* step = std::getenv("KV_ENGINE_AS_USER");
  if (!step) GTEST_SKIP() << "runs only inside the unprivileged-user tests";
  ReportCapture capture;
  CilModel model;
  ASSERT_EQ(model.Open("p"), 0) << capture.Joined();
  ASSERT_EQ(model.FindVersion("r1"), 0);
  ASSERT_EQ(model.AddAlias("z"), 0);
  const int saved = SaveCil(model, "alias");
  // Any step name other than "refused" takes the branch that expects the save to succeed; "owner"
  // is not tested for by name.
  if (std::string(step) == "refused") {
    EXPECT_NE(saved, 0);
    EXPECT_NE(capture.Joined().find("alias: can not set protection for: "), std::string::npos)
        << capture.Joined();
  } else {
    EXPECT_EQ(saved, 0) << capture.Joined();
  }
}

TEST(AsUnprivilegedUser, AnotherUsersStoreIsNotChanged) {
  if (access("/usr/bin/setpriv", X_OK) != 0 || geteuid() != 0) GTEST_SKIP() << "needs setpriv and root";
  StoreFixture store;
  store.BuildSample();
  // Lets the other user enter and read the store, so that the save is refused for lack of write
  // permission and not already at Open.
  chmod(store.Root().c_str(), 0755);
  const std::string before = StoreFixture::ReadFile(store.ProductFile("p"));
  // 0 means that the inner test passed, that is, that the save was refused as expected.
  EXPECT_EQ(RunAsNobody("refused", store.BaseFile()), 0);
  EXPECT_EQ(StoreFixture::ReadFile(store.ProductFile("p")), before);
  EXPECT_EQ(StoreFixture::Mode(store.ProductDir("p")) & 0222, 0u);
}

TEST(AsUnprivilegedUser, TheStoresOwnerSavesAndTheStoreStaysReadOnly) {
  if (access("/usr/bin/setpriv", X_OK) != 0 || geteuid() != 0) GTEST_SKIP() << "needs setpriv and root";
  StoreFixture store;
  store.BuildSample();
  for (const auto& entry : fs::recursive_directory_iterator(store.Root())) {
    ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
  }
  // The recursive iterator yields what lies below the root but not the root itself, so it needs
  // its own chown.
  ASSERT_EQ(chown(store.Root().c_str(), 65534, 65534), 0);
  EXPECT_EQ(RunAsNobody("owner", store.BaseFile()), 0);
  EXPECT_NE(StoreFixture::ReadFile(store.ProductFile("p")).find("+w--r1-x,y,z\r\n"),
            std::string::npos);
  EXPECT_EQ(StoreFixture::Mode(store.ProductFile("p")) & 0222, 0u);
  EXPECT_EQ(StoreFixture::Mode(store.ProductDir("p")) & 0222, 0u);
  // A save may not leave working files behind, so cil.cil has to be the only entry.
  for (const auto& entry : fs::directory_iterator(store.ProductDir("p"))) {
    EXPECT_EQ(entry.path().filename(), "cil.cil") << "left behind: " << entry.path();
  }
}

}  // namespace
