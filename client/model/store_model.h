// StoreModel: the views' model over the product database of this process
// (cil_BaseFileName and the product files it lists). Every question reads
// the files again: the views ask when they fill and the refresh tick asks
// for stamps, so nothing here goes stale. Questions are quiet: what the
// lower layers would report on the way is swallowed, and the views say
// what went wrong in their own words; only Bindings lets the missing
// parent product be said, and DocumentFile what its look-up reports.
//
// One object serves one coordinator. The texts a row is made of that the
// records do not hold as they are (a document's file, a number put
// together) are made in buffers of the question's own, reused from row to
// row: a sink that asks another question meanwhile leaves them alone.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "client/model/view_model.h"

class StoreModel final : public ViewModel {
 public:
  std::string BaseStamp() override;
  std::string VersionStamp(std::string_view product, std::string_view version) override;
  std::string VersionFailure(std::string_view product, std::string_view version) override;
  std::string ProductStamp(std::string_view product, std::string_view directory) override;

  int TopProducts(RowSink<EntryRow> sink, std::string& failure) override;
  int Entries(std::string_view product, std::string_view directory, std::string_view version,
              RowSink<EntryRow> sink, std::string& failure) override;
  int ProductFile(std::string_view product, std::string_view directory, std::string& file) override;
  void AllProducts(RowSink<ProductPlace, bool> sink) override;

  int Versions(std::string_view product, std::string_view directory, RowSink<VersionRow> sink,
               std::string& failure) override;
  void DocumentVersions(std::string_view product, std::string_view directory, std::string_view document,
                        RowSink<DocVersRow> sink) override;
  int Bindings(std::string_view parent_product, std::string_view product, RowSink<TagRow> sink) override;
  std::string ParentProduct(std::string_view product, std::string_view version) override;
  std::string BoundVersion(std::string_view parent_product, std::string_view parent_version,
                           std::string_view product) override;
  std::unique_ptr<SiteRecords> Sites(std::string_view product) override;
  int DocumentFile(std::string_view identity, std::string& path, std::string& name) override;

 private:
  // Where a product's site records lie ("" in no version), and the stamps
  // that answer stands on: the product list's, then each file read.
  struct SitesPlace {
    std::string base_stamp;
    std::vector<std::pair<std::string, std::string>> file_stamps;
    std::string version;
  };
  // 0 and the version holding the product's site records ("" in none),
  // or -1 when the product is not there.
  int SitesVersion(std::string_view product, std::string& version);

  // By product name in upper case.
  std::unordered_map<std::string, SitesPlace> sites_places_;
};
