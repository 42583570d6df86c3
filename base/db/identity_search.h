// A search over the document versions whose identities match a pattern
// "(product;version)path;id", each part of which may hold "*" and "?".
//
// Life of a search: made with the cancel check of its creator, started once
// with a pattern (Start), stepped with Next or NextContaining until they
// answer non-zero, and destroyed, which closes the cursor's files. A search
// whose Start failed yields nothing.
//
// The walk chooses a product, then its versions, then their document
// version records, in file order. Patterns are compared in lower case: a
// version is taken when no version part is given, when its name equals the
// part, when the part is one of its aliases, or when its name matches the
// part as a wildcard. With neither a version part nor an id part the
// product's current version is searched.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/db/cil_cursor.h"
#include "base/names/identity_text.h"

class IdentitySearch {
 public:
  // Answers true when the search is to end; asked before every step.
  using CancelCheck = std::function<bool()>;
  // Answers whether the conditions of a search hold for a product (index 0,
  // version empty) or one of its versions (index 1). Without one they hold.
  using ConditionCheck = std::function<bool(int index, std::string_view product, std::string_view version)>;
  // Reads one attribute of an attribute document: 0 with its value, non-zero
  // when it cannot be read. The search supplies the document's identity
  // "(product;version)document;" (the version empty for the product's
  // global attributes); reading it is the caller's, which knows the engine.
  using AttributeReader =
      std::function<int(const std::string& identity, const std::string& attribute, std::string& value)>;

  explicit IdentitySearch(CancelCheck cancel = {});
  ~IdentitySearch();
  IdentitySearch(const IdentitySearch&) = delete;
  IdentitySearch& operator=(const IdentitySearch&) = delete;

  void SetConditions(ConditionCheck conditions) { conditions_ = std::move(conditions); }
  // Adds the condition "attribute of document matches pattern" to the tree
  // of the index (0 the product's global attributes, 1 the version's); all
  // conditions of a tree must hold. The reader reads them, with reports
  // caught silently (a missing attribute only means the condition fails).
  void AddCondition(int index, std::string_view document, std::string_view attribute, std::string_view pattern);
  void SetAttributeReader(AttributeReader reader) { reader_ = std::move(reader); }

  // 0; -1 after "%s: illegal document number: %s" (context, pattern) for a
  // pattern that does not parse; the product look-up's failure when the
  // pattern names one product without a wildcard.
  int Start(const char* context, std::string_view pattern);
  // After a failed Start: true when the one product the pattern names was
  // not found (the look-up itself says nothing), with its name.
  bool ProductMissing() const { return product_missing_; }
  const std::string& Product() const { return pattern_.product; }
  // The identity of the next matching document version: 0; -1 at the end
  // (and on a read error); -2 when the cancel check ended the search.
  int Next(std::string& out);
  // The same for document versions whose stored file holds the text
  // (`ignore_case` passed on to the file search).
  int NextContaining(std::string_view text, std::string& out, int ignore_case = 0);
  // Whether a file the search had to read could not be read (reported):
  // the end it came to is then no complete answer.
  bool ReadFailed() const { return read_failed_; }

 private:
  enum class Step { kProduct, kVersions, kDocuments, kEnd };

  bool Cancelled() const { return cancel_ && cancel_(); }
  bool ConditionsHold(int index, std::string_view version) const;
  // Positions on the next product to search; false at the end.
  bool ChooseProduct();
  bool VersionTaken() const;
  bool DocumentTaken() const;

  // Conditions on one attribute document, in the order they were added;
  // documents named twice share one entry.
  struct ConditionDocument {
    std::string document;
    std::vector<std::pair<std::string, std::string>> attributes;  // name, value pattern
  };
  bool TreeHolds(int index, std::string_view version) const;

  CancelCheck cancel_;
  ConditionCheck conditions_;
  AttributeReader reader_;
  std::vector<ConditionDocument> trees_[2];
  CilCursor cursor_;
  VersionSpec pattern_;
  std::string stem_;
  std::string extension_;
  std::string version_pattern_;
  std::string product_;
  bool single_product_ = false;
  bool product_missing_ = false;
  bool product_used_ = false;
  bool read_failed_ = false;
  Step step_ = Step::kEnd;
};
