// Claiming a folder for a new version list, so that of two commands that
// take one folder at once exactly one gets it.
//
// A product's store folder and a work version's folder are taken by the
// list that appears at their "cil.cil"; the list that names the folder
// (the product list, the product's version list) is written after it. Two
// commands that each found the folder free (no list there, or a list that
// no product names), and reach it perhaps under two spellings, would each
// write their list there and each name it: the first one's list would be
// gone and two names would point at one list. A claim writes the list so
// that only one can: where no file is, the list is born whole at
// "cil.cil" by link(2), which the kernel refuses to the second, and its
// maker holds it locked (flock(2)) until the claim goes, that is until the
// command has written the list that names the folder. A list that no
// product names is taken over under a lock named after the folder's
// identity (its device and inode) beside the folder, which the kernel holds
// (KernelLock) so that a killed command never leaves it taken, and only
// once the list's maker, if it is at work, is done: the caller then looks
// at the folder again, and finds it named. A file system that refuses
// links is written under the folder's lock as well.
//
// Life of a ListClaim:
//   made     -> Lock():     (a take-over) the folder's lock is held and no
//                           maker holds the list there; the caller looks at
//                           the folder again;
//   made or  -> Write():    the list is at "cil.cil": born there (0), or
//   locked                  the name was another command's first (-2);
//                           after TakesOver, the list there is replaced;
//   written  -> Confirm():  the list is still this claim's (0), else -2:
//                           the caller now writes the list that names the
//                           folder;
//   any      -> destruction: the list and the folder's lock are let go.
#pragma once

#include <sys/types.h>

#include <string>

#include "base/sys/files/kernel_lock.h"
#include "base/sys/sys_fd.h"

class StoreText;
struct StoreFileStamp;

class ListClaim {
 public:
  // `folder`: the folder to take; `whom`: what it is taken for ("product
  // p", "work version (p;w)"), for the messages.
  ListClaim(std::string folder, std::string whom, const char* context);
  ListClaim(const ListClaim&) = delete;
  ListClaim& operator=(const ListClaim&) = delete;

  // Takes the lock of the folder (which exists). 0, or -1 reported.
  int Lock();
  // Under the lock: waits until no maker holds the list at the folder's
  // "cil.cil" (one may have been born there after Lock looked). 0, or -1
  // reported with the lock let go.
  int WaitMaker();
  bool Locked() const { return lock_.held(); }
  // Said once the caller, under the lock, found the list at the folder's
  // "cil.cil" free to take over: Write then replaces it. A claim that only
  // holds the lock takes no list that came meanwhile.
  void TakesOver() { takes_over_ = lock_.held(); }
  // Writes the list at `target` (the folder's "cil.cil"), read-only with
  // `read_only`. 0; -2 when another command's file came first (reported,
  // naming the folder); -1 reported.
  int Write(const std::string& target, const StoreText& text, bool read_only, StoreFileStamp* written);
  // 0 when the list written is still this claim's; -2 when
  // another command's list replaced it meanwhile (reported, naming the
  // folder); -1 reported.
  int Confirm();

 private:
  int Lost();

  std::string folder_;
  std::string whom_;
  std::string context_;
  std::string target_;
  KernelLock lock_;
  bool written_ = false;
  bool takes_over_ = false;
  // The list born by the link, held open and locked until the claim goes
  // (so that its inode is not handed to another file before Confirm
  // compares, either).
  UniqueFd born_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};
