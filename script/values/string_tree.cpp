/*
 * Stores texts in a tree of nodes reached by slash-separated paths. A value has no field of its
 * own: it is a childless node below the node its path names, so values, lists and subtrees differ
 * only in the shape of that child chain. Paths are split into components and then looked up in the
 * shared tree; most lookups create what is missing, even for reading. Whole trees travel as lines,
 * one per leaf, whose escaping the splitter undoes.
 */
#include "script/values/string_tree.h"

namespace {

bool IsTopPath(std::string_view path) { return path.empty() || path == "/"; }

std::string Escaped(std::string_view component) {
  std::string out;
  for (char c : component) {
    if (c == '/' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Only leaves give a line, since inner nodes show up as prefixes: a with the children b and c
// gives "/a/b" and "/a/c".
void WriteNodes(const TreeNode* chain, const std::string& prefix, std::vector<std::string>& out) {
  for (const TreeNode* node = chain; node != nullptr; node = node->next.get()) {
    std::string path = prefix + "/" + Escaped(node->text);
    if (node->child != nullptr) {
      WriteNodes(node->child.get(), path, out);
    } else {
      out.push_back(std::move(path));
    }
  }
}

}  // namespace

std::vector<std::string> StringTree::SplitPath(std::string_view path) {
  std::vector<std::string> components;
  std::string component;
  // True once the component has a character, so extra slashes make no empty components: "/a//b/"
  // gives a and b.
  bool open = false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    if (c == '/') {
      if (open) components.push_back(std::move(component));
      component.clear();
      open = false;
      continue;
    }
    if (c == '\\') {
      // A backslash at the very end ends the split.
      if (++i == path.size()) break;
      // The escaped character skips the separator test: "a\/b" stays one component, a/b.
      c = path[i];
    }
    component += c;
    open = true;
  }
  if (open) components.push_back(std::move(component));
  return components;
}

// Looks without creating. A leaf answers 0: after the line "/a/b", "/a" exists and "/a/b" does
// not.
int StringTree::Exists(std::string_view path) {
  TreeNode* node = NodeTree_Find(tree_, SplitPath(path), FindMode::kFind);
  return node != nullptr && node->child != nullptr ? 1 : 0;
}

void StringTree::Remove(std::string_view path) {
  if (IsTopPath(path)) {
    Clear();
    return;
  }
  NodeTree_Take(tree_, SplitPath(path));
}

int StringTree::Get(std::string_view path, std::string& out) {
  out.clear();
  TreeNode* node = NodeTree_Find(tree_, SplitPath(path), FindMode::kCreate);
  // A path without components names no node, so it has no value either.
  if (node == nullptr) return -1;
  if (node->child == nullptr) return 0;
  const TreeNode* value = node->child.get();
  // Only a single childless child is a value; siblings or deeper nodes make it a list or subtree.
  if (value->child != nullptr || value->next != nullptr) return -1;
  out = value->text;
  return 0;
}

void StringTree::ChildTexts(std::string_view path, bool inner_only, std::vector<std::string>& out) {
  out.clear();
  const TreeNode* chain = tree_.first.get();
  if (!IsTopPath(path)) {
    TreeNode* node = NodeTree_Find(tree_, SplitPath(path), FindMode::kCreate);
    chain = node != nullptr ? node->child.get() : nullptr;
  }
  for (const TreeNode* node = chain; node != nullptr; node = node->next.get()) {
    if (!inner_only || node->child != nullptr) out.push_back(node->text);
  }
}

void StringTree::GetList(std::string_view path, std::vector<std::string>& out) { ChildTexts(path, false, out); }

void StringTree::ShowChildren(std::string_view path, std::vector<std::string>& out) { ChildTexts(path, true, out); }

int StringTree::GetTree(std::string_view path, StringTree& out) {
  TreeNode* node = NodeTree_Find(tree_, SplitPath(path), FindMode::kCreate);
  if (node == nullptr || node->child == nullptr) return -1;
  // The copied children become the top level of out, which stays untouched on failure.
  out.tree_.first = NodeTree_CopyChain(node->child.get());
  return 0;
}

int StringTree::Set(std::string_view path, std::string_view value) {
  TreeNode* node = NodeTree_Find(tree_, SplitPath(path), FindMode::kCreate);
  if (node == nullptr) return -1;
  // A lone value may be replaced, a list or subtree may not; SetList replaces either.
  if (node->child != nullptr && (node->child->child != nullptr || node->child->next != nullptr)) return -1;
  node->child = std::make_unique<TreeNode>(value);
  return 0;
}

void StringTree::SetList(std::string_view path, const std::vector<std::string>& list) {
  TreeNode* node = NodeTree_Find(tree_, SplitPath(path), FindMode::kCreate);
  if (node == nullptr) return;
  node->child.reset();
  std::unique_ptr<TreeNode>* tail = &node->child;
  for (const std::string& text : list) {
    *tail = std::make_unique<TreeNode>(text);
    tail = &(*tail)->next;
  }
}

void StringTree::SetTree(std::string_view path, StringTree& tree) {
  // Moving a tree below its own node would make the chain own itself.
  if (&tree == this) return;
  TreeNode* node = NodeTree_Find(tree_, SplitPath(path), FindMode::kCreate);
  if (node == nullptr) return;
  // Moved, not copied: the source is left empty.
  node->child = std::move(tree.tree_.first);
}

int StringTree::ReadLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    // Lines before the failing one stay in the tree.
    if (NodeTree_Find(tree_, SplitPath(line), FindMode::kCreate) == nullptr) return -1;
  }
  return 0;
}

int StringTree::ReadList(const std::vector<std::string>& lines) {
  Clear();
  return ReadLines(lines);
}

void StringTree::WriteList(std::vector<std::string>& out) const {
  out.clear();
  WriteNodes(tree_.first.get(), "", out);
}

// Values add up rather than replace: "/a/x" merged into "/a/y" leaves a with two children, and Get
// on "/a" then fails.
int StringTree::MergeTree(const StringTree& other) {
  std::vector<std::string> lines;
  other.WriteList(lines);
  return ReadLines(lines);
}

void StringTree::CopyFrom(const StringTree& other) { tree_.first = NodeTree_CopyChain(other.tree_.first.get()); }
