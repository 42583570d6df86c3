// Walks over the product database that let a visitor look at every product
// entry and product reference met, and steer the walk with its answer.
//
// A visitor is made on the stack for one question, passed to one search
// call, and its result taken at the end. Each search call uses cursors of
// its own, so searches can be nested. Products that cannot be opened add
// nothing (the cursor has reported bad files); no search fails.
//
// Lists of products are texts: a product item is "name,directory," (the
// directory of its store, "" to find it by name), a version item
// "name;version;,directory,".
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CilCursor;

// What a visitor answers, as bits.
enum : int {
  CIL_TAKE = 1,          // add the record's product to the result (searched next)
  CIL_NEXT_VERSION = 2,  // go on with the next version
  CIL_STOP = 4,          // stop the search of this product
};

// Receives the texts a visitor hands on; a non-zero answer stops the search.
class CilReceiver {
 public:
  virtual ~CilReceiver() = default;
  virtual int Receive(std::string_view text) = 0;
};

class CilVisitor {
 public:
  virtual ~CilVisitor() = default;
  // Looks at the cursor's entry record, met in the given product and version
  // (both "" for the base file), below the products of the path stack.
  virtual int Visit(std::string_view product, std::string_view version, const std::vector<std::string>& path_stack,
                    const CilCursor& cursor);
  // Hands the text to the receiver while the search is not stopped; the
  // receiver's answer becomes the stop flag.
  void Notify(std::string_view text);
  void SetReceiver(CilReceiver* receiver) { receiver_ = receiver; }
  int Stopped() const { return stop_; }

 protected:
  int stop_ = 0;
  CilReceiver* receiver_ = nullptr;
};

class CilSearch {
 public:
  explicit CilSearch(bool verbose = false) : verbose_(verbose) {}

  // The product items of the records the visitor took.
  std::vector<std::string> SearchProduct(std::string_view item, CilVisitor& visitor);
  void SearchEach(const std::vector<std::string>& items, CilVisitor& visitor);
  // The version items of the records the visitor took in that one version.
  std::vector<std::string> SearchVersion(std::string_view item, CilVisitor& visitor);
  void SearchEachVersion(const std::vector<std::string>& items, CilVisitor& visitor);
  // Every product of the base file, and what they lead to.
  void SearchAll(CilVisitor& visitor);
  void SearchAllVersions(CilVisitor& visitor);
  // A product and what it leads to.
  void SearchTree(std::string_view item, CilVisitor& visitor);

  // The location of the cursor's entry record, converted.
  static std::string RecordPath(const CilCursor& cursor);

 private:
  bool verbose_;
  std::vector<std::string> path_stack_;
};

// Item texts.
std::string cil_ProductItem(std::string_view name, std::string_view directory);
std::string cil_VersionItem(std::string_view name, std::string_view version, std::string_view directory);
// The first three items of a ';'-list.
void cil_SplitTriple(std::string_view text, std::string& first, std::string& second, std::string& third);
// Item n (from 1) of a list whose items each end with the separator.
std::string cil_ListItem(std::string_view list, int n, char separator = ',');
