// The listing of the product database that a partial or wildcard identity
// names: products, versions and document versions.

#include <string>
#include <string_view>

#include "base/db/cil_cursor.h"
#include "base/doc/list_sources.h"
#include "base/names/identity_text.h"
#include "base/text/cstr.h"

namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  cstr_ToUpper(out);
  return out;
}

// False for an empty text, so callers that treat empty like a wildcard test for it separately.
bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// Names in the database compare without case, and so do their patterns.
bool Matches(std::string_view text, std::string_view pattern) {
  return cstr_WildMatch(Upper(text), Upper(pattern)) != 0;
}

bool SameName(std::string_view a, std::string_view b) { return cstr_CompareNoCase(a, b) == 0; }

// Splits the alias text at commas and hyphens and compares each piece as a whole name, not as a
// pattern: "A1,B2-C3" answers to A1, B2 and C3, but not to "B2-C3" or "B*".
bool HasAlias(const CilRecord& version, std::string_view name) {
  std::string_view aliases = version.VersionAliases();
  size_t start = 0;
  while (start <= aliases.size()) {
    size_t end = aliases.find_first_of(",-", start);
    if (end == std::string_view::npos) end = aliases.size();
    // Empty pieces, as in "A1,,B2" or an empty alias text, are skipped, so an empty name never
    // matches.
    if (end > start && SameName(aliases.substr(start, end - start), name)) return true;
    // After the last piece end is size(), so start becomes size() + 1 and the loop ends.
    start = end + 1;
  }
  return false;
}

// Attribute files travel with their documents and are never listed.
bool IsAttributeFile(std::string_view name) { return Matches(name, "*.oaf"); }

}  // namespace

// One walk of the database for one listing.
class ManagedListWalk {
 public:
  // Source and spec are kept by reference and must outlive the walk. The base file is set before
  // the cursor reads anything.
  ManagedListWalk(ManagedListSource& source, const VersionSpec& spec) : source_(source), spec_(spec) {
    if (!source.base_file_.empty()) cursor_.SetBaseFile(source.base_file_);
  }

  // Picks the walk from the parts of the identity. Without a document, "(A*;1.0)" lists products,
  // "(ABC;*)" the versions of ABC, and "(ABC;1.0)" the entries of that version. With a document,
  // the special cases for "*" come first and ListMatching takes the rest.
  void Run() {
    const std::string& product = spec_.product;
    const std::string& version = spec_.version;
    const std::string& document = spec_.path;
    if (document.empty()) {
      if (product.empty() || HasWildcard(product))
        ListProducts("");
      else if (version == "*")
        ListVersions("");
      else
        ListVersionEntries();
      return;
    }
    if (product.empty()) return;
    // Must precede the next case, which also accepts "(*;*)*" but would open versions and entries
    // just to learn which products hold something.
    if (product == "*" && document == "*") {
      ListProducts("*");
    } else if (product == "*" && version == "*") {
      ListProductsHolding(document);
    } else if (version == "*" && document == "*") {
      ListVersions("*");
    } else {
      ListMatching();
    }
  }

 private:
  bool Add(std::string line) { return source_.AddLine(std::move(line)); }

  // Products of the list (matching the product pattern when there is one).
  void ListProducts(const std::string& suffix) {
    while (cursor_.NextProduct() == 0) {
      const CilRecord& entry = cursor_.ProductEntry();
      if (!spec_.product.empty() && !Matches(entry.ProductName(), spec_.product)) continue;
      // With a version given, the line repeats it as typed without looking it up in the product:
      // "(A*;1.0)" gives "P(ABC;1.0)" for a product ABC. Without one, the line carries the product
      // entry's own version.
      std::string line = spec_.version.empty()
                             ? "V(" + Upper(entry.ProductName()) + ";" + Upper(entry.ProductVersion()) + ")"
                             : "P(" + Upper(entry.ProductName()) + ";" + spec_.version + ")";
      if (!Add(line + suffix)) return;
    }
  }

  void ListVersions(const std::string& suffix) {
    if (cursor_.FindProduct(spec_.product, false) != 0) return;
    std::string product = Upper(cursor_.ProductEntry().ProductName());
    while (cursor_.NextNamedVersion() == 0)
      if (!Add("V(" + product + ";" + Upper(cursor_.Version().VersionName()) + ")" + suffix)) return;
  }

  // Positions the cursor on the version of the current product that the
  // name selects: by name or alias, or the product's own version for an
  // empty or wildcard name.
  bool FindVersion(std::string_view wanted) {
    std::string name(wanted);
    // A pattern is not matched here: "(ABC;1.*)" selects the product's own version. A plain "*"
    // goes to ListVersions when no document is named.
    if (name.empty() || HasWildcard(name)) name = cursor_.ProductEntry().ProductVersion();
    while (cursor_.NextNamedVersion() == 0) {
      const CilRecord& version = cursor_.Version();
      // Returning at once leaves the cursor on this version, which the caller's NextEntry loop
      // relies on.
      if (SameName(version.VersionName(), name) || HasAlias(version, name)) return true;
    }
    return false;
  }

  void ListVersionEntries() {
    if (cursor_.FindProduct(spec_.product, false) != 0) return;
    if (!FindVersion(spec_.version)) return;
    // Built from the records, not the request, so a version asked for by an alias is listed under
    // its real name.
    std::string head =
        "(" + Upper(cursor_.ProductEntry().ProductName()) + ";" + Upper(cursor_.Version().VersionName()) + ")";
    while (cursor_.NextEntry() == 0) {
      const CilRecord& entry = cursor_.Entry();
      if (entry.IsDocVersion()) {
        if (IsAttributeFile(entry.DocName())) continue;
        if (!Add("D" + head + std::string(entry.DocName()) + ";" + cursor_.EntryVersion())) return;
      } else if (entry.IsEntry()) {
        // Such an entry names a product and version of its own, so it joins the version lines, not
        // the document lines.
        if (!Add("V(" + Upper(entry.ProductName()) + ";" + Upper(entry.ProductVersion()) + ")")) return;
      }
    }
  }

  // Every product with a document version matching the pattern in one of
  // its named versions.
  void ListProductsHolding(const std::string& pattern) {
    while (cursor_.NextProduct() == 0) {
      std::string product = Upper(cursor_.ProductEntry().ProductName());
      bool found = false;
      // Testing found first keeps the cursor from advancing after a hit, so a product is listed
      // once however many documents fit.
      while (!found && cursor_.NextNamedVersion() == 0)
        while (!found && cursor_.NextEntry() == 0) {
          const CilRecord& entry = cursor_.Entry();
          found = entry.IsDocVersion() && !IsAttributeFile(entry.DocName()) && Matches(entry.DocName(), pattern);
        }
      // The version is "*" because Run calls this only for that version; the pattern is repeated
      // as typed, as in "P(ABC;*)*.txt".
      if (found && !Add("P(" + product + ";*)" + pattern)) return;
    }
  }

  void ListMatching() {
    while (cursor_.NextProduct() == 0) {
      const CilRecord& product_entry = cursor_.ProductEntry();
      if (!Matches(product_entry.ProductName(), spec_.product)) continue;
      std::string product = Upper(product_entry.ProductName());
      while (cursor_.NextNamedVersion() == 0) {
        const CilRecord& version = cursor_.Version();
        // The version may fit as a pattern or equal a whole alias; a pattern such as "1.*" is not
        // applied to aliases.
        if (!Matches(version.VersionName(), spec_.version) && !HasAlias(version, spec_.version)) continue;
        std::string head = "(" + product + ";" + Upper(version.VersionName()) + ")";
        while (cursor_.NextEntry() == 0) {
          const CilRecord& entry = cursor_.Entry();
          if (entry.IsDocVersion()) {
            if (IsAttributeFile(entry.DocName()) || !Matches(entry.DocName(), spec_.path)) continue;
            if (!Add("D" + head + std::string(entry.DocName()) + ";" + cursor_.EntryVersion())) return;
          } else if (entry.IsEntry() && Matches(entry.ProductName(), spec_.path)) {
            // The document pattern is applied to the entry's product name here, so "(ABC;1.0)X*"
            // finds both documents and products starting with X.
            if (!Add("V(" + Upper(entry.ProductName()) + ";" + Upper(entry.ProductVersion()) + ")")) return;
          }
        }
      }
    }
  }

  ManagedListSource& source_;
  const VersionSpec& spec_;
  CilCursor cursor_;
};

// Expects a non-empty line, whose first character selects the group. Once stop_ is set, every
// later call answers false, and the walk's methods return on it.
bool ManagedListSource::AddLine(std::string line) {
  if (stop_) return false;
  if (observer_) {
    if (observer_->ShouldStop()) {
      stop_ = true;
      return false;
    }
    // Comes before the limit test, so the observer also hears of the document line that is then
    // dropped: with a limit of 2, the third one.
    observer_->Found(line.substr(1));
  }
  if (line[0] == 'D') {
    // The document lines stop at the limit; the walk goes on for nothing
    // else once it is reached.
    if (static_cast<int>(documents_.size()) >= limit_) {
      stop_ = true;
      return false;
    }
    documents_.push_back(std::move(line));
  } else {
    versions_.push_back(std::move(line));
  }
  return true;
}

// A name that does not parse fails before the earlier lines are cleared. A walk cut short still
// counts as a result: what it gathered is sorted and written.
int ManagedListSource::ResolvePath(std::string& out) {
  VersionSpec spec;
  if (spec.Parse(name()) != 0) return -1;
  versions_.clear();
  documents_.clear();
  // An earlier walk may have ended early; without this reset AddLine would refuse the first line.
  stop_ = false;
  ManagedListWalk walk(*this, spec);
  walk.Run();
  listing_Sort(versions_);
  // Sorting follows the limit, so a cut listing holds the documents found first, not the first by
  // name.
  listing_Sort(documents_);
  return listing_Write(listing_, versions_, documents_, out);
}
