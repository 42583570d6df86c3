/*
 * Walks a product database made of line-based list files, one level at a time. Start makes a first
 * pass over the base file for flagged names and product paths; NextProduct then serves its entries
 * and goes on into the lists that product references name. NextVersion and NextEntry go down from
 * the current product_entry_ to its versions and their records, opening files only when first
 * needed. FindProduct tries the shared location list before it walks, and stores there what a walk
 * finds. All levels share line_, a view that the next read replaces, so a line that must last
 * longer is copied or parsed first.
 */
#include "base/db/cil_cursor.h"

#include "base/db/cil_files.h"
#include "base/db/path_resolver.h"
#include "base/text/message.h"

namespace {

// The empty test comes first because line[0] may not be read on an empty view.
bool IsEntryLine(std::string_view line) { return !line.empty() && (line[0] == '%' || line[0] == '`'); }

// A file that is merely absent is passed over in silence; the caller still returns -1 for it.
void ReportOpenFailure(const std::string& message, bool not_found) {
  if (!not_found) cil_ReportReadFailure(message);
}

// Raised before the open in Start, so an attempt that fails counts too.
unsigned long long product_list_reads = 0;

}  // namespace

CilCursor::CilCursor() = default;
CilCursor::~CilCursor() = default;

// Leaves started_, the buffered lines and the records alone: Start clears the buffers itself, and
// AtProductEntry sets started_ after the call.
void CilCursor::CloseAll() {
  list_stream_.Close();
  product_stream_.Close();
  work_stream_.Close();
  list_at_end_ = false;
  last_read_failed_ = false;
  version_pending_ = false;
}

// product_entry_ is not reset here, so FindByPath, which needs it blank, clears it itself.
void CilCursor::ResetRecords() {
  // The same two records for every walk: made once, copied after.
  static const CilRecord list_product = [] {
    CilRecord record;
    record.SetEntry('`', "", "", "w", '\0');
    return record;
  }();
  static const CilRecord version = [] {
    CilRecord record;
    record.SetVersion("w", "?", "?", "", "");
    return record;
  }();
  list_product_ = list_product;
  version_ = version;
}

std::string CilCursor::ProductLocation() const { return cil_ConvertPath(product_entry_.ProductLocation()); }

// Does nothing while started_ is set, which lets every walking call begin with it. Clearing
// started_ is how FindProduct and FindByPath force a new walk from the base file. A base file that
// can't be opened leaves started_ false, so the next call tries again.
int CilCursor::Start() {
  if (started_) return 0;
  CloseAll();
  ResetRecords();
  // A restarted walk forgets the lists of the walk before.
  stacked_lists_.clear();
  pending_lines_.clear();
  product_paths_.clear();
  seen_lists_.clear();
  group_path_.clear();

  std::string name = base_file_.empty() ? cil_BaseFileName() : base_file_;
  std::string message;
  bool not_found = false;
  ++product_list_reads;
  if (cil_OpenFile(name, list_stream_, &message, &not_found, CilListKind::kProductList) != 0) {
    ReportOpenFailure(message, not_found);
    return -1;
  }
  started_ = true;
  override_names_.clear();

  // One pass learns the overrides and the product paths before any entry
  // is served, because both decide which entries the walk gives.
  std::vector<std::string> entries;
  for (;;) {
    int result = list_stream_.ReadLine(line_);
    if (result == -2) break;
    if (result != 0) return -1;
    entry_.Parse(line_);
    if (entry_.IsValue()) product_paths_.emplace_back(entry_.Value());
    if (entry_.IsEntry()) {
      if (follow_paths_) entries.emplace_back(line_);
      if (entry_.IsFlagged()) override_names_.emplace(entry_.ProductName());
    }
  }
  // Needed even when the entries are buffered, because FindByPath reads the base file again
  // straight from this stream.
  if (list_stream_.Rewind() != 0) return -1;

  if (follow_paths_) {
    if (!product_paths_.empty()) {
      PathResolver resolver(*this);
      resolver.Run(entries);
    } else {
      pending_lines_.assign(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    }
    // The entries now come from memory, so NextProduct must not read them a second time from the
    // stream, which stays open.
    list_at_end_ = true;
  }
  return 0;
}

// Class 1 is a flagged entry, class 2 an unflagged one whose name the base file also flags, class
// 0 the rest. With a flagged A, a plain A and a plain B, mode 0 passes the flagged A and B, mode 1
// the plain A and B, and mode 2 all three.
bool CilCursor::PassesMode(const CilRecord& entry) const {
  if (mode_ == 2) return true;
  int entry_class = 0;
  if (entry.IsFlagged()) {
    entry_class = 1;
  } else if (!override_names_.empty() && override_names_.count(std::string(entry.ProductName())) != 0) {
    entry_class = 2;
  }
  return mode_ == 1 ? entry_class != 1 : entry_class != 2;
}

// Takes lines from pending_lines_ first, then from the open list, then opens the oldest stacked
// list, so the walk is breadth first. A reference is served as an entry itself and its contents
// come later: a base file with A, reference R, B and reference S gives A, R, B, S, then the
// entries of R, then those of S.
int CilCursor::NextProduct() {
  if (Start() != 0) return -1;
  // Parsed apart from product_entry_, so that a line the filter rejects does not replace the
  // current product.
  CilRecord candidate;
  for (;;) {
    bool from_stream = false;
    bool have_line = false;
    if (!pending_lines_.empty()) {
      // Moved out before the pop, which destroys the string that line_ would otherwise view.
      held_line_ = std::move(pending_lines_.front());
      line_ = held_line_;
      pending_lines_.pop_front();
      have_line = true;
    } else if (!list_at_end_ && list_stream_.IsOpen()) {
      int result = list_stream_.ReadLine(line_);
      if (result == 0) {
        have_line = true;
        from_stream = true;
      } else if (result == -2) {
        list_at_end_ = true;
      } else {
        // Gives up this list but not the walk, which goes on with the stacked lists; OpenListFile
        // clears the flag.
        last_read_failed_ = true;
      }
    }

    if (have_line) {
      // OpenDefaultVersion leaves the stream just past the wanted version line, so the next
      // version line ends that version's products.
      if (line_[0] == '+' ) {
        list_at_end_ = true;
      } else if (IsEntryLine(line_)) {
        candidate.Parse(line_);
        if (!PassesMode(candidate)) continue;
        if (candidate.IsProductRef()) {
          // Each product list is opened once per walk, which also ends
          // walks over references that lead back to themselves.
          if (!seen_lists_.insert(cil_FoldName(candidate.ProductName())).second) continue;
          stacked_lists_.emplace_back(line_);
          if (from_stream) {
            // The list is opened later, when group_path_ may already name another one, so the path
            // and directory are kept now for OpenDefaultVersion to look up.
            own_locations_.Prepend(candidate.ProductName(), group_path_, cil_ConvertPath(candidate.ProductLocation()));
          }
        }
        product_entry_.Parse(line_);
        // Both streams belong to the product before; left open, NextVersion would go on reading
        // that product's versions.
        product_stream_.Close();
        work_stream_.Close();
        version_pending_ = false;
        return 0;
      } else {
        continue;
      }
    }

    if (!list_at_end_ && !last_read_failed_ && list_stream_.IsOpen()) continue;
    if (stacked_lists_.empty()) return -2;
    list_product_.Parse(stacked_lists_.front());
    stacked_lists_.pop_front();
    // The result is not needed: after a failure the stream is closed or list_at_end_ is set, and
    // the loop takes the next stacked list.
    OpenDefaultVersion();
  }
}

// The flags change only on success, so a caller that set list_at_end_ beforehand keeps it when the
// open fails.
int CilCursor::OpenListFile(const std::string& name, CilListKind list) {
  std::string message;
  bool not_found = false;
  if (cil_OpenFile(name, list_stream_, &message, &not_found, list) != 0) {
    ReportOpenFailure(message, not_found);
    return -1;
  }
  list_at_end_ = false;
  last_read_failed_ = false;
  return 0;
}

// Expects the reference in list_product_ and leaves list_stream_ where its products begin: after
// the matching version line of the product's file or, for a work version, at the records of that
// version's own file.
int CilCursor::OpenDefaultVersion() {
  list_stream_.Close();
  // Until a new list is open, the walk goes on with the next stacked one.
  list_at_end_ = true;
  std::string_view wanted = list_product_.ProductVersion();
  if (wanted.empty()) return -1;
  std::string name(list_product_.ProductName());
  std::string path;
  std::string directory;
  own_locations_.Lookup(name, &path, &directory);
  // A reference with path "" and name A gives "/A", and a reference B inside that list gives
  // "/A/B". FindByPath takes such paths apart again.
  group_path_ = path + "/" + name;
  if (directory.empty()) directory = cil_ConvertPath(list_product_.ProductLocation());

  std::string file;
  if (cil_ProductCilFile(name, directory, file) != 0) return -1;
  if (OpenListFile(file, CilListKind::kVersionList) != 0) return -1;
  // A local record, so that the search does not disturb version_, which callers read.
  CilRecord version;
  for (;;) {
    int result = list_stream_.ReadLine(line_);
    if (result == -1) {
      list_stream_.Close();
      return -1;
    }
    if (result == -2) {
      msg_ReportF(MSG_ERROR, "Wrong default version: (%s;%.*s)", name, static_cast<int>(wanted.size()),
                  wanted.data());
      list_stream_.Close();
      list_at_end_ = true;
      return -1;
    }
    if (line_[0] != '+') continue;
    version.Parse(line_);
    if (version.MatchesVersion(wanted)) break;
  }
  if (version.IsWorkVersion()) {
    list_stream_.Close();
    if (cil_SubDirFile(name, directory, version.VersionLine(), file) != 0) return -1;
    if (OpenListFile(file, CilListKind::kWorkList) != 0) {
      // The first OpenListFile cleared this flag, so it has to be set again here.
      list_at_end_ = true;
      return -1;
    }
  }
  return 0;
}

// Neither applies the mode filter nor follows references. With path following on, only the
// buffered lines are served, and taking the last one sets list_at_end_ so that the next call ends
// with -2.
int CilCursor::NextBaseRecord() {
  if (Start() != 0) return -1;
  if (!pending_lines_.empty()) {
    held_line_ = std::move(pending_lines_.front());
    line_ = held_line_;
    pending_lines_.pop_front();
    if (pending_lines_.empty()) list_at_end_ = true;
  } else {
    if (!list_stream_.IsOpen()) return -1;
    if (list_at_end_) return -2;
    int result = list_stream_.ReadLine(line_);
    if (result != 0) return result;
  }
  entry_.Parse(line_);
  return 0;
}

int CilCursor::OpenProduct(std::string_view name, std::string_view location) {
  if (!location.empty()) return OpenProductAt(name, location);
  return FindProduct(name, true);
}

// Sets the mode to 0 and leaves it there. A known location is tried first, by opening the
// product's file directly or by retracing its path through the lists; if that fails, the full walk
// decides. Both the end of the walk and a failure come back as -1.
int CilCursor::FindProduct(std::string_view name, bool direct) {
  mode_ = 0;
  if (const CilLocation* known = cil_Locations().Find(name)) {
    // Copies: the opens below may change the list.
    const CilLocation found = *known;
    if (direct) {
      // The entry as the walk read it, so that a cached look-up answers
      // what a walk does; without one the walk below reads it.
      if (!found.entry.empty() && OpenProductAt(found.name, found.directory) == 0 &&
          product_entry_.Parse(found.entry) == 0) {
        return 0;
      }
    } else if (FindByPath(found.path, found.name) == 0) {
      return 0;
    }
  }
  // The full walk starts from the base file whatever this cursor read
  // before, so that a product listed earlier in the walk is not missed.
  if (started_) {
    started_ = false;
  }
  if (Start() != 0) return -1;
  for (;;) {
    int result = NextProduct();
    if (result != 0) return -1;
    if (cil_SameName(product_entry_.ProductName(), name)) break;
  }
  std::string location = ProductLocation();
  std::string file;
  if (cil_ProductCilFile(product_entry_.ProductName(), location, file) != 0 ||
      (check_product_file_ && !cil_FileExists(file))) {
    return -1;
  }
  // FindByPath refuses a base file with product paths when they are followed, so no path is stored
  // for it.
  std::string_view cached_path = (follow_paths_ && !product_paths_.empty()) ? std::string_view() : group_path_;
  cil_Locations().Set(product_entry_.ProductName(), cached_path, location, product_entry_.Format());
  return 0;
}

// Searches forward from where the stream stands, without the mode filter, and stops at the next
// version line. On success the stream is just past the entry; on failure product_entry_ may hold
// the last entry read.
int CilCursor::ReadEntryFromList(std::string_view component) {
  // An empty component stands for the top of the walk: it matches only
  // while no product entry has been taken yet.
  if (component.empty()) return product_entry_.ProductName().empty() ? 0 : -1;
  for (;;) {
    if (list_stream_.ReadLine(line_) != 0) return -1;
    if (line_[0] == '+') return -1;
    if (!IsEntryLine(line_)) continue;
    product_entry_.Parse(line_);
    if (cil_SameName(product_entry_.ProductName(), component)) return 0;
  }
}

// Retraces a stored path without visiting other lists. Path "/A" and name P make "/A/P", split
// into "", A and P: the empty part matches the top, A is found in the base file and its default
// version opened, and P is then found in that list.
int CilCursor::FindByPath(std::string_view path, std::string_view name) {
  if (path.empty()) return -1;
  started_ = false;
  // Must be blank, or the empty first component would not match in ReadEntryFromList.
  product_entry_ = CilRecord();
  if (Start() != 0 || (follow_paths_ && !product_paths_.empty()) || !list_stream_.IsOpen()) return -1;
  std::string full = std::string(path) + "/" + std::string(name);

  std::vector<std::string_view> components;
  std::string_view rest = full;
  for (;;) {
    std::size_t slash = rest.find('/');
    components.push_back(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  // An overridden product is reached through its override, not through the
  // lists that hold it.
  for (std::size_t i = 1; i < components.size(); ++i) {
    if (override_names_.count(std::string(components[i])) != 0) return -1;
  }
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (ReadEntryFromList(components[i]) != 0) return -1;
    // The top is already open as the base file, and the last component is the product sought,
    // whose own list is not needed.
    if (i == 0 || i + 1 == components.size()) continue;
    list_product_ = product_entry_;
    if (OpenDefaultVersion() != 0) return -1;
  }
  product_stream_.Close();
  work_stream_.Close();
  version_pending_ = false;
  return 0;
}

// The product's own file goes into list_stream_, in place of the base file. started_ stays false
// until all has succeeded, so after a failure the next walking call begins again from the base
// file.
int CilCursor::OpenProductAt(std::string_view name, std::string_view location) {
  list_stream_.Close();
  started_ = false;
  product_stream_.Close();
  work_stream_.Close();
  version_pending_ = false;
  if (product_entry_.SetEntry('%', name, location, "w", '\0') != 0) return -1;
  version_.SetVersion("w", "?", "?", "", "");
  std::string file;
  if (cil_ProductCilFile(product_entry_.ProductName(), ProductLocation(), file) != 0) return -1;
  if (!cil_FileExists(file)) return -1;
  if (OpenListFile(file, CilListKind::kVersionList) != 0) return -1;
  started_ = true;
  return 0;
}

int CilCursor::AtProductEntry(std::string_view entry) {
  CloseAll();
  ResetRecords();
  if (product_entry_.Parse(entry) != 0 || !product_entry_.IsEntry()) return -1;
  // Started: the walk that found the entry is done; nothing is read before
  // the versions are asked for.
  started_ = true;
  list_at_end_ = true;
  return 0;
}

// The product's file is opened at the first call after a new product entry, so walking products
// alone does not open it. Records of the current version that were not read are skipped.
int CilCursor::NextVersion() {
  if (Start() != 0) return -1;
  if (!product_stream_.IsOpen()) {
    std::string file;
    if (cil_ProductCilFile(product_entry_.ProductName(), ProductLocation(), file) != 0) return -1;
    std::string message;
    bool not_found = false;
    if (cil_OpenFile(file, product_stream_, &message, &not_found, CilListKind::kVersionList) != 0) {
      // Unlike a missing list in the product walk, a missing product file is reported.
      if (message.empty() || not_found) {
        msg_ReportF(MSG_ERROR, "File not found: %s", file);
      } else {
        cil_ReportReadFailure(message);
      }
      return -1;
    }
    version_pending_ = false;
  }
  for (;;) {
    // When pending, line_ already holds the version line that NextEntryLine ran into; reading
    // again would lose that version.
    if (!version_pending_) {
      int result = product_stream_.ReadLine(line_);
      if (result != 0) return result;
    }
    version_pending_ = false;
    if (!line_.empty() && line_[0] == '+') break;
  }
  version_.Parse(line_);
  // It holds the records of the version before; NextEntryLine opens the new version's file when
  // asked.
  work_stream_.Close();
  return 0;
}

int CilCursor::NextNamedVersion() {
  for (;;) {
    int result = NextVersion();
    if (result != 0) return result;
    if (!version_.VersionLine().empty()) return 0;
  }
}

// On -1 or -2 entry_ keeps the record it held before.
int CilCursor::NextEntry() {
  const int result = NextEntryLine();
  if (result == 0) entry_.Parse(line_);
  return result;
}

int CilCursor::NextEntryLine() {
  if (Start() != 0) return -1;
  // The records of this version are done until NextVersion takes the
  // version line already read.
  if (version_pending_) return -2;
  bool work = version_.IsWorkVersion();
  if (work && !work_stream_.IsOpen()) {
    std::string file;
    if (cil_SubDirFile(product_entry_.ProductName(), ProductLocation(), version_.VersionLine(), file) != 0) return -1;
    // A work version without its file (yet) has no entries.
    std::string message;
    bool not_found = false;
    int result = cil_OpenFile(file, work_stream_, &message, &not_found, CilListKind::kWorkList);
    if (result != 0) {
      if (not_found) return -2;
      cil_ReportReadFailure(message);
      return result;
    }
  }
  // For a version that is no work version, the list stream serves while no product stream is open,
  // as right after OpenProductAt.
  CilStream* stream = work ? &work_stream_
                      : product_stream_.IsOpen() ? &product_stream_
                      : list_stream_.IsOpen()    ? &list_stream_
                                                 : nullptr;
  if (stream == nullptr) return -1;
  for (;;) {
    int result = stream->ReadLine(line_);
    if (result != 0) return result;
    if (line_.empty()) continue;
    char kind = line_[0];
    if (kind == '+') {
      // A version line inside a work version's own file is not the next
      // version of the product file.
      if (stream != &work_stream_) version_pending_ = true;
      return -2;
    }
    if (kind == '$' || kind == '%' || kind == '`') return 0;
  }
}

std::string CilCursor::EntryVersion() const {
  // Joined without a separator: branch "ab" and number "3" give "ab3".
  if (entry_.IsDocVersion()) return std::string(entry_.DocBranch()) + std::string(entry_.DocNumber());
  return std::string(entry_.ProductVersion());
}

int cil_ProductExists(std::string_view name, std::string_view version) {
  CilCursor cursor;
  // Nothing is buffered and no product paths are resolved, as the plain lines of the base file are
  // enough here.
  cursor.SetFollowPaths(0);
  while (cursor.NextBaseRecord() == 0) {
    const CilRecord& record = cursor.Entry();
    if (!record.IsEntry() || !cil_SameName(record.ProductName(), name)) continue;
    // The first entry of that name decides: if its version differs, the answer is 0 and later
    // entries are not looked at.
    return version.empty() || cil_SameName(version, cursor.EntryVersion()) ? 1 : 0;
  }
  return 0;
}

unsigned long long cil_ProductListReads() { return product_list_reads; }
