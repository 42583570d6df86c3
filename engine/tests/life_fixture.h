// A temporary store on which the life-cycle commands run, as processes of
// the command program or in this process.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <set>
#include <string>
#include <vector>

#include "engine/store/tests/store_fixture.h"

// Whether this is the sanitizer build: tests that trace the command
// program at each of its calls, hundreds of runs, leave them to the plain
// build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

struct CommandRun {
  int exit_code = -1;
  std::string output;  // standard output and standard error, as printed
};

class LifeStore : public StoreFixture {
 public:
  // The program that runs one command line given as its arguments.
  static std::string Program();
  // Runs the words as one command of a new process.
  CommandRun Run(const std::vector<std::string>& words) const;
  // Starts the words as one command of a new process with its output
  // thrown away; the caller signals and waits for it. -1 when it cannot.
  static pid_t Start(const std::vector<std::string>& words);
  // Starts a program (found on PATH when `argv`'s first word names no
  // folder) with its standard output thrown away and its standard error
  // appended to `errors`, or thrown away when that is empty. -1 when it
  // cannot be started.
  static pid_t Spawn(std::vector<std::string> argv, const std::string& errors = "");
  // The same as the account `uid` (through setpriv; the caller checks that
  // it can be used).
  CommandRun RunAs(unsigned uid, const std::vector<std::string>& words) const;
  // Runs a line in this process: the handler's result, reports and result
  // lines joined in `output`.
  int RunHere(const std::string& line, std::string* output = nullptr) const;

  // "create product p <root>", "update product p", and documents created in
  // the work version with their working files written.
  void MakeProductWithWork(const std::string& product, const std::vector<std::string>& docs);
  // A working file in the work version directory of line "w".
  void WriteWorking(const std::string& product, const std::string& doc,
                    const std::string& text) const;
  // Writes a file into a write-protected store directory.
  static void WriteProtected(const std::string& path, const std::string& bytes);
  static bool Exists(const std::string& path);
  // Runs the words under strace, killed at the `step`th call of any one of
  // the kinds of system call (a comma-separated list, each kind counted on
  // its own); true when the command ran to its end before that.
  static bool RunKilledAt(const std::vector<std::string>& words, const std::string& kinds, int step);
  // The process the product's owner file names, 0 when there is none.
  unsigned OwnerProcess(const std::string& product) const;
  // The files of the product's folders (its store and work version "w",
  // each with its "cil" folder) that bear the mark of their names and name
  // one of the processes as their maker: what those left of their own.
  std::vector<std::string> LeftOfTheirOwn(const std::string& product, const std::set<unsigned>& processes) const;
  // Writes a file as a killed run leaves its temporary file beside another
  // ("<name>_<pid>.<n>"): bearing the mark of its name.
  static void WriteLeftTemporary(const std::string& path, const std::string& bytes);
  // The id of a process of this host that ran and is gone.
  static std::string DeadPid();
};
