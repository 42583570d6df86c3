// A product store in a fresh temporary directory: the product base named by
// CILBASE, product store directories "r<name>" with their cil.cil and
// work-version directories "<line><name>", all written in CR LF the way the
// system writes them, and the store's protection (read-only files and
// product directories) applied like a real store.
#pragma once

#include <string>
#include <vector>

class StoreFixture {
 public:
  StoreFixture();
  ~StoreFixture();
  StoreFixture(const StoreFixture&) = delete;
  StoreFixture& operator=(const StoreFixture&) = delete;

  // The store's root, ending in "/"; products are located there.
  const std::string& Root() const { return root_; }
  std::string BaseFile() const { return root_ + "cilbase.cil"; }
  std::string ProductDir(const std::string& product) const { return root_ + "r" + product + "/"; }
  std::string ProductFile(const std::string& product) const {
    return ProductDir(product) + "cil.cil";
  }
  std::string WorkDir(const std::string& product, const std::string& line) const {
    return root_ + line + product + "/";
  }
  std::string WorkFile(const std::string& product, const std::string& line) const {
    return WorkDir(product, line) + "cil.cil";
  }

  // Writes the lines, each ending in CR LF, after the header line.
  static std::string Text(const std::vector<std::string>& lines, bool header = true);
  static void WriteFile(const std::string& path, const std::string& bytes);
  static std::string ReadFile(const std::string& path);
  static unsigned Mode(const std::string& path);

  // The product base listing the products (each "%<name> <root> <default> ").
  void WriteBase(const std::vector<std::string>& extra_lines = {});
  // A product with its main file (read-only, in a read-only directory) and
  // its work versions' files (writable directories).
  void AddProduct(const std::string& name, const std::string& default_version,
                  const std::vector<std::string>& main_lines);
  void AddWorkVersion(const std::string& product, const std::string& line,
                      const std::vector<std::string>& lines);

  // A store with product p: released r1, work version w on top of it (two
  // documents, one changed), and a value line in the work version's file.
  void BuildSample();

 private:
  std::string root_;
  std::vector<std::string> products_;
  std::vector<std::string> defaults_;
  std::string old_cilbase_;
  bool had_cilbase_ = false;
};
