// What the tests of the rooms above need of the store that they may not
// reach themselves: the product database's header line, forgetting where
// products were found (a test moves from store to store), and a product's
// site records written as the object model writes them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/db/cil_files.h"
#include "base/db/cil_location.h"
#include "objects/model/kv_product.h"

namespace modeltest {

inline std::string CilHeader() { return cil_FormatHeader(); }

inline void ForgetLocations() { cil_ResetLocationsForTests(); }

// The product's master site and the site of one of its lines.
inline void SetSites(std::string_view product, std::string_view master, std::string_view line,
                     std::string_view site) {
  KVProduct handle(product, nullptr);
  int flag = 0;
  handle.SetMasterSite(master, flag);
  ASSERT_EQ(flag, 0) << "master site of " << product;
  handle.SetBranchSite(line, site, flag);
  ASSERT_EQ(flag, 0) << "site of line " << line;
}

}  // namespace modeltest
