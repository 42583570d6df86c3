// The process-wide cache of icon pictures that the views draw: document
// icons, product icons and the icons of lock owners.
//
// Life of the cache: IconCache::Init() makes its eleven empty slots at
// start-up and IconCache::Free() frees them at exit (the tests reset it the
// same way). Get() finds a picture by its name, loading the icon file into
// the first empty slot, or, when all are taken, in place of the picture in
// the first slot; every hit or load moves to the first slot, so the first
// slot always holds the picture used last. A name whose file does not load
// answers none and takes no slot.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/icon/icon_file.h"

class IconCache {
 public:
  static constexpr int kSlots = 11;

  static void Init();
  static void Free();
  // The picture of that icon name, or null; valid until the next Get().
  static const IconImage* Get(std::string_view name);
  // The names the slots hold, first slot first ("" for an empty slot).
  static std::vector<std::string> SlotNames();
};
