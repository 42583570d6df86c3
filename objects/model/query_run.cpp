// Running a KVQuery: an identity search per product and version, and with
// a recursive query the same search over every product the version
// references, the hits gathered once each and sorted.
#include <algorithm>
#include <set>
#include <unordered_set>
#include <utility>

#include "base/db/cil_cursor.h"
#include "base/db/identity_search.h"
#include "base/text/cstr.h"
#include "engine/attributes/attribute_file_access.h"
#include "engine/cil/product_checks.h"
#include "objects/model/query_observer.h"
#include "objects/model/query_patterns.h"

namespace {

QueryObserver* g_observer = nullptr;

std::string Lower(std::string_view text) {
  std::string lower(text);
  cstr_ToLower(lower);
  return lower;
}

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// "(P;V)document", the version left out when empty: the pattern of one
// search and the text the observer announces.
std::string DisplayText(std::string_view product, std::string_view version, std::string_view document) {
  std::string text = "(" + std::string(product);
  if (!version.empty()) text += ";" + std::string(version);
  text += ")";
  text += document.empty() ? std::string_view("*.*") : document;
  return text;
}

// The version a product's entry names as current; false after the
// product look-up's message or when it names none that exists.
bool CurrentVersion(std::string_view product, std::string& version) {
  static const char kContext[] = "show currentversion";
  CilCursor cursor;
  if (cmd_FindProduct(kContext, product, cursor, false) != 0) return false;
  version = std::string(cursor.ProductEntry().ProductVersion());
  return cmd_FindVersion(kContext, version, cursor) == 0;
}

// The products (name, version) that the version's records name; false when
// the product or the version is not found.
bool ReferencedProducts(std::string_view product, std::string_view version,
                        std::vector<std::pair<std::string, std::string>>& products) {
  static const char kContext[] = "show products";
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cmd_FindProduct(kContext, product, cursor, false) != 0) return false;
  if (cmd_FindVersion(kContext, version, cursor) != 0) return false;
  while (cursor.NextEntry() == 0) {
    if (cursor.Entry().IsEntry()) products.emplace_back(std::string(cursor.Entry().EntryName()), cursor.EntryVersion());
  }
  return true;
}

// One run: the hit count against the limit, and the result gathered
// without repeats.
class QueryRun {
 public:
  QueryRun(const QueryPatterns& query, int maximum, int ignore_case, std::vector<std::string>& result)
      : query_(query), limit_(maximum > 0 ? maximum : -1), ignore_case_(ignore_case), result_(result) {}

  int Search(const std::string& product, const std::string& version, bool recursive);

 private:
  bool LimitReached() const { return limit_ >= 0 && hits_ >= limit_; }
  // The observer's stop ends the whole run, not only the search in hand.
  bool Cancelled() {
    if (g_observer == nullptr || g_observer->IsCancelled() == 0) return false;
    limit_ = 0;
    return true;
  }
  void Add(std::string identity);

  const QueryPatterns& query_;
  int limit_;
  int hits_ = 0;
  int ignore_case_;
  std::vector<std::string>& result_;
  std::unordered_set<std::string> found_;
  // Product references may form a cycle: each (product, version) is
  // searched once, names compared ignoring case as the database does.
  std::set<std::pair<std::string, std::string>> searched_;
};

void QueryRun::Add(std::string identity) {
  if (!found_.insert(identity).second) return;
  result_.push_back(std::move(identity));
  ++hits_;
  if (g_observer != nullptr) g_observer->Step(hits_);
}

int QueryRun::Search(const std::string& product, const std::string& version, bool recursive) {
  if (LimitReached()) return 0;
  if (!searched_.emplace(Lower(product), Lower(version)).second) return 0;
  IdentitySearch search([this] { return Cancelled(); });
  const int started = search.Start("KVQuery::KVQuery", DisplayText(product, version, query_.DocumentPattern()));
  if (started != 0) return started;
  for (const AttributeCondition& c : query_.GlobalConditions()) search.AddCondition(0, c.document, c.attribute, c.pattern);
  for (const AttributeCondition& c : query_.VersionConditions()) search.AddCondition(1, c.document, c.attribute, c.pattern);
  search.SetAttributeReader([](const std::string& identity, const std::string& attribute, std::string& value) {
    value.clear();
    return cmd_GetAttribute("KVQuery::KVQuery", identity, attribute, &value, 63);
  });
  const std::string& text = query_.StringPattern();
  std::string identity;
  while (!LimitReached() &&
         (text.empty() ? search.Next(identity) : search.NextContaining(text, identity, ignore_case_)) == 0) {
    Add(std::move(identity));
  }
  if (!recursive || product.empty() || version.empty()) return 0;
  std::vector<std::pair<std::string, std::string>> products;
  if (!ReferencedProducts(product, version, products)) return 0;
  for (const auto& [name, referenced] : products) {
    const int rc = Search(name, referenced, true);
    if (rc != 0) return rc;
  }
  return 0;
}

}  // namespace

QueryObserver* SetQueryProgressHook(QueryObserver* observer) { return std::exchange(g_observer, observer); }

QueryObserver* GetQueryProgressHook() { return g_observer; }

int QueryPatterns::Run(int recursive, int maximum, int ignore_case, std::vector<std::string>& result) const {
  result.clear();
  const std::string product = product_.empty() ? std::string("*") : product_;
  std::string version = version_;
  bool deep = recursive != 0;
  if (deep) {
    if (HasWildcard(product) || (!version.empty() && HasWildcard(version))) {
      deep = false;
    } else if (version.empty() && !CurrentVersion(product, version)) {
      return -1;
    }
  }
  const std::string announcement =
      (deep ? "Recursive search " : "Searching ") + DisplayText(product, version, document_);
  QueryObserver* observer = g_observer;
  if (observer != nullptr) observer->Begin(announcement, "KVQuery");
  QueryRun run(*this, maximum, ignore_case, result);
  const int rc = run.Search(product, version, deep);
  if (rc == 0) std::sort(result.begin(), result.end());
  if (observer != nullptr) observer->End();
  return rc;
}
