// The one way the product database is read.
//
// A cursor walks three levels: the products of the lists (the base file,
// and the versions that product references name, read as lists of further
// products), the versions of one product, and the records of one version.
// It holds at most three files open: the list stream, the product stream
// (the product's cil file) and the work stream (a work version's own cil
// file), and keeps the current record of each level for callers to read.
//
// Life of a cursor: made on the stack, optionally configured (SetMode,
// SetFollowPaths, SetBaseFile) before its first walking call, walked, and
// destroyed, which closes what is open. The first walking call runs Start()
// (OpenProductAt() marks the cursor started itself). A new product entry
// from NextProduct() closes the product stream; a new version from
// NextVersion() closes the work stream. FindProduct() may restart the walk
// from the base file.
//
// Results: 0 success, -1 failure (missing or bad files are reported at
// level 8, a missing base file silently), -2 end of data.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/db/cil_location.h"
#include "base/db/cil_record.h"
#include "base/db/cil_stream.h"

class CilCursor {
 public:
  CilCursor();
  ~CilCursor();
  CilCursor(const CilCursor&) = delete;
  CilCursor& operator=(const CilCursor&) = delete;

  // Override filter of list entries: 0 a flagged entry stands in for the
  // unflagged ones of its name; 1 flagged entries are left out; 2 all pass.
  void SetMode(int mode) { mode_ = mode; }
  // 1 (the default): Start buffers the base entries and resolves product
  // paths; 0: the base file is read line by line. Set before walking.
  void SetFollowPaths(int on) { follow_paths_ = on != 0; }
  // The caller looks at the product's cil file itself once it holds the
  // product, where that one look also serves the read that follows:
  // FindProduct then takes a listed product without asking for its file.
  void LeaveProductFileToCaller() { check_product_file_ = false; }
  // A base file to read in place of cil_BaseFileName(); "" for the default.
  void SetBaseFile(std::string_view name) { base_file_ = name; }
  const std::string& BaseFile() const { return base_file_; }

  int Start();
  // Next product entry of the list walk; -2 when every list is done.
  int NextProduct();
  // Next record of the base file, of any kind, into the entry record.
  int NextBaseRecord();
  // With a location: OpenProductAt; without: FindProduct(name, direct).
  int OpenProduct(std::string_view name, std::string_view location);
  int FindProduct(std::string_view name, bool direct);
  // A product entry for the name and location, its cil file opened
  // directly without reading the base file.
  int OpenProductAt(std::string_view name, std::string_view location);
  // Stands on a product entry line found before (by a walk whose place a
  // command keeps) without reading the product list or opening a file;
  // NextVersion opens the product's cil file. 0, or -1 for a bad line.
  int AtProductEntry(std::string_view entry);
  int NextVersion();
  // NextVersion until a version whose field 1 is not empty.
  int NextNamedVersion();
  // Next document version, product entry or product reference of the
  // current version; -2 at the next version or at the end.
  int NextEntry();
  // As NextEntry, leaving the record unmade: the entry is Line() only, and
  // Entry() still holds an earlier one. For walks that look for one name
  // among a version's records and need not take each apart.
  int NextEntryLine();
  // The entry record's version: the id (field 3 then field 2) of a
  // document version, else field 3.
  std::string EntryVersion() const;

  // The current records.
  const CilRecord& ProductEntry() const { return product_entry_; }
  const CilRecord& Version() const { return version_; }
  const CilRecord& Entry() const { return entry_; }
  const CilRecord& ListProduct() const { return list_product_; }
  // The line of the record last read; it holds until the cursor reads on.
  std::string_view Line() const { return line_; }
  // The "/"-separated path of products through which the current list was
  // reached ("" for the base file).
  const std::string& GroupPath() const { return group_path_; }
  const CilLocationList& OwnLocations() const { return own_locations_; }
  // The product's location, converted.
  std::string ProductLocation() const;
  // The product paths (values of the base file's "/" records).
  const std::vector<std::string>& ProductPaths() const { return product_paths_; }
  // The bytes of the list being walked when it is read from memory (the
  // base file until the walk goes on to a product reference's list), or
  // null.
  std::shared_ptr<const std::string> ListBytes() const { return list_stream_.Bytes(); }

 private:
  friend class PathResolver;

  bool PassesMode(const CilRecord& entry) const;
  int OpenDefaultVersion();
  int FindByPath(std::string_view path, std::string_view name);
  int OpenListFile(const std::string& name, CilListKind list);
  int ReadEntryFromList(std::string_view component);
  void ResetRecords();
  void CloseAll();

  std::string base_file_;
  // A view of the line a stream read, or of held_line_ for a line of
  // pending_lines_.
  std::string_view line_;
  std::string held_line_;
  CilRecord version_;
  CilRecord list_product_;
  CilRecord product_entry_;
  CilRecord entry_;
  CilStream list_stream_;
  CilStream product_stream_;
  CilStream work_stream_;
  std::deque<std::string> stacked_lists_;
  std::set<std::string> override_names_;
  std::deque<std::string> pending_lines_;
  std::vector<std::string> product_paths_;
  std::unordered_set<std::string> seen_lists_;  // folded names
  bool follow_paths_ = true;
  bool check_product_file_ = true;
  std::string group_path_;
  CilLocationList own_locations_;
  int mode_ = 0;
  bool list_at_end_ = false;
  bool version_pending_ = false;
  bool started_ = false;
  bool last_read_failed_ = false;
};

// 1 when the base file lists the product (and, with a version given, names
// that version as the entry's version), else 0.
int cil_ProductExists(std::string_view name, std::string_view version);

// How many times this process has opened the product list (the base file)
// for a walk; tests use it to show that a command finds its product once.
unsigned long long cil_ProductListReads();
