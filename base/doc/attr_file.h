// Attribute files: named, multi-valued attributes of documents, versions and
// products, kept as a tree of text entries.
//
// On disk an attribute file is a release-6 line-format document whose first
// entry is the header "ORVA ATTRIBUTE FILE"; in memory it is a tree whose
// root holds the header and whose root children are the top-level sections.
// A key is a path of entry texts separated by "/", matched ignoring case
// level by level from the root's children down ("documents/doc.txt/ignored");
// the values of a key are its children.
//
// Life of an AttrFile: made empty; filled by Load (or InitEmpty); read and
// changed through a selected section (Select, NewSection, Add, Next,
// Remove); written by Save; destroyed with its tree. Save writes a complete
// sibling temporary file and renames it over the target, so a reader or a
// failure at any moment sees the old file or the new one, and a failed save
// leaves no temporary file behind. Locking the file against other processes
// is the caller's.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/doc/entry_tree.h"

class DocHandle;
class READER;
class WRITER;

inline constexpr std::string_view kAttrFileHeader = "ORVA ATTRIBUTE FILE";

class AttrFile {
 public:
  AttrFile() = default;
  AttrFile(const AttrFile&) = delete;
  AttrFile& operator=(const AttrFile&) = delete;

  // The document's file: with `create` an absent file gives an empty table.
  // 0, -1 without a document, or the open or read failure (the tree then
  // holds what was read). The caller checks IsValid afterwards.
  int Load(DocHandle* document, bool create);
  // The same for a local file.
  int LoadFile(const std::string& path, bool create);
  // Reads the tree from an opened reader node.
  int ReadFrom(READER& node);
  // A tree holding only the header entry.
  void InitEmpty();
  // 1 when the root's text is exactly the header, else 0.
  int IsValid() const;

  // Writes the document's local file through a temporary file beside it
  // ("<name>_<pid>.<n>"). 0, -1, or a file error; the target is unchanged on failure.
  int Save(DocHandle* document);
  int SaveFile(const std::string& target);
  // Writes the tree into an opened writer node.
  int WriteInto(WRITER& node);
  // Writes the tree into another document (its writer opened and closed
  // here). 0 or the first error.
  int WriteEntries(DocHandle& document);

  // Walks the key from the root (with `create`, missing entries are
  // appended); the located entry becomes the section (none when absent).
  // Answers the parent of the located entry (none for the empty key).
  EntryNode* Locate(std::string_view key, bool create);
  // 0 with the cursor on the section's first value, or -1 when absent.
  int Select(std::string_view key);
  // Locates with creation and empties the section.
  void NewSection(std::string_view key);
  // Deletes every value of the section; no cursor afterwards.
  void ClearSection();
  // Takes the key's entry out with everything below it; 0, or -1 when
  // absent (also for the empty key, which names the root). No section
  // afterwards.
  int Remove(std::string_view key);
  // Appends a value to the section; it becomes the cursor. Without a
  // section nothing happens and -1 is answered.
  int Add(std::string_view text);
  // The cursor's text, moving on to the next value; -2 at the end.
  int Next(std::string& out);

  EntryNode* root() const { return root_.get(); }
  EntryNode* section() const { return section_; }

 private:
  std::unique_ptr<EntryNode> root_;
  EntryNode* section_ = nullptr;
  EntryNode* cursor_ = nullptr;
};
