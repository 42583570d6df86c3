// The document handle: what a caller holds for one named document.
//
// doc_Open classifies a name (name_Classify), builds the source that knows
// where the document lives (doc_NewSource) and wraps it in a handle. Reading
// and writing go through stream nodes on the source's local file; a writer
// node stores the written file back through the source when it is closed.
//
// Life of a handle: doc_Open -> questions and nodes -> destruction, which
// deletes the source and the entity store. Nodes opened on a handle must go
// before it. The source's path, URL and state are those of the moment they
// were first asked for; open a new handle to see a changed document. A lock
// taken through the source stays until it is unlocked explicitly.
//
// Names: a managed identity "(product;version)doc;id", a file name (Linux
// '/abs', './rel', 'rel', or 'X:\dir' through the convert table), a logical
// name 'FOO:x', '~/x', a "file:", "http:" or "javascript:" URL, any of these
// with '*' or '?' for a listing, or a directory with the listing flag.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/doc/doc_kinds.h"
#include "base/doc/doc_source.h"
#include "base/doc/entity.h"
#include "base/names/entry_handler.h"
#include "base/names/uncdoc_nodes.h"
#include "base/sys/encodings.h"

// The name of a document kind ("ORVAML", "WILD", ...); "" for 0 and for
// codes without a name (15, a ".rvtx" file that is not ORVAML, has none).
const char* doc_KindName(int kind);

class DocHandle : public DocNodeHost {
 public:
  explicit DocHandle(std::unique_ptr<DocSource> source) : source_(std::move(source)) {}
  ~DocHandle() override = default;
  DocHandle(const DocHandle&) = delete;
  DocHandle& operator=(const DocHandle&) = delete;

  DocSource& source() { return *source_; }
  void GetName(std::string& out) const { out = source_->name(); }
  int GetUrl(std::string& out) { return source_->GetUrl(out); }
  int GetPath(std::string& out) { return source_->GetPath(out); }
  // The local path, "" when there is none.
  std::string PathName();
  int Exists() { return source_->Exists(); }
  int Delete() { return source_->Delete(); }
  // 1 when the handle has a local path and a file of that name exists.
  int ExistsOnDisk();
  // Non-zero for a listing (the state word as it stands, not refreshed).
  int IsWild() const { return (source_->flags() & DOCSRC_LISTING) ? 1 : 0; }

  // 5 (UTF-16 swapped) is kept as 1, 0 as 4.
  void SetEncoding(int encoding) override;
  void SetLineEnds(int crlf) override { crlf_ = crlf; }
  int Commit() override { return source_->Commit(); }
  int encoding() const { return encoding_; }
  int line_ends() const { return crlf_; }

  // A reader node on the local path (encoding 0 means 4); without a local
  // path its open fails. The caller deletes it before the handle.
  std::unique_ptr<UncDocReader> OpenRead(int encoding);
  // The same for a document that is only ever a regular file (a grammar, a
  // format or definitions file), opened: nothing else is read, since a FIFO
  // would block the open and a device never end. Null when it does not
  // open (`result` the open's failure), after "Open file: <path>: not a
  // regular file" when a file of another kind is there; other failures,
  // a missing file among them, are left to the caller to tell as OpenRead's.
  std::unique_ptr<UncDocReader> OpenRegularForReading(int encoding, int& result);
  // A writer node on the local path with the handle's line ends, storing
  // through the source when closed.
  std::unique_ptr<UncDocWriter> OpenWrite(int append, int backup, int kind);

  // Detected once: a listing is 9 (WILD), a document without a local file 3
  // (FLAT), others by their first two entries and their name.
  int DetectKind();
  int kind() const { return kind_; }
  // Parts (path_SelectParts flags) of the URL of a managed document, else of
  // the local path; "" when that text is not available.
  void GetNameParts(int flags, std::string& out);
  // For a managed document as GetNameParts, else the URL's parts chosen by
  // the URL flags (doc_names.h).
  void GetParts(int flags, std::string& out);
  // The name and extension.
  void GetFileName(std::string& out) { GetParts(0x30, out); }
  // Seconds since 1970; status 0, or -1 when the file cannot be examined.
  std::int64_t GetModTime(int& status);
  int SetModTime(std::int64_t time);

  EntityStore& entities() { return entities_; }

 private:
  std::unique_ptr<DocSource> source_;
  int encoding_ = ENC_LATIN1;
  int crlf_ = 1;
  int kind_ = DOC_UNKNOWN;
  EntityStore entities_;
};

// Class letters of name_Classify.
enum : char {
  NAME_MANAGED = '(',
  NAME_MANAGED_LIST = 'o',
  NAME_WEB = ':',
  NAME_LINK = 'j',
  NAME_FILE = ' ',
  NAME_NONE = 0,
};

// The class letter of a name (with its base name), the canonical name in
// out; NAME_NONE for a name that cannot be classified, a managed identity
// that does not parse or an unset logical name. Nothing is reported.
char name_Classify(std::string_view name, std::string_view base_name, std::string& out);
// A new source for the name, or none. Kinds whose source is not available
// in this program are reported at level 8. A file name with '*' or '?' is
// a pattern (a listing) unless a file of that very name exists.
std::unique_ptr<DocSource> doc_NewSource(std::string_view name, std::string_view base_name,
                                         std::string_view link_target, bool listing);
// A new handle, or none when doc_NewSource gives none.
std::unique_ptr<DocHandle> doc_Open(std::string_view name, std::string_view base_name = "", bool listing = false,
                                    std::string_view link_target = "");
// doc_Open for a name that stands for one file as it is spelt (a path a
// program resolved, a file it is to write): '*' and '?' in a file name are
// characters of the name, never a pattern. Other names open as doc_Open
// opens them.
std::unique_ptr<DocHandle> doc_OpenFile(std::string_view name, std::string_view base_name = "");

// An entry filter that doc_Copy may put between the source and the target.
class CopyFilter : public EntryHandler {
 public:
  // Non-zero when the document at that URL is to be copied entry by entry.
  virtual int NeedsEntryCopy(std::string_view url) = 0;
  // The entries the filter reads (set by doc_Copy for the time of a copy).
  virtual void SetEntrySource(EntryHandler* source) = 0;
};

// Sets the modification time of the document's local file to now; 0, the
// touch's failure, or the non-zero answer of GetPath without a local file.
int doc_Touch(DocHandle& document);

// Copies the first document onto the second, through the filter when it
// asks for an entry copy; with keep_time the target gets the source's
// modification time. 0 or -1. A failed copy leaves an existing plain-file
// target as it was (it is written beside it and renamed only on success);
// another kind of target is deleted only when the copy created it. A source
// that is no regular file (a FIFO, a device that never ends) is refused
// before a byte is read ("not a regular file: <path>").
int doc_Copy(std::string_view from, std::string_view to, CopyFilter* filter, int keep_time);
// 1 when the document at the name (a file name or an identity) is one of
// the system's line formats, so that a line copy keeps what it means: a
// release-5 or release-6 document, or text (no NUL and no control byte
// but TAB, LF, VT, FF, CR, SUB and ESC in its first 64 KiB). Any other file
// is copied byte for byte. 0 also when it has no local file.
int doc_IsLineDocument(std::string_view name);
