// The marker file that says which process holds a product for a change.
//
// Life of a marker: Acquire creates the file exclusively and writes one
// line "user/pid/machine/date time" (CR LF) into it; the object that created
// it deletes it again with Release (or when it goes out of scope). Acquire
// of a marker that exists answers whether this process holds it: the same
// process id, user and machine. A marker whose process no longer runs on
// this machine (killed, crashed) is stale: TakeOver replaces it with this
// process's marker. A marker of a live process, or of another machine,
// holds; Holder() then says whose it is.
#pragma once

#include <string>
#include <string_view>

// What Acquire answers.
enum OwnerResult : int {
  OWNER_HELD = 0,            // this process holds it
  OWNER_HELD_ELSEWHERE = 1,  // another process holds it
  OWNER_FILE_ERROR = 2,      // Problem() says which
  OWNER_STALE = 3,           // left by a process that no longer runs here
};

class OwnerFile {
 public:
  OwnerFile() = default;
  ~OwnerFile() { Release(); }
  OwnerFile(const OwnerFile&) = delete;
  OwnerFile& operator=(const OwnerFile&) = delete;

  // An OwnerResult.
  int Acquire(std::string_view name);
  // After Acquire answered OWNER_STALE: removes the stale marker and
  // creates this process's, under the marker's guard so that two processes
  // never both take it over. OWNER_HELD, or what Acquire answers then.
  int TakeOver();
  // Deletes the marker when this object created it; 0 or -1.
  int Release();
  bool Created() const { return created_; }
  const std::string& Name() const { return name_; }

  // The holder's line as read by Acquire, and the parts of it.
  const std::string& HolderLine() const { return holder_; }
  std::string HolderUser() const;
  unsigned HolderProcess() const;
  // "<user> on <host>, process <pid>, since <date time>".
  std::string Holder() const;
  // The system's error text of a file error.
  const std::string& Problem() const { return problem_; }

  // The marker's line for this process.
  static std::string OwnerLine();

 private:
  int Create();

  std::string name_;
  std::string holder_;
  std::string problem_;
  bool created_ = false;
};
