// QueryPatterns: what a KVQuery value holds: the product, version, document
// and string patterns of a search and its attribute conditions, each
// condition a triple (attribute document, attribute name, value pattern).
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/values/value_holder.h"

struct AttributeCondition {
  std::string document;
  std::string attribute;
  std::string pattern;
};

class QueryPatterns final : public ScriptObject {
 public:
  using Conditions = std::deque<AttributeCondition>;

  void SetProductPattern(std::string_view pattern) { product_.assign(pattern); }
  void SetVersionPattern(std::string_view pattern) { version_.assign(pattern); }
  void SetDocumentPattern(std::string_view pattern) { document_.assign(pattern); }
  void SetStringPattern(std::string_view pattern) { string_.assign(pattern); }
  // 0, or -1 (nothing added) when the document is empty. An empty attribute
  // or value pattern stands for every one ("*"). The newest comes first.
  int AddGlobalAttrCondition(std::string_view document, std::string_view attribute, std::string_view pattern) {
    return AddCondition(global_, document, attribute, pattern);
  }
  int AddVersionAttrCondition(std::string_view document, std::string_view attribute, std::string_view pattern) {
    return AddCondition(version_conditions_, document, attribute, pattern);
  }
  std::unique_ptr<QueryPatterns> Copy() const { return std::make_unique<QueryPatterns>(*this); }
  void Clear() { *this = QueryPatterns(); }

  // Runs the query over the product database: the identities
  // "(product;version)document;id" of the matching document versions, each
  // once, sorted, into `result`. `recursive` also searches the products the
  // version references (not with a wildcard product or version pattern);
  // `maximum` > 0 stops after that many hits; `ignore_case` applies to the
  // string pattern. 0 on success (a cancelled run too, with the hits found
  // so far), else the failing step's error after its message.
  int Run(int recursive, int maximum, int ignore_case, std::vector<std::string>& result) const;

  const std::string& ProductPattern() const { return product_; }
  const std::string& VersionPattern() const { return version_; }
  const std::string& DocumentPattern() const { return document_; }
  const std::string& StringPattern() const { return string_; }
  const Conditions& GlobalConditions() const { return global_; }
  const Conditions& VersionConditions() const { return version_conditions_; }

 private:
  static int AddCondition(Conditions& list, std::string_view document, std::string_view attribute,
                          std::string_view pattern) {
    if (document.empty()) return -1;
    list.push_front({std::string(document), std::string(attribute.empty() ? "*" : attribute),
                     std::string(pattern.empty() ? "*" : pattern)});
    return 0;
  }

  std::string product_;
  std::string version_;
  std::string document_;
  std::string string_;
  Conditions global_;
  Conditions version_conditions_;
};
