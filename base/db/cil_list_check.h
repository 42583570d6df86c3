// Whether the lines of one database file are the records this system
// writes, each once.
//
// Every reader of a version list or of the product list feeds each line
// after the header to one check. A line of a record kind is taken only as
// a whole record: the fields its kind holds, nothing after them, and names
// made of the characters every new name is checked for before it is
// written (the rules of merge cil and the other commands that name
// things). Some fields are texts of their own, taken as any text without a
// control character up to their separator: an entry's location (a
// directory as its creator named it), the version an entry uses (what a
// binding named, found or not), and a value's name and path (as set path
// took them). Such a text holds no whole record as its writer writes it
// after a kind character: that is a line cut inside it and the next one run
// into it.
// A version list names each version once and each of its versions lists a
// document version, or a product under one flag, once; the product list
// lists a product once under each flag.
//
// A line longer than the 300 characters every reader takes is refused, and
// so are the shapes no writer puts in the list it reads (cil_list_kind.h): a
// version line in a work version's own list, a record of a version after a
// work version's line in a product's version list.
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
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/db/cil_list_kind.h"

// Where a record stands in the order the writers keep a version's
// records: its tag (kind, flag, version), its identity and, for a document
// version, the sizes of its file name (the identity's start) and of that
// name's stem (up to its last '.', the whole name without one).
struct CilWrittenPlace {
  std::uint32_t tag = 0;
  std::uint32_t file = 0;
  std::uint32_t stem = 0;
  std::string_view name;
};

class CilListCheck {
 public:
  // How a version's records may come. A list in the writers' order is
  // checked holding none of a version's records but its last document's:
  // a record out of that order is then refused too, and OutOfOrder() says
  // why (cil_FirstRefusedLine checks such a list again in any order). A
  // list of tens of thousands of records is read at every command; the
  // memory a copy of each record's identity took cost more than its check.
  enum class Order { kAny, kWriters };

  CilListCheck() = default;
  // Sized at once for a file of that many bytes (records are about 30
  // bytes a line), so that the table seldom grows while the file is read.
  // `list` says which list the lines are (cil_list_kind.h).
  explicit CilListCheck(std::size_t file_bytes, Order order = Order::kAny, CilListKind list = CilListKind::kAny);

  // False when the line is no whole record, or a record the file holds
  // already. Empty lines carry nothing and pass.
  bool Take(std::string_view line);
  // Whether the last refusal was for the writers' order alone.
  bool OutOfOrder() const { return out_of_order_; }

  // The record most lines of a list hold, in one pass over its bytes: the
  // document versions that come in the writers' order each after the one
  // before it, from the line at `line` on, each ending in LF (CRs before
  // it) before `limit`. Where the first line not taken so starts (`line`
  // itself when none was), which Take then judges whole.
  const char* TakeDocuments(const char* line, const char* limit);

 private:
  // What tells a record apart: its kind, its flag, the count of version
  // lines before it (a version's records are told apart from another's by
  // it, so the table is never cleared) and its name. The tag holds the
  // count, the kind and the flag: Tag().
  struct Key {
    const char* name;
    std::uint32_t size;
    std::uint32_t tag;
  };

  // False when the table holds that identity already; else adds it.
  bool Insert(std::string_view name, std::uint32_t tag);
  // Tables the identity at `index` of keys_, known to be no repeat.
  void Place(std::size_t index);
  void Grow();
  // A version's record: checked against the last ones while the version's
  // records come in the writers' order, through the table once they
  // do not. `file` is the size of a document version's name, else 0.
  bool TakeRecord(std::string_view name, std::uint32_t tag, std::size_t file);
  // The same in the writers' order alone, `order` the record's place
  // after the last one (WrittenOrder).
  bool TakeInWritersOrder(const Key& key, const CilWrittenPlace& place, int order);
  void NewVersion();
  // Whether a record of the kind may stand where the list is: not a version
  // line in a work version's own list, and no record of a version after a
  // work version's line in a product's version list (its records are in its
  // own list). `rest` is a version line's text after its kind.
  bool InItsList(char kind, std::string_view rest);

  // The identities in the order taken, and an open-addressed table of
  // them keyed by a hash worked out once: each slot holds the hash in its
  // high half and the identity's place plus one in its low half, 0 when
  // free. A file of tens of thousands of records is checked at every read;
  // a table of nodes cost more than the rest of the read, and slots of
  // eight bytes keep the table's random looks within the caches.
  std::vector<Key> keys_;
  std::vector<std::uint64_t> slots_;  // a power of two of them, or none yet
  std::uint32_t version_ = 0;
  Order order_ = Order::kAny;
  CilListKind list_ = CilListKind::kAny;
  // In a version list: the last version line was a work version's.
  bool in_work_version_ = false;
  bool out_of_order_ = false;
  // Where the current version's records start in keys_, and whether they
  // are in the table.
  std::size_t run_start_ = 0;
  bool tabled_ = false;
  // Where the last record of that run stands in the writers' order.
  CilWrittenPlace last_;
};

// Whether a reader takes the line as one record of its kind, or as a line of
// no kind, whatever else its file holds: what a writer asks of a line before
// it writes it.
bool cil_RecordTaken(std::string_view line);

// Why a writer's line is no record a reader takes, for its message: "field
// N ('text') holds the character 0xXX" for a control character, else the
// field and the character that break the kind's shape, or what the line
// lacks. Asked only of a line the check refuses.
std::string cil_RecordFault(std::string_view line);

// The offset in `records` (the lines after a list's header, each ending in
// '\n', a CR before it no part of the line) of the first line the check
// refuses, or npos when it takes them all.
std::size_t cil_FirstRefusedLine(std::string_view records, CilListKind list = CilListKind::kAny);

// Whether the sixteen-byte block test of name characters that the list
// reads with takes exactly the bytes of the name characters' table, each
// of the 256 at every place of a block: the two must change together.
bool cil_NameBlocksAgree();
