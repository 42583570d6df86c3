// The small name-holding objects of the object model: a product, a version
// of a product, a document, a document version, and the argument carriers
// path (name and value), alias and branch. Their bindings are the elements
// of the lists KVDatabase returns and the values of the script classes; the
// name getters read the fields and cannot fail. The attribute sets and the
// server link are bound as objects without names: their holders can only
// be constructed, asked IsNull, and never copied.
#pragma once

#include <string>
#include <string_view>

#include "base/text/cstr.h"
#include "objects/model/kv_object.h"

class KVPath final : public KVObject {
 public:
  KVPath(std::string_view name, std::string_view value, ScriptBinding* owner)
      : KVObject(owner), name_(name), value_(value) {}
  const std::string& PathName() const { return name_; }
  const std::string& PathValue() const { return value_; }

 private:
  std::string name_;
  std::string value_;
};

class KVAlias final : public KVObject {
 public:
  KVAlias(std::string_view product, std::string_view version, std::string_view alias, ScriptBinding* owner)
      : KVObject(owner), product_(product), version_(version), alias_(alias) {}
  const std::string& ProductName() const { return product_; }
  const std::string& VersionName() const { return version_; }
  const std::string& AliasName() const { return alias_; }

 private:
  std::string product_;
  std::string version_;
  std::string alias_;
};

class KVBranch final : public KVObject {
 public:
  KVBranch(std::string_view product, std::string_view branch, ScriptBinding* owner)
      : KVObject(owner), product_(product), branch_(branch) {}
  const std::string& ProductName() const { return product_; }
  const std::string& BranchName() const { return branch_; }

 private:
  std::string product_;
  std::string branch_;
};

class KVPathBinding final : public ScriptBinding {
 public:
  KVPathBinding(std::string_view name, std::string_view value) {
    Bind(std::make_unique<KVPath>(name, value, this));
  }
  std::string GetPathName() const { return static_cast<const KVPath*>(Object())->PathName(); }
  std::string GetPathValue() const { return static_cast<const KVPath*>(Object())->PathValue(); }
};

class KVAliasBinding final : public ScriptBinding {
 public:
  KVAliasBinding(std::string_view product, std::string_view version, std::string_view alias) {
    Bind(std::make_unique<KVAlias>(product, version, alias, this));
  }
  const KVAlias* Alias() const { return static_cast<const KVAlias*>(Object()); }
  std::string GetProductName() const { return Alias()->ProductName(); }
  std::string GetVersionName() const { return Alias()->VersionName(); }
  std::string GetAliasName() const { return Alias()->AliasName(); }
};

class KVBranchBinding final : public ScriptBinding {
 public:
  KVBranchBinding(std::string_view product, std::string_view branch) {
    Bind(std::make_unique<KVBranch>(product, branch, this));
  }
  const KVBranch* Branch() const { return static_cast<const KVBranch*>(Object()); }
  std::string GetProductName() const { return Branch()->ProductName(); }
  std::string GetBranchName() const { return Branch()->BranchName(); }
};
