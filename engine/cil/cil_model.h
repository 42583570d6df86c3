// One product (or the product base) loaded into memory for a command to walk
// and change.
//
// Life of a model: a handler makes it on the stack, loads it (Open, Load, or
// ReadCilFile for a copied file), positions on a version and an entry, reads
// and changes them, writes the changed files back (WriteVersionFile for a
// work version or the product base, WriteProductFile through SaveCil for
// the main file) and lets it go. Loading, changing and writing never touch
// a file that the model did not read or is not asked to write.
//
// Layout: versions newest first, each with its entry lines kept sorted by
// EntryCompare; the name-value ('/') lines, each remembering the file it was
// read from so that it is written back only there; and the product record
// ('%' or '`', name, location, default version, flag).
//
// Positions: one current version and one current entry in it; every search
// moves them. Accessors re-split the current line when it changed, so their
// results are plain copies with no lifetime to watch.
//
// Kept between commands: a model loaded by Load remembers the files it was
// made of (stamped as read, or as written by its own saves). When it ends
// and its content is exactly what reading those files again would give, it
// hands its versions and values to the process's cache; the next Load of
// the product takes them back once every file is found unchanged, which a
// command checks after taking its locks (cil_model_cache.cpp).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/db/cil_record.h"
#include "engine/cil/cil_entry_lines.h"
#include "engine/cil/cil_model_index.h"
#include "engine/store/store_read.h"

struct CilLocation;

class ListClaim;
class StoreText;

// What an entry line of a version is (CilModel::EntryKind), by its first
// character.
enum EntryKindCode : int {
  ENTRY_PRODUCT_REFERENCE = 0,  // '`': a product bound by reference
  ENTRY_PRODUCT = 1,            // '%': a product record
  ENTRY_DOCUMENT = 3,           // '$', and any other line
};

// <0, 0, >0: the order of entry lines in a version (documents by stem, then
// extension; '$' before '%' before '`').
int EntryCompare(std::string_view a, std::string_view b);

// A file a load reads a product from: its path and the index of the
// version whose entries it holds (the largest size_t: the main file).
struct CilModelFile {
  std::string path;
  size_t version;
};

class CilModel {
 public:
  // A line of no kind (a comment, a line of unknown text), written back as
  // it stands after the record line it followed in its file ("" at the
  // head of its part of the file). One whose record is gone goes where
  // that record would stand.
  struct OtherLine {
    std::string text;
    std::string after;
  };
  struct Version {
    std::string line;                  // the '+' line
    EntryLines entries;                // sorted by EntryCompare
    // Lines of no kind in the file that holds the entries: after an entry,
    // or before the first, after a value line ('/') or the header ("").
    std::vector<OtherLine> others;
    // A work version's lines of no kind after its '+' line in the main file.
    std::vector<std::string> line_others;
    // For knowing which file shows which version: an id unique in the
    // model, and the model's change count when the entries last changed.
    unsigned long long id = 0;
    unsigned long long changed = 0;
    // Look-ups by name; built on demand, kept up to date by the model.
    mutable EntryIndexSlot index;
  };
  struct Value {
    std::string line;  // the '/' line
    std::string file;  // the file it belongs to ("" = the product's main file)
  };

  CilModel();
  // Hands the content to the process's cache when the files show it.
  ~CilModel();
  CilModel(const CilModel&) = default;
  CilModel& operator=(const CilModel&) = default;

  // --- Loading ---------------------------------------------------------
  // Loads a product by name through the product base (the empty name loads
  // the product base itself). Silent for an unknown product; non-zero then.
  int Open(std::string_view product, bool flat = false);
  // Loads the product at a place a command found (its entry line), without
  // reading the product base; non-zero when the place has no entry.
  int OpenAt(const CilLocation& place);
  // Loads the product found at `location`; for an empty product the base file.
  int Load(std::string_view product, std::string_view location, std::string_view default_version,
           char flag);
  // Reads the versions and entries of one main cil file (a product's, or a
  // copy written by WriteCopy whose first line is the product record).
  // `list`: a version list unless the file is a copy of another kind.
  int ReadCilFile(const std::string& path, CilListKind list = CilListKind::kVersionList);

  // --- Version list ----------------------------------------------------
  int FirstVersion();
  int NextVersion();
  int PrevVersion();
  int LastVersion();
  int FindVersion(std::string_view name);
  int FindLineVersion(std::string_view line);
  int AddVersion(std::string_view line, std::string_view ancestor, std::string_view name,
                 bool at_head, bool copy);
  int AppendVersion(std::string_view line, std::string_view ancestor, std::string_view name);
  void AppendVersionLine(std::string_view text);
  void RemoveVersion();
  // Hands every version over to another model (this one is left without).
  std::vector<Version> DetachVersions();
  // Takes a version from another model: after the current one, or before it
  // with `insert_before`; it becomes current.
  void AdoptVersion(Version version, bool insert_before);
  size_t VersionCount() const { return versions_.size(); }
  bool HasVersion() const { return current_version_ < versions_.size(); }

  std::string VersionLine();
  std::string VersionAncestor();
  std::string VersionName();
  std::string VersionAliases();
  std::string VersionText() const;
  bool IsWorkVersion();
  bool HasNoLine();
  bool IsPrerelease();
  bool IsArchive();

  // Each rewrites the current version line with one field replaced; 0, or
  // -1 (reported) when the line would be refused by the record rules.
  int SetVersionLine(std::string_view line);
  int SetAncestor(std::string_view name);
  int SetVersionName(std::string_view name);
  int AddAlias(std::string_view alias);
  int RemoveAlias(std::string_view alias);
  int ClearAliases();
  int SetVersionFlags(std::string_view flags);

  // --- Entries of the current version ----------------------------------
  int FirstEntry();
  int NextEntry();
  int PrevEntry();
  // 0 found (now current), -1 not found, -2 a stem matched several entries.
  // Names are compared ignoring case, but an entry named exactly as given
  // is found before one whose name differs only in case.
  int FindEntry(std::string_view name, std::string_view doc_version, bool exact);
  // Whether the current version holds a product entry or reference named
  // `name` (ignoring case); the current entry is left where it was.
  bool HasProductEntry(std::string_view name);
  size_t EntryCount() const;
  bool HasEntry() const;

  std::string EntryName();
  std::string EntryFirstField() { return EntryName(); }
  std::string EntryLocation();
  std::string EntryBranch();
  int EntryNumber();
  int EntryFileNumber();
  std::string EntryStem();
  std::string EntryExtension();
  std::string EntryText() const;
  std::string EntryVersionId();
  std::string EntryIdentity();
  // The file of the current document version: its stored copy in the
  // product store directory (file number set), else its file in the
  // work-version directory; "" when a name is not a safe path component.
  std::string EntryPath();
  // An EntryKindCode.
  int EntryKind();
  bool IsFlagged();
  bool IsReleasedEntry();
  // The document version lies on `line` (every one lies on "w").
  bool EntryOnLine(std::string_view line);

  // Adds an entry line to the current version in sorted position; it
  // becomes current. -1 when there is no current version or the line is too
  // long for a stored file.
  int AppendLine(std::string_view text);
  void RemoveEntry();
  void ClearEntries();
  int SetEntryLocation(std::string_view location);
  int SetEntryVersion(std::string_view text);
  int SetEntryKind(bool product_reference);
  int SetFileNumber(int number);
  int SetEntryMark(std::string_view mark);
  int AddDocumentRecord(std::string_view name, std::string_view location, std::string_view third,
                        bool flagged);
  int AddDocumentVersion(std::string_view name, std::string_view line);
  int AddDocumentVersionOnLine(std::string_view name);
  int NewDocumentVersion(std::string_view line);
  int NewDocumentVersionOnLine();
  // Makes the next version of the current document on the current
  // version's line and copies the old file to the new one (modification
  // time kept), writing the new identity into line-format documents. A
  // file already at the new version's working place (left by an update
  // undone) is first copied to its backup, whose name goes to `kept`
  // (empty when there was none, under the next free backup name when an
  // earlier backup is there); -1 when it could not be kept.
  int CopyDocumentVersion(std::string* kept = nullptr);

  // --- Value lines -----------------------------------------------------
  int FindValue(std::string_view name);
  int FirstValue();
  int NextValue();
  std::string ValueName();
  std::string ValueText();
  std::string ValueLine() const;
  // Takes the current value as a '/'-separated path and applies `path` to
  // it like a change of directory ("/" from the top, ".." one up).
  int NavigateValue(std::string_view path);
  int AddValue(std::string_view name, std::string_view value);
  void RemoveValue();
  const std::vector<Value>& Values() const { return values_; }

  // --- Numbers (cil_model_numbers.cpp) -------------------------------
  int NextDocumentNumber(std::string_view name, std::string_view branch) const;
  int AllocateFileNumber(std::string_view name) const;

  // --- Product record --------------------------------------------------
  int SetProductRecord(std::string_view name, std::string_view location);
  const CilRecord& ProductRecord() const { return product_; }
  std::string ProductName() const { return std::string(product_.ProductName()); }
  // The location as stored in the product base, converted for the disk.
  std::string ProductLocation() const { return std::string(product_.ProductLocation()); }
  std::string DefaultVersion() const { return std::string(product_.ProductVersion()); }

  // --- Writers (cil_model_write.cpp) -----------------------------------
  // The product's main cil file: header, versions, the entries of versions
  // that are not work versions, and the value lines read from it.
  // With `claim`, the file is the first list of a new store folder, made
  // only where no other command's came first (ListClaim::Write; -2).
  int WriteProductFile(ListClaim* claim = nullptr);
  // The bytes WriteProductFile writes for the model as it stands.
  std::string ProductFileText() const;
  // The current work version's own file (or the product base): header, the
  // value lines read from that file, the version's entries. With `claim`,
  // as WriteProductFile.
  int WriteVersionFile(ListClaim* claim = nullptr);
  // A copy of the whole model, product record included, written directly.
  int WriteCopy(const std::string& path);

  // Paths of the files the model reads and writes.
  std::string ProductFilePath() const;
  std::string VersionFilePath();

  // The current version's node (for callers that move entries in bulk).
  const std::vector<Version>& Versions() const { return versions_; }

 private:
  const CilRecord& VersionRecord();
  const CilRecord& EntryRecord();
  int ReplaceVersionLine(std::string_view f1, std::string_view f2, std::string_view f3,
                         std::string_view f4, std::string_view f5);
  int ReplaceEntryLine(const std::string& line);
  // FindEntry with every name compared ignoring case.
  int FindEntryFolded(std::string_view name, std::string_view doc_version, bool exact);
  // The position of an entry named `name` byte for byte (of that document
  // version when one is given), or npos.
  size_t FindNamedAsTyped(std::string_view name, std::string_view doc_version);
  int MatchEntryAt(size_t i, std::string_view name, std::string_view doc_version, bool exact,
                   std::string_view stem, std::string_view ext);
  // Puts a line in sorted position; `kept`: its bytes lie in a buffer the
  // version holds, followed by "\r\n" (EntryLines::Place).
  size_t InsertEntry(std::string_view line, bool kept = false);
  // The same for a line of a store file: the reader split the file at its
  // line ends and took the line by its kind ('$', '%', '`'), so the file
  // gives it back as it is and it need not be checked for that.
  size_t InsertReadLine(std::string_view line, bool kept);
  size_t PlaceEntry(std::string_view line, bool kept);
  EntryLines* Entries();
  const EntryLines* Entries() const;
  std::string FileOfCurrentVersion();
  // The file that holds the current version's records, and the file a
  // value of `file` (empty: the main file) is written to: what a refusal
  // of a record names.
  std::string ListOfCurrentVersion();
  std::string ListOfValue(const std::string& file) const;
  // Whether a line the current version's list may hold; the refusal
  // names that list.
  bool AdmittedInCurrentList(std::string_view line);
  // The same for a version's line, and a setter's refusal of one: both
  // name the product's list, which holds the versions' lines.
  bool VersionLineAdmitted(std::string_view line);
  int RefusedVersionLine(const std::string& fault);

 public:
  // Reports a setter's `fault` with the current version's list, by its
  // kind (the product list or a version list): -1.
  int RefusedInCurrentList(const std::string& fault);

 private:
  int ReadVersionFile(const std::string& path, size_t version, bool missing_is_empty);
  int ReadMainFile(const std::string& path, StoreFileStamp* stamp, CilListKind list = CilListKind::kVersionList);
  // Keeps a line of no kind after the line `after` of its file: with the
  // version whose entries the file holds, or (none) at the main file's head.
  void KeepOtherLine(std::string_view line, Version* version, std::string_view after);
  int Replace(const std::string& target, const StoreText& text, bool read_only,
              unsigned long long version, ListClaim* claim);
  void AddProductFile(StoreText& text) const;
  int LoadFiles(std::string_view product, std::string_view location,
                std::string_view default_version, char flag);

  // --- Keeping the model between commands (cil_model_cache.cpp) --------
  struct FileState {
    StoreFileStamp stamp;
    unsigned long long as_of = 0;  // the change count at which the file showed the model
    unsigned long long version = 0;  // the id of the version it holds; 0 the main file
  };
  void EntriesChanged();
  // A version line changed, or a version came or went; a new version gets
  // its id.
  void StructureChanged(std::string_view line, Version* arrived = nullptr);
  // A value line of `file` ("" the main file) came, went or changed.
  void ValuesChanged(const std::string& file);
  void CheckStorable(std::string_view line, std::string_view kinds);
  // Takes the product's content from the cache when its files are unchanged.
  bool TakeKept(std::string_view product, std::string_view location);
  // Remembers a file read or written by the model.
  void Stamped(StoreFileStamp stamp, unsigned long long version);
  // Gives the content to the cache when reading the files again would give
  // exactly this model.
  void Keep();

  std::vector<Version> versions_;
  size_t current_version_ = 0;
  size_t current_entry_ = 0;
  std::vector<Value> values_;
  size_t current_value_ = 0;
  // The main file's lines of no kind before its first version line.
  std::vector<OtherLine> head_lines_;
  CilRecord product_;
  CilRecord version_record_;
  std::string version_split_;  // the line version_record_ was split from
  CilRecord entry_record_;
  std::string entry_split_;
  bool version_split_valid_ = false;
  bool entry_split_valid_ = false;

  // The files a taken content was checked against. They follow from the
  // product, its location and the version lines alone, so Keep takes them
  // again while no version came, went or changed.
  std::vector<CilModelFile> taken_files_;
  bool taken_files_known_ = false;
  // Set only by a successful Load; the key the content is kept under.
  bool keepable_ = false;
  std::string kept_product_;
  std::string kept_location_;
  std::vector<FileState> files_;
  unsigned long long changes_ = 0;
  unsigned long long structure_changed_ = 0;
  unsigned long long values_changed_ = 0;
  std::map<std::string, unsigned long long> values_changed_in_;  // by file
  unsigned long long loaded_at_ = 0;
  // False once a line went in that a file could not give back as it is.
  bool storable_ = true;
};

// The file numbers a model's entries use, per stem, gathered in one pass:
// a release numbers every changed document, and asking the model each time
// would walk all entries once per document. Allocate gives what
// CilModel::AllocateFileNumber would give for the model as it stands with
// every number allocated here already set, and counts the number as used.
class FileNumbers {
 public:
  explicit FileNumbers(const CilModel& model);
  int Allocate(std::string_view name);

 private:
  std::unordered_map<std::string, std::vector<bool>> used_;  // by stem in lower case
};
