// StringTree: the native behind a StringTree value, a tree of texts that
// scripts address by "/"-separated paths.
//
// Paths split into components at runs of "/"; a backslash makes the next
// character literal, so "\/" puts a "/" into a component. Components match
// node texts ignoring case. A path's value is the only child of the path's
// last node (a node without children or siblings); a node whose children
// are sub-paths is an inner node; a node without child does not count as
// existing. Get, GetList, GetTree, Set, SetList, SetTree and ShowChildren
// make the path's missing nodes.
//
// As lines (WriteList, ReadList, MergeTree) every value is one line of the
// path and the value, each component written with a backslash before every
// "/" and every backslash, so a line reads back into the same components.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "script/values/node_tree.h"
#include "script/values/value_holder.h"

class StringTree : public ScriptObject {
 public:
  StringTree() = default;

  int Exists(std::string_view path);
  // "" and "/" empty the whole tree.
  void Remove(std::string_view path);
  // 0 with the value ("" for a bare path); -1 on an inner node.
  int Get(std::string_view path, std::string& out);
  // The texts of the path's children ("" or "/": of the top level).
  void GetList(std::string_view path, std::vector<std::string>& out);
  // 0 with a deep copy of the path's children; -1 when it has none.
  int GetTree(std::string_view path, StringTree& out);
  // 0, or -1 on an inner node.
  int Set(std::string_view path, std::string_view value);
  // Replace everything below the path; a path without components changes
  // nothing. SetTree consumes the given tree.
  void SetList(std::string_view path, const std::vector<std::string>& list);
  void SetTree(std::string_view path, StringTree& tree);
  // As GetList, only the children that have children themselves.
  void ShowChildren(std::string_view path, std::vector<std::string>& out);
  // Empties the tree, then reads the lines; -1 at the first line without
  // components (the lines before it stay read).
  int ReadList(const std::vector<std::string>& lines);
  void WriteList(std::vector<std::string>& out) const;
  // Reads the other tree's lines into this one without emptying it first.
  int MergeTree(const StringTree& other);
  void Clear() { tree_.first.reset(); }
  // Empties the tree and fills it with a deep copy of the other.
  void CopyFrom(const StringTree& other);

  static std::vector<std::string> SplitPath(std::string_view path);

 private:
  int ReadLines(const std::vector<std::string>& lines);
  void ChildTexts(std::string_view path, bool inner_only, std::vector<std::string>& out);

  NodeTree tree_;
};
