// A folder that a product's store or a work version is about to take, and
// who else keeps it.
//
// Products and work versions at one place share its folders: "r" and a
// product's name for its store, a line's name and the product's for a work
// version. Another case that the file layer resolves, "./", ".." or a link
// can bring one folder under the names of two products, and the first write
// to either then overwrites the other's version list. So the folder is
// looked at once before it is taken: one that is not there, or that holds
// no version list ("cil.cil"), is no one's. Only a folder holding a list
// has the product list read to tell whose list it is, and folders are
// compared by what they are (device and inode), never by their names; a
// folder the lists name that is gone from the disk keeps nothing. A
// "cil.cil" that the store's reader does not take as a list (a user's
// notes, an empty file) or that is no regular file (a link, a FIFO, a
// folder) is someone's: the folder is not taken, and the file is never
// opened for writing.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

class CilModel;

class LifeFolder {
 public:
  // Looks at the folder (links followed) and whether it holds a list.
  explicit LifeFolder(std::string_view path);

  // A folder is there (a link to one counts).
  bool There() const { return there_; }
  // It holds a version list.
  bool HoldsList() const { return holds_list_; }
  // Why the "cil.cil" it holds is no version list ("Illegal format in file
  // ...", "not a regular file: a FIFO"); empty when there is none or it is a
  // list.
  const std::string& NotAList() const { return not_a_list_; }
  // The path of the folder's version list.
  std::string ListFile() const;

  // Who else keeps the folder: "the store folder of product q" or "the
  // folder of work version (q;line)"; empty when it holds no list or when
  // no product of the product list keeps it but `own`'s work version on
  // `own_line` (a list that line left: a release that kept its folder).
  // `base`: the product list when the caller holds it loaded, else null
  // (then read here). `own`: the product being changed, loaded, or null.
  std::string Keeper(CilModel* base, CilModel* own, std::string_view own_line) const;

  // What the folder holds, in byte order, a folder marked with "/":
  // "a.txt, notes/".
  std::string Held() const;

 private:
  // Whether `path` reaches this very folder.
  bool Is(const std::string& path) const;

  std::string path_;
  bool there_ = false;
  bool holds_list_ = false;
  std::string not_a_list_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};
