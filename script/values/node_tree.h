// NodeTree: a tree of texts addressed by paths of components, shared by the
// process-wide item cache and the StringTree values of scripts.
//
// Every node holds one text and owns its next sibling and its first child.
// A path is found component by component among the siblings of one level,
// comparing texts ignoring case; a node keeps the spelling of the component
// that created it, and new nodes go to the end of their chain, so that
// lists come out in the order the script made them.
//
// What a node means is its users' business: both keep an item's value as
// the only child of the item's last node, a child without children and
// without siblings.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TreeNode {
  explicit TreeNode(std::string_view value) : text(value) {}
  // Frees the siblings and subtrees without recursion: a list of many
  // thousand elements is one long sibling chain.
  ~TreeNode();
  TreeNode(const TreeNode&) = delete;
  TreeNode& operator=(const TreeNode&) = delete;

  std::string text;
  std::unique_ptr<TreeNode> next;
  std::unique_ptr<TreeNode> child;
};

struct NodeTree {
  std::unique_ptr<TreeNode> first;
};

// Links the node after the previous sibling; without one, as the first
// child of the parent; without either, as the tree's first node. Answers
// the linked node.
TreeNode* NodeTree_Link(NodeTree& tree, std::unique_ptr<TreeNode> node, TreeNode* parent, TreeNode* previous);
// Takes the node out of its chain (through the previous sibling, else the
// parent's child link, else the tree's first link); the node comes back
// owned and without a next sibling.
std::unique_ptr<TreeNode> NodeTree_Unlink(NodeTree& tree, TreeNode* node, TreeNode* parent, TreeNode* previous);

enum class FindMode { kFind, kCreate };

// The node of the path; null for a path without components, and in find
// mode for a missing one. In create mode missing nodes are made at the end
// of their chains.
TreeNode* NodeTree_Find(NodeTree& tree, const std::vector<std::string>& components, FindMode mode);
// Finds the path without creating and takes its node out of the tree;
// null when absent.
std::unique_ptr<TreeNode> NodeTree_Take(NodeTree& tree, const std::vector<std::string>& components);
// A deep copy of the chain that starts at the node (its siblings included).
std::unique_ptr<TreeNode> NodeTree_CopyChain(const TreeNode* node);
