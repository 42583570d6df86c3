#include "base/doc/attr_file.h"

#include "base/names/line_entry_io.h"
#include "base/names/path_names.h"
#include "base/names/uncdoc_nodes.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/files/file_replace.h"
#include "base/sys/file_tests.h"
#include "base/sys/files/temp_names.h"
#include "base/text/cstr.h"
#include "base/text/wstring.h"

namespace {

WString Wide(const std::string& escaped) {
  WString text;
  text.AssignEscaped(escaped);
  return text;
}

// Moves the chain that starts at `from` to the end of the chain at `to`.
void MoveChain(std::unique_ptr<EntryNode>& from, std::unique_ptr<EntryNode>& to) {
  if (!from) return;
  std::unique_ptr<EntryNode>* at = &to;
  while (*at) at = &(*at)->Link(ENTRY_LINK_NEXT);
  *at = std::move(from);
}

// Puts the root's children back under it when it goes out of scope, so that
// a write failing half-way leaves the tree as it was.
class ChildrenAsSiblings {
 public:
  explicit ChildrenAsSiblings(EntryNode& root) : root_(root) {
    MoveChain(root_.Link(ENTRY_LINK_CHILD), root_.Link(ENTRY_LINK_NEXT));
  }
  ~ChildrenAsSiblings() { MoveChain(root_.Link(ENTRY_LINK_NEXT), root_.Link(ENTRY_LINK_CHILD)); }
  ChildrenAsSiblings(const ChildrenAsSiblings&) = delete;
  ChildrenAsSiblings& operator=(const ChildrenAsSiblings&) = delete;

 private:
  EntryNode& root_;
};

}  // namespace

int AttrFile::LoadFile(const std::string& path, bool create) {
  if (create && !rafcc_Exists(path)) {
    InitEmpty();
    return 0;
  }
  auto reader = doc_NewRegularFileReader(nullptr, Wide(path), 4);
  int result = reader->Open();
  if (result == 0) result = ReadFrom(*reader);
  int closed = reader->Close();
  return result != 0 ? result : closed;
}

int AttrFile::ReadFrom(READER& node) {
  root_.reset();
  section_ = cursor_ = nullptr;
  LineEntryReader lines(&node, 0);
  EntryReader source(lines);
  int result = EntryTree_ReadChain(root_, source);
  // The file holds the header and the top-level sections side by side; in
  // memory the sections live under the header.
  if (root_) MoveChain(root_->Link(ENTRY_LINK_NEXT), root_->Link(ENTRY_LINK_CHILD));
  return result;
}

void AttrFile::InitEmpty() {
  root_ = std::make_unique<EntryNode>(std::string(kAttrFileHeader));
  section_ = cursor_ = nullptr;
}

int AttrFile::IsValid() const { return root_ && root_->text() == kAttrFileHeader ? 1 : 0; }

int AttrFile::WriteInto(WRITER& node) {
  if (!root_) return -1;
  ChildrenAsSiblings flat(*root_);
  LineEntryWriter lines(&node, 0, LFMT_R6);
  EntryWriter sink(lines);
  return EntryTree_Write(root_.get(), sink);
}

int AttrFile::SaveFile(const std::string& target) {
  if (target.empty() || !root_) return -1;
  // The new content goes to a temporary file beside the target, renamed
  // over it in one step; whatever fails, the replacement removes it. A new
  // file gets the mode of every other new file, not the temporary's.
  FileReplacement replacement;
  if (replacement.Open(target) != 0) return -1;
  int result = 0;
  {
    auto writer = doc_NewFileWriter(nullptr, Wide(replacement.TempName()), 1, 0, 0, 4, 4);
    result = writer->Open();
    if (result == 0) result = WriteInto(*writer);
    int closed = writer->Close();
    if (result == 0) result = closed;
  }
  if (result == 0) result = replacement.Commit();
  return result;
}

EntryNode* AttrFile::Locate(std::string_view key, bool create) {
  section_ = root_.get();
  cursor_ = nullptr;
  EntryNode* parent = nullptr;
  if (!root_ || key.empty()) return nullptr;
  size_t pos = 0;
  for (;;) {
    size_t slash = key.find('/', pos);
    std::string_view component = key.substr(pos, slash == std::string_view::npos ? key.npos : slash - pos);
    parent = section_;
    EntryNode* found = nullptr;
    for (EntryNode* child = parent->child(); child; child = child->next()) {
      if (cstr_CompareNoCase(child->text(), component) == 0) {
        found = child;
        break;
      }
    }
    if (!found && create) {
      EntryVisitor visitor;
      found = EntryTree_AppendChild(visitor, *parent);
      found->SetText(component);
    }
    section_ = found;
    // A missing component ends the walk, and so does a "/" at the end of
    // the key.
    if (!found || slash == std::string_view::npos || slash + 1 == key.size()) break;
    pos = slash + 1;
  }
  return parent;
}

int AttrFile::Select(std::string_view key) {
  Locate(key, false);
  if (!section_) return -1;
  cursor_ = section_->child();
  return 0;
}

void AttrFile::NewSection(std::string_view key) {
  Locate(key, true);
  ClearSection();
}

void AttrFile::ClearSection() {
  cursor_ = nullptr;
  if (!section_) return;
  EntryVisitor visitor;
  EntryTree_Walk(visitor, std::move(section_->Link(ENTRY_LINK_CHILD)));
}

int AttrFile::Remove(std::string_view key) {
  EntryNode* parent = Locate(key, false);
  EntryNode* node = section_;
  section_ = cursor_ = nullptr;
  if (!parent || !node) return -1;
  EntryVisitor visitor;
  EntryTree_Walk(visitor, EntryTree_Unlink(visitor, *node, *parent));
  return 0;
}

int AttrFile::Add(std::string_view text) {
  if (!section_) return -1;
  EntryVisitor visitor;
  // The cursor is always a value of the section; after an Add it is the
  // last one, so a run of Adds appends without walking the section again.
  if (cursor_ && !cursor_->next())
    cursor_ = EntryTree_NewAt(visitor, ENTRY_LINK_NEXT, *cursor_);
  else
    cursor_ = EntryTree_AppendChild(visitor, *section_);
  cursor_->SetText(text);
  return 0;
}

int AttrFile::Next(std::string& out) {
  if (!cursor_) return -2;
  out = cursor_->text();
  cursor_ = cursor_->next();
  return 0;
}
