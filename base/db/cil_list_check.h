// Whether the lines of one database file are the records this system
// writes, each once.
//
// Every reader of a version list or of the product list feeds each line
// after the header to one check. A line of a record kind is taken only as
// a whole record: the fields its kind holds, nothing after them, and names
// made of the characters every new name is checked for before it is
// written (the rules of merge cil and the other commands that name
// things). Two fields are texts of their own: an entry's location (a
// directory as its creator named it) and the version an entry uses (what a
// binding named, found or not); neither holds a control character, and a
// location holds no entry's kind character. A value names a path of names.
// A version list names each version once and each of its versions lists a
// document version, or a product under one flag, once; the product list
// lists a product once under each flag.
//
// A line of no kind (a comment) is taken, and written back as it stands,
// unless it is what is left of a record: digits and separators alone (the
// end of a cut line), a version or document record whose first byte changed
// or went, or an entry as its writer writes it (three separators, a path
// for its location) whose first byte did. Anything else is damage (two
// lines run together, a changed byte, a record written twice) that a write
// would turn into records dropped or repeated.
//
// Names holding a path separator or a drive colon, and the names "." and
// "..", pass here: the path checks (cil_IsSafeName) and the commands that
// take records from other sites refuse them with messages of their own.
// CRs at a line's end (a file whose line ends were converted twice) are no
// part of its fields.
//
// The lines are viewed, not copied: they must stay in place while the
// check lives.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_set>

class CilListCheck {
 public:
  // False when the line is no whole record, or a record the file holds
  // already. Empty lines carry nothing and pass.
  bool Take(std::string_view line);

 private:
  struct Key {
    std::string_view name;
    std::size_t version = 0;  // which version of the file lists it
    char kind = 0;
    char flag = 0;
    bool operator==(const Key& other) const {
      return version == other.version && kind == other.kind && flag == other.flag && name == other.name;
    }
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      const std::size_t tag = key.version << 16 | static_cast<std::size_t>(static_cast<unsigned char>(key.kind)) << 8 |
                              static_cast<unsigned char>(key.flag);
      return std::hash<std::string_view>{}(key.name) ^ (tag * 0x9E3779B97F4A7C15ull);
    }
  };

  // The names of the versions; the records of every version, told apart
  // by the count of version lines before them (one set for all: clearing
  // a set at each version would cost its whole table each time).
  std::unordered_set<std::string_view> versions_;
  std::unordered_set<Key, KeyHash> entries_;
  std::size_t version_ = 0;
};

// Whether a reader takes the line as one record of its kind, or as a line of
// no kind, whatever else its file holds: what a writer asks of a line before
// it writes it.
bool cil_RecordTaken(std::string_view line);
