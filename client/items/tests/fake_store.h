// A store of the items' questions made of sets and maps (store_questions.h),
// put in place of the database for the time of a test: product p (current
// version w) with the documents dnd1, dnd2, mine.txt, theirs.txt and
// free.txt, this account locking mine.txt and another theirs.txt; c and r
// working in w, r also released as r1; e without a version and without a
// named one; the labels "Docs p/c" and "Other s/t". Every question is
// counted by its name.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/doc/doc_handle.h"
#include "base/sys/sys_time.h"
#include "client/model/store_questions.h"

namespace itemtest {

class FakeStore final : public StoreQuestions {
 public:
  FakeStore() {
    working = {"p;w", "c;w", "r;w"};
    const std::set<std::string> documents = {"dnd1", "dnd2", "mine.txt", "theirs.txt", "free.txt"};
    names = {{"p;w", documents}, {"p;", documents}, {"r;w", {}}};
    locks = {{"/store/wp/mine.txt", sys_UserId()}, {"/store/wp/theirs.txt", "nobody"}};
    unlocked = {"p;w;free.txt", "p;w;mine.txt"};
    without_named_version = {"e"};
    present = {"p", "c", "e", "r"};
    labels = {"Docs p/c", "Other s/t"};
  }

  int IsWorkingVersion(std::string_view product, std::string_view version) override {
    ++asked["working"];
    return working.count(Key(product, version));
  }
  int DocumentLock(const std::string& file, std::string& owner) override {
    ++asked["lock"];
    auto it = locks.find(file);
    if (it == locks.end()) return 0;
    owner = it->second;
    return 1;
  }
  int DocumentUnlocked(std::string_view product, std::string_view version, std::string_view document) override {
    ++asked["unlocked"];
    return unlocked.count(Key(product, version) + ";" + std::string(document));
  }
  int NameIsFree(std::string_view product, std::string_view version, std::string_view document) override {
    ++asked["free"];
    auto it = names.find(Key(product, version));
    return it != names.end() && it->second.count(std::string(document)) == 0 ? 1 : 0;
  }
  int ProductWithoutNamedVersion(std::string_view product) override {
    ++asked["named"];
    return without_named_version.count(std::string(product));
  }
  int DocumentNames(std::string_view product, std::string_view version, std::set<std::string>& out) override {
    ++asked["names"];
    out.clear();
    auto it = names.find(Key(product, version));
    if (it == names.end()) return -1;
    out = it->second;
    return 0;
  }
  void ProductLabels(std::vector<std::string>& out) override {
    ++asked["labels"];
    out = labels;
  }
  std::string ConvertPath(std::string_view location) override {
    ++asked["convert"];
    return std::string(location) == "~store" ? "/store" : std::string(location);
  }
  int ProductPresent(std::string_view product, std::string_view location) override {
    ++asked["present"];
    return location == "/store" && present.count(std::string(product)) != 0 ? 1 : 0;
  }
  std::unique_ptr<DocHandle> OpenDocument(std::string_view) override {
    ++asked["open"];
    return nullptr;
  }

  static std::string Key(std::string_view product, std::string_view version) {
    return std::string(product) + ";" + std::string(version);
  }

  std::set<std::string> working;
  // By "product;version"; "product;" for its current version.
  std::map<std::string, std::set<std::string>> names;
  // By file.
  std::map<std::string, std::string> locks;
  // "product;version;document".
  std::set<std::string> unlocked;
  std::set<std::string> without_named_version;
  std::set<std::string> present;
  std::vector<std::string> labels;
  std::map<std::string, int> asked;
};

}  // namespace itemtest
