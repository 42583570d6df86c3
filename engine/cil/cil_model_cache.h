// Products' models kept between the commands of one process.
//
// A session of one process runs command after command on the same product;
// reading its cil files again for each command costs as much as the
// command's own work once the product is large. A model whose content is
// exactly that of its files is handed here when it ends (with the stamps of
// those files as this process last read or wrote them), and the next load of
// the product takes it back only when every one of the files still shows the
// same stamp. Anything else (a file replaced by another process, a missing
// file that appeared, a name that can no longer be examined) drops the entry
// and the product is read from its files as before.
//
// Life of an entry: Keep puts it (replacing one for the same product); Take
// removes it and hands it to the caller, which checks the stamps and either
// uses the content or lets it go. At most a few products are kept; the
// oldest goes first.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cil/cil_model.h"
#include "engine/store/store_read.h"

struct KeptModel {
  std::string product;   // "" for the product base
  std::string location;  // as given to the load (converted)
  std::vector<CilModel::Version> versions;
  std::vector<CilModel::Value> values;
  std::vector<StoreFileStamp> files;  // in the order a load reads them
};

// The entry for the product, taken out of the cache; none when there is none.
std::optional<KeptModel> cilcache_Take(std::string_view product, std::string_view location);
void cilcache_Keep(KeptModel model);
// Loads answered from the cache since the last reset.
unsigned long long cilcache_Reuses();
// Forgets every entry (tests).
void cilcache_Reset();
