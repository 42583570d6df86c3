// A store made by the console program, once for the test program: product
// p (current version w) with the documents dnd1, dnd2, mine.txt,
// theirs.txt and free.txt; product c assigned to p and overridden; product
// r with the versions r1 (archived: record flag 2) and pre1 (the
// prerelease of its work version: record flag 1); product e without a version. Another account
// (uid 65534) locks theirs.txt, this account mine.txt. The base file labels
// the product paths p/c ("Docs") and s/t ("Other").
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/db/cil_location.h"
#include "base/sys/sys_env.h"
#include "base/sys/sys_state.h"
#include "base/sys/tests/tool_run.h"
#include "client/paint/tests/painter_fixture.h"
#include "client/paint/view_painter.h"

namespace itemtest {

class Store {
 public:
  Store() {
    ::chmod(tree_.Root().c_str(), 0755);
    env_ = {"CILBASE=" + BaseFile(), "KIVRASTO_ROOT=" + std::string(KV_SOURCE_DIR), "HOME=" + tree_.Root(),
            "PATH=/usr/bin:/bin"};
    work_ = tree_.Dir("work");
  }
  void Make() {
    const std::string store = tree_.Dir("store") + "/";
    for (const std::string product : {"p", "c", "r", "e"}) Console({"create", "product", product, store});
    for (const std::string product : {"p", "c", "r"}) Console({"update", "product", product});
    for (const std::string doc : {"dnd1", "dnd2", "mine.txt", "theirs.txt", "free.txt"}) {
      Console({"create", "document", "(p;w)" + doc});
      tooltest::WriteFile(store + "wp/" + doc, doc + "\n");
    }
    Console({"create", "document", "(r;w)kept.txt"});
    tooltest::WriteFile(store + "wr/kept.txt", "kept\n");
    Console({"set", "version", "p", "w"});
    Console({"set", "path", "Docs", "p/c"});
    Console({"set", "path", "Other", "s/t"});
    Console({"assign", "product", "c", "p"});
    Console({"override", "product", "c"});
    Console({"release", "product", "r", "w", "r1"});
    Console({"prerelease", "product", "r", "w", "pre1"});
    Console({"delete2", "product", "r", "r1"});
    Console({"lock", "document", "(p;w)mine.txt"});
    // The other account changes the store as its owner.
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(tree_.Root(), ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (::lchown(it->path().c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown " << it->path();
    }
    ToolRun other = tooltest::RunTool("/usr/bin/setpriv",
                                      {"--reuid=65534", "--regid=65534", "--clear-groups", KV_KIVRASTO, "lock",
                                       "document", "(p;w)theirs.txt"},
                                      env_, work_, 60);
    EXPECT_EQ(other.exit_code, 0) << other.out << other.err;
  }
  using ToolRun = tooltest::ToolRun;
  ToolRun Console(const std::vector<std::string>& words) {
    ToolRun run = tooltest::RunTool(KV_KIVRASTO, words, env_, work_, 60);
    EXPECT_EQ(run.exit_code, 0) << words[0] << " " << words[1] << ": " << run.out << run.err;
    return run;
  }
  std::string FileSpec(const std::string& identity) {
    std::string path = Console({"show", "filespec", identity}).out;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    return path;
  }
  std::string BaseFile() const { return tree_.Path("cilbase.cil"); }
  const std::string& Root() const { return tree_.Root(); }
  // This process reads the same store.
  void UseHere() const {
    sys_ResetForTests();
    cil_ResetLocationsForTests();
    env_Set("CILBASE", BaseFile());
    env_Set("HOME", tree_.Root());
    env_Set("KIVRASTO_ROOT", KV_SOURCE_DIR);
  }

 private:
  tooltest::TempTree tree_;
  std::vector<std::string> env_;
  std::string work_;
};

class StoreTest : public painttest::PainterTest {
 protected:
  static bool CanRun() { return ::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) == 0; }
  static void SetUpTestSuite() {
    store_ = new Store();
    if (CanRun()) store_->Make();
  }
  static void TearDownTestSuite() {
    delete store_;
    store_ = nullptr;
    sys_ResetForTests();
    cil_ResetLocationsForTests();
  }
  void SetUp() override {
    PainterTest::SetUp();
    if (!CanRun()) GTEST_SKIP() << "another account needs root and setpriv";
    store_->UseHere();
    painter.Init(nullptr, font.get(), char_width, char_height, top_margin, 0);
  }
  static Store* store_;
  ViewPainter painter;
};

inline Store* StoreTest::store_ = nullptr;

}  // namespace itemtest
