// The file names a user types on a program's command line, as the programs
// that read and write such files treat them.
//
// A trailing dot has two meanings. Inside the system a full name without an
// extension ends in one ("x" is "x."), and every name the system makes
// loses such dots on its way to the kernel. A name the user typed with one
// ("in.", "dir./in") names exactly the file with the dot. A program holds
// the names it reads with doc_KeepTypedName for its run, refuses a file to
// write named so (doc_RefuseDottedName) before it writes anything, and
// drops the inner dot of a full name it made (doc_DropNoExtensionDot), so
// that nothing it makes ends in a dot and no other file is read or written
// in a typed one's place.
//
// Blanks at either end of a name are dropped where a name is classified
// (they are stray in a name taken from a text). A name the user typed with
// one (" x.txt", "p.txt ") names exactly the file with it: a program holds
// the names it reads in a DocTypedBlanks for its run, and refuses a file to
// write whose name ends in a blank (doc_RefuseDottedName).
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/sys/sys_path.h"

class DocHandle;

// Holds the document's local file `path` in typed for as long as typed
// lives, when it has a component that ends in a dot: the name then reads
// exactly that file, there or not. Only a plain file's name is the user's:
// the store's, the page cache's and a listing's are the system's own.
void doc_KeepTypedName(DocHandle& document, const std::string& path, std::vector<SysTypedName>& typed);
// Refuses a file to write whose typed name ends in a dot, or has a folder
// that does (a URL's path is the server's name, no local file's): reports
// "Error: <what> name ends in a dot: <name>" or "... has a folder ending in
// a dot: ..." and returns true. The same for a name whose last component
// starts or ends in a blank ("... ends in a blank: ...", "... starts with a
// blank: ..."), which the system never makes. False for any other name,
// also an empty one. A command's refusal starts with its `context` instead
// of "Error", as its other messages do.
bool doc_RefuseDottedName(const std::string& typed, const char* what, const char* context = nullptr);

// Refuses a name of only blanks and dots (" ", "...", ". ."), which
// would lose them on its way to a file and name its folder or the root:
// reports "<context or Error>: <what> name is only blanks or dots: '<name>'"
// and returns true. "." and "..", the folders they always are, and an
// empty name (which the caller judges) pass; separators at its end do not
// count.
bool doc_RefuseBlankName(const std::string& typed, const char* what, const char* context = nullptr);

// A relative name typed with a blank at its start (" c.txt") as the path
// functions keep that blank: they skip blanks before a name, and would
// name "c.txt" instead. "./" goes before it. An identity, a URL and any
// other name come back as they are.
std::string doc_KeepLeadingBlanks(std::string_view typed);

// Keeps the text of a user's regular file `path` that a command is about
// to replace as its backup (rafcc_KeepBackup), and names both: "<context>:
// a file was there already: <shown>: kept as <backup>" (a warning). 0, or
// -1 (reported) when it could not be kept: nothing is to replace it then.
int doc_KeepFileInTheWay(const char* context, const std::string& shown, const std::string& path);

// A file to write, named `path`, that is there only in another case
// (OWN.TXT where the folder holds own.txt): the case-blind look-up writes
// that file. Its old text is kept first by the backup rule every writer
// of a user's file keeps (rafcc_KeepBackup), both the file and the backup
// are named ("<context>: <typed> is the file <found>, in another case: its
// old text kept as <backup>", a warning), and `path` becomes the file's
// own name, which the caller then writes. 0 when nothing was needed or the
// text is kept; -1 when it could not be (reported): nothing is written.
int doc_KeepOtherCaseFile(const char* context, const std::string& typed, std::string& path);
// Whether `path` is there only in another case, with the name of the file
// found in `found`; false when it is there as spelled, or not at all.
bool doc_IsOtherCaseFile(const std::string& path, std::string& found);

// While it lives, doc_Open takes each name it holds as that very text,
// blanks at its ends and all. Only names with such a blank are held; the
// same text held twice is held until both let it go.
class DocTypedBlanks {
 public:
  DocTypedBlanks() = default;
  explicit DocTypedBlanks(std::initializer_list<std::string_view> typed);
  ~DocTypedBlanks();
  // Holds one more name (the URL or local path a held name was opened as,
  // which its readers open again).
  void Hold(std::string_view name);
  DocTypedBlanks(const DocTypedBlanks&) = delete;
  DocTypedBlanks& operator=(const DocTypedBlanks&) = delete;

 private:
  std::vector<std::string> kept_;
};
// Whether a blank at an end of name is its own: a DocTypedBlanks holds it.
bool doc_IsTypedWithBlanks(std::string_view name);
// A file's name as a user typed it to a command or a script gave it, held
// while this lives: a name with a component that ends in a dot, or with a
// blank at an end, then reads, removes and finds exactly the file so
// spelled (or its absence), never the one without. Names of no such form,
// and those that are no plain file's (a managed identity, a URL, a
// listing), hold nothing and cost no look-up.
class DocTypedName {
 public:
  explicit DocTypedName(std::string_view typed);
  DocTypedName(const DocTypedName&) = delete;
  DocTypedName& operator=(const DocTypedName&) = delete;
  // Whether the name needs holding at all (what the constructor looks at).
  static bool IsHeldForm(std::string_view typed);

 private:
  DocTypedBlanks blanks_;
  std::vector<SysTypedName> dotted_;
};

// Drops the final dot of a full name whose last component ends in one
// without being all dots (a made name without an extension); a URL stays.
void doc_DropNoExtensionDot(std::string& full);
