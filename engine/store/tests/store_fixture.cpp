/*
 * Builds a throwaway product store in a new temporary directory and points CILBASE at its base
 * file while the fixture lives. Products are remembered in memory, and the base file is rewritten
 * whole from that list each time one is added. The destructor puts the variable back, drops what
 * was remembered about locations and files, and removes the tree.
 */
#include "engine/store/tests/store_fixture.h"

#include "base/db/cil_location.h"
#include "base/db/cil_stream.h"
#include "base/sys/sys_env.h"
#include "base/sys/tests/outside_causes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

StoreFixture::StoreFixture() {
  std::string pattern = (fs::temp_directory_path() / "kvstoreXXXXXX").string();
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error(testcause::FileError("cannot make a temporary directory", pattern, errno));
  // mkdtemp has put the real name in place of the Xs; the slash lets the path helpers simply
  // append to the root.
  root_ = pattern + "/";
  if (const char* old = std::getenv("CILBASE")) {
    had_cilbase_ = true;
    // Copied, because the pointer from getenv need not outlive the change of the variable below.
    old_cilbase_ = old;
  }
  // Through the program's own environment table, which remembers values.
  env_Set("CILBASE", BaseFile());
  // Each store is new: nothing remembered about products of an earlier one.
  cil_ResetLocationsForTests();
  cil_ResetKeptFiles();
}

StoreFixture::~StoreFixture() {
  env_Set("CILBASE", had_cilbase_ ? old_cilbase_ : std::string());
  cil_ResetLocationsForTests();
  cil_ResetKeptFiles();
  std::error_code ec;
  // AddProduct leaves directories at 0555, from which an ordinary user cannot remove entries. Each
  // directory gets its owner bits back before the walk steps into it.
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(root_, ec);
}

std::string StoreFixture::Text(const std::vector<std::string>& lines, bool header) {
  std::string out = header ? "!Kivrasto=3,group\r\n" : "";
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

void StoreFixture::WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closed before the check, so that a failure of the last flush shows in the stream's state too.
  out.close();
  // A fixture file that did not get written fails the test later, far
  // from here: the reason is said now.
  if (!out) std::fprintf(stderr, "test set-up: %s\n", testcause::FileError("cannot write", path, errno).c_str());
}

std::string StoreFixture::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

unsigned StoreFixture::Mode(const std::string& path) {
  struct stat st {};
  // A name that cannot be examined also gives 0, so a test for absent write bits does not show
  // that the file exists.
  if (stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

void StoreFixture::WriteBase(const std::vector<std::string>& extra_lines) {
  // The extra lines are not remembered: a later AddProduct rewrites the base without them.
  std::vector<std::string> lines = extra_lines;
  for (size_t i = 0; i < products_.size(); ++i) {
    lines.push_back("%" + products_[i] + " " + root_ + " " + defaults_[i] + " ");
  }
  WriteFile(BaseFile(), Text(lines));
}

void StoreFixture::AddProduct(const std::string& name, const std::string& default_version,
                              const std::vector<std::string>& main_lines) {
  products_.push_back(name);
  defaults_.push_back(default_version);
  const std::string dir = ProductDir(name);
  fs::create_directories(dir);
  WriteFile(ProductFile(name), Text(main_lines));
  // The modes are lowered last, since an ordinary user could not create the file in a 0555
  // directory.
  chmod(ProductFile(name).c_str(), 0444);
  chmod(dir.c_str(), 0555);
  WriteBase();
}

void StoreFixture::AddWorkVersion(const std::string& product, const std::string& line,
                                  const std::vector<std::string>& lines) {
  fs::create_directories(WorkDir(product, line));
  WriteFile(WorkFile(product, line), Text(lines));
}

void StoreFixture::BuildSample() {
  AddProduct("p", "w",
             {"+w-r1-", "+w--r1-x,y", "$a.txt;1--1", "$b.doc;1--2", "%sub " + root_ + " w ",
              "+B-r1-r0--1", "$a.txt;1--1"});
  AddWorkVersion("p", "w", {"/reviewer jdoe", "$a.txt;2--", "$b.doc;1--2", "$c.txt;1--"});
}
