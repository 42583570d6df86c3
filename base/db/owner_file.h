// The marker file that says which process holds a product for a change.
//
// Life of a marker: Acquire creates the file exclusively and writes one
// line "user/pid/machine/date time" (CR LF) into it; the object that created
// it deletes it again with Release (or when it goes out of scope). Acquire
// of a marker that exists answers whether this process holds it: the same
// process id, user and machine. A marker left by an ended process blocks
// others until it is removed by hand.
#pragma once

#include <string>
#include <string_view>

class OwnerFile {
 public:
  OwnerFile() = default;
  ~OwnerFile() { Release(); }
  OwnerFile(const OwnerFile&) = delete;
  OwnerFile& operator=(const OwnerFile&) = delete;

  // 0 this process holds it; 1 another process holds it; 2 a file error.
  int Acquire(std::string_view name);
  // Deletes the marker when this object created it; 0 or -1.
  int Release();
  bool Created() const { return created_; }

  // The marker's line for this process.
  static std::string OwnerLine();

 private:
  std::string name_;
  bool created_ = false;
};
