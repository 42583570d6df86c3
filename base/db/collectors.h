// The visitors that the questions of the system pass to CilSearch: each
// gathers a list of texts that its user takes at the end (TakeResult).
//
// Every collector remembers the product references it has answered with
// CIL_TAKE, so a search follows each reference once per collector: the walk
// stays finite on cyclic references and linear in the number of records.
// Names compare ignoring case.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/db/cil_search.h"

class NameCollector : public CilVisitor {
 public:
  // CIL_TAKE, and the name noted, for a product reference not seen yet.
  int AddReference(const CilCursor& cursor);
  // The result list, moved out; RecordPathCollector sorts it first.
  virtual std::vector<std::string> TakeResult() { return std::move(result_); }
  const std::vector<std::string>& Result() const { return result_; }

 protected:
  // Appends the text unless the result holds it (ignoring case).
  bool AddOnce(std::string_view text);
  bool InResult(std::string_view text) const;

  std::vector<std::string> result_;

 private:
  std::unordered_set<std::string> references_;  // folded
  std::unordered_set<std::string> in_result_;   // folded
};

// The versions that use a given product version: "product;version;W;" for a
// work version, "product;version;R;" otherwise, each handed to Notify.
class ReferrerCollector : public NameCollector {
 public:
  ReferrerCollector(std::string_view product, std::string_view version);
  int Visit(std::string_view product, std::string_view version, const std::vector<std::string>& path_stack,
            const CilCursor& cursor) override;
  static std::string MakeItem(std::string_view product, std::string_view version, char kind);
  const std::string& VersionName() const { return version_; }

 private:
  std::string product_;
  std::string version_;
  std::string aliases_;
};

// The products that hold a record of the name.
class ParentCollector : public NameCollector {
 public:
  explicit ParentCollector(std::string_view name) : name_(name) {}
  int Visit(std::string_view product, std::string_view version, const std::vector<std::string>& path_stack,
            const CilCursor& cursor) override;

 private:
  std::string name_;
};

// The names of all records met, following references.
class RecordNameCollector : public NameCollector {
 public:
  int Visit(std::string_view product, std::string_view version, const std::vector<std::string>& path_stack,
            const CilCursor& cursor) override;
};

// The names of the records of the products searched, not following references.
class FieldCollector : public NameCollector {
 public:
  int Visit(std::string_view product, std::string_view version, const std::vector<std::string>& path_stack,
            const CilCursor& cursor) override;
};

// The products that lead to the named one.
class AncestorCollector : public NameCollector {
 public:
  explicit AncestorCollector(std::string_view name) : name_(name) {}
  int Visit(std::string_view product, std::string_view version, const std::vector<std::string>& path_stack,
            const CilCursor& cursor) override;

 private:
  std::string name_;
};

// The converted locations of all records met.
class PathCollector : public NameCollector {
 public:
  int Visit(std::string_view product, std::string_view version, const std::vector<std::string>& path_stack,
            const CilCursor& cursor) override;
};

// The location of the first record of the name; the search stops there.
class RecordPathFinder : public NameCollector {
 public:
  explicit RecordPathFinder(std::string_view name) : name_(name) {}
  int Visit(std::string_view product, std::string_view version, const std::vector<std::string>& path_stack,
            const CilCursor& cursor) override;
  const std::string& Location() const { return location_; }
  bool Found() const { return found_; }

 private:
  std::string name_;
  std::string location_;
  bool found_ = false;
};

// "name,location," for each record name, sorted ignoring case on taking.
class RecordPathCollector : public NameCollector {
 public:
  int Visit(std::string_view product, std::string_view version, const std::vector<std::string>& path_stack,
            const CilCursor& cursor) override;
  std::vector<std::string> TakeResult() override;

 private:
  std::unordered_set<std::string> names_;  // folded
};

// "name,product,product,...," : which products use each name.
class UsageCollector : public NameCollector {
 public:
  int Visit(std::string_view product, std::string_view version, const std::vector<std::string>& path_stack,
            const CilCursor& cursor) override;
  void AddUse(std::string_view name, std::string_view product);

 private:
  bool BaseListsProduct(std::string_view name);

  std::unordered_map<std::string, std::size_t> lines_;  // folded name -> line
  std::vector<std::unordered_set<std::string>> users_;  // folded products per line
  std::unordered_set<std::string> base_names_;          // folded
  bool base_read_ = false;
};
