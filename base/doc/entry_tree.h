// Entry trees: documents of the line formats held in memory as a tree of
// text entries, and the handlers that move one node at a time between a
// tree and a line-format reader or writer.
//
// A node owns the chains it heads: its first child, its next sibling and two
// further links that other users of the trees may fill (attribute files
// leave them empty). Taking a node out of a tree (EntryTree_Detach,
// EntryTree_Unlink) hands its ownership to the caller; a walk
// (EntryTree_Walk) hands every node of a chain to the visitor, children
// first. Destroying a node destroys everything it heads without recursion,
// so a chain of any length or depth goes away safely. Nodes may be of
// derived classes (the script UI objects are), destroyed through the base.
//
// Results: 0, -1 for a failure, -2 at the end of the data (sources).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/names/doc_entry.h"
#include "base/names/entry_handler.h"
#include "base/names/line_entry_io.h"

// Which link word of a node.
enum : int {
  ENTRY_LINK_CHILD = 0,
  ENTRY_LINK_NEXT = 1,
  ENTRY_LINK_2 = 2,
  ENTRY_LINK_3 = 3,
};

class EntryNode {
 public:
  explicit EntryNode(std::string text = {}) : text_(std::move(text)) {}
  virtual ~EntryNode();
  EntryNode(const EntryNode&) = delete;
  EntryNode& operator=(const EntryNode&) = delete;

  std::unique_ptr<EntryNode>& Link(int kind) { return links_[kind & 3]; }
  EntryNode* child() const { return links_[ENTRY_LINK_CHILD].get(); }
  EntryNode* next() const { return links_[ENTRY_LINK_NEXT].get(); }
  // The node's text ("" when it has none).
  void Text(std::string& out) const { out = text_; }
  const std::string& text() const { return text_; }
  void SetText(std::string_view text) { text_.assign(text); }

 private:
  std::unique_ptr<EntryNode> links_[4];
  std::string text_;
};

// Compares, makes and takes back nodes for the tree operations. This
// visitor compares ignoring case (cstr_CompareNoCase).
class EntryVisitor {
 public:
  virtual ~EntryVisitor() = default;
  void SetName(std::string_view name) { name_.assign(name); }
  const std::string& name() const { return name_; }

  // 0 when the node's text equals the wanted name, else not 0.
  virtual int Differs(const EntryNode& node);
  // Takes a node handed over by a walk (its links are already cut); the
  // default lets it go. Answers 0.
  virtual int DeleteNode(std::unique_ptr<EntryNode> node);
  virtual std::unique_ptr<EntryNode> NewNode() { return std::make_unique<EntryNode>(); }
  // Told when a node is linked in or taken out; nothing here.
  virtual void Linked(EntryNode& node, int kind, EntryNode& at) {
    (void)node;
    (void)kind;
    (void)at;
  }
  virtual void Unlinked(EntryNode& node, int kind, EntryNode& at) {
    (void)node;
    (void)kind;
    (void)at;
  }

 private:
  std::string name_;
};

// The same visitor comparing byte for byte.
class ExactEntryVisitor : public EntryVisitor {
 public:
  int Differs(const EntryNode& node) override { return DiffersExact(node); }
  int DiffersExact(const EntryNode& node) const { return node.text() == name() ? 0 : 1; }
};

// The first node of the chain that the visitor does not tell apart from its
// name, or none.
EntryNode* EntryTree_SkipWhile(EntryVisitor& visitor, EntryNode* first);
// The first child that matches; else a new node linked as the last child.
EntryNode* EntryTree_FindOrAppend(EntryVisitor& visitor, EntryNode& parent);
// A new node linked at the link word of the node (what the word held
// follows it).
EntryNode* EntryTree_NewAt(EntryVisitor& visitor, int kind, EntryNode& node);
// A new node linked as the parent's last child.
EntryNode* EntryTree_AppendChild(EntryVisitor& visitor, EntryNode& parent);
// Puts the chain into the link word of the node; what the word held is
// linked after the chain's last node.
void EntryTree_LinkChain(EntryVisitor& visitor, std::unique_ptr<EntryNode> chain, int kind, EntryNode& node);
inline void EntryTree_Link(EntryVisitor& visitor, std::unique_ptr<EntryNode> chain, int kind, EntryNode& node) {
  EntryTree_LinkChain(visitor, std::move(chain), kind, node);
}
// Takes the node held by the link word out (the word then holds its next
// sibling); the taken node keeps its children but no next sibling.
std::unique_ptr<EntryNode> EntryTree_Detach(EntryVisitor& visitor, EntryNode& node, int kind);
// Finds the node among the parent's children and takes it out; none when it
// is not there.
std::unique_ptr<EntryNode> EntryTree_Unlink(EntryVisitor& visitor, EntryNode& node, EntryNode& parent);
// Hands every node of the chain to EntryVisitor::DeleteNode, each after its
// children and its two further chains; answers the last answer (0 for an
// empty chain).
int EntryTree_Walk(EntryVisitor& visitor, std::unique_ptr<EntryNode> chain);
// Writes the chain, each node's children after it, an end entry after the
// last node of every chain. 0 or the first failure.
int EntryTree_Write(EntryNode* chain, EntryHandler& sink);

// How deep a read tree may nest. Keys of attribute files come from command
// arguments of at most 300 characters, so no tree the system writes comes
// near it; a file that goes deeper is crafted, and is refused rather than
// read by unbounded recursion.
inline constexpr int kMaxEntryDepth = 256;

// Reads a chain of nodes from the source into `chain` (appending after what
// it holds): a begin entry's children are read under it, an end entry ends
// the chain. 0 at an end entry or the end of the data; -1 when the source
// fails or the nesting goes deeper than kMaxEntryDepth (reported).
class EntryReader;
int EntryTree_ReadChain(std::unique_ptr<EntryNode>& chain, EntryReader& source);

// A new node for an entry: none for an end entry; opens_block is set for a
// begin entry (its children follow).
std::unique_ptr<EntryNode> EntryNode_FromEntry(const DocEntry& entry, bool& opens_block);

// Delivers the nodes of a line-format reader.
class EntryReader : public EntryHandler {
 public:
  explicit EntryReader(LineEntryReader& reader) : reader_(reader) {}
  // The next node (none for an end entry); the reader's result.
  int ReadNode(std::unique_ptr<EntryNode>& node);
  // Whether the last node read opens a block.
  bool OpensBlock() const { return opens_block_; }
  int ReadOrWriteNode(EntryNode*& node) override;

 private:
  LineEntryReader& reader_;
  DocEntry entry_;
  bool opens_block_ = false;
};

// Writes nodes through a line-format writer.
class EntryWriter : public EntryHandler {
 public:
  explicit EntryWriter(LineEntryWriter& writer) : writer_(writer) {}
  // A class-7 entry with the node's text (begin kind when it has children),
  // an end entry for none.
  static void FillEntry(const EntryNode* node, DocEntry& entry);
  int WriteNode(const EntryNode* node);
  int ReadOrWriteNode(EntryNode*& node) override { return WriteNode(node); }

 private:
  LineEntryWriter& writer_;
  DocEntry entry_;
};
