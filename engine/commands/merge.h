// Carrying changes into a work version and from another site: the workers
// behind merge version and merge cil that the object model calls too.
//
// Both report at level 8 with their context (the command name) as prefix;
// progress lines are at level 2, the merge cil report on the result-line
// channel.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/attributes/attribute_set.h"

class TextSet;

// The document versions whose attributes follow a merge: {name, id}.
// Attribute files ("*.oaf") carry no attributes of their own and are left
// out.
class DocVersionMap {
 public:
  void Add(std::string_view name, std::string_view id);
  const std::vector<DocVersionPair>& Pairs() const { return pairs_; }

 private:
  std::vector<DocVersionPair> pairs_;
};

// Copies the document "(product;version)name" onto `target` (a working
// file of the work version `target_version` at `location`), "Copy file %s"
// at level 2. An existing target is 'd'-locked for the copy, so a user's
// lock on it (or on its version) refuses the copy instead of losing that
// user's edits. 1 on success; else 0 after "%s: could not
// copy file: %s" (or the lock's refusal).
int cmd_CopyDocumentFile(const char* context, std::string_view product, std::string_view name,
                         std::string_view version, const std::string& target, std::string_view target_version,
                         std::string_view location);

// merge version: the target work version takes over what the source
// changed since their junction, as new working versions. 0, or -1 (any
// unresolved conflict included), or a step's error.
int cmd_MergeVersion(const char* context, std::string_view product, std::string_view source,
                     std::string_view target);

// merge cil: the product's versions brought in line with another site's
// copy of its cil file. Lines of development in `skip_lines` are left
// alone. 0, or the failing step's error.
int cmd_MergeCil(std::string_view product, const std::string& cil_path, const TextSet& skip_lines,
                 const char* context);
