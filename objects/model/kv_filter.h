// KVFilter: a named set of key/value pairs handed to the commands that copy
// documents through a filter, which keep the %key:value% fields of the text
// up to date from them. The pairs live in the document layer's TextFilter.
#pragma once

#include <memory>
#include <string_view>

#include "base/doc/text_filter.h"
#include "objects/model/kv_object.h"

class KVFilter final : public KVObject {
 public:
  KVFilter(std::string_view name, ScriptBinding* owner) : KVObject(owner), filter_(name) {}
  // Replaces the value of the key, or adds the pair.
  void Add(std::string_view key, std::string_view value) { filter_.SetValue(key, value); }
  const TextFilter& Filter() const { return filter_; }
  TextFilter& Filter() { return filter_; }

 private:
  TextFilter filter_;
};

class KVFilterBinding final : public ScriptBinding {
 public:
  explicit KVFilterBinding(std::string_view name) { Bind(std::make_unique<KVFilter>(name, this)); }
  // Cannot fail: a binding always holds its filter.
  void Add(std::string_view key, std::string_view value) { Filter().Add(key, value); }
  // A new binding whose filter holds a copy of this filter's pairs (the
  // value of a copied script variable).
  std::unique_ptr<KVFilterBinding> GetFilter() const {
    auto copy = std::make_unique<KVFilterBinding>("");
    Filter().Filter().CopyTo(copy->Filter().Filter());
    return copy;
  }
  const KVFilter& Filter() const { return *static_cast<const KVFilter*>(Object()); }
  KVFilter& Filter() { return *static_cast<KVFilter*>(Object()); }
};
