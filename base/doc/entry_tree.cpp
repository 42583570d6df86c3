/*
 * Builds, edits, walks, writes and reads trees of text entries with explicit lists in place of
 * recursion. Edits work on link slots, the owning pointers inside nodes, and tell the visitor of
 * each node linked or unlinked. Writing turns a tree into a flat run of nodes with an empty node
 * closing each chain, and reading rebuilds the tree from such a run. The reader and writer
 * handlers at the end convert between single nodes and line-format entries.
 */
#include "base/doc/entry_tree.h"

#include <algorithm>
#include <vector>

#include "base/text/cstr.h"
#include "base/text/message.h"

EntryNode::~EntryNode() {
  // Every owned chain is torn down from an explicit list, so neither a long
  // sibling chain nor a deep tree recurses through destructors.
  std::vector<std::unique_ptr<EntryNode>> pending;
  for (auto& link : links_)
    if (link) pending.push_back(std::move(link));
  while (!pending.empty()) {
    std::unique_ptr<EntryNode> node = std::move(pending.back());
    pending.pop_back();
    // The node's links are emptied before it goes out of scope, so its own destructor finds
    // nothing to tear down and the nesting stops at one level.
    for (auto& link : node->links_)
      if (link) pending.push_back(std::move(link));
  }
}

int EntryVisitor::Differs(const EntryNode& node) { return cstr_CompareNoCase(node.text(), name_) == 0 ? 0 : 1; }

int EntryVisitor::DeleteNode(std::unique_ptr<EntryNode> node) {
  node.reset();
  return 0;
}

namespace {

// Answers the empty slot at the end of the chain, not the last node, so an empty chain needs no
// special case: its slot is the head itself. The cost grows with the chain's length.
std::unique_ptr<EntryNode>* LastLinkOf(std::unique_ptr<EntryNode>& chain) {
  std::unique_ptr<EntryNode>* at = &chain;
  while (*at) at = &(*at)->Link(ENTRY_LINK_NEXT);
  return at;
}

}  // namespace

EntryNode* EntryTree_SkipWhile(EntryVisitor& visitor, EntryNode* first) {
  for (EntryNode* node = first; node; node = node->next())
    if (visitor.Differs(*node) == 0) return node;
  return nullptr;
}

EntryNode* EntryTree_FindOrAppend(EntryVisitor& visitor, EntryNode& parent) {
  if (EntryNode* found = EntryTree_SkipWhile(visitor, parent.child())) return found;
  // The default NewNode makes a node with empty text; the wanted name is not copied into it, so
  // the caller sets the text of a new node.
  return EntryTree_AppendChild(visitor, parent);
}

EntryNode* EntryTree_NewAt(EntryVisitor& visitor, int kind, EntryNode& node) {
  std::unique_ptr<EntryNode> fresh = visitor.NewNode();
  // The plain pointer is taken before ownership moves into the tree.
  EntryNode* made = fresh.get();
  EntryTree_LinkChain(visitor, std::move(fresh), kind, node);
  return made;
}

EntryNode* EntryTree_AppendChild(EntryVisitor& visitor, EntryNode& parent) {
  std::unique_ptr<EntryNode>* at = LastLinkOf(parent.Link(ENTRY_LINK_CHILD));
  *at = visitor.NewNode();
  EntryNode* made = at->get();
  visitor.Linked(*made, ENTRY_LINK_CHILD, parent);
  return made;
}

void EntryTree_LinkChain(EntryVisitor& visitor, std::unique_ptr<EntryNode> chain, int kind, EntryNode& node) {
  if (!chain) return;
  // The old chain is moved out first, since assigning over the slot would destroy it. With C, D in
  // the slot and a chain A, B, the result is A, B, C, D.
  std::unique_ptr<EntryNode> held = std::move(node.Link(kind));
  node.Link(kind) = std::move(chain);
  EntryNode* last = node.Link(kind).get();
  for (EntryNode* n = last; n; n = n->next()) {
    visitor.Linked(*n, kind, node);
    last = n;
  }
  // Joined only after the loop, so Linked is called for the new nodes and not for those that were
  // already there.
  last->Link(ENTRY_LINK_NEXT) = std::move(held);
}

std::unique_ptr<EntryNode> EntryTree_Detach(EntryVisitor& visitor, EntryNode& node, int kind) {
  std::unique_ptr<EntryNode> taken = std::move(node.Link(kind));
  if (!taken) return nullptr;
  // The next sibling moves up into the slot, which also cuts it from the taken node; without this
  // the caller would receive the rest of the chain too.
  node.Link(kind) = std::move(taken->Link(ENTRY_LINK_NEXT));
  visitor.Unlinked(*taken, kind, node);
  return taken;
}

std::unique_ptr<EntryNode> EntryTree_Unlink(EntryVisitor& visitor, EntryNode& node, EntryNode& parent) {
  if (parent.child() == &node) return EntryTree_Detach(visitor, parent, ENTRY_LINK_CHILD);
  // A later child is held by its previous sibling, so Unlinked is then told that sibling and
  // ENTRY_LINK_NEXT, not the parent.
  for (EntryNode* n = parent.child(); n; n = n->next())
    if (n->next() == &node) return EntryTree_Detach(visitor, *n, ENTRY_LINK_NEXT);
  return nullptr;
}

int EntryTree_Walk(EntryVisitor& visitor, std::unique_ptr<EntryNode> chain) {
  // Post-order without recursion: a node goes on the list with its three
  // chains after it, so each is handed over only after everything it heads.
  struct Step {
    std::unique_ptr<EntryNode> node;
    bool expanded;
  };
  std::vector<Step> stack;
  std::vector<std::unique_ptr<EntryNode>> order;
  for (std::unique_ptr<EntryNode> n = std::move(chain); n;) {
    std::unique_ptr<EntryNode> following = std::move(n->Link(ENTRY_LINK_NEXT));
    stack.push_back({std::move(n), false});
    n = std::move(following);
  }
  // The chain is walked in order: reverse it so that its first node is on top.
  std::reverse(stack.begin(), stack.end());
  int answer = 0;
  while (!stack.empty()) {
    Step& top = stack.back();
    if (top.expanded) {
      std::unique_ptr<EntryNode> node = std::move(top.node);
      stack.pop_back();
      answer = visitor.DeleteNode(std::move(node));
      continue;
    }
    top.expanded = true;
    EntryNode* node = top.node.get();
    // Collected apart from the stack because pushing onto the stack could move its steps while top
    // is in use. For a node A with children B, C and D at ENTRY_LINK_2, the nodes are handed over
    // as B, C, D, A.
    std::vector<Step> children;
    for (int kind : {ENTRY_LINK_CHILD, ENTRY_LINK_2, ENTRY_LINK_3}) {
      for (std::unique_ptr<EntryNode> n = std::move(node->Link(kind)); n;) {
        std::unique_ptr<EntryNode> following = std::move(n->Link(ENTRY_LINK_NEXT));
        children.push_back({std::move(n), false});
        n = std::move(following);
      }
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(std::move(*it));
  }
  return answer;
}

// For a node a with child b, followed by c, the sink gets a, b, none, c, none.
int EntryTree_Write(EntryNode* chain, EntryHandler& sink) {
  // Each level remembers the sibling to go on with once a node's children
  // and their end entry are written.
  std::vector<EntryNode*> resume;
  EntryNode* node = chain;
  for (;;) {
    if (!node) {
      EntryNode* none = nullptr;
      int result = sink.ReadOrWriteNode(none);
      if (result != 0) return result;
      if (resume.empty()) return 0;
      node = resume.back();
      resume.pop_back();
      continue;
    }
    int result = sink.ReadOrWriteNode(node);
    if (result != 0) return result;
    if (node->child()) {
      // The sibling is pushed even when it is null: popping that null later writes the end entry
      // of this level.
      resume.push_back(node->next());
      node = node->child();
    } else {
      node = node->next();
    }
  }
}

int EntryTree_ReadChain(std::unique_ptr<EntryNode>& chain, EntryReader& source) {
  // One slot per open level, each the place where that level's next node goes. The slots lie
  // inside heap nodes, so they stay valid while the tree grows.
  std::vector<std::unique_ptr<EntryNode>*> tails{LastLinkOf(chain)};
  for (;;) {
    std::unique_ptr<EntryNode> node;
    int result = source.ReadNode(node);
    // The end of the data ends all open levels at once, while an end entry closes just the
    // innermost one.
    if (result == -2) return 0;
    if (result != 0) return -1;
    if (!node) {
      tails.pop_back();
      if (tails.empty()) return 0;
      continue;
    }
    bool opens = source.OpensBlock();
    std::unique_ptr<EntryNode>* at = tails.back();
    *at = std::move(node);
    tails.back() = &(*at)->Link(ENTRY_LINK_NEXT);
    if (opens) {
      // The top chain counts as a level, so 255 nested begin entries fit and the 256th is refused.
      // Nodes read up to then, that one included, stay in the chain.
      if (static_cast<int>(tails.size()) >= kMaxEntryDepth) {
        msg_ReportF(MSG_ERROR, "Entries nested deeper than %d levels", kMaxEntryDepth);
        return -1;
      }
      tails.push_back(&(*at)->Link(ENTRY_LINK_CHILD));
    }
  }
}

std::unique_ptr<EntryNode> EntryNode_FromEntry(const DocEntry& entry, bool& opens_block) {
  opens_block = false;
  if (entry.kind == ENTRY_END) return nullptr;
  opens_block = entry.kind == ENTRY_BEGIN;
  return std::make_unique<EntryNode>(entry.text);
}

int EntryReader::ReadNode(std::unique_ptr<EntryNode>& node) {
  node.reset();
  opens_block_ = false;
  entry_.Reset();
  int result = reader_.Next(entry_);
  // The node is empty after a failure as well as after an end entry, so callers must look at the
  // result first.
  if (result == 0) node = EntryNode_FromEntry(entry_, opens_block_);
  return result;
}

int EntryReader::ReadOrWriteNode(EntryNode*& node) {
  std::unique_ptr<EntryNode> read;
  int result = ReadNode(read);
  // Ownership passes to the caller through the plain pointer, which must then be deleted or put
  // into a tree.
  node = read.release();
  return result;
}

void EntryWriter::FillEntry(const EntryNode* node, DocEntry& entry) {
  entry.Reset();
  if (!node) {
    entry.kind = ENTRY_END;
    return;
  }
  entry.text = node->text();
  // The kind follows from having a child, matching EntryTree_Write, which descends and later
  // writes an end entry in just that case.
  entry.kind = node->child() ? ENTRY_BEGIN : ENTRY_CONTENT;
}

int EntryWriter::WriteNode(const EntryNode* node) {
  FillEntry(node, entry_);
  return writer_.Put(entry_);
}
