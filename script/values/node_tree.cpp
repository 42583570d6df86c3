/*
 * Links, finds, removes and copies nodes of a text tree in which each node owns its first child
 * and its next sibling. Find walks one sibling chain per path component and reports where the
 * match hangs, which is what linking and unlinking need.
 */
#include "script/values/node_tree.h"

#include "base/text/cstr.h"

// Takes the links off each node before it dies, so its own destructor finds nothing to follow.
// Plain member destruction would recurse once per sibling and could exhaust the stack on a long
// chain.
TreeNode::~TreeNode() {
  std::vector<std::unique_ptr<TreeNode>> pending;
  if (next) pending.push_back(std::move(next));
  if (child) pending.push_back(std::move(child));
  while (!pending.empty()) {
    std::unique_ptr<TreeNode> node = std::move(pending.back());
    pending.pop_back();
    if (node->next) pending.push_back(std::move(node->next));
    if (node->child) pending.push_back(std::move(node->child));
  }
}

TreeNode* NodeTree_Link(NodeTree& tree, std::unique_ptr<TreeNode> node, TreeNode* parent, TreeNode* previous) {
  std::unique_ptr<TreeNode>& link = previous != nullptr ? previous->next : parent != nullptr ? parent->child : tree.first;
  // The rest of the chain must move behind the new node first; overwriting link before that would
  // destroy it. A next the node already had is lost.
  node->next = std::move(link);
  link = std::move(node);
  return link.get();
}

std::unique_ptr<TreeNode> NodeTree_Unlink(NodeTree& tree, TreeNode* node, TreeNode* parent, TreeNode* previous) {
  std::unique_ptr<TreeNode>& link = previous != nullptr ? previous->next : parent != nullptr ? parent->child : tree.first;
  // A parent or previous that does not lead to node leaves the tree unchanged.
  if (link.get() != node) return nullptr;
  std::unique_ptr<TreeNode> taken = std::move(link);
  link = std::move(taken->next);
  return taken;
}

namespace {

struct Found {
  TreeNode* node = nullptr;
  TreeNode* parent = nullptr;
  TreeNode* previous = nullptr;
};

Found Find(NodeTree& tree, const std::vector<std::string>& components, FindMode mode) {
  Found found;
  if (components.empty()) return found;
  TreeNode* parent = nullptr;
  TreeNode* chain = tree.first.get();
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string& component = components[i];
    TreeNode* previous = nullptr;
    TreeNode* match = nullptr;
    for (TreeNode* node = chain; node != nullptr; node = node->next.get()) {
      // An empty component matches no node, so it fails a search and otherwise adds a new node.
      if (!component.empty() && node->text.size() == component.size() &&
          cstr_CompareNoCase(node->text, component) == 0) {
        match = node;
        break;
      }
      previous = node;
    }
    if (match == nullptr) {
      if (mode == FindMode::kFind) return Found{};
      // After a full walk previous is the last sibling, so the new node goes to the end. For a, b
      // in an empty tree, a becomes tree.first and b its child.
      match = NodeTree_Link(tree, std::make_unique<TreeNode>(component), parent, previous);
    }
    if (i + 1 == components.size()) return Found{match, parent, previous};
    parent = match;
    chain = match->child.get();
  }
  return found;
}

}  // namespace

TreeNode* NodeTree_Find(NodeTree& tree, const std::vector<std::string>& components, FindMode mode) {
  return Find(tree, components, mode).node;
}

// The node comes out with its children; its later siblings stay in the tree.
std::unique_ptr<TreeNode> NodeTree_Take(NodeTree& tree, const std::vector<std::string>& components) {
  Found found = Find(tree, components, FindMode::kFind);
  if (found.node == nullptr) return nullptr;
  return NodeTree_Unlink(tree, found.node, found.parent, found.previous);
}

// Copies the node and its later siblings. Siblings are handled by the loop and children by
// recursion, so call depth follows the tree's depth, not its width.
std::unique_ptr<TreeNode> NodeTree_CopyChain(const TreeNode* node) {
  std::unique_ptr<TreeNode> first;
  std::unique_ptr<TreeNode>* tail = &first;
  for (; node != nullptr; node = node->next.get()) {
    *tail = std::make_unique<TreeNode>(node->text);
    (*tail)->child = NodeTree_CopyChain(node->child.get());
    tail = &(*tail)->next;
  }
  return first;
}
