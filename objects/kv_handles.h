// The small name-holding objects that database listings hand out: a
// product, a version of a product, and a path record (name and value).
// Their bindings are the elements of the lists KVDatabase returns.
#pragma once

#include <string>
#include <string_view>

#include "objects/kv_object.h"

// Name and identity are the same text here. The constructor copies the string_view into a
// std::string, so the caller's buffer need not outlive the object.
class KVProduct final : public KVObject {
 public:
  KVProduct(std::string_view product, ScriptBinding* owner) : KVObject(owner), product_(product) {}
  std::string GetName() const override { return product_; }
  std::string GetIdentity() const override { return product_; }
  const std::string& ProductName() const { return product_; }

 private:
  std::string product_;
};

// Unlike KVProduct, this class overrides neither GetName nor GetIdentity; its two parts are read
// through ProductName and VersionName.
class KVVersion final : public KVObject {
 public:
  KVVersion(std::string_view product, std::string_view version, ScriptBinding* owner)
      : KVObject(owner), product_(product), version_(version) {}
  const std::string& ProductName() const { return product_; }
  const std::string& VersionName() const { return version_; }

 private:
  std::string product_;
  std::string version_;
};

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

// Bind runs in the constructor body, once the ScriptBinding base exists, because the new object
// takes this binding as its owner.
class KVProductBinding final : public ScriptBinding {
 public:
  KVProductBinding(std::string_view product, MessageSink* sink) : ScriptBinding(sink) {
    Bind(std::make_unique<KVProduct>(product, this));
  }
  // The unchecked cast relies on the constructor having bound a KVProduct; binding another type
  // would break it.
  const KVProduct* Product() const { return static_cast<const KVProduct*>(Object()); }
};

class KVVersionBinding final : public ScriptBinding {
 public:
  KVVersionBinding(std::string_view product, std::string_view version, MessageSink* sink) : ScriptBinding(sink) {
    Bind(std::make_unique<KVVersion>(product, version, this));
  }
  const KVVersion* Version() const { return static_cast<const KVVersion*>(Object()); }
  // Returns a copy, so the text stays usable after the binding is gone. Version() must not be null
  // here.
  std::string GetProductName() const { return Version()->ProductName(); }
  std::string GetVersionName() const { return Version()->VersionName(); }
};

class KVPathBinding final : public ScriptBinding {
 public:
  // Takes no sink, unlike the product and version bindings, so the base is default-constructed.
  KVPathBinding(std::string_view name, std::string_view value) {
    Bind(std::make_unique<KVPath>(name, value, this));
  }
  std::string GetPathName() const { return static_cast<const KVPath*>(Object())->PathName(); }
  std::string GetPathValue() const { return static_cast<const KVPath*>(Object())->PathValue(); }
};
