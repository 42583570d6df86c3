// The multisite member of KVVersion: exporting a branch goes through the
// product's global attribute record, which itself makes and releases the
// branch through KVVersion; so this member stands above both, in a file of
// its own, as KVProduct's multisite members do (kv_product_multisite.cpp).
#include "objects/model/kv_product.h"
#include "objects/model/kv_version.h"
#include "objects/model/product_global_attributes.h"

void KVVersion::ExportBranch(const KVVersion& source, std::string_view branch, std::string_view site, int& flag) {
  TraceCall("ExportBranch");
  flag = 1;
  KVProductBinding product(product_, GetMessageSink());
  ProductGlobalAttributes record(*product.Product(), "", 3);
  record.ExportBranch(source.version_, branch, site, "", flag);
  if (flag == 0) record.Unload(flag);
  ClearRecord();
}
