// ViewModel: what the product view and the version view show, as rows,
// and the stamps that tell them their rows changed. The views ask it and
// fill their items from the rows; they never read the store themselves.
// StoreModel (store_model.h) reads the product database; a test gives the
// views a model of rows of its own.
//
// A question that lists rows hands them one by one to the caller's sink,
// in the order of the database, and returns when the walk is done. A row's
// texts are views into what the model holds while it reads (the record
// being read, its own buffers): they hold only during the call, so a
// caller that keeps a text copies it (into an item). The sink may ask the
// model other questions meanwhile; the row it was handed stays as it was.
// No row is allocated on its own, so a product of many documents costs
// the walk and the items, nothing more.
//
// Stamps are texts compared for equality only: a stamp that differs from
// the one taken at a fill means the rows may have changed; "" stands for
// what cannot be read now.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// A reference to the caller's function for the rows of one question: it
// is called during the question only and never kept.
template <typename Row, typename Result = void>
class RowSink {
 public:
  template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, RowSink> && std::is_invocable_r_v<Result, F&, const Row&>)
  RowSink(F&& function)  // NOLINT: made from any lambda at the call
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(function)))),
        call_([](void* object, const Row& row) -> Result {
          return (*static_cast<std::remove_reference_t<F>*>(object))(row);
        }) {}
  Result operator()(const Row& row) const { return call_(object_, row); }

 private:
  void* object_;
  Result (*call_)(void*, const Row&);
};

// One line of a product list or of a product's version.
struct EntryRow {
  enum class Kind {
    // The version the entries belong to; it comes first, before any of
    // them (name: the version, version: its number), so that a caller
    // replaces what it showed only once the version was found.
    kVersion,
    kDocument,
    kProduct,
    // A product that another product refers to.
    kProductRef,
  };
  Kind kind = Kind::kDocument;
  std::string_view name;
  // The version of the entry: a document's number, the version a product
  // is shown in.
  std::string_view version;
  // A product: its directory as the list gives it. A document: its file,
  // "" when it cannot be named.
  std::string_view path;
  // A document still being worked on (no released number).
  bool working = false;
  // A product marked in the list with '#' (overridden at the top).
  bool hash_marked = false;
};

// A version record of a product.
struct VersionRow {
  std::string_view name;
  // The line the version lies on ("w" for the work line).
  std::string_view line;
  // The version it was made from, "" for none.
  std::string_view based_on;
  // Its aliases, separated by commas.
  std::string_view aliases;
  // A work version (no release on its line).
  bool working = false;
  // The record's two flag bits (a prerelease, an archived version).
  bool flag1 = false;
  bool flag2 = false;
};

// A document's version in one version of its product.
struct DocVersRow {
  std::string_view version;
  std::string_view document;
  std::string_view number;
  // Its file, "" when it cannot be named.
  std::string_view path;
  bool working = false;
};

// A version of the parent product that binds a version of the product.
struct TagRow {
  std::string_view parent_version;
  std::string_view bound_version;
};

// A product anywhere in the lists (paths followed) and the group path it
// lies under.
struct ProductPlace {
  std::string_view name;
  std::string_view group;
};

// The site records of one product, open while the object lives.
class SiteRecords {
 public:
  virtual ~SiteRecords() = default;
  // The site of the line: 0, or -1 when the records do not say.
  virtual int BranchSite(std::string_view line, std::string& site) = 0;
};

class ViewModel {
 public:
  virtual ~ViewModel() = default;

  // The stamp of the product list.
  virtual std::string BaseStamp() = 0;
  // The stamp of the version's records ("" when the version is not there).
  virtual std::string VersionStamp(std::string_view product, std::string_view version) = 0;
  // Why the version's records cannot be read: a list that could not be
  // read on the way, named as Entries names it; "" when they can, or when
  // the version is simply not there.
  virtual std::string VersionFailure(std::string_view product, std::string_view version) = 0;
  // The stamp of the product's records; the directory is given converted.
  virtual std::string ProductStamp(std::string_view product, std::string_view directory) = 0;

  // The products and product references at the top of the list: 0, or -1
  // when the list cannot be read to its end, with why (its file and the
  // system's word) in failure, "" when it cannot say.
  virtual int TopProducts(RowSink<EntryRow> sink, std::string& failure) = 0;
  // The version's row, then its documents and products in record order:
  // 0; -1 when the product is not there, -2 when the version is not (no
  // row in either case), -3 when the version's own list cannot be read
  // (after its row). Quiet: the caller says what went wrong. A list
  // that could not be read on the way is named in failure as every reader
  // names it (its file and the system's word, a damaged one's line, text
  // and reason); "" when nothing was unreadable.
  virtual int Entries(std::string_view product, std::string_view directory, std::string_view version,
                      RowSink<EntryRow> sink, std::string& failure) = 0;
  // The file of the product's records: 0, or -1 when the name cannot be
  // one of a product.
  virtual int ProductFile(std::string_view product, std::string_view directory, std::string& file) = 0;
  // Every product in the lists until the sink answers true.
  virtual void AllProducts(RowSink<ProductPlace, bool> sink) = 0;

  // The named versions of the product in record order: 0, or -1 when the
  // product is not there, with a list that could not be read named in
  // failure as by Entries.
  virtual int Versions(std::string_view product, std::string_view directory, RowSink<VersionRow> sink,
                       std::string& failure) = 0;
  // For each version of the product that holds the document, its first
  // version of it.
  virtual void DocumentVersions(std::string_view product, std::string_view directory, std::string_view document,
                                RowSink<DocVersRow> sink) = 0;
  // For each version of the parent product that binds the product, the
  // version it binds: 0, or -1 when the parent product is not there (said
  // as a message: the one the views let through).
  virtual int Bindings(std::string_view parent_product, std::string_view product, RowSink<TagRow> sink) = 0;
  // The product that the version of the product is bound into, "" for none.
  virtual std::string ParentProduct(std::string_view product, std::string_view version) = 0;
  // The version of the product that the parent's version binds, "" for none.
  virtual std::string BoundVersion(std::string_view parent_product, std::string_view parent_version,
                                   std::string_view product) = 0;
  // The product's site records when they name a master site, else none.
  virtual std::unique_ptr<SiteRecords> Sites(std::string_view product) = 0;

  // The file of the document an identity names: 0 with its path, or -1
  // when the identity names no document with a file here. A name given
  // empty gets the file's own name. Not made quiet: what the look-up
  // reports is let through.
  virtual int DocumentFile(std::string_view identity, std::string& path, std::string& name) = 0;
};
