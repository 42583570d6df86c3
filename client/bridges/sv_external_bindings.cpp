// SVExternalFile and SVExternalProduct: things from outside the database (a
// dropped file, a product of another site), known only by their texts.
#include <string>

#include "client/bridges/sv_bindings.h"

SvExternalFileBinding::SvExternalFileBinding(std::string_view file_spec, std::string_view label)
    : native_(std::make_unique<SvNativeExternalFile>(file_spec, label)) {}

// The copy is rebuilt from the two texts, so it owns its own native object and shares nothing with
// this binding. Only the file spec and the label travel; a field added to the native class needs
// its own line here to survive a copy.
std::unique_ptr<SvExternalFileBinding> SvExternalFileBinding::Clone() const {
  return std::make_unique<SvExternalFileBinding>(GetFilespec(), GetDataLabel());
}

std::string SvExternalFileBinding::GetFilespec() const { return native_ ? native_->file_spec : std::string(); }
std::string SvExternalFileBinding::GetDataLabel() const { return native_ ? native_->label : std::string(); }

SvExternalProductBinding::SvExternalProductBinding(std::string_view product, std::string_view version,
                                                   std::string_view root_path)
    : native_(std::make_unique<SvNativeExternalProduct>(product, version, root_path)) {}

std::unique_ptr<SvExternalProductBinding> SvExternalProductBinding::Clone() const {
  return std::make_unique<SvExternalProductBinding>(GetProductName(), GetVersionName(), GetRootpath());
}

std::string SvExternalProductBinding::GetProductName() const { return native_ ? native_->Product() : std::string(); }
std::string SvExternalProductBinding::GetVersionName() const { return native_ ? native_->Version() : std::string(); }
// The root path sits in the native object's third identity word, where the constructor put it.
std::string SvExternalProductBinding::GetRootpath() const { return native_ ? native_->Third() : std::string(); }

// Writes the form ExternalProduct_SplitText reads. The root path is not passed in but asked of a
// temporary handle for the product: "lib", "2" and a root of "/db" give "lib,2,/db".
void ExternalProduct_FormatText(std::string_view product, std::string_view version, std::string& out) {
  KVProductBinding handle(product, nullptr);
  int failed = 0;
  std::string root = handle.Call(failed, [&](KVProduct& p) { return p.ShowRootpath(failed); });
  out = std::string(product) + "," + std::string(version) + "," + root;
}

void ExternalProduct_SplitText(std::string_view text, std::string& product, std::string& version,
                               std::string& root_path) {
  // Clearing first lets the early returns leave the later parts empty. It also means text must not
  // be a view into one of the three output strings.
  product.clear();
  version.clear();
  root_path.clear();
  std::size_t first = text.find(',');
  // Without a comma, first is npos and substr takes the whole text, so "lib" gives product "lib"
  // and two empty parts.
  product = std::string(text.substr(0, first));
  if (first == std::string_view::npos) return;
  std::string_view rest = text.substr(first + 1);
  std::size_t second = rest.find(',');
  version = std::string(rest.substr(0, second));
  if (second == std::string_view::npos) return;
  // Only the first two commas separate, so a root path may hold commas itself: "lib,2,/a,b" gives
  // the root path "/a,b". A comma in the product or version would shift the parts.
  root_path = std::string(rest.substr(second + 1));
}
