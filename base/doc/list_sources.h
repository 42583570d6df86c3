// Listings as documents: the listing of a directory or a wildcard file name
// (FileListSource) and the listing of the product database that a partial
// or wildcard identity names (ManagedListSource).
//
// A listing's local file is a temporary text file of listing lines, made on
// the first GetPath and deleted with the source:
//   "d" name   a directory (or a drive "X:\" and the pattern)
//   "f" name   a file
//   "P(" PRODUCT ";" version ")"..., "V(" PRODUCT ";" VERSION ")"...  products, versions
//   "D(" PRODUCT ";" VERSION ")" name ";" document version
// Directory lines come before file lines, "P"/"V" lines before "D" lines;
// each group is sorted. A listing that cannot be written leaves the source
// without a path. File names holding LF, CR or '"' cannot be written as a
// listing line; they are left out with a warning.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/doc/doc_source.h"
#include "base/names/temp_file.h"

class FileListSource : public DocSource {
 public:
  FileListSource(std::string name, std::string base_name)
      : DocSource(std::move(name), std::move(base_name), DOCSRC_LISTING | DOCSRC_READ_ONLY | DOCSRC_DIR_READ_ONLY) {}

  FileListSource* AsFileList() override { return this; }
  int DocumentExists() override { return 1; }
  int ResolvePath(std::string& out) override;
  int ResolveUrl(std::string& out) override {
    out = name();
    return 0;
  }
  int ReadState() override {
    AddFlags(DOCSRC_READ_ONLY | DOCSRC_DIR_READ_ONLY);
    return 0;
  }

 private:
  std::unique_ptr<TempFile> listing_;
};

// What a caller of a managed listing may watch: each line (less its first
// character) as it is found, and a question whether to stop the walk.
class ListObserver {
 public:
  virtual ~ListObserver() = default;
  virtual int ShouldStop() { return 0; }
  virtual void Found(const std::string& text) { (void)text; }
};

class ManagedListSource : public DocSource {
 public:
  ManagedListSource(std::string name, std::string base_name)
      : DocSource(std::move(name), std::move(base_name), DOCSRC_LISTING | DOCSRC_READ_ONLY | DOCSRC_DIR_READ_ONLY) {}

  ManagedListSource* AsManagedList() override { return this; }
  int DocumentExists() override { return 1; }
  int ResolvePath(std::string& out) override;
  int ResolveUrl(std::string& out) override {
    out = name();
    return 0;
  }
  int ReadState() override {
    AddFlags(DOCSRC_READ_ONLY | DOCSRC_DIR_READ_ONLY);
    return 0;
  }

  // The product list the cursors read; "" for the default one.
  void SetBaseFile(std::string base_file) { base_file_ = std::move(base_file); }
  // Not owned; null removes it.
  void SetObserver(ListObserver* observer) { observer_ = observer; }
  void SetDocumentLimit(int limit) { limit_ = limit; }

  const std::vector<std::string>& version_lines() const { return versions_; }
  const std::vector<std::string>& document_lines() const { return documents_; }

 private:
  friend class ManagedListWalk;
  // Adds a line to its group; false once the walk is to stop.
  bool AddLine(std::string line);

  std::string base_file_;
  std::unique_ptr<TempFile> listing_;
  std::vector<std::string> versions_;
  std::vector<std::string> documents_;
  int limit_ = 1000;
  bool stop_ = false;
  ListObserver* observer_ = nullptr;
};

// A name as a warning may show it: control characters become '?'.
std::string listing_Printable(const std::string& name);

// Sorts the lines of a listing group: ignoring case, then by bytes.
void listing_Sort(std::vector<std::string>& lines);
// Writes the groups, in order, into the temporary listing file (made with
// base "wild" and extension ".tmp" on first use); 0 with its path, or -1.
int listing_Write(std::unique_ptr<TempFile>& file, const std::vector<std::string>& first,
                  const std::vector<std::string>& second, std::string& path);
