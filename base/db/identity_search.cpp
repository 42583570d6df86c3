/*
 * Finds the documents whose number fits a pattern and hands them out one at a time. Start parses
 * the pattern and must succeed before Next finds anything; conditions narrow the products and
 * versions entered. Next is a state machine over one shared cursor: it chooses a product, goes
 * through its versions, then through the documents of a version, and falls back a step when a
 * level runs out. NextContaining filters the hits of Next by the text in their files.
 */
#include "base/db/identity_search.h"

#include <algorithm>

#include "base/db/cil_files.h"
#include "base/sys/files/file_search.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  cstr_ToLower(lower);
  return lower;
}

// An empty pattern matches every text.
bool Matches(std::string_view text, std::string_view pattern) {
  // Only the text is lowered here, so the pattern must be in lower case already; Start sees to
  // that by lowering the whole pattern before parsing it.
  return pattern.empty() || cstr_Match(Lower(text), pattern) != 0;
}

}  // namespace

IdentitySearch::IdentitySearch(CancelCheck cancel) : cancel_(std::move(cancel)) {}

IdentitySearch::~IdentitySearch() = default;

int IdentitySearch::Start(const char* context, std::string_view pattern) {
  // Until the pattern is parsed and a single product found, the search counts as ended: after a
  // failed Start, Next answers -1.
  step_ = Step::kEnd;
  if (pattern_.Parse(Lower(pattern)) != 0) {
    msg_ReportF(MSG_ERROR, "%s: illegal document number: %s", context, std::string(pattern));
    return -1;
  }
  stem_ = pattern_.PathStem();
  extension_ = pattern_.PathExtension();
  // A product named without '*' is looked up directly, which places the cursor on it; otherwise
  // ChooseProduct goes through the products and matches each name.
  single_product_ = !pattern_.product.empty() && pattern_.product.find('*') == std::string::npos;
  product_used_ = false;
  if (single_product_) {
    const int found = cursor_.FindProduct(pattern_.product, false);
    product_missing_ = found != 0;
    if (found != 0) return found;
  }
  step_ = Step::kProduct;
  return 0;
}

void IdentitySearch::AddCondition(int index, std::string_view document, std::string_view attribute,
                                  std::string_view pattern) {
  // Index 0 holds the conditions tested once per product, any other index those tested per
  // version. Patterns for the same document are grouped, so its identity is built once per test.
  std::vector<ConditionDocument>& tree = trees_[index == 0 ? 0 : 1];
  auto it = std::find_if(tree.begin(), tree.end(), [&](const ConditionDocument& d) { return d.document == document; });
  if (it == tree.end()) it = tree.insert(tree.end(), ConditionDocument{std::string(document), {}});
  it->attributes.emplace_back(std::string(attribute), std::string(pattern));
}

bool IdentitySearch::TreeHolds(int index, std::string_view version) const {
  const std::vector<ConditionDocument>& tree = trees_[index];
  if (tree.empty()) return true;
  // Conditions that cannot be looked up count as not met, so without a reader nothing passes a
  // tree that has any.
  if (!reader_) return false;
  // A condition that cannot be read fails; its reports are not the user's.
  SilenceScope quiet;
  std::string value;
  for (const ConditionDocument& document : tree) {
    // For product "gear", version "2" and document "spec" this gives "(gear;2)spec;"; a product
    // condition has no version and asks for "(gear;)spec;".
    const std::string identity = "(" + product_ + ";" + std::string(version) + ")" + document.document + ";";
    for (const auto& [attribute, pattern] : document.attributes) {
      if (reader_(identity, attribute, value) != 0 || cstr_Match(value, pattern) == 0) return false;
    }
  }
  return true;
}

bool IdentitySearch::ConditionsHold(int index, std::string_view version) const {
  return (!conditions_ || conditions_(index, product_, version)) && TreeHolds(index, version);
}

bool IdentitySearch::ChooseProduct() {
  for (;;) {
    if (single_product_) {
      // The one product is searched once.
      if (product_used_) return false;
      product_used_ = true;
      product_ = std::string(cursor_.ProductEntry().ProductName());
      if (!ConditionsHold(0, "")) return false;
    } else {
      if (cursor_.NextProduct() != 0) return false;
      product_ = std::string(cursor_.ProductEntry().ProductName());
      if (!Matches(product_, pattern_.product) || !ConditionsHold(0, "")) continue;
    }
    version_pattern_ = pattern_.version;
    // With neither a version nor an id in the pattern, only the version set in the product's entry
    // is searched. An id alone leaves the version pattern empty, and VersionTaken then lets every
    // version through to the conditions.
    if (version_pattern_.empty() && pattern_.id.empty()) {
      version_pattern_ = Lower(cursor_.ProductEntry().ProductVersion());
      if (version_pattern_.empty()) {
        if (!single_product_) continue;
        msg_ReportF(MSG_ERROR, "No version set for %s", product_);
        return false;
      }
    }
    return true;
  }
}

bool IdentitySearch::VersionTaken() const {
  const CilRecord& version = cursor_.Version();
  const std::string_view name = version.VersionName();
  // The pattern may be the version's name, one of its aliases, or a wildcard. The wildcard is
  // tried on the name only, not on the aliases.
  if (!version_pattern_.empty() && cstr_CompareNoCase(name, version_pattern_) != 0 &&
      !cil_NameInList(version_pattern_, version.VersionAliases()) &&
      cstr_Match(Lower(name), version_pattern_) == 0) {
    return false;
  }
  return ConditionsHold(1, name);
}

bool IdentitySearch::DocumentTaken() const {
  const CilRecord& entry = cursor_.Entry();
  if (!entry.IsDocVersion()) return false;
  if (!stem_.empty() && !Matches(entry.BaseName(), stem_)) return false;
  if (!extension_.empty() && !Matches(entry.Extension(), extension_)) return false;
  return Matches(cursor_.EntryVersion(), pattern_.id);
}

int IdentitySearch::Next(std::string& out) {
  out.clear();
  for (;;) {
    // Tested at every step, so a long stretch without hits can be cancelled too. step_ is left as
    // it is.
    if (Cancelled()) return -2;
    switch (step_) {
      case Step::kEnd:
        return -1;
      case Step::kProduct:
        step_ = ChooseProduct() ? Step::kVersions : Step::kEnd;
        break;
      case Step::kVersions:
        if (const int read = cursor_.NextVersion(); read != 0) {
          // A failed read ends this level just as its normal end does, but is remembered in
          // read_failed_ while the search goes on with the next product.
          read_failed_ = read_failed_ || read == -1;
          step_ = Step::kProduct;
        } else if (VersionTaken()) {
          step_ = Step::kDocuments;
        }
        break;
      case Step::kDocuments:
        if (const int read = cursor_.NextEntry(); read != 0) {
          read_failed_ = read_failed_ || read == -1;
          step_ = Step::kVersions;
        } else if (DocumentTaken()) {
          out = "(" + product_ + ";" + std::string(cursor_.Version().VersionName()) + ")" +
                std::string(cursor_.Entry().EntryName()) + ";" + cursor_.EntryVersion();
          // step_ stays at kDocuments, so the next call goes on with the entry after this one.
          return 0;
        }
        break;
    }
  }
}

int IdentitySearch::NextContaining(std::string_view text, std::string& out, int ignore_case) {
  for (;;) {
    const int rc = Next(out);
    if (rc != 0) return rc;
    std::string file;
    // The path is made from the records the cursor still stands on after Next, so nothing may move
    // it in between. A document without a path, or whose file does not give a clear yes, is passed
    // over.
    if (cil_DocumentPath(cursor_.ProductEntry(), cursor_.Version(), cursor_.Entry(), file) == 0 &&
        util_FileContainsText(file, text, ignore_case) == 1) {
      return 0;
    }
  }
}
